#pragma once

#include "kit/Light.h"
#include "kit/Pulse.h"
#include "kit/StaticLayer.h"
#include "skins/SkinTheme.h"
#include "ui/CanvasTransform.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The fixed body of the console behind every control: chassis, plates, wells,
// rails, lamps, screws, LEDs, indicator bars, the emblem and the small
// progress bar. Everything that never changes for a skin and window size is
// one cached image; a frame only adds the lights over it.
//
// While `animate` is on and the console has been painted, it counts as one
// user of LightClock, so the owner repaints lightRegion() on the clock's
// timeChanged; with `animate` off nothing ticks and the lights rest.
class ElementConsole final {
public:
    struct Inputs {
        SkinTheme theme;
        bool animate = false;
        bool busy = false;
        std::optional<double> progress;
        bool downloadPage = true;
        bool linkFocused = false;
        bool statusMark = false;

        bool operator==(const Inputs&) const = default;
    };

    ElementConsole();
    ~ElementConsole();
    Q_DISABLE_COPY_MOVE(ElementConsole)

    // Cheap when equal; only a new theme makes the static artwork render again.
    void setInputs(const Inputs& inputs);
    [[nodiscard]] const Inputs& inputs() const { return m_inputs; }

    // Blits the static artwork (rendered once per skin, device size and
    // transform) and draws the lights over it, in window coordinates.
    void paint(QPainter& painter, const CanvasTransform& transform, const QSize& widgetSize, double dpr);

    // Window pixels that differ between what was last painted and what a
    // paint would show now, halos included: the lights whose level changed
    // since. Empty while nothing changes (animation off, or a level the
    // screen already shows). After an input change or before the first paint
    // it is everything any light can reach, lights that come and go with the
    // inputs included, so repainting it also clears a light that went away.
    [[nodiscard]] QRegion lightRegion(const CanvasTransform& transform) const;

    [[nodiscard]] int staticRenders() const { return m_layer.renders(); }

    // The progress bar's canvas rectangle for the current inputs; empty off the download page.
    [[nodiscard]] QRectF progressBarRect() const;
    // The skin's light speed, never below 0.1.
    [[nodiscard]] double lightSpeed() const;
    // Seconds per breath of the console's lamps and bars: quicker while busy.
    [[nodiscard]] double consolePeriod() const;

private:
    // One drawing of the static artwork, in order: where it may paint (canvas
    // units), what it is drawn from besides its place, and the drawing. A skin
    // change paints again only where a step's look changed.
    struct StaticStep {
        QRectF reach;
        QString look;
        std::function<void(QPainter&)> paint;
    };
    [[nodiscard]] static QList<StaticStep> staticSteps(const Inputs& inputs);
    [[nodiscard]] const QImage& staticImage(const CanvasTransform& transform, const QSize& device,
                                            double dpr);
    [[nodiscard]] QList<Light> makeLights(const Inputs& inputs, double scale) const;
    [[nodiscard]] static QString staticKey(const QString& themeKey, const CanvasTransform& transform);
    // The part of a sprite that is not fully transparent: a blur's margin is
    // generous, and every pixel drawn costs a blend each frame.
    [[nodiscard]] QRect visiblePart(const QImage& image) const;
    void updateExtent(double scale) const;
    // Everything any light can reach, in window pixels.
    [[nodiscard]] QRegion reach(const CanvasTransform& transform) const;

    Inputs m_inputs;
    QString m_themeKey;
    StaticLayer m_layer;
    // The skin the layer holds, and the looks of its steps.
    QString m_layerThemeKey;
    QStringList m_layerLooks;

    // The lights of the current inputs at m_lightsScale device pixels per unit.
    QList<Light> m_lights;
    QList<QRect> m_lightParts;  // the visible part of each light's sprite, in its pixels
    QList<QRectF> m_lightRects; // the same in canvas units
    double m_lightsScale = 0.0;
    bool m_lightsValid = false;

    // Where every light the inputs can bring may draw, in canvas units.
    mutable QList<QRectF> m_extent;
    mutable double m_extentScale = 0.0;
    mutable std::optional<CanvasTransform> m_reachTransform;
    mutable QRegion m_reach;

    // The level each light was last painted at, as the screen shows it.
    QList<int> m_paintedLevels;
    std::optional<CanvasTransform> m_paintedTransform;

    mutable QHash<qint64, QRect> m_visibleParts; // by image cache key

    // Holds the console's one registration with the light clock.
    Pulse m_clockUser;
};
