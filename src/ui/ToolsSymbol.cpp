/*
 * Draws one named symbol as a Material Icons ligature, centred in a fixed square whose side is the
 * pixel size. Changing the size updates the geometry and repaints. A name the table lacks draws an
 * empty string, so nothing appears.
 */
#include "ui/ToolsSymbol.h"

#include "ui/Symbols.h"

#include <QPainter>

ToolsSymbol::ToolsSymbol(const QString& name, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_name(name)
    , m_color(color) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ToolsSymbol::setPixelSize(int size) {
    if (m_size == size)
        return;
    m_size = size;
    updateGeometry();
    update();
}

QSize ToolsSymbol::sizeHint() const {
    return {m_size, m_size};
}

void ToolsSymbol::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(Symbols::font(m_size));
    painter.setPen(m_color);
    painter.drawText(rect(), Qt::AlignCenter, Symbols::ligature(m_name));
}
