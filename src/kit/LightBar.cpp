/*
 * Draws a capsule of light whose body is a vertical gradient from the lamp colour through the core
 * colour at mid-height and back. lights adds a single breathing halo: a grown, blurred capsule
 * with the body cut out of it. The halo's opacity range is scaled by the skin's glow strength.
 */
#include "kit/LightBar.h"

#include "kit/Element.h"
#include "kit/GlowLevels.h"
#include "kit/RoundedShape.h"

#include <QLinearGradient>

namespace {

// The halo reaches 3 units past the body and is blurred by 6.
constexpr double kHaloGrowth = 3.0;
constexpr double kHaloBlur = 6.0;

QBrush bodyBrush(const SkinTheme& theme, const QRectF& rect) {
    const QColor c = theme.color(theme.lamp.color);
    QLinearGradient g(rect.topLeft(), rect.bottomLeft());
    g.setColorAt(0, c);
    g.setColorAt(0.5, theme.color(theme.lamp.core));
    g.setColorAt(1, c);
    return g;
}

} // namespace

Pulse LightBar::haloPulse() const {
    const double k = GlowLevels::factor(theme);
    // At the default strength 0.6 the range stays 0.15 to 0.6; at strength 1.2 it doubles to 0.3
    // to 1.2.
    return {animate, low * k, high * k, period, delay};
}

// Only the two colours: the body is drawn straight into rect, with no spill to account for.
QString LightBar::baseKey() const {
    return theme.color(theme.lamp.color).name(QColor::HexArgb) +
           theme.color(theme.lamp.core).name(QColor::HexArgb);
}

void LightBar::paintBase(QPainter& painter, const QRectF& rect) const {
    if (rect.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Drawn directly at rect with no translation, unlike the sprite, which is built at the origin.
    painter.fillPath(RoundedShape::capsule(rect), bodyBrush(theme, rect));
    painter.restore();
}

QList<Light> LightBar::lights(const QRectF& rect, double scale) const {
    if (rect.isEmpty())
        return {};
    const QRectF local(QPointF(0, 0), rect.size());
    const QColor c = theme.color(theme.lamp.color);
    // The core colour is in the key because the occluding body brush uses it.
    const QString key = u"bar-halo|" + SpriteCache::key(local.width()) + u'x' +
                        SpriteCache::key(local.height()) + u'|' + SpriteCache::key(c) + u'|' +
                        SpriteCache::key(theme.color(theme.lamp.core));
    const Sprite halo = SpriteCache::get(
        key, scale,
        [&] {
            const QRectF grown = local.adjusted(-kHaloGrowth, -kHaloGrowth, kHaloGrowth, kHaloGrowth);
            Sprite s = SpriteCache::glow(
                u"bar-halo|" + SpriteCache::key(local.width()) + u'x' + SpriteCache::key(local.height()),
                grown, kHaloBlur, scale, c,
                [&](QPainter& p, const QColor& ink) { p.fillPath(RoundedShape::capsule(grown), ink); });
            SpriteCache::occlude(s, scale, [&](QPainter& p) {
                p.fillPath(RoundedShape::capsule(local), bodyBrush(theme, local));
            });
            return s;
        },
        SpriteCache::Pool::colours);
    // The one halo light, moved from local space to the bar's place.
    return {Light{halo.translated(rect.topLeft()), haloPulse()}};
}

void LightBar::paint(QPainter& painter, const QRectF& rect) const {
    paintElement(*this, painter, rect);
}
