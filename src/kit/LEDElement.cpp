/*
 * Paints a steady LED as a black disc with a coloured disc inset inside it, then adds a blurred
 * glow of the same colour from a sprite cache. key() covers only the colour, because that is all
 * the drawing depends on besides size and place.
 */
#include "kit/LEDElement.h"

#include "kit/SpriteCache.h"

QString LEDElement::key() const {
    // The LED colour alone; the glow sprite's own key adds the size.
    return theme.color(QStringLiteral("led")).name(QColor::HexArgb);
}

void LEDElement::paintBase(QPainter& painter, const QRectF& rect) const {
    if (rect.isEmpty())
        return;
    const QColor led = theme.color(QStringLiteral("led"));
    const QRectF local(QPointF(0, 0), rect.size());
    const double scale = SpriteCache::deviceScale(painter);

    painter.save();
    painter.translate(rect.topLeft());
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(local);
    painter.setBrush(led);
    // The 1.5 inset leaves a thin black rim around the coloured disc.
    painter.drawEllipse(local.adjusted(1.5, 1.5, -1.5, -1.5));

    const QString key = u"led-glow|" + SpriteCache::key(local.width()) + u'x' +
                        SpriteCache::key(local.height()) + u'|' + SpriteCache::key(led);
    // Grown by 3 on each side, which matches the blur radius of 3 so the soft edge has room.
    const QRectF grown = local.adjusted(-3, -3, 3, 3);
    SpriteCache::get(
        key, scale,
        [&] {
            return SpriteCache::blurred(grown, 3.0, scale, [&](QPainter& p) {
                p.setPen(Qt::NoPen);
                p.setBrush(led);
                p.drawEllipse(grown);
            });
        },
        SpriteCache::Pool::colours)
        .draw(painter, 0.6, QPainter::CompositionMode_Plus);
    painter.restore();
}
