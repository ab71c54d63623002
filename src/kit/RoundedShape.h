#pragma once

#include <QPainterPath>
#include <QRectF>

// A rounded rectangle with continuous (curvature-smoothed) corners.
struct RoundedShape {
    double radius = 8.0;

    [[nodiscard]] QPainterPath path(const QRectF& rect) const;

    // A capsule: the radius is half the shorter side.
    [[nodiscard]] static QPainterPath capsule(const QRectF& rect);

    bool operator==(const RoundedShape&) const = default;
};
