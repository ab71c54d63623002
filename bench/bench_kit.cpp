// Measures what the console pays for its artwork: the blur alone at the
// console's sprite sizes, the one-time render of a full set of static pieces
// into a cached image (cold and with warm sprite caches), and one frame of 30
// breathing lights over that image.
//
//   bench_kit [width height]      (default 1040 x 821 device pixels)

#include "BenchClock.h"
#include "kit/ActionElement.h"
#include "kit/Blur.h"
#include "kit/ButtonElement.h"
#include "kit/EmblemElement.h"
#include "kit/LEDElement.h"
#include "kit/LampElement.h"
#include "kit/LightBar.h"
#include "kit/LightClock.h"
#include "kit/PolygonShape.h"
#include "kit/ScrewElement.h"
#include "kit/SkinTextures.h"
#include "kit/SpriteCache.h"
#include "kit/StaticLayer.h"
#include "kit/SurfaceElement.h"
#include "skins/SkinTheme.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include <algorithm>
#include <ctime>
#include <functional>
#include <vector>

namespace {

// Pieces are placed in these canvas units. main scales them by min(device width / 1394, device
// height / 1128): 1040 x 821 gives min(0.746, 0.728) = 0.728.
constexpr QSizeF kCanvas{1394, 1128};

// base paints into the static image and lights returns the animated sprites at a given scale.
// Either may be empty: most surfaces have no lights and the emblem has no base, and main skips
// whichever is missing.
struct Piece {
    std::function<void(QPainter&)> base;
    std::function<QList<Light>(double scale)> lights;
};

// Roughly the console's pieces, at their canvas places.
std::vector<Piece> consolePieces(const SkinTheme& t) {
    std::vector<Piece> pieces;
    // The closures capture by value, including a copy of the theme and look that the references
    // name. This keeps the pieces usable after this function returns. The surface element itself
    // is made anew at each paint.
    auto surface = [&](const SkinTheme::Surface& look, bool raised, double cut, QRectF rect) {
        pieces.push_back(
            {[=](QPainter& p) { SurfaceElement::make(t, look, raised, cut).paint(p, rect); }, {}});
    };
    // A polygonal well is painted within its own bounding box, so the points alone decide where it
    // lands.
    auto polygon = [&](QList<QPointF> points) {
        const PolygonShape shape{points};
        pieces.push_back({[=](QPainter& p) {
                              SurfaceElement{t, t.well, shape, false}.paint(p, shape.bounds());
                          },
                          {}});
    };
    // One lamp element is built here and shared by its base and lights closures, so both use the
    // same slot, count, period and delay.
    auto lamp = [&](QRectF slot, std::optional<int> count, double period, double delay) {
        const LampElement e{t, count, true, period, delay};
        pieces.push_back(
            {[=](QPainter& p) { e.paintBase(p, slot); }, [=](double s) { return e.lights(slot, s); }});
    };

    // The chassis is the first piece and covers the whole canvas, so every later piece paints over
    // it. Its corner falls back to 14 when the theme gives none.
    SurfaceElement chassis{t, t.chassis, RoundedShape{t.chassis.corner.value_or(14.0)}, true};
    pieces.push_back({[=](QPainter& p) { chassis.paint(p, QRectF(QPointF(0, 0), kCanvas)); }, {}});
    surface(t.plate, true, 12, {11, 11, 1372, 46});
    polygon({{55, 77}, {66, 63}, {151, 63}, {166, 52}, {1139, 52}, {1139, 200}, {66, 200}, {55, 190}});
    surface(t.plate, true, 11, {1146, 61, 192, 140});
    surface(t.well, false, 7, {1154, 63, 77, 132});
    // The two side rails, on the left and right edges.
    for (const double x : {12.0, 1352.0})
        surface(t.plate, true, 8, {x, 62, 30, 817});
    surface(t.plate, true, 14, {38, 207, 803, 625});
    surface(t.well, false, 15, {50, 220, 778, 582});
    surface(t.well, false, 10, {40, 832, 801, 47});
    surface(t.plate, true, 11, {850, 209, 504, 145});
    surface(t.well, false, 15, {862, 226, 482, 101});
    surface(t.well, false, 9, {850, 359, 504, 104});
    surface(t.plate, true, 8, {850, 467, 504, 133});
    surface(t.plate, true, 8, {850, 605, 504, 125});
    surface(t.well, false, 9, {850, 734, 504, 93});
    surface(t.well, false, 9, {850, 832, 504, 47});
    polygon({{12, 908}, {28, 887}, {112, 887}, {147, 923}, {147, 1055}, {115, 1090}, {28, 1090}, {12, 1073}});
    polygon({{1246, 924},
             {1276, 887},
             {1366, 887},
             {1382, 908},
             {1382, 1075},
             {1366, 1090},
             {1277, 1090},
             {1246, 1055}});
    surface(t.plate, true, 25, {154, 892, 1087, 195});
    surface(t.well, false, 33, {209, 902, 970, 174});
    surface(t.plate, true, 29, {227, 912, 934, 151});
    surface(t.well, false, 4, {612, 1056, 169, 11});
    // Four screws, each a 20 x 20 square centred on its point.
    for (const QPointF c : {QPointF(53, 222), QPointF(824, 222), QPointF(53, 813), QPointF(824, 813)})
        pieces.push_back(
            {[=](QPainter& p) { ScrewElement{t}.paint(p, QRectF(c - QPointF(10, 10), QSizeF(20, 20))); },
             {}});
    for (const QRectF r :
         {QRectF(862, 337, 7, 7), QRectF(1336, 337, 7, 7), QRectF(857, 477, 7, 7), QRectF(857, 615, 7, 7)})
        pieces.push_back({[=](QPainter& p) { LEDElement{t}.paint(p, r); }, {}});

    // 30 animated lights: 8 rail lamps, 2 bay lamps, 11 bars, the emblem, the key, 7 glowing buttons.
    const QRectF railSlots[] = {{25, 102, 10, 60}, {15, 246, 7, 26}, {15, 435, 7, 38}, {15, 696, 7, 38}};
    // Each rail slot is mirrored across the canvas width with x' = 1394 - (x + width): {25, 102,
    // 10, 60} becomes x = 1359. Each lamp sits in a well 3 units wider and 5 taller on every side.
    // The delay of i times 0.45 staggers the pulses down the rail.
    for (int i = 0; i < 4; ++i) {
        const QRectF s = railSlots[i];
        surface(t.well, false, 3, s.adjusted(-3, -5, 3, 5));
        lamp(s, 1, 4.8, i * 0.45);
        const QRectF mirrored(1394 - (s.x() + s.width()), s.y(), s.width(), s.height());
        surface(t.well, false, 3, mirrored.adjusted(-3, -5, 3, 5));
        lamp(mirrored, 1, 4.8, i * 0.45);
    }
    // Two bay lamps with no fixed count. The one on the right, x 1188, starts 0.2 later than the
    // left.
    for (const double x : {156.0, 1188.0}) {
        surface(t.well, false, 10, {x, 929, 51, 119});
        lamp({x + 15, 947, 21, 82}, std::nullopt, 4.8, x > 500 ? 0.2 : 0.0);
    }
    const double slotX[] = {1159, 1177, 1195, 1214};
    // Four vertical bars, each in a 12-wide well, with a 3-wide light inset 4.5 from the well's
    // left edge and delays 0.13 apart.
    for (int i = 0; i < 4; ++i) {
        surface(t.well, false, 5, {slotX[i], 66, 12, 123});
        const QRectF r(slotX[i] + 4.5, 71, 3, 106);
        const LightBar e{t, true, 0.2, 0.75, 4.8 * 0.37, i * 0.13};
        pieces.push_back({[=](QPainter& p) { e.paintBase(p, r); }, [=](double s) { return e.lights(r, s); }});
    }
    const QRectF bars[] = {{935, 158, 32, 3}, {1252, 175, 31, 3},  {324, 852, 45, 3},  {1110, 861, 45, 3},
                           {46, 1042, 31, 3}, {1267, 1035, 31, 3}, {621, 1059, 151, 4}};
    // Seven horizontal bars with a 6.0 period, their delays 0.7 apart.
    for (int i = 0; i < 7; ++i) {
        const LightBar e{t, true, 0.15, 0.6, 6.0, i * 0.7};
        const QRectF r = bars[i];
        pieces.push_back({[=](QPainter& p) { e.paintBase(p, r); }, [=](double s) { return e.lights(r, s); }});
    }
    const EmblemElement emblem{t, true};
    // The emblem adds only lights; it has no base to paint into the static image.
    pieces.push_back({{}, [=](double s) { return emblem.lights({674, 85, 88, 89}, s); }});
    const ActionElement key{t, t.action, true};
    const QRectF keyRect(300, 925, 788, 124);
    pieces.push_back(
        {[=](QPainter& p) { key.paintBase(p, keyRect); }, [=](double s) { return key.lights(keyRect, s); }});
    // Seven buttons in rows of four, 120 apart across and 150 down. Button 5 is column 1, row 1,
    // at (986, 530).
    for (int i = 0; i < 7; ++i) {
        SkinTheme::Button look = t.selected;
        const ButtonElement b{t, look, true};
        const QRectF r(866 + (i % 4) * 120, 380 + (i / 4) * 150, 110, 42);
        pieces.push_back({[=](QPainter& p) { b.paintBase(p, r); }, [=](double s) { return b.lights(r, s); }});
    }
    return pieces;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    // Width and height come from the first two arguments only when both are given; otherwise the
    // size is 1040 x 821.
    const QSize device =
        argc > 2 ? QSize(QString::fromLocal8Bit(argv[1]).toInt(), QString::fromLocal8Bit(argv[2]).toInt())
                 : QSize(1040, 821);
    const double scale = std::min(device.width() / kCanvas.width(), device.height() / kCanvas.height());
    const SkinTheme theme;
    const std::vector<Piece> pieces = consolePieces(theme);

    // The painter is scaled once, and the bases are drawn in list order, so later pieces cover
    // earlier ones.
    auto paintStatic = [&](QPainter& p) {
        p.scale(scale, scale);
        for (const Piece& piece : pieces)
            if (piece.base)
                piece.base(p);
    };

    // The largest sprites of a 1040 x 821 console: the chassis' drop shadow,
    // a well's inner shadow, the key's halo; and, for the general path, a
    // sprite of two colours.
    struct BlurCase {
        QString what;
        QSize size;
        double sigma;
        QColor colour;
        bool twoColours = false;
    };
    const QColor shadow = QColor::fromRgbF(0, 0, 0, 0.85);
    const QColor glow(255, 120, 40, 230);
    QStringList blurLines;
    for (const BlurCase& c : {BlurCase{QStringLiteral("drop shadow"), {1056, 837}, 2.27, shadow},
                              BlurCase{QStringLiteral("inner shadow"), {618, 470}, 4.53, shadow},
                              BlurCase{QStringLiteral("halo"), {779, 198}, 13.6, glow},
                              BlurCase{QStringLiteral("two colours"), {779, 198}, 13.6, glow, true}}) {
        // Each case blurs a rounded rectangle inset 12 from the edges. The two-colour case adds a
        // white rectangle inset 40, so the sprite holds more than one colour.
        QImage shape(c.size, QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        {
            QPainter p(&shape);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setBrush(c.colour);
            p.setPen(Qt::NoPen);
            p.drawRoundedRect(QRectF(shape.rect()).adjusted(12, 12, -12, -12), 14, 14);
            if (c.twoColours)
                p.fillRect(QRectF(shape.rect()).adjusted(40, 40, -40, -40), Qt::white);
        }
        // The copies are made before the clock starts, so copying is not timed and each blur works
        // on untouched pixels.
        constexpr int repeats = 5;
        QList<QImage> copies;
        for (int i = 0; i < repeats; ++i)
            copies << shape.copy();
        Stopwatch blurTimer;
        blurTimer.restart();
        for (QImage& copy : copies)
            Blur::gaussian(copy, c.sigma);
        blurLines << QStringLiteral("  blur, %1 %2 x %3 at sigma %4: %5, mean of %6\n")
                         .arg(c.what)
                         .arg(c.size.width())
                         .arg(c.size.height())
                         .arg(c.sigma)
                         .arg(blurTimer.text(repeats))
                         .arg(repeats);
    }

    // Both caches are cleared, so the first call renders everything from nothing. The second uses
    // a new key, so it renders again but over warm sprite caches. The third repeats the second's
    // arguments, and its time is reported as the cached image.
    StaticLayer layer;
    SpriteCache::clear();
    SkinTextures::clearCache();
    Stopwatch timer;
    timer.restart();
    const QImage cold = layer.image(QStringLiteral("cold"), device, 1.0, paintStatic);
    const QString coldMs = timer.text();
    timer.restart();
    const QImage warm = layer.image(QStringLiteral("warm"), device, 1.0, paintStatic);
    const QString warmMs = timer.text();
    timer.restart();
    (void)layer.image(QStringLiteral("warm"), device, 1.0, paintStatic);
    const QString hitMs = timer.text();

    // Each piece that has lights is asked once, and the time of that first build is reported.
    timer.restart();
    QList<Light> lights;
    int animated = 0;
    for (const Piece& piece : pieces) {
        if (!piece.lights)
            continue;
        ++animated;
        lights += piece.lights(scale);
    }
    const QString lightsMs = timer.text();

    QImage frame(device, QImage::Format_ARGB32_Premultiplied);
    constexpr int frames = 200;
    // Each frame moves the pulse 0.05 s ahead of the clock's current time, so 200 frames cover 10
    // s of pulsing. Every frame draws the warm image over the whole target first, so the frame's
    // earlier contents never show.
    const double start = LightClock::now();
    timer.restart();
    for (int i = 0; i < frames; ++i) {
        QPainter p(&frame);
        p.drawImage(0, 0, warm);
        p.scale(scale, scale);
        for (const Light& light : std::as_const(lights))
            light.sprite.draw(p, light.pulse.opacity(start + i * 0.05), light.mode);
    }
    const QString frameMs = timer.text(frames);

    out << "bench_kit at " << device.width() << " x " << device.height() << " device pixels (canvas scale "
        << QString::number(scale, 'f', 3) << ")\n";
    for (const QString& line : std::as_const(blurLines))
        out << line;
    out << "  static artwork, cold caches (textures, blurs):  " << coldMs << "\n";
    out << "  static artwork, warm sprite cache:              " << warmMs << "\n";
    out << "  static artwork, cached image (same skin, size): " << hitMs << "\n";
    out << "  light sprites for " << animated << " animated lights (" << lights.size()
        << " sprites), first build: " << lightsMs << "\n";
    out << "  one frame (static image + " << lights.size() << " sprites at pulse opacity): " << frameMs
        << ", mean of " << frames << "\n";
    // These totals cover everything this run put through the sprite cache.
    out << "  sprite cache: " << SpriteCache::count() << " sprites, " << SpriteCache::renders()
        << " renders\n";
    // The exit status reports only whether the cold render produced an image.
    return cold.isNull() ? 1 : 0;
}
