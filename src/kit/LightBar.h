#pragma once

#include "kit/Light.h"
#include "skins/SkinTheme.h"

#include <QList>
#include <QPainter>
#include <QRectF>

// A capsule of light: a steady body with a breathing halo.
struct LightBar {
    SkinTheme theme{};
    bool animate = false;
    double low = 0.15;
    double high = 0.6;
    double period = 6.0;
    double delay = 0.0;

    [[nodiscard]] Pulse haloPulse() const;

    // What the body is drawn from besides its place; it stays inside its rectangle.
    [[nodiscard]] QString baseKey() const;

    void paintBase(QPainter& painter, const QRectF& rect) const;
    [[nodiscard]] QList<Light> lights(const QRectF& rect, double scale) const;
    void paint(QPainter& painter, const QRectF& rect) const;
};
