/*
 * Writes colours as upper-case "#RRGGBB" text and derives named families of skin colours from one
 * picked colour. Every public function goes the same way: components reads the colour as three
 * doubles from 0 to 1, mixOf blends each channel towards black, white or a warm white, and hexOf
 * clamps, rounds and prints the result.
 */
#include "skins/SkinPalette.h"

#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace SkinPalette {

namespace {

using Rgb = std::array<double, 3>;

Rgb components(const QColor& color) {
    // Through the 16-bit channels: redF() is only a float.
    const QRgba64 rgb = color.toRgb().rgba64();
    // toRgb first, so a colour held as HSV or CMYK is converted before its 16-bit channels are
    // scaled down.
    return {rgb.red() / 65535.0, rgb.green() / 65535.0, rgb.blue() / 65535.0};
}

QString hexOf(const Rgb& rgb) {
    QString text = u"#"_s;
    for (const double component : rgb) {
        // Clamping keeps any blend within 00 to FF; rounding sends a channel of 0.5 to
        // lround(127.5) = 128, printed "80".
        const int value = static_cast<int>(std::lround(std::clamp(component, 0.0, 1.0) * 255.0));
        // Padding keeps two digits per channel, so 10 prints "0A", not "A".
        text += QString::number(value, 16).rightJustified(2, u'0').toUpper();
    }
    return text;
}

QString mixOf(const Rgb& a, const Rgb& b, double fraction) {
    Rgb blended;
    // Linear per-channel blend: 0.25 towards black keeps three quarters, so a red channel of 1.0
    // becomes 0.75, which prints as BF.
    for (size_t i = 0; i < blended.size(); ++i)
        blended[i] = a[i] + (b[i] - a[i]) * fraction;
    return hexOf(blended);
}

constexpr Rgb black{0.0, 0.0, 0.0};
constexpr Rgb white{1.0, 1.0, 1.0};
// A warm white, so a lamp's filament reads hotter than its glass.
constexpr Rgb filament{1.0, 0.97, 0.85};

} // namespace

QString hex(const QColor& color) {
    return hexOf(components(color));
}

QString mix(const QColor& color, const QColor& other, double fraction) {
    return mixOf(components(color), components(other), fraction);
}

Family light(const QColor& color) {
    const Rgb c = components(color);
    // accent, glow and fieldEdge keep the picked colour unchanged; only the lamp's glass and core
    // are blended.
    return {
        {u"accent"_s, hexOf(c)},
        {u"glow"_s, hexOf(c)},
        {u"fieldEdge"_s, hexOf(c)},
        {u"lampGlass"_s, mixOf(c, black, 0.25)},
        {u"lampCore"_s, mixOf(c, filament, 0.65)},
    };
}

Family selected(const QColor& color) {
    const Rgb c = components(color);
    // Small fractions keep the selected button close to the picked colour, while its rims lighten
    // further.
    return {
        {u"selTop"_s, mixOf(c, white, 0.06)},
        {u"selBottom"_s, mixOf(c, black, 0.04)},
        {u"selRimTop"_s, mixOf(c, white, 0.35)},
        {u"selRimBottom"_s, mixOf(c, white, 0.15)},
    };
}

Family action(const QColor& color) {
    const Rgb c = components(color);
    return {
        {u"actionTop"_s, hexOf(c)},
        {u"actionBottom"_s, mixOf(c, black, 0.18)},
        {u"accentHigh"_s, mixOf(c, white, 0.3)},
        {u"accentDeep"_s, mixOf(c, black, 0.3)},
        {u"accentRim"_s, mixOf(c, white, 0.5)},
    };
}

Family metal(const QColor& color) {
    const Rgb c = components(color);
    // Every surface colour is a blend of one picked metal, so the chassis, plates and wells stay
    // in step.
    return {
        {u"chassisTop"_s, hexOf(c)},
        {u"chassisBottom"_s, mixOf(c, black, 0.5)},
        {u"plateTop"_s, mixOf(c, white, 0.03)},
        {u"plateBottom"_s, mixOf(c, black, 0.45)},
        {u"wellTop"_s, mixOf(c, black, 0.75)},
        {u"wellBottom"_s, mixOf(c, black, 0.4)},
        {u"wellEdge"_s, mixOf(c, white, 0.2)},
        {u"edgeHigh"_s, mixOf(c, white, 0.3)},
        {u"edgeLow"_s, mixOf(c, black, 0.85)},
        {u"metal"_s, hexOf(c)},
        {u"metalLow"_s, mixOf(c, black, 0.6)},
        {u"face"_s, mixOf(c, black, 0.45)},
        {u"faceTop"_s, mixOf(c, black, 0.25)},
        {u"rim"_s, mixOf(c, white, 0.38)},
        {u"rimLow"_s, hexOf(c)},
        {u"field"_s, mixOf(c, black, 0.7)},
        {u"screw"_s, mixOf(c, white, 0.22)},
    };
}

} // namespace SkinPalette
