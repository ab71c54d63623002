#pragma once

#include "ui/AmpLayout.h"
#include "ui/CanvasText.h"
#include "ui/PagePanel.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <algorithm>
#include <cmath>

// The sites page is laid out in canvas units and scales with the console:
// one unit is the page's width in pixels over its width in units. Text never
// gets smaller than a desktop can still show.
namespace SitePageMetrics {

// The page's own width in canvas units: the page panel inside its padding.
inline constexpr double width = AMPLayout::pagePanel.width() - 2 * PagePanel::padding;
inline constexpr double minimumPixels = 11;

// The console's face at `size` units, in pixels.
[[nodiscard]] inline QFont font(double size, double scale, QFont::Weight weight = QFont::Normal) {
    return CanvasText::font(std::max(size * scale, minimumPixels), weight);
}

[[nodiscard]] inline int pixels(double units, double scale) {
    return static_cast<int>(std::lround(units * scale));
}

// One line of `text` cut to `width` pixels with an ellipsis. Some descriptions
// run to thousands of characters: only as many as could ever fit are measured.
[[nodiscard]] inline QString elided(const QFontMetricsF& metrics, const QString& text, double width) {
    // A text face's glyphs are all wider than a seventh of its line height.
    const auto fits = static_cast<qsizetype>(width * 7 / metrics.height()) + 2;
    if (text.size() <= fits)
        return metrics.elidedText(text, Qt::ElideRight, width);
    return metrics.elidedText(text.left(fits) + QChar(0x2026), Qt::ElideRight, width);
}

} // namespace SitePageMetrics
