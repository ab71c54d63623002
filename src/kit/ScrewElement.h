#pragma once

#include "skins/SkinTheme.h"

#include <QPainter>
#include <QRectF>

// A slotted screw head filling its frame; the slot leans at -40 degrees.
struct ScrewElement {
    SkinTheme theme{};

    static constexpr double slotAngle = -40.0;

    // What the screw is drawn from besides its place; it stays inside its frame.
    [[nodiscard]] QString key() const;

    void paintBase(QPainter& painter, const QRectF& rect) const;
    void paint(QPainter& painter, const QRectF& rect) const { paintBase(painter, rect); }
};
