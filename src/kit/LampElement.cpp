/*
 * Draws a glass capsule lamp with a column of filament segments. parts() builds every shape once
 * in slot-local coordinates, and both paintBase and lights use it. paintBase draws the static
 * housing, glass, segments and rim. lights returns two cached sprites: a wide halo in the lamp
 * colour and a bloom in the core colour around the segments. Each sprite has the static shapes
 * drawn over it cut away through occlude, and each is paired with its own pulse. geometry lays out
 * the segments, and segmentCount bounds their number.
 */
#include "kit/LampElement.h"

#include "kit/Element.h"
#include "kit/GlowLevels.h"
#include "kit/KitPainting.h"
#include "kit/RoundedShape.h"

#include <QLinearGradient>

#include <algorithm>

namespace {

// The column starts at 28% of the width, is 44% wide, and is inset 4 units at the top and bottom.
constexpr double kColumnLeft = 0.28;
constexpr double kColumnWidth = 0.44;
constexpr double kColumnMargin = 4.0;
constexpr double kGap = 4.0;
constexpr double kHaloWidth = 2.2;
constexpr double kHaloExtra = 14.0;
constexpr double kHaloBlur = 14.0;
constexpr double kHousingExtra = 3.0;
constexpr double kBloomGrowth = 2.0;
constexpr double kBloomBlur = 3.0;
constexpr double kRimWidth = 0.8;

// A w by h rectangle sharing slot's centre; for a 20x60 slot at the origin with w=23 and h=63 it
// returns (-1.5, -1.5, 23, 63).
QRectF centred(const QRectF& slot, double w, double h) {
    return {slot.center().x() - w / 2, slot.center().y() - h / 2, w, h};
}

// Every shape of one lamp, so the static drawing and the light sprites use the same outlines.
struct Parts {
    QPainterPath housing;
    QPainterPath glass;
    QBrush glassBrush;
    QPainterPath halo;
    QList<QRectF> segments;
    double segmentRadius = 0;
};

Parts parts(const LampElement& lamp, const QRectF& slot) {
    const double w = slot.width();
    const double h = slot.height();
    // A radius of half the width; RoundedShape clamps it to half the shorter side, so the ends are
    // fully round.
    const RoundedShape capsule{w / 2};
    Parts p;
    p.housing = capsule.path(centred(slot, w + kHousingExtra, h + kHousingExtra));
    p.glass = capsule.path(slot);
    // The halo is 2.2 times as wide and 14 taller than the slot; a 20x60 slot gives a 44x74
    // capsule centred on it.
    p.halo = capsule.path(centred(slot, kHaloWidth * w, h + kHaloExtra));

    QColor edge = lamp.theme.color(lamp.theme.lamp.glass);
    // The glass runs across its width from the glass colour at 90% of its alpha to the lamp colour
    // at the middle and back.
    edge.setAlphaF(edge.alphaF() * 0.9f);
    QLinearGradient g(slot.topLeft(), slot.topRight());
    g.setColorAt(0, edge);
    g.setColorAt(0.5, lamp.theme.color(lamp.theme.lamp.color));
    g.setColorAt(1, edge);
    p.glassBrush = g;

    // Uses the same layout as geometry(), so callers that query it see exactly what is painted.
    p.segments = LampElement::geometry(slot.size(), lamp.segmentCount()).segments;
    // Half the column width, so a segment taller than it is wide gets fully rounded ends.
    p.segmentRadius = kColumnWidth * w / 2;
    return p;
}

} // namespace

LampElement::Geometry LampElement::geometry(const QSizeF& slot, int count) {
    // The count comes from a skin file: bound it far above what any slot can show.
    const int n = std::clamp(count, 1, maxSegments);
    const double w = slot.width();
    const double h = slot.height();
    Geometry g;
    // The column height is clamped at zero for slots shorter than both margins.
    g.column = QRectF(kColumnLeft * w, kColumnMargin, kColumnWidth * w, std::max(0.0, h - 2 * kColumnMargin));
    // Gaps only separate segments, so a single segment fills the whole column.
    g.gap = n >= 2 ? kGap : 0.0;
    // Segment height is what is left after the margins and gaps, split evenly. With h=60 and n=3
    // it is (60-8-8)/3, about 14.67, giving tops at 4, 22.67 and 41.33 and a bottom at 56. The
    // height falls to zero when the gaps use up the space.
    const double s = std::max(0.0, (h - 2 * kColumnMargin - g.gap * (n - 1)) / n);
    for (int i = 0; i < n; ++i)
        g.segments.append(QRectF(kColumnLeft * w, kColumnMargin + i * (s + g.gap), kColumnWidth * w, s));
    return g;
}

int LampElement::segmentCount() const {
    // An explicit count overrides the skin's count; both are bounded like geometry().
    return std::clamp(segments.value_or(theme.lamp.segments), 1, maxSegments);
}

Pulse LampElement::haloPulse() const {
    // Only the halo follows the skin's glow strength. At strength 0.3, k is 0.5 and the halo
    // breathes between 0.175 and 0.425, while the bloom keeps 0.5 to 1.0.
    const double k = GlowLevels::factor(theme);
    return {animate, 0.35 * k, 0.85 * k, period, delay};
}

Pulse LampElement::bloomPulse() const {
    return {animate, 0.5, 1.0, period, delay};
}

// The three colours plus the segment count; size and place are left to the caller.
QString LampElement::baseKey() const {
    return theme.color(theme.lamp.glass).name(QColor::HexArgb) +
           theme.color(theme.lamp.color).name(QColor::HexArgb) +
           theme.color(theme.lamp.core).name(QColor::HexArgb) + u'|' + QString::number(segmentCount());
}

void LampElement::paintBase(QPainter& painter, const QRectF& rect) const {
    if (rect.isEmpty())
        return;
    // Parts are built at the origin and the painter is moved, so the same local shapes serve
    // lights().
    const Parts p = parts(*this, QRectF(QPointF(0, 0), rect.size()));
    painter.save();
    painter.translate(rect.topLeft());
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The housing is 3 units larger, so after the glass covers it a 1.5-unit dark rim shows.
    painter.fillPath(p.housing, QColor::fromRgbF(0, 0, 0, 0.8));
    painter.fillPath(p.glass, p.glassBrush);
    const QColor core = theme.color(theme.lamp.core);
    for (const QRectF& segment : p.segments)
        painter.fillPath(RoundedShape{p.segmentRadius}.path(segment), core);
    // The rim is drawn last so it lies over the segments.
    KitPainting::stroke(painter, p.glass, QColor::fromRgbF(1, 1, 1, 0.18), kRimWidth);
    painter.restore();
}

QList<Light> LampElement::lights(const QRectF& rect, double scale) const {
    if (rect.isEmpty())
        return {};
    const QRectF local(QPointF(0, 0), rect.size());
    const Parts p = parts(*this, local);
    const QColor c = theme.color(theme.lamp.color);
    const QColor core = theme.color(theme.lamp.core);
    const QColor glass = theme.color(theme.lamp.glass);
    // Size plus all three colours: the halo's occluding glass uses glass, lamp colour and core.
    const QString key = SpriteCache::key(local.width()) + u'x' + SpriteCache::key(local.height()) + u'|' +
                        SpriteCache::key(c) + SpriteCache::key(core) + SpriteCache::key(glass);
    // Shared by both sprites; the bloom is cut away only where the rim lies.
    auto rim = [&p](QPainter& painter) {
        KitPainting::stroke(painter, p.glass, QColor::fromRgbF(1, 1, 1, 0.18), kRimWidth);
    };

    // The inner glow calls get a key built from size and, for the bloom, segment count only, with
    // the colour passed as its own argument.
    const QString sizeKey = SpriteCache::key(local.width()) + u'x' + SpriteCache::key(local.height());
    // The outer key adds colours to the halo name; the bloom key below also adds the segment
    // count.
    const Sprite halo = SpriteCache::get(
        u"lamp-halo|" + key, scale,
        [&] {
            Sprite s = SpriteCache::glow(
                u"lamp-halo|" + sizeKey, p.halo.boundingRect(), kHaloBlur, scale, c,
                [&](QPainter& painter, const QColor& ink) { painter.fillPath(p.halo, ink); });
            // Housing, glass and rim are drawn over the halo.
            SpriteCache::occlude(s, scale, [&](QPainter& painter) {
                painter.fillPath(p.housing, QColor::fromRgbF(0, 0, 0, 0.8));
                painter.fillPath(p.glass, p.glassBrush);
                rim(painter);
            });
            return s;
        },
        SpriteCache::Pool::colours);
    const Sprite bloom = SpriteCache::get(
        u"lamp-bloom|" + QString::number(p.segments.size()) + u'|' + key, scale,
        [&] {
            // A default QRectF is null, and uniting it with the first segment yields that segment,
            // so bounds ends up enclosing the whole column.
            QRectF bounds;
            for (const QRectF& segment : p.segments)
                bounds = bounds.united(segment);
            // Each segment is grown by 2 before blurring, so the bloom spills just past the
            // filament.
            const double g = kBloomGrowth;
            Sprite s = SpriteCache::glow(
                u"lamp-bloom|" + QString::number(p.segments.size()) + u'|' + sizeKey,
                bounds.adjusted(-g, -g, g, g), kBloomBlur, scale, core,
                [&](QPainter& painter, const QColor& ink) {
                    for (const QRectF& segment : p.segments)
                        painter.fillPath(RoundedShape{p.segmentRadius}.path(segment.adjusted(-g, -g, g, g)),
                                         ink);
                });
            // Unlike the halo, the bloom is not cut by housing or glass, so it shows over the
            // glass.
            SpriteCache::occlude(s, scale, rim);
            return s;
        },
        SpriteCache::Pool::colours);
    // Sprites are built in local space and moved to the element's place; each light keeps its own
    // pulse.
    return {Light{halo.translated(rect.topLeft()), haloPulse()},
            Light{bloom.translated(rect.topLeft()), bloomPulse()}};
}

void LampElement::paint(QPainter& painter, const QRectF& rect) const {
    // Shares paintElement with LightBar, which receives this element and the target rectangle.
    paintElement(*this, painter, rect);
}
