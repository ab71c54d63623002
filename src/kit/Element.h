#pragma once

#include "kit/Light.h"
#include "kit/SpriteCache.h"

#include <QList>
#include <QPainter>
#include <QRectF>

// Every element draws in two parts: the static base, which goes into the
// once-rendered artwork, and its lights, drawn over it each frame.
template <class E> void paintElement(const E& element, QPainter& painter, const QRectF& rect) {
    element.paintBase(painter, rect);
    const QList<Light> lights = element.lights(rect, SpriteCache::deviceScale(painter));
    for (const Light& light : lights)
        light.paint(painter);
}
