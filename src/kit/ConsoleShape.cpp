#include "kit/ConsoleShape.h"

#include "kit/OctagonGeometry.h"

#include <algorithm>

double ConsoleShape::cornerFor(const QRectF& rect) const {
    const QRectF r = rect.adjusted(insetAmount, insetAmount, -insetAmount, -insetAmount);
    // A negative cut (a skin's small key cut less the face's reduction) would cross the corners over.
    return std::max(0.0, std::min(std::min(r.width(), r.height()) * 0.25, cut));
}

QList<QPointF> ConsoleShape::points(const QRectF& rect) const {
    const QRectF r = rect.adjusted(insetAmount, insetAmount, -insetAmount, -insetAmount);
    if (r.width() <= 0 || r.height() <= 0)
        return {};
    return OctagonGeometry::corners(r, cornerFor(rect));
}

QPainterPath ConsoleShape::path(const QRectF& rect) const {
    return OctagonGeometry::closedPath(points(rect));
}
