#pragma once

#include "ui/PaintedButton.h"

#include <QColor>

// A button that shows a colour. Pressing it (click, Space) asks for a new
// colour through `clicked`; whoever owns it opens the colour dialog.
class ColorSwatch final : public PaintedButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ColorSwatch)
    Q_PROPERTY(QColor color READ color WRITE setColor)

public:
    // `name` is what assistive technology calls the swatch; `help` goes into
    // its tooltip and description beside the colour's text.
    explicit ColorSwatch(const QString& name, const QString& help = {}, QWidget* parent = nullptr);

    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor& color);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void describe();

    QColor m_color;
    QString m_help;
};
