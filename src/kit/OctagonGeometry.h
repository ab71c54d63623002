#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

// The eight corner points of a cut-corner rectangle, shared by the console
// outline and the bevel facets of the download key.
class OctagonGeometry final {
public:
    // Clockwise from the top edge's left end; the cut is at most a third of
    // the shorter side and never negative. Empty for an empty rectangle.
    [[nodiscard]] static QList<QPointF> points(const QRectF& rect, double cut);

    // The same eight points for an already clamped cut.
    [[nodiscard]] static QList<QPointF> corners(const QRectF& rect, double c);

    [[nodiscard]] static QPainterPath closedPath(const QList<QPointF>& points);
};
