#pragma once

#include "kit/Light.h"
#include "skins/SkinTheme.h"

#include <QList>
#include <QPainter>
#include <QRectF>
#include <QSizeF>

#include <optional>

// A glass capsule lamp with a column of glowing filament segments.
struct LampElement {
    SkinTheme theme{};
    std::optional<int> segments{}; // none: the skin's count
    bool animate = false;
    double period = 4.8;
    double delay = 0.0;

    // With gaps of 4, a slot the height of the whole canvas holds fewer than this.
    static constexpr int maxSegments = 300;

    struct Geometry {
        QRectF column{};
        double gap = 0.0;
        QList<QRectF> segments{}; // from the top
    };

    // Where the filament segments lie in a W x H slot (origin at the slot's corner).
    [[nodiscard]] static Geometry geometry(const QSizeF& slot, int count);

    [[nodiscard]] int segmentCount() const;
    [[nodiscard]] Pulse haloPulse() const;
    [[nodiscard]] Pulse bloomPulse() const;

    // What the static part is drawn from besides its place; it reaches this far past its slot.
    [[nodiscard]] QString baseKey() const;
    static constexpr double baseReach = 4.0;

    void paintBase(QPainter& painter, const QRectF& rect) const;
    [[nodiscard]] QList<Light> lights(const QRectF& rect, double scale) const;
    void paint(QPainter& painter, const QRectF& rect) const;
};
