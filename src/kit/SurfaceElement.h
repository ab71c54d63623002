#pragma once

#include "kit/ElementShape.h"
#include "skins/SkinTheme.h"

#include <QPainter>
#include <QRectF>

#include <optional>

// A plate, well or chassis: a textured gradient inside an outline, raised
// (drop shadow and sheen) or sunk (inner shadow), with a lit edge.
struct SurfaceElement {
    SkinTheme theme{};
    SkinTheme::Surface look{};
    ElementShape shape = ConsoleShape{};
    bool raised = true;

    // The shape a look asks for: its own corner, else `cut`, else 8; cut
    // corners when the look chamfers, rounded ones otherwise.
    [[nodiscard]] static ElementShape shapeFor(const SkinTheme::Surface& look, std::optional<double> cut);

    [[nodiscard]] static SurfaceElement make(const SkinTheme& theme, const SkinTheme::Surface& look,
                                             bool raised, std::optional<double> cut = std::nullopt);

    // What the surface is drawn from besides its place and outline.
    [[nodiscard]] QString lookKey() const;
    // How far beyond its rectangle the surface may draw (its drop shadow).
    static constexpr double reach = 16.0;

    void paint(QPainter& painter, const QRectF& rect) const;
};
