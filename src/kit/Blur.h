#pragma once

#include <QColor>
#include <QImage>

#include <array>

// Gaussian blur approximated by three box passes each way, on premultiplied
// ARGB so that colour never darkens at transparent edges.
class Blur final {
public:
    // Blurs in place; the image is converted to ARGB32_Premultiplied first.
    // Pixels outside the image count as transparent.
    static void gaussian(QImage& image, double sigma);

    // Gives an image of one colour's opacity `colour` instead, premultiplied
    // as gaussian() colours a one-coloured blur: a blurred white mask coloured
    // here equals the same drawing blurred in `colour`.
    static void colourise(QImage& image, const QColor& colour);

    // The three box widths (odd) whose succession approximates a Gaussian of sigma.
    [[nodiscard]] static std::array<int, 3> boxWidths(double sigma);
};
