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

    // Sprites drawn in the skin's colours are kept apart from those drawn from
    // shapes alone: every colour the skin editor tries makes new ones, which
    // must neither pile up nor push out the shadows and masks any colour reuses.
    enum class Pool { shapes, colours };
    static constexpr qsizetype shapesKiB = 256 * 1024;
    static constexpr qsizetype coloursKiB = 32 * 1024;

    // The sprite cached under key at this scale, made by `make` on a miss.
    [[nodiscard]] static Sprite get(const QString& key, double scale, const std::function<Sprite()>& make,
                                    Pool pool = Pool::shapes);

    // `draw` rendered (in units) over `bounds` grown for the blur, then blurred
    // by `radius` units. Not cached: compose with get().
    [[nodiscard]] static Sprite blurred(const QRectF& bounds, double radius, double scale, const Draw& draw);

    // What blurred() makes of `draw` in `colour`, for drawings of one colour:
    // the blur runs on their opacity alone (drawn with the brush `draw` is
    // given) and is cached under `key`, so another colour costs a tint only.
    using InkDraw = std::function<void(QPainter&, const QColor& ink)>;
    [[nodiscard]] static Sprite glow(const QString& key, const QRectF& bounds, double radius, double scale,
                                     const QColor& colour, const InkDraw& draw);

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
    [[nodiscard]] static int count(Pool pool);
    // What the cached sprites hold, in KiB.
    [[nodiscard]] static qsizetype kib(Pool pool);
    // How many sprites were rendered (cache misses) since the start.
    [[nodiscard]] static int renders();
};
