/*
 * Paints a surface in fixed layers: for raised surfaces a cached drop shadow, then the material
 * fill, then a sheen when raised or a cached inner shadow when sunk with depth, and finally a
 * gradient edge stroke. The shadows are cached under the outline's key alone, because their shape
 * does not depend on colours. lookKey() collects the rest of what the look depends on.
 */
#include "kit/SurfaceElement.h"

#include "kit/MaterialFill.h"
#include "kit/SpriteCache.h"

#include <QLinearGradient>

namespace {

constexpr double kDropOpacity = 0.85;
constexpr double kDropOffset = 2.5;
constexpr double kDropBlur = 3.0;
constexpr double kInnerBlur = 6.0;
constexpr double kInnerOffset = 3.0;
constexpr double kEdgeWidth = 1.2;

} // namespace

ElementShape SurfaceElement::shapeFor(const SkinTheme::Surface& look, std::optional<double> cut) {
    // Precedence is the look's corner, then cut, then 8: with no corner and cut 12 the corner is
    // 12.
    const double corner = look.corner.value_or(cut.value_or(8.0));
    if (look.chamfer)
        return ConsoleShape{corner};
    return RoundedShape{corner};
}

SurfaceElement SurfaceElement::make(const SkinTheme& theme, const SkinTheme::Surface& look, bool raised,
                                    std::optional<double> cut) {
    return {theme, look, shapeFor(look, cut), raised};
}

QString SurfaceElement::lookKey() const {
    QString text;
    const auto number = [&text](double value) {
        // Seventeen significant digits keep distinct doubles distinct in the key.
        text += QString::number(value, 'g', 17);
        text += u',';
    };
    if (const auto* cut = std::get_if<ConsoleShape>(&shape)) {
        text += u"cut:";
        number(cut->cut);
        number(cut->insetAmount);
    } else if (const auto* rounded = std::get_if<RoundedShape>(&shape)) {
        text += u"round:";
        number(rounded->radius);
    } else if (const auto* polygon = std::get_if<PolygonShape>(&shape)) {
        for (const QPointF& point : polygon->points) {
            number(point.x());
            number(point.y());
        }
    }
    // The material's own key covers its fill colours; the edge colours, depth and raised state
    // follow.
    text += MaterialFill{theme, look.material, theme.color(look.top), theme.color(look.bottom)}.key();
    text += theme.color(look.edgeTop).name(QColor::HexArgb);
    text += theme.color(look.edgeBottom).name(QColor::HexArgb);
    number(look.depth);
    text += raised ? QStringLiteral("raised") : QStringLiteral("sunk");
    return text;
}

void SurfaceElement::paint(QPainter& painter, const QRectF& rect) const {
    // Sprites are made in the element's own coordinates so any placement reuses them.
    const QRectF local(QPointF(0, 0), rect.size());
    const QPainterPath outline = shapePath(shape, local);
    if (outline.isEmpty())
        return;
    const double scale = SpriteCache::deviceScale(painter);
    const QString pathKey = SpriteCache::key(outline);

    painter.save();
    painter.translate(rect.topLeft());
    painter.setRenderHint(QPainter::Antialiasing, true);

    if (raised) {
        // The drop shadow is drawn before the fill so the fill covers it inside the outline.
        const Sprite drop = SpriteCache::get(u"surface-drop|" + pathKey, scale, [&] {
            return SpriteCache::blurred(
                outline.boundingRect().translated(0, kDropOffset), kDropBlur, scale, [&](QPainter& p) {
                    p.fillPath(outline.translated(0, kDropOffset), QColor::fromRgbF(0, 0, 0, kDropOpacity));
                });
        });
        drop.draw(painter);
    }

    MaterialFill{theme, look.material, theme.color(look.top), theme.color(look.bottom)}.paint(painter,
                                                                                              outline, local);

    if (raised) {
        QLinearGradient sheen(local.topLeft(), local.bottomLeft());
        sheen.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.06));
        sheen.setColorAt(0.5, QColor::fromRgbF(0, 0, 0, 0));
        sheen.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.2));
        painter.fillPath(outline, sheen);
    } else if (look.depth > 0) {
        // The outside's shadow falling in: everything but the shape, moved down and blurred.
        const Sprite inner = SpriteCache::get(u"surface-inner|" + pathKey, scale, [&] {
            const QRectF bounds = outline.boundingRect();
            Sprite s = SpriteCache::blurred(bounds, kInnerBlur, scale, [&](QPainter& p) {
                QPainterPath outside;
                // The dark frame reaches 24 units past the bounds, beyond the 19-unit padding
                // blurred() adds for radius 6, so the blur pulls in darkness from every side. The
                // hole is the outline moved down 3.
                outside.addRect(
                    bounds.adjusted(-4 * kInnerBlur, -4 * kInnerBlur, 4 * kInnerBlur, 4 * kInnerBlur));
                outside.addPath(outline.translated(0, kInnerOffset));
                outside.setFillRule(Qt::OddEvenFill);
                p.fillPath(outside, Qt::black);
            });
            // Cuts away everything outside the unmoved outline, so only shadow falling inside the
            // shape remains.
            SpriteCache::occlude(s, scale, [&](QPainter& p) {
                QPainterPath outside;
                outside.addRect(s.rect);
                outside.addPath(outline);
                outside.setFillRule(Qt::OddEvenFill);
                p.fillPath(outside, Qt::black);
            });
            return s;
        });
        // Depth above 1 cannot push opacity past full.
        inner.draw(painter, std::min(look.depth, 1.0));
    }

    QLinearGradient edge(local.topLeft(), local.bottomLeft());
    edge.setColorAt(0, theme.color(look.edgeTop));
    edge.setColorAt(1, theme.color(look.edgeBottom));
    // The edge is stroked last so it lies over the fill and the shadows.
    painter.strokePath(outline, QPen(QBrush(edge), kEdgeWidth));
    painter.restore();
}
