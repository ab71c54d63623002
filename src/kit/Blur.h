#pragma once

#include <QImage>

#include <array>

// Gaussian blur approximated by three box passes each way, on premultiplied
// ARGB so that colour never darkens at transparent edges.
class Blur final {
public:
    // Blurs in place; the image is converted to ARGB32_Premultiplied first.
    // Pixels outside the image count as transparent.
    static void gaussian(QImage& image, double sigma);

    // The three box widths (odd) whose succession approximates a Gaussian of sigma.
    [[nodiscard]] static std::array<int, 3> boxWidths(double sigma);
};
