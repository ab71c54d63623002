#pragma once

#include "kit/Pulse.h"
#include "kit/Sprite.h"

#include <QPainter>

// One light of an element: a cached sprite drawn over the static artwork at
// its pulse's opacity. Only lights are drawn per frame.
struct Light {
    Sprite sprite{};
    Pulse pulse{};
    QPainter::CompositionMode mode = QPainter::CompositionMode_Plus;

    void paint(QPainter& painter) const { sprite.draw(painter, pulse.opacity(), mode); }
};
