#pragma once

#include "kit/Sprite.h"

#include <QColor>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <functional>

// Blurred pieces are expensive and never change for a given skin and size,
// so each is rendered once per device scale and kept here.
class SpriteCache final {
public:
    using Draw = std::function<void(QPainter&)>;

    // Device pixels per unit of a painter, its device's pixel ratio included.
    [[nodiscard]] static double deviceScale(const QPainter& painter);

    // The sprite cached under key at this scale, made by `make` on a miss.
    [[nodiscard]] static Sprite get(const QString& key, double scale, const std::function<Sprite()>& make);

    // `draw` rendered (in units) over `bounds` grown for the blur, then blurred
    // by `radius` units. Not cached: compose with get().
    [[nodiscard]] static Sprite blurred(const QRectF& bounds, double radius, double scale, const Draw& draw);

    // Sprites of one scale added together (plus-lighter) into one.
    [[nodiscard]] static Sprite sum(const QList<Sprite>& sprites, double scale);

    // `draw` painted (in units) over the sprite, unblurred: a sharp shape over its own shadow.
    static void paintOver(Sprite& sprite, double scale, const Draw& draw);

    // Cuts away what later, opaque layers cover: `occluders` is painted with
    // destination-out, so each layer's alpha removes the light beneath it.
    static void occlude(Sprite& sprite, double scale, const Draw& occluders);

    // Cache keys for the things a sprite is drawn from.
    [[nodiscard]] static QString key(const QPainterPath& path);
    [[nodiscard]] static QString key(const QColor& color);
    [[nodiscard]] static QString key(double value);

    static void clear();
    [[nodiscard]] static int count();
    // How many sprites were rendered (cache misses) since the start.
    [[nodiscard]] static int renders();
};
