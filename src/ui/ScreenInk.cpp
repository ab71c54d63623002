/*
 * Makes skin text colours readable on the screen well by measuring their contrast ratio with the
 * relative-luminance formula. color averages the well's two gradient ends into one opaque colour
 * and hands it to legible. legible raises lightness step by step at constant hue until the ratio
 * reaches minimumContrast.
 */
#include "ui/ScreenInk.h"

#include "skins/SkinTheme.h"

#include <algorithm>
#include <cmath>

namespace {

double linear(double channel) {
    // Converts an sRGB channel in the range 0 to 1 to linear light, using the piecewise sRGB
    // curve.
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& color) {
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

} // namespace

namespace ScreenInk {

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour always goes in the numerator, so white against black gives 1.05 / 0.05 =
    // 21, and equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor color(const SkinTheme& theme, const QString& role) {
    const QColor top = theme.color(theme.well.top);
    const QColor bottom = theme.color(theme.well.bottom);
    const QColor well =
        QColor::fromRgbF((top.redF() + bottom.redF()) / 2, (top.greenF() + bottom.greenF()) / 2,
                         (top.blueF() + bottom.blueF()) / 2);
    return legible(theme.color(role), well);
}

QColor legible(const QColor& ink, const QColor& well) {
    if (contrast(ink, well) >= minimumContrast)
        return ink;
    const QColor hsl = ink.toHsl();
    // Lightness rises in steps of 0.02, keeping the hue, saturation and alpha of the ink.
    for (double lightness = hsl.lightnessF(); lightness < 1.0; lightness += 0.02) {
        const QColor lighter = QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(),
                                                static_cast<float>(lightness), hsl.alphaF());
        if (contrast(lighter, well) >= minimumContrast)
            return lighter.toRgb();
    }
    // When no lightness below 1.0 is enough, the result is white carrying the ink's alpha.
    QColor white = Qt::white;
    white.setAlphaF(ink.alphaF());
    return white;
}

} // namespace ScreenInk
