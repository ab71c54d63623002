#pragma once

#include "kit/Light.h"
#include "skins/SkinTheme.h"

#include <QList>
#include <QPainter>
#include <QRectF>

#include <optional>

// The key-cap of a console button, plain or selected.
struct ButtonElement {
    SkinTheme theme{};
    SkinTheme::Button look{};
    bool animate = false;

    // The halo's breath, or none when the look has no glow.
    [[nodiscard]] std::optional<Pulse> haloPulse() const;

    // What the key-cap is drawn from besides its place: equal keys paint equal pixels.
    [[nodiscard]] QString baseKey() const;

    void paintBase(QPainter& painter, const QRectF& rect) const;
    [[nodiscard]] QList<Light> lights(const QRectF& rect, double scale) const;
    void paint(QPainter& painter, const QRectF& rect) const;
};
