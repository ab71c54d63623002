#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <optional>

// A screen without signal: twelve precomputed frames of grey noise played at
// 24 frames per second under a slowly rolling bright band and a dark
// vignette. The frames are made once for the whole process and scaled to the
// view once per size, so a frame on screen costs one blit of the noise and
// one of the band.
class StaticScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StaticScreen)

public:
    static constexpr int frameCount = 12;
    static constexpr int frameWidth = 380;
    static constexpr int frameHeight = 280;
    static constexpr int framesPerSecond = 24;
    static constexpr double bandSeconds = 3.4;

    explicit StaticScreen(QWidget* parent = nullptr);

    // The shared frames (grey, 8 bits, 380 bytes a row), made on first use.
    [[nodiscard]] static const QList<QImage>& frames();
    // Frame k (1 … 12) made afresh from its seed.
    [[nodiscard]] static QImage makeFrame(int k);

    // Whether the noise should move; unset until the first call.
    [[nodiscard]] std::optional<bool> animating() const { return m_animating; }
    void setAnimating(bool animating);
    // The corner cut of the octagon outline, as a fraction of the width; 0 is no mask.
    [[nodiscard]] double cut() const { return m_cut; }
    void setCut(double cut);

    // Whether frames are being played now: animating, shown and of a real size.
    [[nodiscard]] bool playing() const { return m_timer.isActive(); }
    // The frame on screen (0-based) and where the band's centre is, in widget pixels.
    [[nodiscard]] int currentFrame() const { return m_frame; }
    [[nodiscard]] double bandCentre() const { return m_bandCentre; }
    // How many frames have been scaled to a view size so far.
    [[nodiscard]] int scaledFrames() const { return m_scaledFrames; }

Q_SIGNALS:
    // A new frame was put up.
    void frameAdvanced(int frame);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void layout();
    void restart();
    void advance();
    void resetStill();
    [[nodiscard]] QSize deviceSize() const;
    [[nodiscard]] const QImage& scaled(int frame);
    void makeBand();

    std::optional<bool> m_animating;
    double m_cut = 0;
    QTimer m_timer;
    QElapsedTimer m_clock;
    int m_frame = 0;
    double m_bandCentre = 0;
    QRegion m_shape;

    // The frames and the band at the current device size, made as they are first needed.
    QSize m_scaledSize;
    QList<QImage> m_scaled;
    QImage m_vignette;
    QImage m_band;
    int m_scaledFrames = 0;
};
