/*
 * Draws the console's key-caps and the large action key from the skin, in canvas units.
 * paintBackground draws the static key-cap from a cached image, then its lights from ActionElement
 * or ButtonElement, onto a painter the caller supplies; paintEvent draws only the label, from its
 * own cached image, and the press, disabled, hover and focus overlays. The caches are keyed on
 * size, scale, pixel phase and a generation counter that each skin change bumps. backgroundChanged
 * is emitted on every change that alters what the background or its lights look like or where they
 * lie, and each emission clears the remembered light levels.
 */
#include "ui/ConsoleButton.h"

#include "kit/ActionElement.h"
#include "kit/ButtonElement.h"
#include "kit/ConsoleShape.h"
#include "kit/RoundedShape.h"
#include "kit/SpriteCache.h"
#include "ui/ConsoleContext.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Press and disabled darken the cap with black at these alphas; hover adds white at 6% with
// additive blending; the focus ring sits 3 units inside the cap and is 2 units wide.
constexpr double kPressShade = 0.3;
constexpr double kDisabledShade = 0.4;
constexpr double kHoverLight = 0.06;
constexpr double kRingInset = 3.0;
constexpr double kRingWidth = 2.0;
// Room around the cached key-cap for its seat, which reaches past the frame.
constexpr double kBaseMargin = 8.0;
// The cached key-cap is rendered at this many sub-pixel positions per pixel.
constexpr double kPhaseSteps = 64.0;
// Device pixels per side of the blocks a light's area is counted in: finer
// blocks hug a halo closer but make regions of more rectangles.
constexpr int kLitBlock = 8;

// The blocks of a sprite that hold any light, merged into rectangles: runs
// along a row of blocks, and runs of the same span down the rows.
QList<QRect> litBlocks(const QImage& sprite) {
    QList<QRect> rects;
    if (sprite.isNull())
        return rects;
    // In premultiplied pixels a fully transparent pixel is all zero, so any nonzero value marks
    // light.
    const QImage image = sprite.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = image.width();
    const int height = image.height();
    // Rounded up so a partial block at the right edge still counts: a 20-pixel width gives 3
    // columns.
    const int columns = (width + kLitBlock - 1) / kLitBlock;
    const auto add = [&rects](const QRect& run) {
        // A run with the same left and right edges directly below an existing rectangle extends it
        // downward instead of adding one, so a lit square three block rows tall becomes one
        // rectangle; the search is linear over every rectangle so far.
        for (QRect& above : rects) {
            if (above.left() == run.left() && above.right() == run.right() &&
                above.bottom() + 1 == run.top()) {
                above.setBottom(run.bottom());
                return;
            }
        }
        rects.append(run);
    };
    for (int top = 0; top < height; top += kLitBlock) {
        // The last band of rows may be shorter than a block.
        const int rows = std::min(kLitBlock, height - top);
        int runStart = -1;
        // One column past the last closes a run that reaches the right edge.
        for (int column = 0; column <= columns; ++column) {
            const int left = column * kLitBlock;
            bool lit = false;
            // At the extra column index, equal to columns, the scan is skipped and lit stays
            // false, which closes any open run.
            for (int y = top; column < columns && y < top + rows && !lit; ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
                for (int x = left; x < std::min(left + kLitBlock, width) && !lit; ++x)
                    lit = line[x] != 0;
            }
            if (lit && runStart < 0)
                runStart = left;
            if (!lit && runStart >= 0) {
                // The width is clamped to the image: with a 20-pixel width, a run from column 0
                // closes at left 24 and gets width min(24, 20) - 0 = 20.
                add(QRect(runStart, top, std::min(left, width) - runStart, rows));
                runStart = -1;
            }
        }
    }
    return rects;
}

} // namespace

ConsoleButton::ConsoleButton(ConsoleContext* context, QWidget* parent)
    : CanvasButton(context, parent) {
    // Whatever changed, the lights' levels on screen are no longer known.
    connect(this, &ConsoleButton::backgroundChanged, this, [this] { m_paintedLevels.clear(); });
    if (context) {
        // Turning animation on or off changes whether the clock is wanted and how the lights look,
        // so the background is reported changed.
        connect(context, &ConsoleContext::animateChanged, this, [this] {
            syncClock();
            Q_EMIT backgroundChanged();
        });
    }
    // Sets the clock use once from the starting kind and skin.
    syncClock();
}

void ConsoleButton::contextChanged() {
    // Bumping the generation invalidates the light-area, base and label caches, which all carry it
    // in their keys.
    ++m_generation;
    syncClock();
    update();
    Q_EMIT backgroundChanged();
}

void ConsoleButton::setKind(Kind kind) {
    if (m_kind == kind)
        return;
    m_kind = kind;
    syncClock();
    update();
    Q_EMIT backgroundChanged();
}

void ConsoleButton::setBusy(bool busy) {
    if (m_busy == busy)
        return;
    m_busy = busy;
    // Busy is read only when drawing the background and its lights, so only backgroundChanged is
    // emitted and the button's own overlays are not repainted.
    Q_EMIT backgroundChanged();
}

void ConsoleButton::setLabel(Label label) {
    m_label = std::move(label);
    // Labels are callables that cannot be compared, so each set bumps a serial that forces the
    // label image to be redrawn.
    ++m_labelSerial;
    update();
}

// Maps the button's top-left into canvasWidget coordinates, then into canvas units, and divides
// the pixel size by the scale: a 200 x 60 button at scale 2 spans 100 x 30 units. The result is
// empty without a context or a widget.
QRectF ConsoleButton::canvasFrame(const QWidget* canvasWidget) const {
    if (!context() || !canvasWidget)
        return {};
    const QPoint topLeft = canvasWidget == this ? QPoint() : mapTo(canvasWidget, QPoint());
    return {context()->transform().toCanvas(QPointF(topLeft)), QSizeF(size()) / scale()};
}

const SkinTheme::Button& ConsoleButton::buttonLook() const {
    return m_kind == Kind::selected ? theme().selected : theme().button;
}

// The action key always has lights; a plain or selected key only when its look yields a halo
// pulse.
bool ConsoleButton::hasLights() const {
    if (m_kind == Kind::action)
        return true;
    return ButtonElement{theme(), buttonLook()}.haloPulse().has_value();
}

void ConsoleButton::syncClock() {
    // The clock is wanted only while animation is on and there is a light to pulse.
    m_clockUse.setAnimate(context() && context()->animate() && hasLights());
}

QList<Light> ConsoleButton::makeLights(const QRectF& frame, double spriteScale) const {
    const SkinTheme& skin = theme();
    const bool animate = context() && context()->animate();
    if (m_kind == Kind::action)
        return ActionElement{skin, skin.action, animate, m_busy, hovered()}.lights(frame, spriteScale);
    return ButtonElement{skin, buttonLook(), animate}.lights(frame, spriteScale);
}

QList<Pulse> ConsoleButton::lightPulses() const {
    const SkinTheme& skin = theme();
    const bool animate = context() && context()->animate();
    if (m_kind == Kind::action) {
        const ActionElement action{skin, skin.action, animate, m_busy, hovered()};
        return {action.haloPulse(), action.faceLightPulse()};
    }
    if (const std::optional<Pulse> halo = ButtonElement{skin, buttonLook(), animate}.haloPulse())
        return {*halo};
    return {};
}

QList<int> ConsoleButton::lightLevels() const {
    QList<int> levels;
    for (const Pulse& pulse : lightPulses())
        levels.append(static_cast<int>(std::lround(std::clamp(pulse.opacity(), 0.0, 1.0) * 256)));
    return levels;
}

// Caches, for each light, the rectangles in canvas units that its sprite lights, and recomputes
// them only when the kind, size, sprite scale or generation changes; since a const method writes
// these members, they are mutable.
const QList<QList<QRectF>>& ConsoleButton::lightAreas(const QSizeF& size, double spriteScale) const {
    const LightKey key{m_kind, size, spriteScale, m_generation};
    if (key == m_lightKey)
        return m_lightAreas;
    m_lightKey = key;
    m_lightAreas.clear();
    // An empty size or a nonpositive scale leaves an empty list, stored under the new key so the
    // check is not repeated.
    if (size.isEmpty() || spriteScale <= 0)
        return m_lightAreas;
    for (const Light& light : makeLights(QRectF(QPointF(0, 0), size), spriteScale)) {
        QList<QRectF> area;
        const QImage& image = light.sprite.image;
        if (!image.isNull()) {
            const QRectF& at = light.sprite.rect;
            // Sprite pixels are mapped onto the sprite's rect: a 64-pixel image over a 32-unit
            // rect gives 0.5 units per pixel, so an 8-pixel block becomes 4 units.
            const double sx = at.width() / image.width();
            const double sy = at.height() / image.height();
            for (const QRect& block : litBlocks(image))
                area.append(QRectF(at.left() + block.left() * sx, at.top() + block.top() * sy,
                                   block.width() * sx, block.height() * sy));
        }
        m_lightAreas.append(area);
    }
    return m_lightAreas;
}

// The action key's outline is a cut-cornered shape from the skin's cut; other kinds are rounded by
// their look's corner radius.
QPainterPath ConsoleButton::capShape(const QRectF& frame) const {
    const SkinTheme& skin = theme();
    if (m_kind == Kind::action)
        return ConsoleShape{skin.action.cut}.path(frame);
    return RoundedShape{buttonLook().corner}.path(frame);
}

// Draws the static key-cap, then its lights, onto the caller's painter, in canvas units, at frame.
void ConsoleButton::paintBackground(QPainter& painter, const QRectF& frame) const {
    if (frame.isEmpty())
        return;
    const SkinTheme& skin = theme();
    const bool animate = context() && context()->animate();
    const ActionElement action{skin, skin.action, animate, m_busy, hovered()};
    const ButtonElement button{skin, buttonLook(), animate};
    const auto paintBase = [&](QPainter& p, const QRectF& r) {
        if (m_kind == Kind::action)
            action.paintBase(p, r);
        else
            button.paintBase(p, r);
    };

    const QTransform device = painter.deviceTransform();
    const double scale = device.m11();
    // Only a uniform scale, possibly with translation, is cached: m11 must match m22 within 1e-9.
    if (device.type() > QTransform::TxScale || scale <= 0 || std::abs(scale - device.m22()) > 1e-9) {
        // Rotated or stretched: no pixel grid to cache against.
        paintBase(painter, frame);
    } else {
        // The static key-cap is cached per pixel phase, so the copy lands on
        // whole device pixels and stays as sharp as a direct drawing.
        const QPointF origin = device.map(frame.topLeft());
        const QPointF whole(std::floor(origin.x()), std::floor(origin.y()));
        // The fractional device offset is rounded to 1/64 pixel: an origin at x 10.3 gives whole
        // 10 and phase 19/64 = 0.296875.
        const QPointF phase(std::round((origin.x() - whole.x()) * kPhaseSteps) / kPhaseSteps,
                            std::round((origin.y() - whole.y()) * kPhaseSteps) / kPhaseSteps);
        const BaseKey key{m_kind, frame.size(), scale, phase, m_generation};
        // The margin is in device pixels, rounded up: at scale 2 it is 16 pixels each side.
        const double margin = std::ceil(kBaseMargin * scale);
        // After a skin change, if only the generation differs and the element's base key text is
        // unchanged, the cached image is kept under the new key instead of being redrawn.
        if (!m_base.isNull() && !(m_baseKey == key) && m_baseKey.generation != key.generation) {
            BaseKey sameSkin = key;
            sameSkin.generation = m_baseKey.generation;
            const QString look = m_kind == Kind::action ? action.baseKey() : button.baseKey();
            if (sameSkin == m_baseKey && look == m_baseLook)
                m_baseKey = key;
        }
        if (m_base.isNull() || !(m_baseKey == key)) {
            // The image covers the scaled frame, a margin on each side and one extra pixel for the
            // phase shift: a 100 x 30 frame at scale 2 needs 233 x 93 pixels.
            const QSize pixels(static_cast<int>(std::ceil(frame.width() * scale + 2 * margin)) + 1,
                               static_cast<int>(std::ceil(frame.height() * scale + 2 * margin)) + 1);
            QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            {
                QPainter p(&image);
                p.setRenderHint(QPainter::Antialiasing, true);
                // Drawing starts at the margin plus the phase, so placing the image at a whole
                // device pixel reproduces the frame's fractional position.
                p.translate(margin + phase.x(), margin + phase.y());
                p.scale(scale, scale);
                paintBase(p, QRectF(QPointF(0, 0), frame.size()));
            }
            m_base = image;
            m_baseKey = key;
            m_baseLook = m_kind == Kind::action ? action.baseKey() : button.baseKey();
        }
        const QRectF pixels(whole - QPointF(margin, margin), QSizeF(m_base.size()));
        // The pixel rectangle is mapped back through the inverse device transform, so each image
        // pixel lands on one device pixel.
        painter.drawImage(device.inverted().mapRect(pixels), m_base);
    }

    // The lights are not cached here; they are built and drawn over the base on every call.
    const double spriteScale = SpriteCache::deviceScale(painter);
    const QList<Light> lights =
        m_kind == Kind::action ? action.lights(frame, spriteScale) : button.lights(frame, spriteScale);
    for (const Light& light : lights)
        light.paint(painter);
}

void ConsoleButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF frame = beginCanvas(painter);
    const SkinTheme& skin = theme();
    const QString& inkName = m_kind == Kind::action     ? skin.action.ink
                             : m_kind == Kind::selected ? skin.selected.ink
                                                        : skin.button.ink;
    const QColor ink = skin.color(inkName);

    // The label is drawn into a device-pixel image keyed on size, pixel ratio, scale, ink, label
    // serial and generation, then drawn with the transform reset so it lands pixel for pixel.
    if (m_label) {
        const double dpr = devicePixelRatioF();
        const LabelKey key{size(), dpr, scale(), quint64(ink.rgba64()), m_labelSerial, m_generation};
        if (m_labelImage.isNull() || !(m_labelKey == key)) {
            QImage image(QSize(qCeil(width() * dpr), qCeil(height() * dpr)),
                         QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            image.fill(Qt::transparent);
            QPainter p(&image);
            m_label(p, beginCanvas(p), ink);
            p.end();
            m_labelImage = image;
            m_labelKey = key;
        }
        painter.save();
        painter.resetTransform();
        painter.drawImage(QPointF(0, 0), m_labelImage);
        painter.restore();
    }

    const QPainterPath shape = capShape(frame);
    // Press shades by 0.3 and disabled by 0.4, with press checked first; an enabled key that is
    // not pressed gets no shade.
    const double shade = isDown() ? kPressShade : isEnabled() ? 0.0 : kDisabledShade;
    if (shade > 0)
        painter.fillPath(shape, QColor::fromRgbF(0, 0, 0, shade));
    if (hovered() && isEnabled() && !isDown()) {
        painter.save();
        // Additive blending brightens the cap's own colours rather than painting a white veil over
        // them.
        painter.setCompositionMode(QPainter::CompositionMode_Plus);
        painter.fillPath(shape, QColor::fromRgbF(1, 1, 1, kHoverLight));
        painter.restore();
    }

    if (focusRingShown()) {
        // On the orange keys the accent would vanish; their ink is the contrast.
        const QColor ring = m_kind == Kind::normal ? skin.color(u"accent"_s) : ink;
        const QRectF inner = frame.adjusted(kRingInset, kRingInset, -kRingInset, -kRingInset);
        // The ring follows the cap 3 units in; the corner shrinks by the same inset, but never
        // below 0, so a corner of 9 becomes 6 and the ring stays concentric.
        const QPainterPath path =
            m_kind == Kind::action
                ? ConsoleShape{skin.action.cut}.inset(kRingInset).path(frame)
                : RoundedShape{std::max(0.0, buttonLook().corner - kRingInset)}.path(inner);
        painter.setPen(QPen(ring, kRingWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
}

void ConsoleButton::hoverSet() {
    // The action key's glow answers the pointer.
    if (m_kind == Kind::action)
        Q_EMIT backgroundChanged();
}

void ConsoleButton::showEvent(QShowEvent* event) {
    // The clock use is synced on show and released on hide, so a hidden button keeps no hold on
    // the clock.
    m_clockUse.sync();
    CanvasButton::showEvent(event);
    Q_EMIT backgroundChanged();
}

void ConsoleButton::hideEvent(QHideEvent* event) {
    m_clockUse.release();
    CanvasButton::hideEvent(event);
    Q_EMIT backgroundChanged();
}

void ConsoleButton::moveEvent(QMoveEvent* event) {
    CanvasButton::moveEvent(event);
    // Moving or resizing changes where the background lies, so it is reported changed.
    Q_EMIT backgroundChanged();
}

void ConsoleButton::resizeEvent(QResizeEvent* event) {
    CanvasButton::resizeEvent(event);
    Q_EMIT backgroundChanged();
}

void ConsoleButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        // A disabled button gets no leave event, so its hover is settled here.
        setHover(isEnabled() && underMouse());
        update();
    }
    CanvasButton::changeEvent(event);
}
