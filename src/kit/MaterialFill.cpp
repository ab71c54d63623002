/*
 * Fills a shape with a top-to-bottom gradient anchored to a frame, then tiles the theme material's
 * texture over it in overlay blending when the material and its image exist. key() lists every
 * input that affects the pixels: both colours and, when the material exists, its texture,
 * strength, scale and the texture folder.
 */
#include "kit/MaterialFill.h"

#include "kit/SkinTextures.h"

#include <QLinearGradient>

QBrush MaterialFill::gradient(const QRectF& frame) const {
    QLinearGradient g(frame.topLeft(), frame.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

QString MaterialFill::key() const {
    // The 'g', 17 precision writes doubles at full precision, so two different strengths or scales
    // never share a key.
    QString text = top.name(QColor::HexArgb) + bottom.name(QColor::HexArgb);
    if (const std::optional<SkinTheme::Material> look = theme.material(material)) {
        text += u'|' + look->texture + u'|' + QString::number(look->strength, 'g', 17) + u'|' +
                QString::number(look->scale, 'g', 17) + u'|' + theme.textureFolder.value_or(QString());
    }
    return text;
}

void MaterialFill::paint(QPainter& painter, const QPainterPath& shape, const QRectF& frame) const {
    if (shape.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.fillPath(shape, gradient(frame));

    const std::optional<SkinTheme::Material> look = theme.material(material);
    // The texture is looked up only when the theme knows the material.
    const std::optional<QImage> texture =
        look ? SkinTextures::image(look->texture, theme.textureFolder) : std::nullopt;
    // A strength or scale of zero or less skips the texture and leaves the plain gradient.
    if (look && texture && look->strength > 0 && look->scale > 0) {
        QBrush tiles(*texture);
        QTransform placement;
        // Tiles are anchored at the frame's corner, so they move with the frame. At scale 1 the
        // tile scale is 0.5, so a 256-pixel tile covers 128 units.
        placement.translate(frame.left(), frame.top());
        placement.scale(look->scale * tileScale, look->scale * tileScale);
        tiles.setTransform(placement);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.setCompositionMode(QPainter::CompositionMode_Overlay);
        // Strength above 1 counts as 1 and multiplies any opacity already set on the painter.
        painter.setOpacity(painter.opacity() * std::min(look->strength, 1.0));
        painter.fillPath(shape, tiles);
    }
    // restore also undoes the overlay mode and the reduced opacity.
    painter.restore();
}
