/*
 * Draws the image stretched over rect with smooth sampling, scaling the painter's opacity; save
 * and restore undo the mode change.
 */
#include "kit/Sprite.h"

void Sprite::draw(QPainter& painter, double opacity, QPainter::CompositionMode mode) const {
    if (image.isNull() || opacity <= 0.0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setCompositionMode(mode);
    painter.setOpacity(painter.opacity() * opacity);
    painter.drawImage(rect, image);
    painter.restore();
}
