#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>

// A pre-rendered image in device pixels and the rectangle it covers in the
// element's units.
struct Sprite {
    QImage image{};
    QRectF rect{};

    [[nodiscard]] bool isNull() const { return image.isNull(); }
    [[nodiscard]] Sprite translated(const QPointF& offset) const { return {image, rect.translated(offset)}; }

    void draw(QPainter& painter, double opacity = 1.0,
              QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver) const;
};
