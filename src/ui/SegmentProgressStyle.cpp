/*
 * Draws determinate progress as a row of segments that light from the left. litSegments turns a
 * fraction into a count of lit segments, and paint spreads the segments evenly across the
 * rectangle, lighting that many of them.
 */
#include "ui/SegmentProgressStyle.h"

#include "ui/TWTheme.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr double kStep = 1.0 / SegmentProgressStyle::segments;

} // namespace

int SegmentProgressStyle::litSegments(std::optional<double> fraction) {
    if (!fraction || std::isnan(*fraction))
        return 0;
    int lit = 0;
    // Segment i lights once the fraction passes its start, i / 32.
    for (int i = 0; i < segments; ++i) {
        // Any fraction above zero lights the first segment; 0.5 lights 16, and a fraction of 1 or
        // more lights all 32.
        if (i * kStep < *fraction)
            ++lit;
    }
    return lit;
}

void SegmentProgressStyle::paint(QPainter& painter, const QRectF& rect, std::optional<double> fraction) {
    const double each = (rect.width() - spacing * (segments - 1)) / segments;
    // A rectangle too narrow for the gaps leaves nothing to draw.
    if (each <= 0)
        return;
    const int lit = litSegments(fraction);
    const double top = rect.center().y() - height / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < segments; ++i) {
        // Unlit segments are white at 13 percent opacity.
        painter.setBrush(i < lit ? TWTheme::accent() : QColor::fromRgbF(1, 1, 1, 0.13f));
        painter.drawRoundedRect(QRectF(rect.left() + i * (each + spacing), top, each, height), radius,
                                radius);
    }
    painter.restore();
}
