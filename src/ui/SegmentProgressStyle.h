#pragma once

#include <QRectF>

#include <optional>

class QPainter;

// Determinate progress as a row of short segments that light from the left.
class SegmentProgressStyle final {
public:
    static constexpr int segments = 32;
    static constexpr double spacing = 3;
    static constexpr double radius = 1;
    static constexpr double height = 4;
    static constexpr double width = 142;

    // How many segments a fraction lights; none for no fraction.
    [[nodiscard]] static int litSegments(std::optional<double> fraction);

    // The row, `height` high and centred vertically in `rect`, in the painter's units.
    static void paint(QPainter& painter, const QRectF& rect, std::optional<double> fraction);
};
