/*
 * Holds one of three outline types in a single variant and gets its path for a rectangle from
 * whichever type it holds.
 */
#pragma once

#include "kit/ConsoleShape.h"
#include "kit/PolygonShape.h"
#include "kit/RoundedShape.h"

#include <QPainterPath>
#include <QRectF>

#include <variant>

// The outlines a surface can take.
using ElementShape = std::variant<ConsoleShape, RoundedShape, PolygonShape>;

[[nodiscard]] inline QPainterPath shapePath(const ElementShape& shape, const QRectF& rect) {
    return std::visit([&rect](const auto& s) { return s.path(rect); }, shape);
}
