/*
 * Draws the emblem purely as lights: a ring with a gap, rotated and breathing, and a steady dot.
 * Each is a cached sprite of an accent-coloured glow with the solid shape painted over it. Both
 * sprites are built in local coordinates from the rectangle's centre and then translated into
 * place.
 */
#include "kit/EmblemElement.h"

#include "kit/Element.h"
#include "kit/GlowLevels.h"
#include "kit/KitPainting.h"

#include <QTransform>

namespace {

constexpr double kTrimStart = 0.12;
constexpr double kTrimEnd = 0.88;
constexpr double kRingShadow = 6.0;
constexpr double kDotShadow = 8.0;
constexpr double kBreath = 6.0;

} // namespace

// The ring's pulse runs between 0.85 and 1.0, and its six-second breath is divided by the theme's
// light speed.
Pulse EmblemElement::ringPulse() const {
    return {animate, 0.85, 1.0, kBreath / GlowLevels::speed(theme), 0.0};
}

QPainterPath EmblemElement::ring(const QPointF& centre) {
    const double r = ringDiameter / 2;
    // The outline starts at the rightmost point and runs clockwise on screen;
    // Qt's angles run counter-clockwise, hence the negative signs.
    QPainterPath path;
    // The arc starts 12% of a turn in (-43.2 degrees) and sweeps 76% (-273.6 degrees), which
    // leaves a 24% gap.
    const QRectF circle(-r, -r, 2 * r, 2 * r);
    path.arcMoveTo(circle, -360.0 * kTrimStart);
    path.arcTo(circle, -360.0 * kTrimStart, -360.0 * (kTrimEnd - kTrimStart));
    QTransform turn;
    turn.translate(centre.x(), centre.y());
    // QTransform applies the rotation to the points first and the translation after it, so the
    // ring turns about its own middle before being placed at centre.
    turn.rotate(ringRotation);
    return turn.map(path);
}

QList<Light> EmblemElement::lights(const QRectF& rect, double scale) const {
    if (rect.isEmpty())
        return {};
    const QRectF local(QPointF(0, 0), rect.size());
    const QPointF centre = local.center();
    const QColor c = theme.color(QStringLiteral("accent"));
    // The centre follows from the size, so size and accent colour are enough for the key. The
    // glows are keyed by size alone.
    const QString sizeKey = SpriteCache::key(local.width()) + u'x' + SpriteCache::key(local.height());
    const QString key = sizeKey + u'|' + SpriteCache::key(c);

    const Sprite ringSprite = SpriteCache::get(
        u"emblem-ring|" + key, scale,
        [&] {
            const QPainterPath path = ring(centre);
            // The bounds grow by a full ring width, which covers the stroke's half width and its
            // round caps.
            const QRectF bounds = path.boundingRect().adjusted(-ringWidth, -ringWidth, ringWidth, ringWidth);
            auto stroke = [&](QPainter& p, const QColor& ink) {
                KitPainting::stroke(p, path, ink, ringWidth, Qt::RoundCap);
            };
            Sprite s = SpriteCache::glow(u"emblem-ring|" + sizeKey, bounds, kRingShadow, scale, c, stroke);
            // The solid stroke goes over its own glow, so the ring stays sharp inside the haze.
            SpriteCache::paintOver(s, scale, [&](QPainter& p) { stroke(p, c); });
            return s;
        },
        SpriteCache::Pool::colours);
    const Sprite dotSprite = SpriteCache::get(
        u"emblem-dot|" + key, scale,
        [&] {
            // The dot is centred at the rectangle's centre, moved by dotOffset.
            const QRectF dot(centre + dotOffset - QPointF(dotDiameter / 2, dotDiameter / 2),
                             QSizeF(dotDiameter, dotDiameter));
            auto fill = [&](QPainter& p, const QColor& ink) {
                p.setPen(Qt::NoPen);
                p.setBrush(ink);
                p.drawEllipse(dot);
            };
            Sprite s = SpriteCache::glow(u"emblem-dot|" + sizeKey, dot, kDotShadow, scale, c, fill);
            SpriteCache::paintOver(s, scale, [&](QPainter& p) { fill(p, c); });
            return s;
        },
        SpriteCache::Pool::colours);
    // The dot does not breathe: a pulse from 1 to 1.
    return {Light{ringSprite.translated(rect.topLeft()), ringPulse(), QPainter::CompositionMode_SourceOver},
            Light{dotSprite.translated(rect.topLeft()), Pulse(false, 1.0, 1.0, 1.0),
                  QPainter::CompositionMode_SourceOver}};
}

void EmblemElement::paint(QPainter& painter, const QRectF& rect) const {
    paintElement(*this, painter, rect);
}
