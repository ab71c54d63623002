#pragma once

#include "kit/Light.h"
#include "skins/SkinTheme.h"

#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

// The big cut-corner download key: bevelled, textured, with a breathing halo
// that brightens on hover and quickens while a download runs.
struct ActionElement {
    SkinTheme theme{};
    SkinTheme::Action look{};
    bool animate = false;
    bool busy = false;
    bool hover = false;

    static constexpr double bevelInset = 11.0;
    static constexpr double faceCutReduction = 4.62;

    // Seconds per breath: quicker while busy, scaled by the skin's light speed.
    [[nodiscard]] double period() const;
    [[nodiscard]] Pulse haloPulse() const;
    [[nodiscard]] Pulse faceLightPulse() const;

    [[nodiscard]] QPainterPath outline(const QRectF& rect) const;
    [[nodiscard]] QPainterPath face(const QRectF& rect) const;

    // What the key is drawn from besides its place: equal keys paint equal pixels.
    [[nodiscard]] QString baseKey() const;

    void paintBase(QPainter& painter, const QRectF& rect) const;
    [[nodiscard]] QList<Light> lights(const QRectF& rect, double scale) const;
    void paint(QPainter& painter, const QRectF& rect) const;
};
