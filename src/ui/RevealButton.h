#pragma once

#include "ui/CanvasButton.h"

#include <QString>

class ConsoleContext;

// A footer button: at rest only a decor text; on hover, keyboard focus or in
// alert it shows its symbol above its title. Drawn in canvas units.
class RevealButton final : public CanvasButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RevealButton)

public:
    RevealButton(ConsoleContext* context, QWidget* parent = nullptr);

    [[nodiscard]] const QString& decor() const { return m_decor; }
    [[nodiscard]] const QString& symbol() const { return m_symbol; }
    [[nodiscard]] const QString& title() const { return m_title; }
    [[nodiscard]] bool alert() const { return m_alert; }
    // Whether the symbol and title show instead of the decor.
    [[nodiscard]] bool revealed() const;

    void setDecor(const QString& decor);
    void setSymbol(const QString& symbol);
    void setTitle(const QString& title);
    void setAlert(bool alert);

protected:
    void paintEvent(QPaintEvent* event) override;
    [[nodiscard]] bool hitButton(const QPoint& pos) const override;

private:
    QString m_decor;
    QString m_symbol;
    QString m_title;
    bool m_alert = false;
};
