#include "kit/Blur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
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

// The rounded mean of a box sum, by multiplication. Sums of boxes up to 257
// wide fit 16 bits, and where the 16-bit reciprocal is exact for every sum
// (the usual small boxes) twice as many columns go through at once.
struct Mean32 {
    static constexpr int shift = 32;
    uint64_t inverse;
    explicit Mean32(uint32_t width)
        : inverse(((uint64_t{1} << shift) + width / 2) / width) {}
    [[nodiscard]] uint8_t operator()(uint32_t sum) const {
        return static_cast<uint8_t>((sum * inverse + (uint64_t{1} << (shift - 1))) >> shift);
    }
};

struct Mean16 {
    uint16_t half;
    uint16_t inverse;
    explicit Mean16(uint32_t width)
        : half(static_cast<uint16_t>(width / 2))
        , inverse(static_cast<uint16_t>(((uint32_t{1} << 16) + width - 1) / width)) {}
    // floor((s + width / 2) / width) equals floor((s + width / 2) * inverse / 2^16)
    // for every sum of 8-bit values while width times the reciprocal's excess
    // stays below 256.
    [[nodiscard]] static bool exact(uint32_t width) {
        if (width < 3 || width > 255)
            return false;
        const uint32_t inverse = ((uint32_t{1} << 16) + width - 1) / width;
        return width * (inverse * width - (uint32_t{1} << 16)) < 256;
    }
    [[nodiscard]] uint8_t operator()(uint16_t sum) const {
        const auto rounded = static_cast<uint16_t>(sum + half);
        return static_cast<uint8_t>((static_cast<uint32_t>(rounded) * inverse) >> 16);
    }
};

// Blocks of a fixed length let the compiler vectorise at the default
// optimisation level; the remainder runs one byte at a time.
constexpr size_t kBlock = 32;

// One row of a vertical box pass over bytes: the window gains `in`, loses
// `out`, and `dst` gets the window's mean.
template <typename Sum, typename Mean>
void slide(Sum* __restrict sums, const uint8_t* __restrict in, const uint8_t* __restrict out,
           uint8_t* __restrict dst, size_t n, Mean mean) {
    size_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        for (size_t k = 0; k < kBlock; ++k) {
            const auto s = static_cast<Sum>(sums[i + k] + in[i + k] - out[i + k]);
            sums[i + k] = s;
            dst[i + k] = mean(s);
        }
    }
    for (; i < n; ++i) {
        const auto s = static_cast<Sum>(sums[i] + in[i] - out[i]);
        sums[i] = s;
        dst[i] = mean(s);
    }
}

// A box of 2 * radius + 1 rows down every byte column of `src` (rows of
// `rowBytes`), zero outside, into `dst`. Walking whole rows keeps memory in
// order and lets every column advance at once.
template <typename Sum, typename Mean>
void boxRows(const uint8_t* src, uint8_t* dst, size_t rowBytes, int rows, int radius, Mean mean,
             std::vector<Sum>& sums, const std::vector<uint8_t>& zeros) {
    const auto row = [&](int y) {
        return y >= 0 && y < rows ? src + rowBytes * static_cast<size_t>(y) : zeros.data();
    };
    sums.assign(rowBytes, 0);
    for (int y = 0; y < std::min(radius, rows); ++y) {
        const uint8_t* line = row(y);
        for (size_t i = 0; i < rowBytes; ++i)
            sums[i] = static_cast<Sum>(sums[i] + line[i]);
    }
    for (int y = 0; y < rows; ++y) {
        const uint8_t* in = row(y + radius);
        const uint8_t* out = row(y - radius - 1);
        uint8_t* target = dst + rowBytes * static_cast<size_t>(y);
        // Inside large even shapes a row often enters as an equal one leaves:
        // the sums stand still and the mean repeats.
        if (y > 0 && (in == out || std::memcmp(in, out, rowBytes) == 0))
            std::memcpy(target, target - rowBytes, rowBytes);
        else
            slide(sums.data(), in, out, target, rowBytes, mean);
    }
}

// One box pass, with 16-bit sums where they are exact.
void box(const uint8_t* src, uint8_t* dst, size_t rowBytes, int rows, int radius,
         std::vector<uint16_t>& sums16, std::vector<uint32_t>& sums32, const std::vector<uint8_t>& zeros) {
    const auto width = static_cast<uint32_t>(2 * radius + 1);
    if (Mean16::exact(width))
        boxRows(src, dst, rowBytes, rows, radius, Mean16(width), sums16, zeros);
    else
        boxRows(src, dst, rowBytes, rows, radius, Mean32(width), sums32, zeros);
}

// The identity, for copies that convert nothing.
constexpr auto kSame = [](auto cell) { return cell; };

// A w x h grid (rows `srcStride` cells apart) into an h x w one, each cell
// passed through `convert` on the way; by tiles, so that the rows written to
// stay in the cache.
template <typename Cell, typename Out, typename Convert>
void transpose(const Cell* src, size_t srcStride, Out* dst, size_t dstStride, int w, int h,
               const Convert& convert) {
    constexpr int tile = 32;
    for (int y0 = 0; y0 < h; y0 += tile) {
        const int y1 = std::min(y0 + tile, h);
        for (int x0 = 0; x0 < w; x0 += tile) {
            const int x1 = std::min(x0 + tile, w);
            for (int y = y0; y < y1; ++y) {
                const Cell* line = src + srcStride * static_cast<size_t>(y);
                for (int x = x0; x < x1; ++x)
                    dst[dstStride * static_cast<size_t>(x) + static_cast<size_t>(y)] = convert(line[x]);
            }
        }
    }
}

// The three boxes down the columns of a packed w x h grid, ping-ponging
// between `a` and `b`; returns the buffer holding the result.
template <typename Cell>
std::vector<Cell>* boxColumns(std::vector<Cell>* a, std::vector<Cell>* b, int w, int h,
                              const std::array<int, 3>& widths, std::vector<uint16_t>& sums16,
                              std::vector<uint32_t>& sums32, std::vector<uint8_t>& zeros) {
    const size_t rowBytes = static_cast<size_t>(w) * sizeof(Cell);
    zeros.assign(rowBytes, 0);
    for (const int width : widths) {
        const int radius = (width - 1) / 2;
        if (radius <= 0)
            continue;
        box(reinterpret_cast<const uint8_t*>(a->data()), reinterpret_cast<uint8_t*>(b->data()), rowBytes, h,
            radius, sums16, sums32, zeros);
        std::swap(a, b);
    }
    return a;
}

// Blurs a packed w x h grid of cells whose bytes are independent channels
// and writes it, each cell through `convert`, to `out` (rows `outStride`
// apart): vertical passes first, then the horizontal ones as vertical passes
// over the transposed grid.
template <typename Cell, typename Out, typename Convert>
void blurGrid(std::vector<Cell>& grid, int w, int h, const std::array<int, 3>& widths, Out* out,
              size_t outStride, const Convert& convert) {
    std::vector<Cell> spare(grid.size());
    std::vector<uint16_t> sums16;
    std::vector<uint32_t> sums32;
    std::vector<uint8_t> zeros;
    std::vector<Cell>* done = boxColumns(&grid, &spare, w, h, widths, sums16, sums32, zeros);
    std::vector<Cell>* other = done == &grid ? &spare : &grid;
    transpose(done->data(), static_cast<size_t>(w), other->data(), static_cast<size_t>(h), w, h, kSame);
    done = boxColumns(other, done, h, w, widths, sums16, sums32, zeros);
    transpose(done->data(), static_cast<size_t>(h), out, outStride, h, w, convert);
}

// Calls body(i) for every i below n, mostly in fixed-length blocks that the
// compiler vectorises.
template <typename Body> void inBlocks(size_t n, const Body& body) {
    size_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        for (size_t k = 0; k < kBlock; ++k)
            body(i + k);
    }
    for (; i < n; ++i)
        body(i);
}

// A colour channel at opacity a, premultiplied and rounded as qPremultiply() does.
uint32_t tint(uint32_t channel, uint32_t a) {
    const uint32_t t = channel * a;
    return (t + (t >> 8) + 0x80) >> 8;
}

// Whether a channel is off its expected value by more than rounding explains.
uint32_t off(uint32_t actual, uint32_t expected) {
    constexpr uint32_t tolerance = 2;
    return actual - expected + tolerance > 2 * tolerance ? 1 : 0;
}

// An image drawn in one colour at varying opacity, as shadows and most glows
// are: its alpha alone, and the colour to give the blurred alpha back.
struct Tinted {
    std::vector<uint8_t> alpha;
    uint32_t red = 0;
    uint32_t green = 0;
    uint32_t blue = 0;
};

// The image as one colour's opacity, or nothing when it has several colours.
std::optional<Tinted> singleColour(const QImage& image) {
    const int w = image.width();
    const int h = image.height();
    const auto rowPixels = static_cast<size_t>(w);
    Tinted tinted;
    tinted.alpha.resize(rowPixels * static_cast<size_t>(h));
    uint64_t sum[4] = {0, 0, 0, 0};
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uint8_t* alpha = tinted.alpha.data() + rowPixels * static_cast<size_t>(y);
        uint32_t red = 0;
        uint32_t green = 0;
        uint32_t blue = 0;
        uint32_t opacity = 0;
        inBlocks(rowPixels, [&](size_t x) {
            red += qRed(line[x]);
            green += qGreen(line[x]);
            blue += qBlue(line[x]);
            opacity += qAlpha(line[x]);
        });
        sum[0] += red;
        sum[1] += green;
        sum[2] += blue;
        sum[3] += opacity;
        inBlocks(rowPixels, [&](size_t x) { alpha[x] = static_cast<uint8_t>(qAlpha(line[x])); });
    }
    // Nothing at all blurs to nothing, whatever its colour.
    if (sum[3] == 0)
        return tinted;
    // The opacity-weighted mean: steadier than any single pixel's colour.
    const auto mean = [&sum](int c) {
        return static_cast<uint32_t>(std::min<uint64_t>(255, (sum[c] * 255 + sum[3] / 2) / sum[3]));
    };
    tinted.red = mean(0);
    tinted.green = mean(1);
    tinted.blue = mean(2);
    // Black (every shadow) needs no check: its colour channels are zero throughout.
    if (sum[0] == 0 && sum[1] == 0 && sum[2] == 0)
        return tinted;
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uint32_t bad = 0;
        inBlocks(rowPixels, [&](size_t x) {
            const QRgb p = line[x];
            const uint32_t a = qAlpha(p);
            bad |= off(qRed(p), tint(tinted.red, a)) | off(qGreen(p), tint(tinted.green, a)) |
                   off(qBlue(p), tint(tinted.blue, a));
        });
        if (bad != 0)
            return std::nullopt;
    }
    return tinted;
}

} // namespace

void Blur::gaussian(QImage& image, double sigma) {
    if (image.isNull() || sigma <= 0.0)
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    const std::array<int, 3> widths = boxWidths(sigma);
    if (std::all_of(widths.begin(), widths.end(), [](int width) { return width <= 1; }))
        return;
    const int w = image.width();
    const int h = image.height();
    QRgb* pixels = reinterpret_cast<QRgb*>(image.bits());
    const auto stride = static_cast<size_t>(image.bytesPerLine() / 4);
    if (std::optional<Tinted> tinted = singleColour(image)) {
        // Only the opacity varies: a quarter of the work, coloured afterwards.
        std::array<QRgb, 256> tints{};
        for (uint32_t a = 0; a < 256; ++a)
            tints[a] = (a << 24) | (tint(tinted->red, a) << 16) | (tint(tinted->green, a) << 8) |
                       tint(tinted->blue, a);
        blurGrid(tinted->alpha, w, h, widths, pixels, stride, [&tints](uint8_t a) { return tints[a]; });
        return;
    }

    const auto rowPixels = static_cast<size_t>(w);
    std::vector<QRgb> grid(rowPixels * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        std::memcpy(grid.data() + rowPixels * static_cast<size_t>(y), image.constScanLine(y), rowPixels * 4);
    blurGrid(grid, w, h, widths, pixels, stride, kSame);
}

void Blur::colourise(QImage& image, const QColor& colour) {
    if (image.isNull())
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    const QRgb rgb = colour.rgb();
    std::array<QRgb, 256> tints{};
    for (uint32_t a = 0; a < 256; ++a)
        tints[a] = (a << 24) | (tint(qRed(rgb), a) << 16) | (tint(qGreen(rgb), a) << 8) | tint(qBlue(rgb), a);
    const auto w = static_cast<size_t>(image.width());
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        inBlocks(w, [&](size_t x) { line[x] = tints[qAlpha(line[x])]; });
    }
}
