#pragma once

#include "skins/SkinTheme.h"

#include <QPainter>
#include <QRectF>

// A small steady indicator light; its glow never changes, so it is part of
// the static artwork.
struct LEDElement {
    SkinTheme theme{};

    // What the LED is drawn from besides its place; its glow reaches this far past its frame.
    [[nodiscard]] QString key() const;
    static constexpr double reach = 16.0;

    void paintBase(QPainter& painter, const QRectF& rect) const;
    void paint(QPainter& painter, const QRectF& rect) const { paintBase(painter, rect); }
};
