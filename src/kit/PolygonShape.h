#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

// A free outline given in canvas units, drawn relative to its own bounding box.
struct PolygonShape {
    QList<QPointF> points{};

    [[nodiscard]] QRectF bounds() const;

    // The polygon moved so that its bounds' top-left corner sits at rect's.
    [[nodiscard]] QPainterPath path(const QRectF& rect) const;

    bool operator==(const PolygonShape&) const = default;
};
