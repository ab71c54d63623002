/*
 * Tests the kit drawing helpers: the fast Gaussian blur, SpriteCache, StaticLayer and the skin
 * elements. Local helpers render into premultiplied images at a device scale and read pixels back
 * in unit coordinates. directBoxBlur is a slow reference that the fast blur must match within two
 * levels per channel. Other tests check that sprites and static artwork are rendered once per key
 * and scale, and that a partial repaint matches a whole render. They also check that element keys
 * cover every theme colour the element draws with, and the shapes drawn for halos, lamps, corners
 * and the emblem. coloursCannotPushShapesOut clears the shared sprite cache before and after it
 * runs.
 */
#include "TestMain.h"
#include "kit/ActionElement.h"
#include "kit/Blur.h"
#include "kit/ButtonElement.h"
#include "kit/EmblemElement.h"
#include "kit/KitPainting.h"
#include "kit/LEDElement.h"
#include "kit/LampElement.h"
#include "kit/LightBar.h"
#include "kit/RoundedShape.h"
#include "kit/ScrewElement.h"
#include "kit/SpriteCache.h"
#include "kit/StaticLayer.h"
#include "kit/SurfaceElement.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Renders at `scale` device pixels per unit onto `background`.
QImage render(QSizeF size, double scale, const QColor& background,
              const std::function<void(QPainter&)>& draw) {
    // Fills the background before painting so it shows wherever draw leaves pixels untouched; the
    // painter is scaled so draw works in units. For example, size 80×44 at scale 2 gives a 160×88
    // image.
    QImage image((size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.scale(scale, scale);
    draw(painter);
    return image;
}

QColor at(const QImage& image, QPointF unit, double scale) {
    // Truncates unit coordinates to a pixel index: unit (40, 27) at scale 2 reads pixel (80, 54),
    // the pixel whose top-left corner lies at that point.
    return image.pixelColor(static_cast<int>(unit.x() * scale), static_cast<int>(unit.y() * scale));
}

// The same three boxes each way as the blur, summed window by window in
// floating point, zero outside: what the fast blur must match up to rounding.
QImage directBoxBlur(const QImage& source, double sigma) {
    // Converts to premultiplied first, so the sums are taken over the same premultiplied values
    // the fast blur works on.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    // Row-major, one four-double cell per pixel holding red, green, blue and alpha.
    std::vector<std::array<double, 4>> plane(static_cast<size_t>(w) * static_cast<size_t>(h));
    auto cell = [&](int x, int y) -> std::array<double, 4>& {
        return plane[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb p = image.pixel(x, y);
            cell(x, y) = {double(qRed(p)), double(qGreen(p)), double(qBlue(p)), double(qAlpha(p))};
        }
    // Each box width from Blur::boxWidths is applied in turn, first as a horizontal pass and then
    // as a vertical one.
    for (const int width : Blur::boxWidths(sigma)) {
        // Widths are odd (blurBoxesMatchTheGaussian checks this), so r is the half-width: width 5
        // gives r 2 and the window x−2 to x+2.
        const int r = (width - 1) / 2;
        for (const bool across : {true, false}) {
            // Every output of a pass must read only values from before that pass; without this
            // copy, later pixels would sum cells already overwritten in the same pass.
            const std::vector<std::array<double, 4>> before = plane;
            auto old = [&](int x, int y) {
                return before[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
            };
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    std::array<double, 4> sum{};
                    for (int k = -r; k <= r; ++k) {
                        const int sx = across ? x + k : x;
                        const int sy = across ? y : y + k;
                        // Samples outside the image are skipped, which counts them as zero, yet
                        // the sum is still divided by the full width. At x 0 with width 5, only
                        // three samples are added and the total is divided by 5, so edges lose
                        // light.
                        if (sx < 0 || sx >= w || sy < 0 || sy >= h)
                            continue;
                        for (int c = 0; c < 4; ++c)
                            sum[static_cast<size_t>(c)] += old(sx, sy)[static_cast<size_t>(c)];
                    }
                    for (double& v : sum)
                        v /= width;
                    cell(x, y) = sum;
                }
        }
    }
    // Rounds each channel back to an integer only here, so the reference carries no rounding
    // between passes.
    QImage result(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::array<double, 4>& v = cell(x, y);
            result.setPixel(x, y, qRgba(qRound(v[0]), qRound(v[1]), qRound(v[2]), qRound(v[3])));
        }
    return result;
}

// What a blur test image shows.
enum class Drawn { Shadow, Glow, TwoColours, Gradient, Unpremultiplied, Lines };

// The largest difference of any channel between two images of one size.
int largestDifference(const QImage& a, const QImage& b) {
    // Assumes both images have a's size; only a's width and height are walked.
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

} // namespace

class TestKitElements : public QObject {
    Q_OBJECT

private slots:
    // A 20×20 opaque square, 400 pixels, is blurred with sigma 4, and the test checks where its
    // light and colour end up.
    void blurKeepsLightAndColour() {
        QImage image(80, 80, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            // The square covers pixels 30 to 49 on both axes, leaving at least 30 pixels of margin
            // on every side.
            p.fillRect(30, 30, 20, 20, QColor(255, 40, 0));
        }
        Blur::gaussian(image, 4.0);
        double alpha = 0;
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 80; ++x) {
                const QColor c = image.pixelColor(x, y);
                alpha += c.alpha();
                // Unpremultiplied colour stays the square's: no dark fringe at the edges.
                if (c.alpha() > 40) {
                    QVERIFY2(c.red() > 235 && c.blue() < 15,
                             qPrintable(QString::number(x) + u',' + QString::number(y)));
                }
            }
        }
        // Total alpha counted in whole pixels was 400 before the blur; the blur must keep it
        // within 8, since the wide margins leave little light to fall off the edges.
        QVERIFY(std::abs(alpha / 255.0 - 400.0) < 8.0);
        // Spread symmetrically, and visibly beyond the square.
        QCOMPARE(qAlpha(image.pixel(24, 40)), qAlpha(image.pixel(55, 40)));
        QVERIFY(qAlpha(image.pixel(24, 40)) > 10);
        QVERIFY(qAlpha(image.pixel(40, 40)) < 255);
    }

    void blurBoxesMatchTheGaussian_data() {
        QTest::addColumn<double>("sigma");
        QTest::newRow("0.6") << 0.6;
        QTest::newRow("3") << 3.0;
        QTest::newRow("13.1") << 13.1;
    }

    // A box of odd width w has variance (w²−1)/12, and the passes add their variances. Three boxes
    // of width 5 give 3 × 24 / 12 = 6, so sigma is about 2.45. The result must land within 0.35 of
    // the requested sigma.
    void blurBoxesMatchTheGaussian() {
        QFETCH(double, sigma);
        double variance = 0;
        for (const int w : Blur::boxWidths(sigma)) {
            QCOMPARE(w % 2, 1);
            variance += (w * w - 1) / 12.0;
        }
        QVERIFY2(std::abs(std::sqrt(variance) - sigma) < 0.35,
                 qPrintable(QString::number(std::sqrt(variance))));
    }

    // Shadows (black), glows (one colour), mixed colours, boxes too wide for
    // 16-bit sums, boxes wider than the image, rows that repeat (and lines
    // between rows that repeat), and images that are not premultiplied or
    // not tightly packed.
    void blurMatchesDirectBoxSums_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("sigma");
        QTest::addColumn<int>("drawn");
        QTest::addColumn<bool>("padded");
        using enum Drawn;
        QTest::addRow("shadow") << QSize(70, 50) << 2.27 << int(Shadow) << false;
        QTest::addRow("glow") << QSize(64, 48) << 3.0 << int(Glow) << false;
        QTest::addRow("two colours") << QSize(60, 44) << 4.0 << int(TwoColours) << false;
        QTest::addRow("opaque gradient") << QSize(37, 29) << 1.5 << int(Gradient) << false;
        QTest::addRow("wide boxes, glow") << QSize(90, 70) << 9.0 << int(Glow) << false;
        QTest::addRow("wide boxes, two colours") << QSize(90, 70) << 13.6 << int(TwoColours) << false;
        QTest::addRow("boxes wider than the image") << QSize(5, 3) << 6.0 << int(TwoColours) << false;
        QTest::addRow("one row") << QSize(40, 1) << 2.0 << int(Gradient) << false;
        QTest::addRow("one column") << QSize(1, 40) << 2.0 << int(Glow) << false;
        QTest::addRow("tall, repeating rows") << QSize(20, 200) << 4.53 << int(Shadow) << false;
        QTest::addRow("not premultiplied") << QSize(50, 40) << 3.0 << int(Unpremultiplied) << false;
        QTest::addRow("thin lines") << QSize(40, 40) << 3.0 << int(Lines) << false;
        QTest::addRow("padded rows") << QSize(33, 21) << 2.5 << int(TwoColours) << true;
    }

    void blurMatchesDirectBoxSums() {
        QFETCH(QSize, size);
        QFETCH(double, sigma);
        QFETCH(int, drawn);
        QFETCH(bool, padded);
        // The unpremultiplied case starts in plain ARGB32, and the check below still expects
        // premultiplied output.
        const auto kind = static_cast<Drawn>(drawn);
        QImage source(size, kind == Drawn::Unpremultiplied ? QImage::Format_ARGB32
                                                           : QImage::Format_ARGB32_Premultiplied);
        source.fill(Qt::transparent);
        {
            QPainter p(&source);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(Qt::NoPen);
            // Insets are a fifth of the size at top and left and a sixth at bottom and right, so
            // shapes sit slightly off centre.
            const QRectF inner = QRectF(source.rect())
                                     .adjusted(size.width() / 5.0, size.height() / 5.0, -size.width() / 6.0,
                                               -size.height() / 6.0);
            switch (kind) {
            case Drawn::Shadow:
                p.fillRect(inner, QColor::fromRgbF(0, 0, 0, 0.85));
                break;
            case Drawn::Glow:
                p.setBrush(QColor(255, 140, 40, 200));
                p.drawRoundedRect(inner, 4, 4);
                break;
            case Drawn::TwoColours:
                p.fillRect(QRectF(0, 0, size.width() / 2.0, size.height()), QColor(220, 30, 30));
                p.setBrush(QColor(20, 90, 250, 160));
                p.drawEllipse(inner);
                break;
            case Drawn::Gradient: {
                QLinearGradient g(0, 0, size.width(), size.height());
                g.setColorAt(0, Qt::yellow);
                g.setColorAt(1, Qt::darkCyan);
                p.fillRect(source.rect(), g);
                break;
            }
            case Drawn::Unpremultiplied:
                // Source mode stores the half-transparent colour as given instead of blending it
                // over the transparent fill.
                p.setCompositionMode(QPainter::CompositionMode_Source);
                p.fillRect(inner, QColor(40, 200, 90, 120));
                break;
            case Drawn::Lines:
                // One-pixel lines along row 20 and column 12, crossing each other.
                p.fillRect(QRect(0, 20, size.width(), 1), QColor(250, 250, 200));
                p.fillRect(QRect(12, 0, 1, size.height()), QColor(250, 250, 200));
                break;
            }
        }
        // The reference comes from source, before any copy into the padded buffer.
        const QImage expected = directBoxBlur(source, sigma);

        // Rows 12 bytes longer than the pixels, and the bytes past them must stay untouched.
        const int bytesPerLine = size.width() * 4 + 12;
        // Filled with 0xab so that any write past a row's pixels shows up as a changed byte.
        std::vector<uchar> buffer(static_cast<size_t>(bytesPerLine * size.height()), 0xab);
        QImage image = source;
        if (padded) {
            // This QImage wraps the buffer with the wider stride instead of owning memory, so
            // buffer must outlive it. The memcpy copies only pixel bytes and leaves the padding at
            // 0xab.
            image = QImage(buffer.data(), size.width(), size.height(), bytesPerLine, source.format());
            for (int y = 0; y < size.height(); ++y)
                std::memcpy(image.scanLine(y), source.constScanLine(y),
                            static_cast<size_t>(size.width()) * 4);
        }
        // The blur runs in place on whichever image the row set up, padded or not.
        Blur::gaussian(image, sigma);

        QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
        const int difference = largestDifference(image, expected);
        // Up to two levels of rounding difference per channel are allowed against the exact
        // reference.
        QVERIFY2(difference <= 2, qPrintable(QString::number(difference)));
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                // Premultiplied output must never have a colour channel above its alpha.
                QVERIFY(qRed(p) <= qAlpha(p) && qGreen(p) <= qAlpha(p) && qBlue(p) <= qAlpha(p));
            }
        if (padded) {
            // The blur must write into the wrapped buffer itself rather than switching the image
            // to a new allocation.
            QCOMPARE(static_cast<const void*>(image.constBits()), static_cast<const void*>(buffer.data()));
            for (int y = 0; y < size.height(); ++y)
                for (int i = size.width() * 4; i < bytesPerLine; ++i)
                    QCOMPARE(buffer[static_cast<size_t>(y * bytesPerLine + i)], uchar(0xab));
        }
    }

    // make counts its calls; get must call it only when the key and scale pair is not cached yet.
    void spritesAreMadeOncePerKeyAndScale() {
        int made = 0;
        auto make = [&made] {
            ++made;
            return SpriteCache::blurred(QRectF(0, 0, 10, 10), 2.0, 1.0,
                                        [](QPainter& p) { p.fillRect(QRectF(0, 0, 10, 10), Qt::white); });
        };
        const Sprite a = SpriteCache::get(QStringLiteral("test-sprite"), 1.0, make);
        const Sprite b = SpriteCache::get(QStringLiteral("test-sprite"), 1.0, make);
        QCOMPARE(made, 1);
        // An equal cacheKey shows both sprites share one image.
        QCOMPARE(a.image.cacheKey(), b.image.cacheKey());
        (void)SpriteCache::get(QStringLiteral("test-sprite"), 2.0, make);
        // The same key at scale 2 is a separate entry, so make runs again.
        QCOMPARE(made, 2);
    }

    void aTintedMaskMatchesTheColouredBlur_data() {
        QTest::addColumn<QColor>("colour");
        QTest::newRow("orange") << QColor(255, 140, 20);
        QTest::newRow("dim blue") << QColor(30, 60, 200);
        QTest::newRow("see-through green") << QColor(40, 220, 90, 128);
    }

    // A glow sprite is a blurred mask tinted with the colour, and it must match a blur of the
    // shape drawn in that colour within one level.
    void aTintedMaskMatchesTheColouredBlur() {
        QFETCH(QColor, colour);
        const QPainterPath shape = RoundedShape{9}.path({0, 0, 60, 30});
        const QRectF bounds = shape.boundingRect();
        const double scale = 1.5;
        const Sprite coloured = SpriteCache::blurred(
            bounds, 5.0, scale, [&](QPainter& p) { KitPainting::stroke(p, shape, colour, 3.0); });
        const auto draw = [&](QPainter& p, const QColor& ink) { KitPainting::stroke(p, shape, ink, 3.0); };
        // The data tag in the key gives each row its own cache entry.
        const QString key = u"test-glow|"_s + QString::fromLatin1(QTest::currentDataTag());
        const Sprite tinted = SpriteCache::glow(key, bounds, 5.0, scale, colour, draw);
        QCOMPARE(tinted.rect, coloured.rect);
        QVERIFY(largestDifference(tinted.image, coloured.image) <= 1);

        // Another colour of the same opacity reuses the blurred mask.
        const int renders = SpriteCache::renders();
        QColor other(10, 200, 250);
        // Keeps the row's opacity, so only the hue differs from the cached mask.
        other.setAlpha(colour.alpha());
        const Sprite again = SpriteCache::glow(key, bounds, 5.0, scale, other, draw);
        QCOMPARE(SpriteCache::renders(), renders);
        const Sprite otherBlur = SpriteCache::blurred(
            bounds, 5.0, scale, [&](QPainter& p) { KitPainting::stroke(p, shape, other, 3.0); });
        QVERIFY(largestDifference(again.image, otherBlur.image) <= 1);
    }

    // The shadow goes into the default pool, and then the colours pool is filled well past its
    // budget.
    void coloursCannotPushShapesOut() {
        SpriteCache::clear();
        int shapeRenders = 0;
        const auto shadow = [&shapeRenders] {
            ++shapeRenders;
            return SpriteCache::blurred(QRectF(0, 0, 20, 20), 2.0, 1.0,
                                        [](QPainter& p) { p.fillRect(QRectF(0, 0, 20, 20), Qt::black); });
        };
        (void)SpriteCache::get(u"test-shadow"_s, 1.0, shadow);
        // Each a MiB: a drag through the colour dialog makes one per colour.
        const qsizetype colours = SpriteCache::coloursKiB / 1024 * 2;
        for (qsizetype i = 0; i < colours; ++i) {
            (void)SpriteCache::get(
                u"test-colour|"_s + QString::number(i), 1.0,
                [] {
                    QImage image(512, 512, QImage::Format_ARGB32_Premultiplied);
                    image.fill(Qt::red);
                    return Sprite{image, QRectF(0, 0, 512, 512)};
                },
                SpriteCache::Pool::colours);
        }
        // The colours pool stays within its budget by dropping some entries.
        QVERIFY(SpriteCache::kib(SpriteCache::Pool::colours) <= SpriteCache::coloursKiB);
        QVERIFY(SpriteCache::count(SpriteCache::Pool::colours) < colours);
        (void)SpriteCache::get(u"test-shadow"_s, 1.0, shadow);
        // The shadow is still cached: eviction in the colours pool did not touch it.
        QCOMPARE(shapeRenders, 1);
        SpriteCache::clear();
    }

    void aRepaintedPartMatchesAWholeRender_data() {
        QTest::addColumn<double>("dpr");
        QTest::newRow("1x") << 1.0;
        QTest::newRow("2x") << 2.0;
        QTest::newRow("1.25x") << 1.25;
    }

    // StaticLayer keeps one rendered image. repaint redraws only the given device rectangles under
    // a new key, and the result must match a fresh whole render at each pixel ratio.
    void aRepaintedPartMatchesAWholeRender() {
        QFETCH(double, dpr);
        const QSize device(240, 160);
        SkinTheme theme;
        // A textured plate under a lamp whose colour changes.
        const auto paint = [&theme](const QColor& lamp) {
            return [&theme, lamp](QPainter& p) {
                // Scaling by 0.83, with fractional offsets, puts the edges between device pixels
                // at every ratio tested.
                p.scale(0.83, 0.83);
                SurfaceElement::make(theme, theme.plate, true, 10).paint(p, {7.3, 5.6, 170, 110});
                p.setBrush(lamp);
                p.setPen(Qt::NoPen);
                p.drawEllipse(QRectF(40.4, 30.7, 23, 17));
            };
        };
        StaticLayer layer;
        const QImage first = layer.image(u"red"_s, device, dpr, paint(Qt::red));
        const QImage before = first.copy();
        // Around the ellipse, in device pixels, and one rectangle that overlaps it.
        const QRect lampPixels = QRectF(QPointF(40.4, 30.7) * 0.83 * dpr, QSizeF(23, 17) * 0.83 * dpr)
                                     .toAlignedRect()
                                     .adjusted(-2, -2, 2, 2);
        // The second rectangle is shifted half a width right and three pixels down, so it overlaps
        // the first.
        const QList<QRect> parts{lampPixels, lampPixels.translated(lampPixels.width() / 2, 3)};
        // repaint turns the held red image into the blue one and returns true only because it
        // holds red at this size and ratio.
        QVERIFY(layer.repaint(u"red"_s, u"blue"_s, device, dpr, parts,
                              [&](QPainter& p, const QRectF&) { paint(Qt::blue)(p); }));
        const QImage repainted =
            layer.image(u"blue"_s, device, dpr, [](QPainter&) { QFAIL("rendered again"); });
        StaticLayer whole;
        const QImage expected = whole.image(u"blue"_s, device, dpr, paint(Qt::blue));
        QVERIFY(largestDifference(repainted, expected) <= 2);
        QVERIFY(repainted.pixelColor(lampPixels.center()).blue() > 200);
        // Nothing outside the parts was touched.
        for (const QPoint& corner : {QPoint(0, 0), QPoint(200, 130), QPoint(lampPixels.right() + 20, 10)})
            QCOMPARE(repainted.pixel(corner), before.pixel(corner));

        // Only over the image it holds, at its size.
        QVERIFY(!layer.repaint(u"red"_s, u"green"_s, device, dpr, parts, [](QPainter&, const QRectF&) {}));
        QVERIFY(!layer.repaint(u"blue"_s, u"green"_s, QSize(200, 160), dpr, parts,
                               [](QPainter&, const QRectF&) {}));
    }

    // An element whose key stays the same across a colour change must draw
    // the same pixels: the console repaints only what changed keys cover.
    void equalLooksDrawEqualPixels() {
        // Recolours each default theme colour in turn. Where an element's key does not change, its
        // pixels must not change either; this covers the surfaces, lamp, bar, screw, LED and three
        // button kinds.
        const SkinTheme base;
        const QRectF rect(3.5, 4.25, 40, 30);
        const double scale = 1.5;
        struct Case {
            const char* name;
            std::function<QString(const SkinTheme&)> key;
            std::function<void(const SkinTheme&, QPainter&)> paint;
        };
        const QList<Case> cases{
            {"raised plate",
             [&](const SkinTheme& t) { return SurfaceElement::make(t, t.plate, true, 6).lookKey(); },
             [&](const SkinTheme& t, QPainter& p) {
                 SurfaceElement::make(t, t.plate, true, 6).paint(p, rect);
             }},
            {"sunk well",
             [&](const SkinTheme& t) { return SurfaceElement::make(t, t.well, false, 6).lookKey(); },
             [&](const SkinTheme& t, QPainter& p) {
                 SurfaceElement::make(t, t.well, false, 6).paint(p, rect);
             }},
            {"lamp", [](const SkinTheme& t) { return LampElement{t}.baseKey(); },
             [](const SkinTheme& t, QPainter& p) {
                 LampElement{t}.paintBase(p, {12, 5, 10, 40});
             }},
            {"light bar", [](const SkinTheme& t) { return LightBar{t}.baseKey(); },
             [&](const SkinTheme& t, QPainter& p) {
                 LightBar{t}.paintBase(p, {5, 20, 30, 4});
             }},
            {"screw", [](const SkinTheme& t) { return ScrewElement{t}.key(); },
             [](const SkinTheme& t, QPainter& p) {
                 ScrewElement{t}.paintBase(p, {10, 10, 18, 18});
             }},
            {"led", [](const SkinTheme& t) { return LEDElement{t}.key(); },
             [](const SkinTheme& t, QPainter& p) {
                 LEDElement{t}.paintBase(p, {15, 15, 7, 7});
             }},
            {"button",
             [](const SkinTheme& t) {
                 return ButtonElement{t, t.button}.baseKey();
             },
             [&](const SkinTheme& t, QPainter& p) {
                 ButtonElement{t, t.button}.paintBase(p, rect);
             }},
            {"selected",
             [](const SkinTheme& t) {
                 return ButtonElement{t, t.selected}.baseKey();
             },
             [&](const SkinTheme& t, QPainter& p) {
                 ButtonElement{t, t.selected}.paintBase(p, rect);
             }},
            {"action",
             [](const SkinTheme& t) {
                 return ActionElement{t, t.action}.baseKey();
             },
             [&](const SkinTheme& t, QPainter& p) {
                 ActionElement{t, t.action}.paintBase(p, rect);
             }},
        };
        const auto draw = [&](const Case& c, const SkinTheme& t) {
            return render({48, 48}, scale, Qt::transparent, [&](QPainter& p) { c.paint(t, p); });
        };
        for (const Case& c : cases) {
            const QImage original = draw(c, base);
            int changedKeys = 0;
            for (auto it = SkinTheme::defaultColors().cbegin(); it != SkinTheme::defaultColors().cend();
                 ++it) {
                SkinTheme changed = base;
                // Any colour unlike the defaults will do; one colour is replaced at a time.
                changed.colors.insert(it.key(), u"#13579B"_s);
                if (c.key(changed) != c.key(base)) {
                    ++changedKeys;
                    continue;
                }
                // An unchanged key with any changed pixel means the key leaves out a colour the
                // element draws with.
                if (largestDifference(draw(c, changed), original) != 0)
                    QFAIL(qPrintable(QString::fromLatin1(c.name) + u" draws with "_s + it.key() +
                                     u" but its key leaves it out"_s));
            }
            // At least one colour must change each element's key, so the check is not passing
            // vacuously.
            QVERIFY2(changedKeys > 0, c.name);
            SkinTheme stronger = base;
            for (auto it = SkinTheme::defaultMaterials().cbegin(); it != SkinTheme::defaultMaterials().cend();
                 ++it) {
                SkinTheme::Material material = it.value();
                // Halves every material's strength at once; if the key stays the same, the drawing
                // must too.
                material.strength = material.strength / 2;
                stronger.materials.insert(it.key(), material);
            }
            if (c.key(stronger) == c.key(base))
                QCOMPARE(largestDifference(draw(c, stronger), original), 0);
        }
    }

    void deviceScaleCountsThePixelRatioOnce() {
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2.0);
        QPainter painter(&image);
        // The device pixel ratio is counted once and then multiplied by the painter's scale: 2,
        // then 2 × 1.5 = 3.
        QCOMPARE(SpriteCache::deviceScale(painter), 2.0);
        painter.scale(1.5, 1.5);
        QCOMPARE(SpriteCache::deviceScale(painter), 3.0);
    }

    void staticArtworkRendersOncePerSkinAndSize() {
        StaticLayer layer;
        int paints = 0;
        auto paint = [&paints](QPainter&) { ++paints; };
        // The key for the default theme; the same key, size and ratio reuse the cached image.
        const QString skin = StaticLayer::themeKey(SkinTheme());
        (void)layer.image(skin, QSize(100, 80), 1.0, paint);
        (void)layer.image(skin, QSize(100, 80), 1.0, paint);
        QCOMPARE(paints, 1);
        (void)layer.image(skin, QSize(120, 80), 1.0, paint);
        QCOMPARE(paints, 2);
        SkinTheme other;
        other.colors.insert(QStringLiteral("accent"), QStringLiteral("#00FF00"));
        QVERIFY(StaticLayer::themeKey(other) != skin);
        (void)layer.image(StaticLayer::themeKey(other), QSize(120, 80), 1.0, paint);
        QCOMPARE(paints, 3);
        // The same colours with textures from another folder are another look.
        SkinTheme textured;
        // Only the texture folder differs, and that alone must make the themes unequal and their
        // keys distinct.
        textured.textureFolder = QStringLiteral("/skins/stone.twskin");
        QVERIFY(textured != SkinTheme());
        QVERIFY(StaticLayer::themeKey(textured) != skin);
    }

    void additiveHaloBrightensWhatIsUnder() {
        const QColor grey(60, 60, 60);
        const QRectF bar(20, 20, 40, 4);
        auto draw = [&](double strength) {
            SkinTheme theme;
            theme.glow.strength = strength;
            return render({80, 44}, 2.0, grey, [&](QPainter& p) {
                LightBar{theme, false, 0.15, 0.6}.paint(p, bar);
            });
        };
        // The same bar drawn with glow strength 0.6 and 0, over a mid-grey so that added light can
        // be measured.
        const QImage lit = draw(0.6);
        const QImage dark = draw(0.0);
        // Just beside the bar the halo adds light; it never darkens anything.
        const QColor beside = at(lit, {40, 27}, 2.0);
        QVERIFY2(beside.red() > grey.red() + 15, qPrintable(beside.name()));
        QVERIFY(beside.green() >= grey.green());
        // With strength 0, the point beside the bar keeps the exact background.
        QCOMPARE(at(dark, {40, 27}, 2.0), grey);
        // The red channel is never lower with the halo than without it, anywhere in the image.
        for (int y = 0; y < lit.height(); ++y)
            for (int x = 0; x < lit.width(); ++x)
                QVERIFY(qRed(lit.pixel(x, y)) >= qRed(dark.pixel(x, y)));
        // The halo lies under the body: the body looks the same with or without it.
        QCOMPARE(at(lit, {40, 22}, 2.0), at(dark, {40, 22}, 2.0));
    }

    void actionHaloStaysOutsideTheKey() {
        const QRectF key(40, 40, 300, 120);
        auto draw = [&](double strength) {
            SkinTheme theme;
            theme.glow.strength = strength;
            return render({380, 200}, 1.0, Qt::black, [&](QPainter& p) {
                ActionElement{theme, theme.action}.paint(p, key);
            });
        };
        const QImage lit = draw(1.0);
        const QImage dark = draw(0.0);
        // On the top bevel, inside the outline but well away from the face light.
        const QColor bevel = lit.pixelColor(190, 45);
        const QColor bare = dark.pixelColor(190, 45);
        QVERIFY2(std::abs(bevel.red() - bare.red()) <= 2 && std::abs(bevel.green() - bare.green()) <= 2,
                 qPrintable(bevel.name() + u' ' + bare.name()));
        // Outside the key the halo shows.
        QVERIFY(lit.pixelColor(190, 34).red() > dark.pixelColor(190, 34).red() + 40);
    }

    void lampSegmentsLightWhereTheGeometrySays_data() {
        QTest::addColumn<int>("segments");
        QTest::addColumn<bool>("gapLit");
        QTest::addRow("3 segments: dark gaps") << 3 << false;
        QTest::addRow("1 segment: no gap") << 1 << true;
    }

    void lampSegmentsLightWhereTheGeometrySays() {
        QFETCH(int, segments);
        QFETCH(bool, gapLit);
        constexpr double scale = 4.0;
        const SkinTheme theme;
        // The lamp is drawn twice, once with bloom and once base only, and its segment centres are
        // checked in both.
        const LampElement lamp{theme, segments};
        const QImage image = render({21, 82}, scale, Qt::black, [&](QPainter& p) {
            lamp.paint(p, {0, 0, 21, 82});
        });
        // The bloom spreads over the gaps, so the filament itself is checked on the static part.
        const QImage filament = render({21, 82}, scale, Qt::black, [&](QPainter& p) {
            lamp.paintBase(p, {0, 0, 21, 82});
        });
        const QColor core = theme.color(theme.lamp.core);
        // Each segment centre shows the exact core colour in the base render, and with bloom it is
        // at least as bright in blue and green.
        for (const QRectF& segment : LampElement::geometry({21, 82}, segments).segments) {
            QCOMPARE(at(filament, segment.center(), scale), core);
            const QColor lit = at(image, segment.center(), scale);
            QVERIFY2(lit.blue() >= core.blue() && lit.green() >= core.green(), qPrintable(lit.name()));
        }
        // Between the first two segments of three (y 26 to 30) lies a gap.
        const QColor gap = at(filament, {10.5, 28}, scale);
        if (gapLit)
            QCOMPARE(gap, core);
        else
            QVERIFY2(gap.blue() < core.blue() - 60, qPrintable(gap.name()));
        // Beside the column the glass shows its own colour, not the filament's.
        QVERIFY(at(filament, {3, 41}, scale).blue() < core.blue() - 60);
    }

    void roundedFallbackIsEight_data() {
        QTest::addColumn<bool>("chamfer");
        QTest::addColumn<std::optional<double>>("corner");
        QTest::addColumn<bool>("innerCovered"); // the point (3, 3)
        QTest::addColumn<bool>("outerCovered"); // the point (1, 1)
        // A missing corner value must draw like radius 8. Points (3, 3) and (1, 1) sit at two
        // depths on the corner's diagonal, and a cut corner of 8 leaves both of them empty.
        QTest::addRow("rounded, radius 8") << false << std::optional<double>() << true << false;
        QTest::addRow("rounded, radius 4") << false << std::optional(4.0) << true << true;
        QTest::addRow("rounded, radius 12") << false << std::optional(12.0) << false << false;
        QTest::addRow("cut corners of 8") << true << std::optional<double>() << false << false;
    }

    void roundedFallbackIsEight() {
        QFETCH(bool, chamfer);
        QFETCH(std::optional<double>, corner);
        QFETCH(bool, innerCovered);
        QFETCH(bool, outerCovered);
        constexpr double scale = 4.0;
        SkinTheme theme;
        SkinTheme::Surface look = theme.well;
        look.chamfer = chamfer;
        look.corner = corner;
        const QImage image = render({100, 60}, scale, Qt::transparent, [&](QPainter& p) {
            SurfaceElement::make(theme, look, false).paint(p, {0, 0, 100, 60});
        });
        QCOMPARE(at(image, {3, 3}, scale).alpha() > 200, innerCovered);
        QCOMPARE(at(image, {1, 1}, scale).alpha() > 200, outerCovered);
        // Uncovered means clearly transparent, not just below the covered level.
        if (!outerCovered)
            QVERIFY(at(image, {1, 1}, scale).alpha() < 20);
        // The middle of the surface is always fully opaque.
        QCOMPARE(at(image, {50, 30}, scale).alpha(), 255);
    }

    void emblemGapFacesTheDot() {
        constexpr double scale = 2.0;
        SkinTheme theme;
        const QImage image = render({88, 89}, scale, Qt::transparent, [&](QPainter& p) {
            EmblemElement{theme}.paint(p, {0, 0, 88, 89});
        });
        // The centre of the 88×89 box.
        const QPointF centre(44, 44.5);
        const QColor accent = theme.color(QStringLiteral("accent"));
        // Solid means mostly opaque with red within 20 of the accent colour.
        auto solid = [&](QPointF offset) {
            const QColor c = at(image, centre + offset, scale);
            return c.alpha() > 200 && std::abs(c.red() - accent.red()) < 20;
        };
        QVERIFY(solid({27, -30})); // the dot
        QVERIFY(solid({36, 0}));   // the ring's rightmost point
        QVERIFY(solid({-36, 0}));  // and its leftmost
        QVERIFY(solid({0, 36}));   // bottom
        QVERIFY(!solid({0, -36})); // straight up lies in the gap
        QVERIFY(!solid({0, 0}));   // the middle is open
    }
};

TAPEWELL_GUI_TEST_MAIN(TestKitElements)
#include "tst_kitelements.moc"
