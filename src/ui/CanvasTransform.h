/*
 * Maps between canvas units and window pixels by one uniform scale and an offset, chosen so that
 * the chassis rectangle, not the whole canvas, fills the window along one axis and is centred
 * along the other.
 */
#pragma once

#include "ui/AmpLayout.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include <algorithm>

// How the canvas sits in a window: the chassis fills the window along one
// axis and is centred along the other.
struct CanvasTransform {
    double scale = 1.0;
    QPointF offset{};

    [[nodiscard]] static CanvasTransform fitting(const QSizeF& window) {
        const QRectF chassis = AMPLayout::chassis;
        CanvasTransform t;
        // The smaller ratio keeps the whole chassis visible: a 2752 x 2172 window gives 2752 /
        // 1376 = 2 and 2172 / 1086 = 2, so scale 2.
        t.scale = std::min(window.width() / chassis.width(), window.height() / chassis.height());
        // Centres the scaled chassis, then subtracts its scaled origin, so canvas point (9, 8)
        // lands exactly at the centring margin.
        t.offset = {(window.width() - chassis.width() * t.scale) / 2.0 - chassis.x() * t.scale,
                    (window.height() - chassis.height() * t.scale) / 2.0 - chassis.y() * t.scale};
        return t;
    }

    [[nodiscard]] QPointF toWindow(const QPointF& canvas) const { return canvas * scale + offset; }
    [[nodiscard]] QRectF toWindow(const QRectF& canvas) const {
        return {toWindow(canvas.topLeft()), canvas.size() * scale};
    }
    [[nodiscard]] QPointF toCanvas(const QPointF& window) const { return (window - offset) / scale; }
    [[nodiscard]] QTransform matrix() const { return QTransform(scale, 0, 0, scale, offset.x(), offset.y()); }

    bool operator==(const CanvasTransform&) const = default;
};
