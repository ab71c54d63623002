#pragma once

#include "skins/SkinTheme.h"

#include <QPainter>
#include <QRectF>

// A small steady indicator light; its glow never changes, so it is part of
// the static artwork.
struct LEDElement {
    SkinTheme theme{};

    void paintBase(QPainter& painter, const QRectF& rect) const;
    void paint(QPainter& painter, const QRectF& rect) const { paintBase(painter, rect); }
};
