/*
 * Paints a kit action button: a body shaped by look.cut with bevel facets and a rim, a
 * material-filled face with a soft-light sheen, and two pulsing lights, a halo around the body and
 * a thin light on the face. outline() and face() build the two paths in local coordinates from
 * (0,0), and the result is moved onto the rect by translating the painter or the sprites. The
 * light sprites come from SpriteCache under keys built from size, cut and colours, and baseKey()
 * joins the values the base painting reads. paint() passes the work to paintElement.
 */
#include "kit/ActionElement.h"

#include "kit/BevelFacets.h"
#include "kit/ConsoleShape.h"
#include "kit/Element.h"
#include "kit/GlowLevels.h"
#include "kit/KitPainting.h"
#include "kit/MaterialFill.h"

#include <QRadialGradient>

#include <algorithm>

namespace {

constexpr double kRimWidth = 1.6;
constexpr double kSheenRadius = 420.0;

} // namespace

double ActionElement::period() const {
    // Busy pulses faster; at a theme speed of 1 the period is 1.4 when busy and 4.8 when idle.
    return (busy ? 1.4 : 4.8) / GlowLevels::speed(theme);
}

Pulse ActionElement::haloPulse() const {
    // Hover raises the glow by a quarter. For example, strength 0.8 while hovered gives g = 1.0,
    // so the halo runs from 0.55 to min(1.15, 1.0) = 1.0.
    const double g = theme.glow.strength * (hover ? 1.25 : 1.0);
    return {animate, 0.55 * g, std::min(1.15 * g, 1.0), period(), 0.0};
}

Pulse ActionElement::faceLightPulse() const {
    return {animate, 0.6, 1.0, period(), 0.0};
}

QPainterPath ActionElement::outline(const QRectF& rect) const {
    return ConsoleShape{look.cut}.path(rect);
}

QPainterPath ActionElement::face(const QRectF& rect) const {
    // A smaller cut and an inset of bevelInset leave the bevel showing between the face and the
    // body's edge.
    return ConsoleShape{look.cut - faceCutReduction}.inset(bevelInset).path(rect);
}

QString ActionElement::baseKey() const {
    QString text = MaterialFill{theme, look.material, theme.color(look.top), theme.color(look.bottom)}.key();
    for (const QString& name : {look.bevelTop, look.bevelBottom, look.rim})
        text += theme.color(name).name(QColor::HexArgb);
    // Seventeen significant digits keep the full double, so cuts that differ only slightly give
    // different keys.
    text += QString::number(look.cut, 'g', 17);
    return text;
}

void ActionElement::paintBase(QPainter& painter, const QRectF& rect) const {
    // An empty rect paints nothing.
    if (rect.isEmpty())
        return;
    const QRectF local(QPointF(0, 0), rect.size());
    const QPainterPath body = outline(local);
    const QPainterPath top = face(local);
    const QColor rim = theme.color(look.rim);

    painter.save();
    // The paths were built at the origin, so one translate places them all; the outer save/restore
    // gives the caller its painter state back.
    painter.translate(rect.topLeft());
    painter.setRenderHint(QPainter::Antialiasing, true);

    // The order matters: body fill, facets and rim first, then the face fill, sheen and face rim
    // on top of them.
    painter.fillPath(body, theme.color(look.bottom));
    BevelFacets{look.cut, bevelInset, theme.color(look.bevelTop), theme.color(look.bevelBottom)}.paint(
        painter, local);
    KitPainting::stroke(painter, body, rim, kRimWidth);
    MaterialFill{theme, look.material, theme.color(look.top), theme.color(look.bottom)}.paint(painter, top,
                                                                                              local);

    // The centre sits near the top middle, at (0.5w, 0.05h), and the radius is a fixed 420
    // whatever the button size.
    QRadialGradient sheen(QPointF(0.5 * local.width(), 0.05 * local.height()), kSheenRadius);
    sheen.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.24));
    sheen.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
    painter.save();
    // Soft light brightens what lies under the face instead of covering it with white.
    painter.setCompositionMode(QPainter::CompositionMode_SoftLight);
    painter.fillPath(top, sheen);
    painter.restore();

    KitPainting::stroke(painter, top, rim, kRimWidth);
    painter.restore();
}

QList<Light> ActionElement::lights(const QRectF& rect, double scale) const {
    if (rect.isEmpty())
        return {};
    const QRectF local(QPointF(0, 0), rect.size());
    const QPainterPath body = outline(local);
    const QPainterPath top = face(local);
    const QColor c = theme.color(look.glow);
    // sizeKey also holds the tint and body colour, so the composed sprites change with colour
    // while the blurs under shapeKey are reused.
    const QString sizeKey = SpriteCache::key(local.width()) + u'x' + SpriteCache::key(local.height()) + u'|' +
                            SpriteCache::key(look.cut) + u'|' + SpriteCache::key(c) + u'|' +
                            SpriteCache::key(theme.color(look.bottom));

    // The blurs depend on the outline alone: a new colour only tints them.
    const QString shapeKey = SpriteCache::key(local.width()) + u'x' + SpriteCache::key(local.height()) +
                             u'|' + SpriteCache::key(look.cut);
    const Sprite halo = SpriteCache::get(
        u"action-halo|" + sizeKey, scale,
        [&] {
            // Growing the bounds by 8 on each side leaves room for the 16-wide stroke, half of
            // which lies outside the outline.
            const QRectF bounds = body.boundingRect().adjusted(-8, -8, 8, 8);
            const Sprite wide = SpriteCache::glow(
                u"action-halo-wide|" + shapeKey, bounds, 18.0, scale, c,
                [&](QPainter& p, const QColor& ink) { KitPainting::stroke(p, body, ink, 16.0); });
            const Sprite narrow = SpriteCache::glow(
                u"action-halo-narrow|" + shapeKey, bounds, 5.0, scale, c,
                [&](QPainter& p, const QColor& ink) { KitPainting::stroke(p, body, ink, 4.0); });
            Sprite s = SpriteCache::sum({wide, narrow}, scale);
            // The key's opaque body covers the inner half of the halo.
            SpriteCache::occlude(s, scale, [&](QPainter& p) { p.fillPath(body, theme.color(look.bottom)); });
            return s;
        },
        SpriteCache::Pool::colours);
    const Sprite faceLight = SpriteCache::get(
        u"action-face|" + sizeKey, scale,
        [&] {
            return SpriteCache::glow(
                u"action-face-light|" + shapeKey, top.boundingRect().adjusted(-2, -2, 2, 2), 4.0, scale, c,
                [&](QPainter& p, const QColor& ink) { KitPainting::stroke(p, top, ink, 3.0); });
        },
        SpriteCache::Pool::colours);
    // The sprites are cached at the origin and moved to the rect's position on each call.
    return {Light{halo.translated(rect.topLeft()), haloPulse()},
            Light{faceLight.translated(rect.topLeft()), faceLightPulse()}};
}

void ActionElement::paint(QPainter& painter, const QRectF& rect) const {
    paintElement(*this, painter, rect);
}
