#include "kit/RoundedShape.h"

#include <algorithm>

namespace {

// A continuous corner starts further from the corner than a circular one
// (1.28 x radius) and passes through the circular corner's midpoint, so the
// curvature rises gently instead of jumping at the tangent points.
constexpr double kReach = 1.28;
constexpr double kMidpoint = 1.0 - 0.70710678118654752; // circle corner midpoint, per unit radius

} // namespace

QPainterPath RoundedShape::path(const QRectF& rect) const {
    QPainterPath path;
    if (rect.width() <= 0 || rect.height() <= 0)
        return path;
    const double half = std::min(rect.width(), rect.height()) / 2.0;
    const double r = std::clamp(radius, 0.0, half);
    if (r <= 0) {
        path.addRect(rect);
        return path;
    }
    const double a = std::min(kReach * r, half);
    const double c = std::max(0.0, (8.0 * kMidpoint * r - a) / 3.0);
    const double l = rect.left();
    const double t = rect.top();
    const double rr = rect.right();
    const double b = rect.bottom();

    path.moveTo(l + a, t);
    path.lineTo(rr - a, t);
    path.cubicTo(rr - c, t, rr, t + c, rr, t + a);
    path.lineTo(rr, b - a);
    path.cubicTo(rr, b - c, rr - c, b, rr - a, b);
    path.lineTo(l + a, b);
    path.cubicTo(l + c, b, l, b - c, l, b - a);
    path.lineTo(l, t + a);
    path.cubicTo(l, t + c, l + c, t, l + a, t);
    path.closeSubpath();
    return path;
}

QPainterPath RoundedShape::capsule(const QRectF& rect) {
    return RoundedShape{std::min(rect.width(), rect.height()) / 2.0}.path(rect);
}
