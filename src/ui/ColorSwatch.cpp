/*
 * Paints one colour as a rounded square inside a frame whose colours come from the widget palette,
 * and keeps its tooltip and accessible description in step with the colour's hex text each time
 * the colour changes.
 */
#include "ui/ColorSwatch.h"

#include "skins/SkinPalette.h"

#include <QPainter>
#include <QPainterPath>

ColorSwatch::ColorSwatch(const QString& name, const QString& help, QWidget* parent)
    : PaintedButton(parent)
    , m_color(Qt::black)
    , m_help(help) {
    // Return belongs to the editor's Save Skin.
    setReturnKey(ReturnKey::ignored);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(name);
    describe();
}

void ColorSwatch::setColor(const QColor& color) {
    // Setting the same colour again skips describe and the repaint.
    if (m_color == color)
        return;
    m_color = color;
    describe();
    update();
}

void ColorSwatch::describe() {
    // The colour's text is what a screen reader can say of a painted square.
    const QString hex = SkinPalette::hex(m_color);
    // With help text the description reads "help · hex"; without it, just the hex text.
    const QString description = m_help.isEmpty() ? hex : tr("%1 · %2").arg(m_help, hex);
    setAccessibleDescription(description);
    setToolTip(description);
}

QSize ColorSwatch::sizeHint() const {
    return {48, 24};
}

void ColorSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF frame = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    const QPalette& colours = palette();

    QColor rim = colours.color(QPalette::Mid);
    // Focus outranks hover and press for the rim colour and widens the rim to 2 pixels.
    if (hasFocus())
        rim = colours.color(QPalette::Highlight);
    else if (hovered() || isDown())
        rim = colours.color(QPalette::Light);
    painter.setPen(QPen(rim, hasFocus() ? 2.0 : 1.0));
    painter.setBrush(colours.color(QPalette::Base));
    painter.drawRoundedRect(frame, 5, 5);

    // Opaque: the skin's colours are drawn without their alpha.
    QColor fill = m_color;
    fill.setAlpha(255);
    // A disabled swatch shows its colour at half brightness.
    if (!isEnabled())
        fill = fill.darker(200);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(frame.adjusted(3, 3, -3, -3), 3, 3);
}
