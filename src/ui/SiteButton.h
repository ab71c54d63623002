#pragma once

#include "ui/PaintedButton.h"

// The sites page's painted buttons: a tab, which carries a checkmark while
// selected and is announced as a page tab, or a plain outlined button.
// Drawn at the page's scale in the page's fixed colours.
class SiteButton final : public PaintedButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SiteButton)

public:
    enum class Kind { tab, action };

    SiteButton(Kind kind, const QString& text, QWidget* parent = nullptr);

    [[nodiscard]] Kind kind() const { return m_kind; }
    // Canvas units to pixels; sets the font and the size it asks for.
    void setScale(double scale);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void checkStateSet() override;

private:
    [[nodiscard]] double markWidth() const;

    Kind m_kind;
    double m_scale = 1;
};
