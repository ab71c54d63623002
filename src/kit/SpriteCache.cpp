/*
 * Holds rendered sprites in two process-wide QCache pools, keyed by the caller's key plus a
 * rounded device scale. get() renders on a miss and stores the result. blurred(), glow(), sum(),
 * paintOver() and occlude() build or change sprites in units mapped onto pixel-aligned device
 * images. The key() overloads turn paths, colours and numbers into compact key text.
 */
#include "kit/SpriteCache.h"

#include "kit/Blur.h"

#include <QCache>

#include <cmath>

namespace {

// A blur spreads visibly over about three standard deviations; the drawing
// radius is taken as the standard deviation.
constexpr double kSpread = 3.0;

// Limits are given in KiB, and each insert is charged its image size in KiB. renders counts misses
// across both pools.
struct Store {
    // Costs in KiB.
    QCache<QString, Sprite> shapes{SpriteCache::shapesKiB};
    QCache<QString, Sprite> colours{SpriteCache::coloursKiB};
    int renders = 0;

    QCache<QString, Sprite>& pool(SpriteCache::Pool which) {
        return which == SpriteCache::Pool::colours ? colours : shapes;
    }
};

Store& store() {
    static Store s;
    return s;
}

// Rounds to thousandths so nearly equal scales share entries: 2.0004 and 2.0 both give "2".
QString scaleKey(double scale) {
    return QString::number(std::round(scale * 1000.0) / 1000.0, 'g', 6);
}

// Pixel-aligned device image covering `bounds` at `scale`.
Sprite blankSprite(const QRectF& bounds, double scale) {
    // Grows the bounds outward to whole device pixels. Bounds (0.3, 0.3, 1×1) at scale 2 give
    // pixels 0 to 3, a 3×3 image whose rect is (0, 0, 1.5×1.5) in units.
    const double left = std::floor(bounds.left() * scale);
    const double top = std::floor(bounds.top() * scale);
    const double right = std::ceil(bounds.right() * scale);
    const double bottom = std::ceil(bounds.bottom() * scale);
    const int w = std::max(1, static_cast<int>(right - left));
    const int h = std::max(1, static_cast<int>(bottom - top));
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return {image, QRectF(left / scale, top / scale, w / scale, h / scale)};
}

void beginUnits(QPainter& painter, const Sprite& sprite, double scale) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.scale(scale, scale);
    // Maps the sprite rect's top-left onto pixel (0, 0) so drawing code works in units.
    painter.translate(-sprite.rect.topLeft());
}

} // namespace

double SpriteCache::deviceScale(const QPainter& painter) {
    // The combined transform already holds the device's pixel ratio.
    const double scale = std::sqrt(std::abs(painter.combinedTransform().determinant()));
    return scale > 0 ? scale : 1.0;
}

Sprite SpriteCache::get(const QString& key, double scale, const std::function<Sprite()>& make, Pool pool) {
    Store& s = store();
    QCache<QString, Sprite>& sprites = s.pool(pool);
    const QString full = key + u'@' + scaleKey(scale);
    if (const Sprite* cached = sprites.object(full))
        return *cached;
    auto* made = new Sprite(make());
    ++s.renders;
    // The copy is taken before insert because QCache owns made from then on and deletes it at once
    // when its cost exceeds the pool.
    const Sprite copy = *made;
    // The +1 charges even a tiny sprite at least 1 KiB.
    const auto cost = static_cast<qsizetype>(made->image.sizeInBytes() / 1024 + 1);
    // A sprite dearer than the whole pool is made, used and not kept.
    sprites.insert(full, made, cost);
    return copy;
}

Sprite SpriteCache::blurred(const QRectF& bounds, double radius, double scale, const Draw& draw) {
    // Padding in units: radius 2 gives ceil(6)+1 = 7 on each side, so the blur's tail is not cut
    // off.
    const double pad = std::ceil(kSpread * std::max(radius, 0.0)) + 1.0;
    Sprite sprite = blankSprite(bounds.adjusted(-pad, -pad, pad, pad), scale);
    {
        QPainter painter(&sprite.image);
        beginUnits(painter, sprite, scale);
        draw(painter);
    }
    // The radius is converted to device pixels, since the blur works on the image.
    Blur::gaussian(sprite.image, radius * scale);
    return sprite;
}

Sprite SpriteCache::glow(const QString& key, const QRectF& bounds, double radius, double scale,
                         const QColor& colour, const InkDraw& draw) {
    // The mask is drawn in white at the colour's alpha, and its key holds only that alpha, so
    // colours with equal alpha share one blurred mask.
    const QColor ink(255, 255, 255, colour.alpha());
    const Sprite mask = get(u"mask|" + key + u'|' + QString::number(ink.alpha()), scale, [&] {
        return blurred(bounds, radius, scale, [&](QPainter& p) { draw(p, ink); });
    });
    // A deep copy, so colourising never tints the cached mask.
    Sprite sprite{mask.image.copy(), mask.rect};
    Blur::colourise(sprite.image, colour);
    return sprite;
}

Sprite SpriteCache::sum(const QList<Sprite>& sprites, double scale) {
    QRectF bounds;
    for (const Sprite& sprite : sprites)
        bounds = bounds.united(sprite.rect);
    Sprite result = blankSprite(bounds, scale);
    QPainter painter(&result.image);
    // Plus adds overlapping light instead of layering it. Offsets are rounded to whole device
    // pixels, which assumes every sprite shares this scale.
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    for (const Sprite& sprite : sprites) {
        const QPointF at = (sprite.rect.topLeft() - result.rect.topLeft()) * scale;
        painter.drawImage(QPointF(std::round(at.x()), std::round(at.y())), sprite.image);
    }
    return result;
}

void SpriteCache::paintOver(Sprite& sprite, double scale, const Draw& draw) {
    QPainter painter(&sprite.image);
    beginUnits(painter, sprite, scale);
    draw(painter);
}

void SpriteCache::occlude(Sprite& sprite, double scale, const Draw& occluders) {
    QPainter painter(&sprite.image);
    beginUnits(painter, sprite, scale);
    // Whatever the occluders paint removes the sprite's alpha in proportion.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    occluders(painter);
}

QString SpriteCache::key(const QPainterPath& path) {
    // Every static surface asks for its outline's key on each render: the
    // coordinates go in as raw hundredths, as key(double) rounds them, not as text.
    QString text;
    text.reserve(path.elementCount() * 9);
    const auto append = [&text](double value) {
        // Each coordinate becomes whole hundredths spread over four 16-bit characters: 1.234
        // becomes 123.
        const auto hundredths = static_cast<quint64>(std::llround(value * 100.0));
        for (int shift = 0; shift < 64; shift += 16)
            text += QChar(static_cast<char16_t>(hundredths >> shift));
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        // The element type comes first, so a move and a line to the same point give different
        // keys.
        text += QChar(static_cast<char16_t>(e.type));
        append(e.x);
        append(e.y);
    }
    return text;
}

QString SpriteCache::key(const QColor& color) {
    return color.name(QColor::HexArgb);
}

QString SpriteCache::key(double value) {
    // Rounds to hundredths, as the path key does.
    return QString::number(std::round(value * 100.0) / 100.0, 'g', 10);
}

void SpriteCache::clear() {
    store().shapes.clear();
    store().colours.clear();
}

int SpriteCache::count() {
    return count(Pool::shapes) + count(Pool::colours);
}

int SpriteCache::count(Pool pool) {
    return static_cast<int>(store().pool(pool).count());
}

qsizetype SpriteCache::kib(Pool pool) {
    return store().pool(pool).totalCost();
}

int SpriteCache::renders() {
    return store().renders;
}
