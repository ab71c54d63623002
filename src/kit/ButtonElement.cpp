/*
 * Paints a rounded button cap in two parts. paintBase draws a cached blurred seat, the material
 * fill, an additive highlight, a gradient rim and a dark inner line. lights() returns a breathing
 * halo sprite that is built from two glows and has the face cut out of it. Every outline comes
 * from cap(), which moves the rectangle and the corner radius together. baseKey gathers the fill,
 * the rim colours and the corner, which are what the base depends on besides its place.
 */
#include "kit/ButtonElement.h"

#include "kit/Element.h"
#include "kit/GlowLevels.h"
#include "kit/KitPainting.h"
#include "kit/MaterialFill.h"
#include "kit/RoundedShape.h"

#include <QLinearGradient>
#include <QRadialGradient>

namespace {

constexpr double kSeatGrowth = 3.0;
constexpr double kSeatBlur = 0.6;
constexpr double kBreath = 4.8;
constexpr double kRimWidth = 1.4;
constexpr double kInnerInset = 1.6;
constexpr double kInnerWidth = 0.8;
constexpr double kHighlightRadius = 190.0;

// Shrinking the corner by the same amount as the rectangle keeps the outline parallel. A negative
// inset grows it: with corner 10 and inset -3, the result is corner 13 on a rectangle that is 3
// larger on each side.
QPainterPath cap(const SkinTheme::Button& look, const QRectF& rect, double inset = 0) {
    return RoundedShape{look.corner - inset}.path(rect.adjusted(inset, inset, -inset, -inset));
}

} // namespace

std::optional<Pulse> ButtonElement::haloPulse() const {
    if (!look.glow)
        return std::nullopt;
    // A strength of zero or less also gives no halo. For example, glowStrength 1 with a theme
    // factor of 0.5 gives h = 0.5, which is passed with 0.35 as the low value; the 4.8 breath is
    // divided by the theme's light speed.
    const double h = look.glowStrength * GlowLevels::factor(theme);
    if (h <= 0)
        return std::nullopt;
    return Pulse(animate, 0.7 * h, h, kBreath / GlowLevels::speed(theme), 0.0);
}

QString ButtonElement::baseKey() const {
    QString text = MaterialFill{theme, look.material, theme.color(look.top), theme.color(look.bottom)}.key();
    text += theme.color(look.rimTop).name(QColor::HexArgb);
    text += theme.color(look.rimBottom).name(QColor::HexArgb);
    // Seventeen significant digits keep distinct corner values from sharing a key.
    text += QString::number(look.corner, 'g', 17);
    return text;
}

void ButtonElement::paintBase(QPainter& painter, const QRectF& rect) const {
    if (rect.isEmpty())
        return;
    const QRectF local(QPointF(0, 0), rect.size());
    // The sprites are rendered for this device scale, so the cache key is used together with it.
    const double scale = SpriteCache::deviceScale(painter);
    const QPainterPath shape = cap(look, local);

    painter.save();
    painter.translate(rect.topLeft());
    painter.setRenderHint(QPainter::Antialiasing, true);

    // The seat is 3 larger than the cap on every side and is drawn before the fill. The fill
    // covers its middle, so only a soft dark fringe shows.
    const QPainterPath seat = cap(look, local, -kSeatGrowth);
    SpriteCache::get(u"button-seat|" + SpriteCache::key(seat), scale, [&] {
        return SpriteCache::blurred(seat.boundingRect(), kSeatBlur, scale,
                                    [&](QPainter& p) { p.fillPath(seat, QColor::fromRgbF(0, 0, 0, 0.85)); });
    }).draw(painter);

    MaterialFill{theme, look.material, theme.color(look.top), theme.color(look.bottom)}.paint(painter, shape,
                                                                                              local);

    // The highlight is centred on the top edge, a quarter of the way across. Plus composition adds
    // its light to the fill instead of blending over it.
    QRadialGradient highlight(QPointF(0.25 * local.width(), 0), kHighlightRadius);
    highlight.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.12));
    highlight.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    painter.fillPath(shape, highlight);
    painter.restore();

    QLinearGradient rim(local.topLeft(), local.bottomLeft());
    rim.setColorAt(0, theme.color(look.rimTop));
    rim.setColorAt(1, theme.color(look.rimBottom));
    // The stroke is centred on a cap inset by half its width, so the whole line stays inside the
    // outline. By the same rule the inner line runs on a cap inset by 1.6 + 0.4 = 2.0.
    KitPainting::stroke(painter, cap(look, local, kRimWidth / 2), rim, kRimWidth);
    KitPainting::stroke(painter, cap(look, local, kInnerInset + kInnerWidth / 2),
                        QColor::fromRgbF(0, 0, 0, 0.35), kInnerWidth);
    painter.restore();
}

QList<Light> ButtonElement::lights(const QRectF& rect, double scale) const {
    const std::optional<Pulse> pulse = haloPulse();
    if (!pulse || rect.isEmpty())
        return {};
    const QRectF local(QPointF(0, 0), rect.size());
    const QPainterPath shape = cap(look, local);
    const QColor c = theme.color(*look.glow);
    const MaterialFill face{theme, look.material, theme.color(look.top), theme.color(look.bottom)};
    // The key includes the face's top and bottom colours because the occlusion below paints the
    // face gradient.
    const QString key = u"button-halo|" + SpriteCache::key(shape) + u'|' + SpriteCache::key(c) + u'|' +
                        SpriteCache::key(face.top) + SpriteCache::key(face.bottom);
    const Sprite halo = SpriteCache::get(
        key, scale,
        [&] {
            // The blurs depend on the shape alone: a new colour only tints them.
            const QRectF bounds = shape.boundingRect().adjusted(-2, -2, 2, 2);
            const QString shapeKey = SpriteCache::key(shape);
            const Sprite wide = SpriteCache::glow(
                u"button-halo-wide|" + shapeKey, bounds, 7.0, scale, c,
                [&](QPainter& p, const QColor& ink) { KitPainting::stroke(p, shape, ink, 4.0); });
            const Sprite narrow = SpriteCache::glow(
                u"button-halo-narrow|" + shapeKey, bounds, 5.0, scale, c,
                [&](QPainter& p, const QColor& ink) { KitPainting::stroke(p, shape, ink, 3.0); });
            // The two glows are summed into one sprite, so a frame draws a single halo.
            Sprite s = SpriteCache::sum({wide, narrow}, scale);
            // The face is drawn over the halo: only what shows around it remains.
            SpriteCache::occlude(s, scale, [&](QPainter& p) { p.fillPath(shape, face.gradient(local)); });
            return s;
        },
        SpriteCache::Pool::colours);
    // The sprite is built around the origin and moved onto the button only here, so buttons of the
    // same look share it.
    return {Light{halo.translated(rect.topLeft()), *pulse}};
}

void ButtonElement::paint(QPainter& painter, const QRectF& rect) const {
    paintElement(*this, painter, rect);
}
