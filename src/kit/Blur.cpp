#include "kit/Blur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

std::array<int, 3> Blur::boxWidths(double sigma) {
    constexpr int n = 3;
    const double ideal = std::sqrt(12.0 * sigma * sigma / n + 1.0);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    lower = std::max(lower, 1);
    const int upper = lower + 2;
    const double mIdeal =
        (12.0 * sigma * sigma - n * lower * lower - 4.0 * n * lower - 3.0 * n) / (-4.0 * lower - 4.0);
    const int m = static_cast<int>(std::lround(mIdeal));
    std::array<int, 3> widths{};
    for (int i = 0; i < n; ++i)
        widths[static_cast<size_t>(i)] = i < m ? lower : upper;
    return widths;
}

namespace {

// One box pass over `count` pixels spaced `stride` apart, zero outside.
void boxLine(uint32_t* line, int count, int stride, int radius, std::vector<uint32_t>& scratch) {
    if (radius <= 0 || count <= 0)
        return;
    scratch.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        scratch[static_cast<size_t>(i)] = line[static_cast<ptrdiff_t>(i) * stride];

    const uint32_t width = static_cast<uint32_t>(2 * radius + 1);
    // Fixed-point reciprocal: exact enough for 8-bit channels.
    const uint64_t inverse = (uint64_t{1} << 32) / width;
    uint32_t sum[4] = {0, 0, 0, 0};
    auto add = [&sum](uint32_t p, bool plus) {
        for (int c = 0; c < 4; ++c) {
            const uint32_t v = (p >> (8 * c)) & 0xff;
            sum[c] = plus ? sum[c] + v : sum[c] - v;
        }
    };
    for (int i = 0; i < std::min(radius, count); ++i)
        add(scratch[static_cast<size_t>(i)], true);
    for (int i = 0; i < count; ++i) {
        const int incoming = i + radius;
        const int outgoing = i - radius - 1;
        if (incoming < count)
            add(scratch[static_cast<size_t>(incoming)], true);
        if (outgoing >= 0)
            add(scratch[static_cast<size_t>(outgoing)], false);
        uint32_t out = 0;
        for (int c = 0; c < 4; ++c) {
            const uint64_t v = (uint64_t{sum[c]} * inverse + (uint64_t{1} << 31)) >> 32;
            out |= static_cast<uint32_t>(std::min<uint64_t>(v, 255)) << (8 * c);
        }
        line[static_cast<ptrdiff_t>(i) * stride] = out;
    }
}

// One box pass down every column at once: running sums per column, walking
// the rows in memory order.
void boxColumns(uint32_t* pixels, int w, int h, int stride, int radius, std::vector<uint32_t>& source,
                std::vector<uint32_t>& sums) {
    if (radius <= 0 || h <= 0 || w <= 0)
        return;
    source.assign(pixels, pixels + static_cast<ptrdiff_t>(h - 1) * stride + w);
    sums.assign(static_cast<size_t>(w) * 4, 0);
    const uint64_t inverse = (uint64_t{1} << 32) / static_cast<uint32_t>(2 * radius + 1);
    auto accumulate = [&](int row, bool plus) {
        const uint32_t* line = source.data() + static_cast<ptrdiff_t>(row) * stride;
        uint32_t* sum = sums.data();
        for (int x = 0; x < w; ++x, sum += 4) {
            const uint32_t p = line[x];
            for (int c = 0; c < 4; ++c) {
                const uint32_t v = (p >> (8 * c)) & 0xff;
                sum[c] = plus ? sum[c] + v : sum[c] - v;
            }
        }
    };
    for (int y = 0; y < std::min(radius, h); ++y)
        accumulate(y, true);
    for (int y = 0; y < h; ++y) {
        if (y + radius < h)
            accumulate(y + radius, true);
        if (y - radius - 1 >= 0)
            accumulate(y - radius - 1, false);
        uint32_t* out = pixels + static_cast<ptrdiff_t>(y) * stride;
        const uint32_t* sum = sums.data();
        for (int x = 0; x < w; ++x, sum += 4) {
            uint32_t value = 0;
            for (int c = 0; c < 4; ++c) {
                const uint64_t v = (uint64_t{sum[c]} * inverse + (uint64_t{1} << 31)) >> 32;
                value |= static_cast<uint32_t>(std::min<uint64_t>(v, 255)) << (8 * c);
            }
            out[x] = value;
        }
    }
}

} // namespace

void Blur::gaussian(QImage& image, double sigma) {
    if (image.isNull() || sigma <= 0.0)
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    const std::array<int, 3> widths = boxWidths(sigma);
    const int w = image.width();
    const int h = image.height();
    const int stride = static_cast<int>(image.bytesPerLine() / 4);
    auto* pixels = reinterpret_cast<uint32_t*>(image.bits());
    std::vector<uint32_t> scratch;
    std::vector<uint32_t> sums;
    for (const int width : widths) {
        const int radius = (width - 1) / 2;
        for (int y = 0; y < h; ++y)
            boxLine(pixels + static_cast<ptrdiff_t>(y) * stride, w, 1, radius, scratch);
        boxColumns(pixels, w, h, stride, radius, scratch, sums);
    }
}
