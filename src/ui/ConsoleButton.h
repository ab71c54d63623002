#pragma once

#include "kit/Light.h"
#include "kit/Pulse.h"
#include "skins/SkinTheme.h"
#include "ui/CanvasButton.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>

#include <functional>

class ConsoleContext;
class QPainter;
class QPainterPath;

// A console button: a real focusable button whose key-cap is drawn with the
// kit in canvas units. Its geometry is its frame; the key-cap's glow may
// spill beyond it, so the key-cap (paintBackground) is drawn by the content
// view underneath all controls, and the button itself draws its label, the
// press/disabled shade, the hover light and the focus ring.
class ConsoleButton : public CanvasButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConsoleButton)

public:
    enum class Kind { normal, selected, action };
    // Draws the label in canvas units inside `frame` (origin at the frame's top-left) in `ink`.
    using Label = std::function<void(QPainter& painter, const QRectF& frame, const QColor& ink)>;

    // How far (canvas units) the key-cap's glow may reach beyond the frame.
    static constexpr double spill = 40.0;

    ConsoleButton(ConsoleContext* context, QWidget* parent = nullptr);

    [[nodiscard]] Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    // Only meaningful for `action`.
    void setBusy(bool busy);
    void setLabel(Label label);
    [[nodiscard]] bool busy() const { return m_busy; }

    // The frame in canvas units, from the button's place in `canvasWidget`
    // (the widget whose coordinates the context's transform maps).
    [[nodiscard]] QRectF canvasFrame(const QWidget* canvasWidget) const;

    // The key-cap and its lights, in canvas units at `frame` (the button's
    // canvas rectangle). Called by the content view under the controls.
    void paintBackground(QPainter& painter, const QRectF& frame) const;

    // Where each of the key-cap's lights shows, in canvas units from the
    // frame's top-left, for a frame of `size` drawn at `spriteScale` device
    // pixels per unit. A light is lit only around the cap, so its area leaves
    // the label alone wherever it can.
    [[nodiscard]] const QList<QList<QRectF>>& lightAreas(const QSizeF& size, double spriteScale) const;
    // The opacity of each light now, in the 256 steps that painting shows.
    [[nodiscard]] QList<int> lightLevels() const;
    // The levels that the owner last had painted; empty while unknown (and
    // after anything the key-cap shows changed), so the next tick repaints all.
    [[nodiscard]] const QList<int>& paintedLevels() const { return m_paintedLevels; }
    void setPaintedLevels(const QList<int>& levels) { m_paintedLevels = levels; }

Q_SIGNALS:
    // Anything the key-cap shows changed: the content view repaints it.
    void backgroundChanged();

protected:
    void contextChanged() override;
    void hoverSet() override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The plain or selected look (not meaningful for `action`).
    [[nodiscard]] const SkinTheme::Button& buttonLook() const;
    [[nodiscard]] bool hasLights() const;
    // The key-cap's outline at `frame`: where the shade and the hover light fall.
    [[nodiscard]] QPainterPath capShape(const QRectF& frame) const;
    void syncClock();
    [[nodiscard]] QList<Light> makeLights(const QRectF& frame, double spriteScale) const;
    [[nodiscard]] QList<Pulse> lightPulses() const;

    // The key-cap's static part, rendered once per look, size and pixel phase.
    struct BaseKey {
        Kind kind = Kind::normal;
        QSizeF size;
        double scale = 0;
        QPointF phase;
        int generation = -1;
        bool operator==(const BaseKey&) const = default;
    };

    Kind m_kind = Kind::normal;
    bool m_busy = false;
    Label m_label;
    // Counts this button as a user of the light clock while its lights breathe on screen.
    Pulse m_clockUse;
    int m_generation = 0;
    mutable BaseKey m_baseKey;
    // What the cached key-cap was drawn from: a new skin that leaves it alone keeps it.
    mutable QString m_baseLook;
    mutable QImage m_base;

    // The lights' areas, per look, size and scale (their sprites do not change with hover or busy).
    struct LightKey {
        Kind kind = Kind::normal;
        QSizeF size;
        double scale = 0;
        int generation = -1;
        bool operator==(const LightKey&) const = default;
    };
    mutable LightKey m_lightKey;
    mutable QList<QList<QRectF>> m_lightAreas;
    QList<int> m_paintedLevels;

    // The label as last drawn: redrawing text costs far more than copying it,
    // and a light's tick repaints whatever label its halo touches.
    struct LabelKey {
        QSize size;
        double dpr = 0;
        double scale = 0;
        quint64 ink = 0;
        int serial = -1;
        int generation = -1;
        bool operator==(const LabelKey&) const = default;
    };
    int m_labelSerial = 0;
    LabelKey m_labelKey;
    QImage m_labelImage;
};
