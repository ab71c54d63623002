/*
 * Paints a panel as an antialiased rounded rectangle, filled with the theme's surface colour and
 * outlined with a one-pixel hairline. setRadius repaints only when the radius really changes.
 */
#include "ui/ToolsPanel.h"

#include "ui/TWTheme.h"

#include <QPainter>
#include <QPainterPath>

ToolsPanel::ToolsPanel(QWidget* parent)
    : QFrame(parent) {
    setAutoFillBackground(false);
}

void ToolsPanel::setRadius(double radius) {
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    update();
}

void ToolsPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The hairline sits on whole pixels inside the widget.
    const QRectF plate = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(plate, m_radius, m_radius);
    painter.fillPath(path, TWTheme::surface());
    painter.strokePath(path, QPen(TWTheme::line(), 1));
}
