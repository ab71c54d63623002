/*
 * Holds an outline in canvas units and moves it so that its bounding box's top-left corner lands
 * at a given rectangle's corner. Only rect's position is used, never its size.
 */
#include "kit/PolygonShape.h"

#include <QPolygonF>

QRectF PolygonShape::bounds() const {
    if (points.isEmpty())
        return {};
    return QPolygonF(points).boundingRect();
}

QPainterPath PolygonShape::path(const QRectF& rect) const {
    QPainterPath path;
    if (points.isEmpty())
        return path;
    // Points spanning (10,5) to (40,25) placed at rect (100,100) move by (90,95).
    const QPointF shift = rect.topLeft() - bounds().topLeft();
    QPolygonF polygon(points);
    polygon.translate(shift);
    path.addPolygon(polygon);
    path.closeSubpath();
    return path;
}
