#pragma once

#include "skins/SkinTheme.h"

#include <QImage>
#include <QList>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

// The static artwork of a view, rendered once per (skin, device size) and
// reused by every frame until either changes.
class StaticLayer final {
public:
    using Paint = std::function<void(QPainter&)>;

    // The image for `key` at `deviceSize` pixels (device pixel ratio `dpr`);
    // `paint` draws into it in logical units, and only when key or size changed.
    const QImage& image(const QString& key, const QSize& deviceSize, double dpr, const Paint& paint);

    // Draws what lies within `dirty` (logical units); what falls outside is dropped.
    using PartPaint = std::function<void(QPainter&, const QRectF& dirty)>;

    // Turns the image held for `from` into the one for `key` by painting only
    // `rects` (device pixels; they may overlap) again, when the layer holds
    // `from` at this size: the caller knows nothing outside them differs.
    // False when the layer holds something else.
    bool repaint(const QString& from, const QString& key, const QSize& deviceSize, double dpr,
                 const QList<QRect>& rects, const PartPaint& paint);

    void invalidate() { m_key.clear(); }
    [[nodiscard]] int renders() const { return m_renders; }

    // Identifies a skin's look, texture folder included.
    [[nodiscard]] static QString themeKey(const SkinTheme& theme);

private:
    [[nodiscard]] static QString fullKey(const QString& key, const QSize& deviceSize, double dpr);

    QImage m_image;
    QString m_key;
    int m_renders = 0;
};
