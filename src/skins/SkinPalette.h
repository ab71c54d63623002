#pragma once

#include <QColor>
#include <QMap>
#include <QString>

// Derives a family of related skin colours from one chosen colour, for the
// skin editor's pickers. Pure functions; every result is "#RRGGBB" upper-case.
namespace SkinPalette {

using Family = QMap<QString, QString>;

// The colour in sRGB, each component clamped, as "#RRGGBB".
[[nodiscard]] QString hex(const QColor& color);
// `color` blended towards `other` by `fraction` (0 keeps color, 1 gives other).
[[nodiscard]] QString mix(const QColor& color, const QColor& other, double fraction);

// Lamps, glow, link field and logo mark.
[[nodiscard]] Family light(const QColor& color);
// Video/Audio and quality buttons when selected.
[[nodiscard]] Family selected(const QColor& color);
// The big download button and its bevel.
[[nodiscard]] Family action(const QColor& color);
// Body, modules, wells, rims and screws.
[[nodiscard]] Family metal(const QColor& color);

} // namespace SkinPalette
