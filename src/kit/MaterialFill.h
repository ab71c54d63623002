#pragma once

#include "skins/SkinTheme.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QString>

// A vertical gradient with the material's texture laid over it in overlay
// blending: mid-grey texels leave the colour alone, lighter and darker ones
// raise and sink it.
struct MaterialFill {
    SkinTheme theme{};
    QString material{};
    QColor top{};
    QColor bottom{};

    // The texture is drawn at half its pixel size (tiles are made for 2x screens).
    static constexpr double tileScale = 0.5;

    // Fills `shape`; the gradient spans `frame` from its top edge to its bottom edge.
    void paint(QPainter& painter, const QPainterPath& shape, const QRectF& frame) const;

    // The gradient alone, e.g. to cut a light away where this fill covers it.
    [[nodiscard]] QBrush gradient(const QRectF& frame) const;

    // Everything the fill is drawn from besides its place: equal keys paint equal pixels.
    [[nodiscard]] QString key() const;
};
