#pragma once

#include "kit/Light.h"
#include "skins/SkinTheme.h"

#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

// The logo mark: an open ring whose gap faces a dot. The ring breathes.
struct EmblemElement {
    SkinTheme theme{};
    bool animate = false;

    static constexpr double ringDiameter = 72.0;
    static constexpr double ringWidth = 7.0;
    static constexpr double ringRotation = -58.0;
    static constexpr double dotDiameter = 28.0;
    static constexpr QPointF dotOffset{27.0, -30.0};

    [[nodiscard]] Pulse ringPulse() const;

    // The open ring's centre line about `centre`, gap already turned into place.
    [[nodiscard]] static QPainterPath ring(const QPointF& centre);

    // Nothing static: ring and dot are both drawn as lights, in that order.
    void paintBase(QPainter&, const QRectF&) const {}
    [[nodiscard]] QList<Light> lights(const QRectF& rect, double scale) const;
    void paint(QPainter& painter, const QRectF& rect) const;
};
