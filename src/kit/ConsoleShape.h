#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

// The console's cut-corner outline: a rectangle with its four corners cut at 45 degrees.
struct ConsoleShape {
    double cut = 8.0;
    double insetAmount = 0.0;

    // A copy drawn that much further inside its rectangle.
    [[nodiscard]] ConsoleShape inset(double by) const { return {cut, insetAmount + by}; }

    // The corner cut used for a rectangle: at most a quarter of its shorter side, at least 0.
    [[nodiscard]] double cornerFor(const QRectF& rect) const;

    // The eight corners, clockwise from the top edge's left end; empty for an empty rectangle.
    [[nodiscard]] QList<QPointF> points(const QRectF& rect) const;

    [[nodiscard]] QPainterPath path(const QRectF& rect) const;

    bool operator==(const ConsoleShape&) const = default;
};
