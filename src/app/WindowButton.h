#pragma once

#include "ui/CanvasButton.h"

#include <QColor>

class SkinTheme;

// One of the console's three window buttons (close, minimise, zoom): a small
// pilot lamp set into the top strip, lit and marked with its glyph while the
// pointer is over any of the three. A real button, reachable with Tab.
class WindowButton final : public CanvasButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowButton)

public:
    enum class Role { close, minimize, zoom };

    // Diameter in canvas units.
    static constexpr double diameter = 22.0;

    // The colours one button draws with, taken from a skin.
    struct Look {
        QColor lens;
        QColor bezelTop;
        QColor bezelBottom;
        QColor glyph;
        QColor focus;
        bool operator==(const Look&) const = default;
    };
    [[nodiscard]] static Look look(const SkinTheme& theme, Role role);

    explicit WindowButton(Role role, QWidget* parent = nullptr);

    [[nodiscard]] Role role() const { return m_role; }
    void setLook(const Look& look);
    // Whether the pointer is over one of the three, which shows every glyph.
    void setGroupHover(bool hover);

protected:
    void paintEvent(QPaintEvent* event) override;
    [[nodiscard]] bool hitButton(const QPoint& pos) const override;

private:
    void paintGlyph(QPainter& painter, const QRectF& lens) const;

    Role m_role;
    Look m_look;
    bool m_groupHover = false;
};
