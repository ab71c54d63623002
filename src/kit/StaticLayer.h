#pragma once

#include "skins/SkinTheme.h"

#include <QImage>
#include <QPainter>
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

    void invalidate() { m_key.clear(); }
    [[nodiscard]] int renders() const { return m_renders; }

    // Identifies a skin's look, texture folder included.
    [[nodiscard]] static QString themeKey(const SkinTheme& theme);

private:
    QImage m_image;
    QString m_key;
    int m_renders = 0;
};
