#pragma once

#include <QBrush>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

// Small drawing steps the elements share.
namespace KitPainting {

// A stroke of `width` centred on the outline.
inline void stroke(QPainter& painter, const QPainterPath& path, const QBrush& brush, double width,
                   Qt::PenCapStyle cap = Qt::FlatCap) {
    QPen pen(brush, width, Qt::SolidLine, cap, Qt::MiterJoin);
    painter.strokePath(path, pen);
}

} // namespace KitPainting
