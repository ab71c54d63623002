#pragma once

#include "kit/Pulse.h"

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

class ConsoleContext;
class PreviewStore;
class ScreenButton;
class StaticScreen;

// The console's screen while the queue is not shown: what the link in the
// link field will download (its picture, site and duration), a state text
// while nothing is known yet, and, with no link at all, the static of a
// screen without signal. Drawn in canvas units and clipped to the console's
// cut-corner outline; the content view places it.
class VideoPreviewView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VideoPreviewView)

public:
    VideoPreviewView(PreviewStore& preview, ConsoleContext* context, QWidget* parent = nullptr);
    ~VideoPreviewView() override;

    // Whether a screen with nothing to show plays the static (the window's screen does).
    [[nodiscard]] bool idleShowsSkin() const { return m_idleShowsSkin; }
    void setIdleShowsSkin(bool shows);
    // The corner cut of the outline, in canvas units.
    [[nodiscard]] double cut() const { return m_cut; }
    void setCut(double cut);

    // Whether the static shows instead of the screen view.
    [[nodiscard]] bool idle() const;
    [[nodiscard]] StaticScreen* staticScreen() const { return m_static; }
    // "Try preview again" or "Retry thumbnail"; hidden when neither applies.
    [[nodiscard]] ScreenButton* retryButton() const { return m_retry; }

    // What the screen view shows now.
    [[nodiscard]] QString headline() const;
    [[nodiscard]] QString secondaryText() const;
    [[nodiscard]] bool showsPicture() const;
    [[nodiscard]] bool showsSpinner() const;
    // The badge's two texts; both empty without metadata.
    [[nodiscard]] QString badgeSite() const;
    [[nodiscard]] QString badgeDuration() const;
    // What assistive technology reads: the element's label, its value and its help.
    [[nodiscard]] QString accessibleLabel() const;
    [[nodiscard]] QString accessibleValue() const;
    [[nodiscard]] QString help() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    enum class Retry { none, preview, thumbnail };

    void refresh();
    void layoutChildren();
    void syncAnimation();
    void tick();
    [[nodiscard]] Retry retry() const;
    [[nodiscard]] double scale() const;
    [[nodiscard]] QRectF canvasFrame() const;
    [[nodiscard]] QRect toWidget(const QRectF& canvas) const;
    [[nodiscard]] const QImage& coverPicture();
    void paintBadge(QPainter& painter, const QRectF& frame) const;

    PreviewStore& m_preview;
    QPointer<ConsoleContext> m_context;
    StaticScreen* m_static = nullptr;
    ScreenButton* m_retry = nullptr;
    bool m_idleShowsSkin = true;
    double m_cut = 13;

    // Where the texts landed, in canvas units.
    QRectF m_headlineRect;
    QRectF m_secondaryRect;
    QRectF m_spinnerRect;

    // The picture scaled to cover the screen, once per picture and size.
    QImage m_cover;
    qint64 m_coverKey = 0;
    QSize m_coverSize;

    // Counts the screen as a user of the light clock while its spinner turns.
    Pulse m_spin;
};
