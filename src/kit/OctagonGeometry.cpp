/*
 * Builds the eight points of a cut-corner rectangle, with the cut clamped, and closes a point list
 * into a single polygon path. An empty list gives an empty path.
 */
#include "kit/OctagonGeometry.h"

#include <QPolygonF>

#include <algorithm>

QList<QPointF> OctagonGeometry::points(const QRectF& rect, double cut) {
    if (rect.width() <= 0 || rect.height() <= 0)
        return {};
    // For a 30x90 rectangle, a cut of 20 becomes min(10, 20) = 10; a negative cut becomes 0.
    return corners(rect, std::max(0.0, std::min(std::min(rect.width(), rect.height()) / 3.0, cut)));
}

QList<QPointF> OctagonGeometry::corners(const QRectF& r, double c) {
    const double minX = r.left();
    const double minY = r.top();
    const double maxX = r.right();
    const double maxY = r.bottom();
    // Clockwise on screen with y pointing down; with c = 0, neighbouring points coincide at each
    // corner.
    return {{minX + c, minY}, {maxX - c, minY}, {maxX, minY + c}, {maxX, maxY - c},
            {maxX - c, maxY}, {minX + c, maxY}, {minX, maxY - c}, {minX, minY + c}};
}

QPainterPath OctagonGeometry::closedPath(const QList<QPointF>& points) {
    QPainterPath path;
    if (points.isEmpty())
        return path;
    path.addPolygon(QPolygonF(points));
    path.closeSubpath();
    return path;
}
