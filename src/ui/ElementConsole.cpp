/*
 * Draws the console's artwork and its animated lights onto a painter set up for the canvas
 * transform. The artwork is a list of static steps (each with the canvas area it can reach, a look
 * key and a paint function), rendered once into a StaticLayer image keyed by theme and transform;
 * after a theme change, when the step count is unchanged, only the steps whose look changed are
 * repainted. The lights are sprites from makeLights, rebuilt when the inputs or the device scale
 * change, and each frame blends them at opacities quantised to 256 levels. paint() records the
 * level it drew for each light, so lightRegion() can report just the lights whose level has moved,
 * falling back to reach(), the largest area any light can cover.
 */
#include "ui/ElementConsole.h"

#include "kit/EmblemElement.h"
#include "kit/GlowLevels.h"
#include "kit/KitPainting.h"
#include "kit/LEDElement.h"
#include "kit/LampElement.h"
#include "kit/LightBar.h"
#include "kit/PolygonShape.h"
#include "kit/RoundedShape.h"
#include "kit/ScrewElement.h"
#include "kit/SpriteCache.h"
#include "kit/SurfaceElement.h"
#include "ui/AmpLayout.h"

#include <QPaintEngine>
#include <QPen>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using Inputs = ElementConsole::Inputs;

// Corner radius of the chassis when the theme gives none.
constexpr double kChassisCorner = 14.0;
constexpr QRectF kTopStrip{11, 11, 1372, 46};
// Eight canvas points outlining the header well, drawn as a sunken surface by polygonWell.
constexpr std::array<QPointF, 8> kHeaderWell{QPointF{55, 77},  QPointF{66, 63},   QPointF{151, 63},
                                             QPointF{166, 52}, QPointF{1139, 52}, QPointF{1139, 200},
                                             QPointF{66, 200}, QPointF{55, 190}};

constexpr QRectF kGrillePlate{1146, 61, 192, 140};
constexpr QRectF kGrilleWell{1154, 63, 77, 132};
// Left edge of each of the four grille slots; the bar inside sits 4.5 units in, as grilleBarRect
// sets.
constexpr std::array<double, 4> kGrilleSlotX{1159, 1177, 1195, 1214};
// Unequal shares of the console period keep the four bars from breathing in step.
constexpr std::array<double, 4> kGrillePeriodShare{0.31, 0.43, 0.37, 0.29};
// Bar i is delayed by i times this, so bar 3 lags bar 0 by 0.39.
constexpr double kGrilleDelay = 0.13;

constexpr std::array<double, 2> kRailX{12, 1352};
constexpr double kRailTop = 62;
constexpr QSizeF kRailSize{30, 817};
constexpr double kRailScrew = 14;
constexpr double kRailScrewInset = 8;

// Left-hand side lamps only: each is also drawn reflected onto the right by mirrored(), making
// eight in all.
constexpr std::array<QRectF, 4> kSideLamps{QRectF{25, 102, 10, 60}, QRectF{15, 246, 7, 26},
                                           QRectF{15, 435, 7, 38}, QRectF{15, 696, 7, 38}};
constexpr double kSideLampDelay = 0.45;

constexpr QRectF kScreenBezel{38, 207, 803, 625};
constexpr QRectF kScreenWell{50, 220, 778, 582};
constexpr std::array<QPointF, 4> kScreenScrews{QPointF{53, 222}, QPointF{824, 222}, QPointF{53, 813},
                                               QPointF{824, 813}};
constexpr double kScreenScrew = 20;
constexpr QRectF kStatusWell{40, 832, 801, 47};

constexpr QRectF kLinkPlate{850, 209, 504, 145};
constexpr QRectF kLinkWell{862, 226, 482, 101};
constexpr QRectF kLinkField{872, 247, 376, 67};
constexpr double kLinkFieldRadius = 8;
constexpr double kLinkFieldEdge = 3;
// The link glow's low and high levels are multiplied by this before they reach the pulse.
constexpr double kLinkGlowOpacity = 0.7;
constexpr double kLinkGlowBlur = 5;
constexpr double kLinkGlowPeriod = 3.2;
constexpr std::array<QRectF, 2> kLinkLeds{QRectF{862, 337, 7, 7}, QRectF{1336, 337, 7, 7}};

constexpr QRectF kModeWell{850, 359, 504, 104};
constexpr QRectF kQualityPlate{850, 467, 504, 133};
constexpr QRectF kFolderPlate{850, 605, 504, 125};
// Top of each fitting row on the quality and folder plates; each row gets an LED at x 857 and a
// screw at x 1331 raised by 6.
constexpr std::array<double, 2> kFittingRows{477, 615};
constexpr double kFittingScrew = 18;
constexpr QRectF kPageWell{850, 734, 504, 93};
constexpr QRectF kTagWell{850, 832, 504, 47};

constexpr std::array<QPointF, 8> kFooterLeft{QPointF{12, 908},  QPointF{28, 887},   QPointF{112, 887},
                                             QPointF{147, 923}, QPointF{147, 1055}, QPointF{115, 1090},
                                             QPointF{28, 1090}, QPointF{12, 1073}};
constexpr std::array<QPointF, 8> kFooterRight{QPointF{1246, 924},  QPointF{1276, 887},  QPointF{1366, 887},
                                              QPointF{1382, 908},  QPointF{1382, 1075}, QPointF{1366, 1090},
                                              QPointF{1277, 1090}, QPointF{1246, 1055}};

constexpr QRectF kDownloadBay{154, 892, 1087, 195};
constexpr QRectF kDownloadWell{209, 902, 970, 174};
constexpr QRectF kDownloadPlate{227, 912, 934, 151};
// Left edges of the two bay lamps, one at each end of the download bay.
constexpr std::array<double, 2> kBayLampX{156, 1188};
constexpr std::array<double, 2> kBayLampDelay{0.0, 0.2};

constexpr QRectF kProgressSlot{612, 1056, 169, 11};
constexpr QRectF kProgressBar{621, 1059, 151, 4};
// Floor on the progress bar's width in canvas units, so a progress of 0 still shows a sliver.
constexpr double kProgressMinWidth = 4;

// Six short bars; the one at kStatusMarkBar is the status mark, drawn as a switched light instead
// of artwork.
constexpr std::array<QRectF, 6> kIndicatorBars{QRectF{935, 158, 32, 3}, QRectF{1252, 175, 31, 3},
                                               QRectF{324, 852, 45, 3}, QRectF{1110, 861, 45, 3},
                                               QRectF{46, 1042, 31, 3}, QRectF{1267, 1035, 31, 3}};
constexpr qsizetype kStatusMarkBar = 2;
constexpr double kIndicatorPeriod = 6.0;
constexpr double kIndicatorDelay = 0.7;

// Reflects a rectangle across the canvas's vertical centre line: the new left edge is the canvas
// width minus the old right edge, so the first side lamp (x 25, width 10) lands at width − 35.
QRectF mirrored(const QRectF& rect) {
    return {AMPLayout::size.width() - (rect.x() + rect.width()), rect.y(), rect.width(), rect.height()};
}

// The well around a side lamp is 3 units wider on each side and 5 taller at each end than the lamp
// itself.
QRectF sideLampWell(const QRectF& slot) {
    return slot.adjusted(-3, -5, 3, 5);
}

QRectF bayLampWell(double x) {
    return {x, 929, 51, 119};
}

QRectF bayLampSlot(double x) {
    return {x + 15, 947, 21, 82};
}

QRectF grilleSlot(double x) {
    return {x, 66, 12, 123};
}

QRectF grilleBarRect(double x) {
    return {x + 4.5, 71, 3, 106};
}

double speedOf(const Inputs& inputs) {
    return GlowLevels::speed(inputs.theme);
}

double periodOf(const Inputs& inputs) {
    // The console period is 1.2 while busy and 4.8 otherwise, divided by the theme's speed: at
    // speed 1 a busy console pulses four times as often as an idle one.
    return (inputs.busy ? 1.2 : 4.8) / speedOf(inputs);
}

// Each grille bar gets its own share of the console period: at speed 1 and idle, bar 0 runs 4.8 ×
// 0.31 = 1.488 and bar 1 4.8 × 0.43 = 2.064.
LightBar grilleBar(const Inputs& inputs, size_t i) {
    return {inputs.theme,
            inputs.animate,
            0.2,
            0.75,
            periodOf(inputs) * kGrillePeriodShare.at(i),
            static_cast<double>(i) * kGrilleDelay};
}

// Side lamp delays are scaled by the theme speed, so they stay in proportion to the period.
LampElement sideLamp(const Inputs& inputs, size_t i) {
    return {inputs.theme, 1, inputs.animate, periodOf(inputs),
            static_cast<double>(i) * kSideLampDelay / speedOf(inputs)};
}

LampElement bayLamp(const Inputs& inputs, size_t i) {
    // Bay lamps use fixed delays of 0 and 0.2, not scaled by the speed, unlike the side lamps.
    return {inputs.theme, std::nullopt, inputs.animate, periodOf(inputs), kBayLampDelay.at(i)};
}

LightBar indicatorBar(const Inputs& inputs, size_t i) {
    return {inputs.theme,
            inputs.animate,
            0.15,
            0.6,
            kIndicatorPeriod / speedOf(inputs),
            static_cast<double>(i) * kIndicatorDelay};
}

// The progress is unknown when absent or not a number: the bar then breathes at full width.
std::optional<double> knownProgress(const Inputs& inputs) {
    // Values outside 0..1 are clamped: 1.3 counts as 1.0 and −0.2 as 0.
    if (!inputs.progress || std::isnan(*inputs.progress))
        return std::nullopt;
    return std::clamp(*inputs.progress, 0.0, 1.0);
}

LightBar progressBar(const Inputs& inputs) {
    const bool known = knownProgress(inputs).has_value();
    // Known and unknown progress each get their own pair of levels; the period follows the
    // console's.
    return {inputs.theme, inputs.animate, known ? 0.7 : 0.25, known ? 0.9 : 0.8, periodOf(inputs), 0.0};
}

QRectF progressRect(const Inputs& inputs) {
    // Off the download page there is no bar: the empty rectangle keeps it out of makeLights and of
    // the painted area.
    if (!inputs.downloadPage)
        return {};
    // Example: progress 0.5 gives 0.5 × 151 = 75.5 units; 0.01 gives 1.51 and is raised to 4;
    // unknown progress gives the full 151.
    const double width =
        std::max(kProgressMinWidth, knownProgress(inputs).value_or(1.0) * kProgressBar.width());
    return {kProgressBar.topLeft(), QSizeF(width, kProgressBar.height())};
}

PolygonShape polygon(const std::array<QPointF, 8>& points) {
    return PolygonShape{QList<QPointF>(points.begin(), points.end())};
}

// A light bar whose body comes and goes with the inputs: the body is a steady
// light of its own instead of part of the static artwork.
void addSwitchedBar(QList<Light>& lights, const LightBar& bar, const QRectF& rect, double scale) {
    const QRectF local(QPointF(0, 0), rect.size());
    const SkinTheme& t = bar.theme;
    const QString key = u"console-bar-body|" + SpriteCache::key(local.width()) + u'x' +
                        SpriteCache::key(local.height()) + u'|' + SpriteCache::key(t.color(t.lamp.color)) +
                        SpriteCache::key(t.color(t.lamp.core));
    const Sprite body = SpriteCache::get(
        key, scale,
        [&] {
            // The body is drawn once into the sprite at the device scale with a blur of 0.
            return SpriteCache::blurred(local, 0.0, scale, [&](QPainter& p) { bar.paintBase(p, local); });
        },
        SpriteCache::Pool::colours);
    // The body goes in first with a pulse whose animation is off and whose other values are all
    // 1.0; lights are drawn in list order, so the bar's own lights added next land on top of it.
    lights.append(Light{body.translated(rect.topLeft()), Pulse(false, 1.0, 1.0, 1.0),
                        QPainter::CompositionMode_SourceOver});
    lights += bar.lights(rect, scale);
}

// A focused field glows wider (1.8 against 1.3) and brighter: with the 0.7 factor it pulses
// between 0.385 and 0.63 when focused, 0.084 and 0.21 when not.
Light linkGlow(const Inputs& inputs, double scale) {
    const double width = inputs.linkFocused ? 1.8 : 1.3;
    const double low = inputs.linkFocused ? 0.55 : 0.12;
    const double high = inputs.linkFocused ? 0.9 : 0.3;
    const QColor edge = inputs.theme.color(QStringLiteral("fieldEdge"));
    const QRectF local(QPointF(0, 0), kLinkField.size());
    const QString key = u"console-link-glow|" + SpriteCache::key(local.width()) + u'x' +
                        SpriteCache::key(local.height()) + u'|' + SpriteCache::key(width) + u'|' +
                        SpriteCache::key(edge);
    const Sprite glow = SpriteCache::get(
        key, scale,
        [&] {
            const QPainterPath path = RoundedShape{kLinkFieldRadius}.path(local);
            // The bounds grow by the stroke width on every side so the stroke drawn on the field's
            // outline fits inside the sprite.
            const QRectF bounds = local.adjusted(-width, -width, width, width);
            return SpriteCache::glow(
                u"console-link-glow|" + SpriteCache::key(width), bounds, kLinkGlowBlur, scale, edge,
                [&](QPainter& p, const QColor& ink) { KitPainting::stroke(p, path, ink, width); });
        },
        SpriteCache::Pool::colours);
    return Light{glow.translated(kLinkField.topLeft()),
                 Pulse(inputs.animate, low * kLinkGlowOpacity, high * kLinkGlowOpacity, kLinkGlowPeriod)};
}

// Inputs under which every light the console can show is present at its largest.
Inputs widest(Inputs inputs) {
    // Each of these can only add or widen lights: the progress bar appears, an unknown progress
    // gives it full width, the status mark appears and a focused link draws the wider glow.
    inputs.downloadPage = true;
    inputs.progress.reset();
    inputs.statusMark = true;
    inputs.linkFocused = true;
    return inputs;
}

// Qt's raster engine hands every blend of 96 spans or more to its thread
// pool. For the console's small lights the hand-over costs more than the
// blend itself, and at 20 frames a second the wake-ups would make up most of
// an idle console's processor time; bands of fewer rows stay on this thread.
constexpr int kBandRows = 64;

// Rounds to the nearest device pixel, so sprites and artwork are blended without resampling.
QPoint wholePixel(const QPointF& point) {
    return {static_cast<int>(std::lround(point.x())), static_cast<int>(std::lround(point.y()))};
}

// `source` of `image`, whose corner lies at `at`, drawn by bands; the
// painter's units are device pixels.
void drawBanded(QPainter& painter, const QImage& image, const QRect& source, const QPoint& at) {
    // Example: a source 200 rows tall is drawn as bands of 64, 64, 64 and 8 rows.
    for (int top = source.top(); top <= source.bottom(); top += kBandRows) {
        const QRect band(source.left(), top, source.width(), std::min(kBandRows, source.bottom() + 1 - top));
        painter.drawImage(QRectF(band.translated(at)), image, QRectF(band));
    }
}

// The device pixels within `bounds` this paint can change, counted from the
// painter's origin: a child widget's painter is redirected into its window's
// backing store, whose system clip counts from the window's corner.
QRegion paintableRegion(const QPainter& painter, const QRect& bounds) {
    QRegion region(bounds);
    if (const QPaintEngine* engine = painter.paintEngine()) {
        if (const QRegion system = engine->systemClip(); !system.isEmpty()) {
            // The gap between where the device transform and the combined transform put the origin
            // is the widget's offset inside its window; shifting the system clip back by it puts
            // the clip in this painter's pixels.
            const QPointF redirection =
                painter.deviceTransform().map(QPointF(0, 0)) - painter.combinedTransform().map(QPointF(0, 0));
            region &= system.translated(-wholePixel(redirection));
        }
    }
    if (painter.hasClipping()) {
        // The painter's own clip is in its logical units; each rectangle is mapped to device
        // pixels and widened to whole pixels before it narrows the region.
        QRegion clip;
        for (const QRect& rect : painter.clipRegion())
            clip += painter.combinedTransform().mapRect(QRectF(rect)).toAlignedRect();
        region &= clip;
    }
    return region;
}

// Lights are drawn at whole 256ths of opacity, the raster engine's own
// steps, so a light whose step has not changed needs no repaint.
constexpr double kLevels = 256;
// No opacity maps to −1 (levelKey gives 0 to 256), so a light marked unknown always compares as
// changed.
constexpr int kUnknownLevel = -1;

// Example: opacity 0.5 gives level 128; 1.2 is clamped to 1 and gives 256; anything below 1/512
// gives 0.
int levelKey(double opacity) {
    return static_cast<int>(std::lround(std::clamp(opacity, 0.0, 1.0) * kLevels));
}

// The window pixels a canvas rectangle may touch: one more each way, as
// sprites are placed on whole device pixels.
QRect windowRect(const QRectF& canvas, const CanvasTransform& transform) {
    // Example: a canvas rectangle that maps to window pixels 10.4..20.6 covers pixels 10..20 after
    // alignment and 9..21 with the margin.
    return transform.toWindow(canvas).toAlignedRect().adjusted(-1, -1, 1, 1);
}

qint64 area(const QRect& rect) {
    // The product is taken in 64 bits so large rectangles cannot overflow int when areas are added
    // up.
    return static_cast<qint64>(rect.width()) * rect.height();
}

QString number(double value) {
    // Seventeen significant digits tell any two distinct doubles apart, so transforms that differ
    // even slightly never share a cached artwork key.
    return QString::number(value, 'g', 17);
}

} // namespace

// The theme key starts from the default inputs, matching m_inputs before the first setInputs.
ElementConsole::ElementConsole()
    : m_themeKey(StaticLayer::themeKey(m_inputs.theme))
    , m_clockUser(false, 1.0, 1.0, 1.0) {}

ElementConsole::~ElementConsole() = default;

void ElementConsole::setInputs(const Inputs& inputs) {
    // Equal inputs change nothing, so the cached lights, painted levels and extent stay valid.
    if (inputs == m_inputs)
        return;
    const bool themeChanged = !(inputs.theme == m_inputs.theme);
    m_inputs = inputs;
    // Any change makes the next paint rebuild every light sprite.
    m_lightsValid = false;
    if (themeChanged) {
        // The layer keeps the old artwork: the next paint redraws only what the change touches.
        m_themeKey = StaticLayer::themeKey(m_inputs.theme);
        // The extent and reach were measured with the old theme's sprites; clearing them makes
        // reach() measure again.
        m_extent.clear();
        m_reachTransform.reset();
    }
    m_clockUser.setAnimate(m_inputs.animate);
}

QRectF ElementConsole::progressBarRect() const {
    return progressRect(m_inputs);
}

double ElementConsole::lightSpeed() const {
    return speedOf(m_inputs);
}

double ElementConsole::consolePeriod() const {
    return periodOf(m_inputs);
}

QString ElementConsole::staticKey(const QString& themeKey, const CanvasTransform& transform) {
    // Example: scale 0.5 with offset (10, 0) appends "|0.5|10,0" to the theme key.
    return themeKey + u'|' + number(transform.scale) + u'|' + number(transform.offset.x()) + u',' +
           number(transform.offset.y());
}

void ElementConsole::paint(QPainter& painter, const CanvasTransform& transform, const QSize& widgetSize,
                           double dpr) {
    // Device size in whole pixels: a 800 by 600 widget at a ratio of 1.5 is 1200 by 900.
    m_clockUser.sync();
    const QSize device(static_cast<int>(std::lround(widgetSize.width() * dpr)),
                       static_cast<int>(std::lround(widgetSize.height() * dpr)));
    // With no pixels to cover nothing is drawn and the recorded levels are left as they were.
    if (device.isEmpty())
        return;
    const QImage& artwork = staticImage(transform, device, dpr);

    painter.save();
    const double opacity = painter.opacity();
    // Where this painter's origin lands in device pixels; the artwork image is placed there.
    const QPoint origin = wholePixel(painter.combinedTransform().map(QPointF(0, 0)));
    const QRect bounds(origin, device);
    // Only these pixels are drawn; the paint event's clip decides which parts of the artwork and
    // lights are refreshed.
    const QRegion dirty = paintableRegion(painter, bounds);
    painter.setTransform(transform.matrix(), true);
    const QTransform canvasToDevice = painter.combinedTransform();
    const double scale = SpriteCache::deviceScale(painter);
    // Lights are rebuilt when the inputs changed or the device scale moved, together with each
    // sprite's visible part and the canvas rectangle of that part.
    if (!m_lightsValid || scale != m_lightsScale) {
        m_lights = makeLights(m_inputs, scale);
        m_lightParts.clear();
        m_lightRects.clear();
        for (const Light& light : std::as_const(m_lights)) {
            const QRect part = visiblePart(light.sprite.image);
            m_lightParts.append(part);
            m_lightRects.append(QRectF(light.sprite.rect.topLeft() + QPointF(part.topLeft()) / scale,
                                       QSizeF(part.size()) / scale));
        }
        m_lightsScale = scale;
        m_lightsValid = true;
        // Clearing the painted transform makes the check below mark every light's level unknown.
        m_paintedTransform.reset();
        // The extent is measured only when missing or made at another scale.
        if (m_extent.isEmpty() || m_extentScale != scale)
            updateExtent(scale);
    }
    // A new transform puts every light on other pixels, so none of the recorded levels hold.
    if (m_paintedTransform != transform) {
        m_paintedLevels = QList<int>(m_lights.size(), kUnknownLevel);
        m_paintedTransform = transform;
    }

    // From here on one unit is one device pixel: the artwork and the sprites
    // are made at the device's scale and blend without resampling.
    painter.setWorldTransform(canvasToDevice.inverted() * painter.worldTransform());
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (const QRect& rect : dirty)
        drawBanded(painter, artwork, rect.translated(-origin), origin);
    for (qsizetype i = 0; i < m_lights.size(); ++i) {
        const Light& light = m_lights.at(i);
        const QRect& part = m_lightParts.at(i);
        // A sprite with no visible pixel is never drawn and never recorded.
        if (part.isEmpty())
            continue;
        const int level = levelKey(light.pulse.opacity());
        const QPoint at = wholePixel(canvasToDevice.map(light.sprite.rect.topLeft()));
        // Level 0 draws nothing but is still recorded below, so the light reappears as a change
        // when it brightens.
        if (level > 0) {
            painter.setCompositionMode(light.mode);
            // The painter's opacity is kept as a factor: level 128 at a base of 1.0 draws at 0.5.
            painter.setOpacity(opacity * level / kLevels);
            drawBanded(painter, light.sprite.image, part, at);
        }
        // What the screen now shows of this light; a light only partly
        // repainted shows two levels, so it counts as unknown.
        const QRect shown = QRect(at + part.topLeft(), part.size()) & bounds;
        if (shown.isEmpty()) {
            m_paintedLevels[i] = level; // off the window: nothing to repaint
            continue;
        }
        const QRegion covered = dirty.intersected(shown);
        // A light the dirty region does not touch keeps its earlier record, since its pixels were
        // not redrawn.
        if (!covered.isEmpty())
            m_paintedLevels[i] = covered == QRegion(shown) ? level : kUnknownLevel;
    }
    painter.restore();
}

// Takes one of three paths: with an unchanged theme it asks the layer for the image under the
// current key; after a theme change with the same number of steps it repaints just the steps whose
// look changed; otherwise it hands the layer a full paint of every step.
const QImage& ElementConsole::staticImage(const CanvasTransform& transform, const QSize& device, double dpr) {
    const QString key = staticKey(m_themeKey, transform);
    // Every step, or those that reach `only` (canvas units).
    const auto paintSteps = [&transform](QPainter& p, const QList<StaticStep>& steps,
                                         const std::optional<QRectF>& only) {
        p.setTransform(transform.matrix(), true);
        for (const StaticStep& step : steps) {
            // A step is painted when its reach meets the area, which covers the pixels its
            // antialiasing can touch.
            if (!only || only->intersects(step.reach))
                step.paint(p);
        }
    };
    if (m_layerThemeKey == m_themeKey)
        return m_layer.image(key, device, dpr,
                             [&](QPainter& p) { paintSteps(p, staticSteps(m_inputs), std::nullopt); });

    const QList<StaticStep> steps = staticSteps(m_inputs);
    QStringList looks;
    looks.reserve(steps.size());
    for (const StaticStep& step : steps)
        looks.append(step.look);
    bool repainted = false;
    // Looks are compared index by index, so a partial repaint needs a previous layer and a step
    // list of the same length.
    if (!m_layerThemeKey.isEmpty() && looks.size() == m_layerLooks.size()) {
        QList<QRect> rects;
        for (qsizetype i = 0; i < steps.size(); ++i) {
            // A step whose look is unchanged needs no repaint.
            if (looks.at(i) == m_layerLooks.at(i))
                continue;
            const QRectF window = transform.toWindow(steps.at(i).reach);
            // The step's reach goes from canvas to window units, then to device pixels by the
            // ratio, and is widened to whole pixels.
            QRect rect = QRectF(window.topLeft() * dpr, window.size() * dpr).toAlignedRect();
            // Each rectangle costs a pass over the steps it meets, and every
            // pixel a good deal more: overlapping ones go as one, where that
            // paints no more pixels than the two would.
            for (qsizetype j = 0; j < rects.size();) {
                // Merging happens when the union is no larger than the two apart: 10 by 10 squares
                // at x 0 and x 5 give 150 against 200 and merge; at x 0 and x 50 they give 600 and
                // stay apart. The scan restarts because the grown rectangle may now merge with
                // ones already passed.
                if (area(rects.at(j) | rect) <= area(rects.at(j)) + area(rect)) {
                    rect |= rects.takeAt(j);
                    j = 0;
                } else {
                    ++j;
                }
            }
            rects.append(rect);
        }
        // A step within a unit of the repainted pixels may reach into them.
        const double unit = 1.0 / transform.scale;
        repainted = m_layer.repaint(staticKey(m_layerThemeKey, transform), key, device, dpr, rects,
                                    [&](QPainter& p, const QRectF& dirty) {
                                        const QRectF canvas(transform.toCanvas(dirty.topLeft()),
                                                            dirty.size() / transform.scale);
                                        paintSteps(p, steps, canvas.adjusted(-unit, -unit, unit, unit));
                                    });
    }
    // Recorded for the next comparison, whichever path was taken.
    m_layerThemeKey = m_themeKey;
    m_layerLooks = looks;
    if (repainted)
        return m_layer.image(key, device, dpr, [](QPainter&) {});
    return m_layer.image(key, device, dpr, [&](QPainter& p) { paintSteps(p, steps, std::nullopt); });
}

QRegion ElementConsole::lightRegion(const CanvasTransform& transform) const {
    // Until paint has recorded levels for this transform, the whole reach may change.
    if (!m_lightsValid || m_paintedTransform != transform)
        return reach(transform);
    QRegion region;
    for (qsizetype i = 0; i < m_lights.size(); ++i) {
        // Only lights whose current level differs from the painted one are reported; at 20 frames
        // a second a slow pulse often stays on the same level.
        if (m_lightParts.at(i).isEmpty() || m_paintedLevels.at(i) == levelKey(m_lights.at(i).pulse.opacity()))
            continue;
        region += windowRect(m_lightRects.at(i), transform);
    }
    return region;
}

QRegion ElementConsole::reach(const CanvasTransform& transform) const {
    // Before the first paint there is no sprite scale yet, so the transform's scale stands in.
    if (m_extent.isEmpty())
        updateExtent(m_lightsValid ? m_lightsScale : transform.scale);
    // The window region is cached per transform; updateExtent resets the cached transform so the
    // region is rebuilt.
    if (m_reachTransform == transform)
        return m_reach;
    QRegion region;
    for (const QRectF& rect : std::as_const(m_extent))
        region += windowRect(rect, transform);
    m_reach = region;
    m_reachTransform = transform;
    return m_reach;
}

// The smallest rectangle of pixels with non-zero alpha, cached by the image's cache key; only
// premultiplied ARGB32 images are scanned, any other format counts as wholly visible.
QRect ElementConsole::visiblePart(const QImage& image) const {
    if (const auto found = m_visibleParts.constFind(image.cacheKey()); found != m_visibleParts.constEnd())
        return *found;
    QRect part = image.rect();
    if (image.format() == QImage::Format_ARGB32_Premultiplied) {
        int left = image.width();
        int right = -1;
        int top = image.height();
        int bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(line[x]) == 0)
                    continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        // A fully transparent image gives an empty rectangle, which paint and lightRegion skip.
        part = right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
    }
    // Sprites are few per skin and size; progress bars of many widths must not pile up.
    if (m_visibleParts.size() > 512)
        m_visibleParts.clear();
    m_visibleParts.insert(image.cacheKey(), part);
    return part;
}

// The extent is the union of every light's visible part under widest(), measured in canvas units
// at the given sprite scale.
void ElementConsole::updateExtent(double scale) const {
    m_extent.clear();
    m_extentScale = scale;
    for (const Light& light : makeLights(widest(m_inputs), scale)) {
        const QRect part = visiblePart(light.sprite.image);
        if (!part.isEmpty())
            m_extent.append(QRectF(light.sprite.rect.topLeft() + QPointF(part.topLeft()) / scale,
                                   QSizeF(part.size()) / scale));
    }
    m_reachTransform.reset();
}

// Steps are listed in painting order, each later one drawn over those before it; every step
// carries its reach, a look key that changes when its appearance does, and a paint function
// holding its own copy of the element.
QList<ElementConsole::StaticStep> ElementConsole::staticSteps(const Inputs& inputs) {
    const SkinTheme& t = inputs.theme;
    QList<StaticStep> steps;
    // The reach is the rectangle grown by `reach` on every side.
    const auto add = [&steps](const QRectF& rect, double reach, const QString& look, const auto& element) {
        steps.append({rect.adjusted(-reach, -reach, reach, reach), look,
                      [element, rect](QPainter& p) { element.paintBase(p, rect); }});
    };
    // Antialiasing may touch the pixel past an element's edge.
    constexpr double kInside = 2.0;
    // Surfaces use SurfaceElement's own reach and look key.
    const auto surface = [&](const SurfaceElement& element, const QRectF& rect) {
        steps.append({rect.adjusted(-SurfaceElement::reach, -SurfaceElement::reach, SurfaceElement::reach,
                                    SurfaceElement::reach),
                      element.lookKey(), [element, rect](QPainter& p) { element.paint(p, rect); }});
    };
    const auto plain = [&](const SkinTheme::Surface& look, bool raised, double cut, const QRectF& rect) {
        surface(SurfaceElement::make(t, look, raised, cut), rect);
    };
    const auto polygonWell = [&](const std::array<QPointF, 8>& points) {
        const PolygonShape shape = polygon(points);
        surface(SurfaceElement{t, t.well, shape, false}, shape.bounds());
    };
    const ScrewElement screw{t};
    const LEDElement led{t};

    // The chassis goes first, under everything else.
    surface(SurfaceElement{t, t.chassis, RoundedShape{t.chassis.corner.value_or(kChassisCorner)}, true},
            AMPLayout::chassis);
    plain(t.plate, true, 12, kTopStrip);
    polygonWell(kHeaderWell);

    plain(t.plate, true, 11, kGrillePlate);
    plain(t.well, false, 7, kGrilleWell);
    for (size_t i = 0; i < kGrilleSlotX.size(); ++i) {
        // Each slot's well is painted before its bar's base so the base sits inside it.
        plain(t.well, false, 5, grilleSlot(kGrilleSlotX.at(i)));
        const LightBar bar = grilleBar(inputs, i);
        add(grilleBarRect(kGrilleSlotX.at(i)), kInside, bar.baseKey(), bar);
    }

    for (const double x : kRailX) {
        const QRectF rail(QPointF(x, kRailTop), kRailSize);
        plain(t.plate, true, 8, rail);
        // Screws sit centred on the rail, 8 units in from each end: for the rail at x 12, width
        // 30, the screw's left edge is 27 − 7 = 20.
        const double screwX = rail.center().x() - kRailScrew / 2;
        add({screwX, rail.top() + kRailScrewInset, kRailScrew, kRailScrew}, kInside, screw.key(), screw);
        add({screwX, rail.bottom() - kRailScrewInset - kRailScrew, kRailScrew, kRailScrew}, kInside,
            screw.key(), screw);
    }
    for (size_t i = 0; i < kSideLamps.size(); ++i) {
        const LampElement lamp = sideLamp(inputs, i);
        // Both sides use the same lamp with the same delay, so mirrored pairs pulse together.
        for (const QRectF& slot : {kSideLamps.at(i), mirrored(kSideLamps.at(i))}) {
            plain(t.well, false, 3, sideLampWell(slot));
            add(slot, LampElement::baseReach, lamp.baseKey(), lamp);
        }
    }

    plain(t.plate, true, 14, kScreenBezel);
    plain(t.well, false, 15, kScreenWell);
    for (const QPointF& centre : kScreenScrews) {
        // Screw positions are listed as centres: (53, 222) gives a 20-unit square from (43, 212).
        const QPointF corner = centre - QPointF(kScreenScrew / 2, kScreenScrew / 2);
        add(QRectF(corner, QSizeF(kScreenScrew, kScreenScrew)), kInside, screw.key(), screw);
    }
    plain(t.well, false, 10, kStatusWell);

    plain(t.plate, true, 11, kLinkPlate);
    plain(t.well, false, 15, kLinkWell);
    {
        const QColor field = t.color(QStringLiteral("field"));
        const QColor edge = t.color(QStringLiteral("fieldEdge"));
        // The link field's look is its two colours in hex, so it is repainted only when the field
        // or edge colour changes; its reach is the field widened by the edge width.
        steps.append({kLinkField.adjusted(-kLinkFieldEdge, -kLinkFieldEdge, kLinkFieldEdge, kLinkFieldEdge),
                      field.name(QColor::HexArgb) + edge.name(QColor::HexArgb), [field, edge](QPainter& p) {
                          const QPainterPath path = RoundedShape{kLinkFieldRadius}.path(kLinkField);
                          p.save();
                          p.setRenderHint(QPainter::Antialiasing, true);
                          p.fillPath(path, field);
                          p.strokePath(path, QPen(edge, kLinkFieldEdge));
                          p.restore();
                      }});
    }
    for (const QRectF& rect : kLinkLeds)
        add(rect, LEDElement::reach, led.key(), led);

    plain(t.well, false, 9, kModeWell);
    plain(t.plate, true, 8, kQualityPlate);
    plain(t.plate, true, 8, kFolderPlate);
    for (const double y : kFittingRows) {
        // Example: the row at 477 puts its LED at (857, 477) and its screw's top at 471.
        add({857, y, 7, 7}, LEDElement::reach, led.key(), led);
        add({1331, y - 6, kFittingScrew, kFittingScrew}, kInside, screw.key(), screw);
    }
    plain(t.well, false, 9, kPageWell);
    plain(t.well, false, 9, kTagWell);
    polygonWell(kFooterLeft);
    polygonWell(kFooterRight);

    plain(t.plate, true, 25, kDownloadBay);
    plain(t.well, false, 33, kDownloadWell);
    plain(t.plate, true, 29, kDownloadPlate);
    for (size_t i = 0; i < kBayLampX.size(); ++i) {
        plain(t.well, false, 10, bayLampWell(kBayLampX.at(i)));
        const LampElement lamp = bayLamp(inputs, i);
        add(bayLampSlot(kBayLampX.at(i)), LampElement::baseReach, lamp.baseKey(), lamp);
    }
    plain(t.well, false, 4, kProgressSlot);

    // The progress bar and the status mark come and go with the inputs: they are lights.
    for (size_t i = 0; i < kIndicatorBars.size(); ++i) {
        // The status mark is left out of the artwork; makeLights draws it only when it is on.
        if (static_cast<qsizetype>(i) != kStatusMarkBar) {
            const LightBar bar = indicatorBar(inputs, i);
            add(kIndicatorBars.at(i), kInside, bar.baseKey(), bar);
        }
    }
    return steps;
}

// Lights are listed in drawing order: grille, side lamps, link glow, bay lamps, progress bar,
// indicator bars and finally the emblem on top.
QList<Light> ElementConsole::makeLights(const Inputs& inputs, double scale) const {
    QList<Light> lights;
    for (size_t i = 0; i < kGrilleSlotX.size(); ++i)
        lights += grilleBar(inputs, i).lights(grilleBarRect(kGrilleSlotX.at(i)), scale);
    for (size_t i = 0; i < kSideLamps.size(); ++i) {
        const LampElement lamp = sideLamp(inputs, i);
        lights += lamp.lights(kSideLamps.at(i), scale);
        lights += lamp.lights(mirrored(kSideLamps.at(i)), scale);
    }
    // The link glow is always present, focused or not.
    lights.append(linkGlow(inputs, scale));
    for (size_t i = 0; i < kBayLampX.size(); ++i)
        lights += bayLamp(inputs, i).lights(bayLampSlot(kBayLampX.at(i)), scale);
    if (inputs.downloadPage) {
        // Whole device pixels: a long download would otherwise leave a sprite
        // in the cache for every step of its progress.
        QRectF bar = progressRect(inputs);
        // Example: at scale 1.5 a 75.5-unit bar is 113.25 device pixels, rounded to 113, which is
        // 75.333 units; the width never falls below one device pixel.
        bar.setWidth(std::max(1.0, std::round(bar.width() * scale)) / scale);
        addSwitchedBar(lights, progressBar(inputs), bar, scale);
    }
    for (size_t i = 0; i < kIndicatorBars.size(); ++i) {
        const LightBar bar = indicatorBar(inputs, i);
        // The status mark bar, at kStatusMarkBar, is drawn only while statusMark is set, with its
        // body as a steady light beneath it.
        if (static_cast<qsizetype>(i) != kStatusMarkBar)
            lights += bar.lights(kIndicatorBars.at(i), scale);
        else if (inputs.statusMark)
            addSwitchedBar(lights, bar, kIndicatorBars.at(i), scale);
    }
    // The emblem's lights come last, so they draw over every other light.
    lights += EmblemElement{inputs.theme, inputs.animate}.lights(AMPLayout::emblem, scale);
    return lights;
}
