#include "ui/StaticScreen.h"

#include "kit/OctagonGeometry.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace {

// Slightly faster than the frame rate: the frame shown is read off the clock,
// so a late tick never slows the noise down.
constexpr int tickMs = 41;
constexpr double bandShare = 0.25;
constexpr double bandPeak = 0.07;
constexpr double vignetteDark = 0.6;
// The vignette's gradient runs from the centre to (1.1, 1.1) of the unit square.
constexpr double vignetteReach = 0.6;

quint64 advanced(quint64 s) {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
}

// How much light the vignette leaves at each pixel of a view, 255 at the centre.
QImage vignetteFor(const QSize& size) {
    QImage factors(size, QImage::Format_Grayscale8);
    const double w = std::max(1, size.width());
    const double h = std::max(1, size.height());
    for (int y = 0; y < size.height(); ++y) {
        uchar* line = factors.scanLine(y);
        const double dy = ((y + 0.5) / h - 0.5) / vignetteReach;
        for (int x = 0; x < size.width(); ++x) {
            const double dx = ((x + 0.5) / w - 0.5) / vignetteReach;
            const double darkness = vignetteDark * std::min(1.0, std::sqrt(dx * dx + dy * dy));
            line[x] = static_cast<uchar>(std::lround(255.0 * (1.0 - darkness)));
        }
    }
    return factors;
}

} // namespace

StaticScreen::StaticScreen(QWidget* parent)
    : QWidget(parent) {
    // Every pixel inside the outline is painted, so a new frame never makes
    // the widgets underneath paint again.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(tickMs);
    connect(&m_timer, &QTimer::timeout, this, &StaticScreen::advance);
    resetStill();
}

QImage StaticScreen::makeFrame(int k) {
    QImage image(frameWidth, frameHeight, QImage::Format_Grayscale8);
    quint64 s = (static_cast<quint64>(k) * 0x9E3779B97F4A7C15ULL) | 1U;
    for (int row = 0; row < frameHeight; ++row) {
        s = advanced(s);
        const auto jitter = static_cast<int>(s % 23);
        s = advanced(s);
        const int base = (row % 2 == 0 ? 7 : -19) + (s % 41 == 0 ? 45 : 0) + jitter;
        uchar* line = image.scanLine(row);
        for (int column = 0; column < frameWidth; ++column) {
            quint64 t = s ^ (s << 13);
            t ^= t >> 7;
            const auto grain = static_cast<int>((((t & 255U) * 5428005U) >> 23) & 511U);
            // Odd rows start below black; they clip there and never wrap round to white.
            line[column] = static_cast<uchar>(std::clamp(base + grain, 0, 255));
            s = t ^ (t << 17);
        }
    }
    return image;
}

const QList<QImage>& StaticScreen::frames() {
    static const QList<QImage> shared = [] {
        QList<QImage> list;
        list.reserve(frameCount);
        for (int k = 1; k <= frameCount; ++k)
            list.append(makeFrame(k));
        return list;
    }();
    return shared;
}

void StaticScreen::setAnimating(bool animating) {
    if (m_animating == animating)
        return;
    m_animating = animating;
    restart();
}

void StaticScreen::setCut(double cut) {
    cut = std::max(0.0, cut);
    if (qFuzzyCompare(1.0 + m_cut, 1.0 + cut))
        return;
    m_cut = cut;
    layout();
}

QSize StaticScreen::deviceSize() const {
    return (QSizeF(size()) * devicePixelRatioF()).toSize();
}

void StaticScreen::layout() {
    const double c = m_cut * std::max(1, width());
    if (c > 0 && !size().isEmpty()) {
        QPolygon outline;
        for (const QPointF& point : OctagonGeometry::points(QRectF(rect()), c))
            outline << point.toPoint();
        m_shape = QRegion(outline);
        setMask(m_shape);
    } else {
        m_shape = QRegion(rect());
        clearMask();
    }
    if (m_animating.value_or(false))
        restart();
    else
        resetStill();
}

void StaticScreen::restart() {
    m_timer.stop();
    const bool run = m_animating.value_or(false) && isVisible() && width() > 0 && height() > 0;
    if (!run) {
        resetStill();
        update(m_shape);
        return;
    }
    m_clock.start();
    m_timer.start();
    advance();
}

void StaticScreen::resetStill() {
    m_frame = 0;
    // Above the top edge: a still screen shows no band.
    m_bandCentre = -bandShare / 2 * height();
}

void StaticScreen::advance() {
    const double seconds = static_cast<double>(m_clock.nsecsElapsed()) / 1e9;
    const int frame = static_cast<int>(std::floor(seconds * framesPerSecond)) % frameCount;
    const double travel = std::fmod(seconds, bandSeconds) / bandSeconds;
    m_bandCentre = (-bandShare / 2 + (1 + bandShare) * travel) * height();
    const bool newFrame = frame != m_frame;
    m_frame = frame;
    update(m_shape);
    if (newFrame)
        Q_EMIT frameAdvanced(frame);
}

const QImage& StaticScreen::scaled(int frame) {
    const QSize device = deviceSize();
    if (device != m_scaledSize) {
        m_scaledSize = device;
        m_scaled = QList<QImage>(frameCount);
        m_vignette = vignetteFor(device);
        makeBand();
    }
    QImage& image = m_scaled[frame];
    if (image.isNull()) {
        // Stretched with linear filtering, then darkened towards the edges once.
        image = frames()
                    .at(frame)
                    .scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_Grayscale8);
        for (int y = 0; y < image.height(); ++y) {
            uchar* line = image.scanLine(y);
            const uchar* light = m_vignette.constScanLine(y);
            for (int x = 0; x < image.width(); ++x)
                line[x] = static_cast<uchar>((line[x] * light[x] + 127) / 255);
        }
        // Stored in the window's own pixel format: anything else would be
        // converted again on every blit.
        image = image.convertToFormat(QImage::Format_RGB32);
        image.setDevicePixelRatio(devicePixelRatioF());
        ++m_scaledFrames;
    }
    return image;
}

void StaticScreen::makeBand() {
    const QSize device(m_scaledSize.width(),
                       std::max(1, static_cast<int>(std::lround(bandShare * m_scaledSize.height()))));
    m_band = QImage(device, QImage::Format_ARGB32_Premultiplied);
    m_band.fill(Qt::transparent);
    QPainter painter(&m_band);
    QLinearGradient gradient(0, 0, 0, device.height());
    gradient.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0));
    gradient.setColorAt(0.5, QColor::fromRgbF(1, 1, 1, bandPeak));
    gradient.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
    painter.fillRect(m_band.rect(), gradient);
    painter.end();
    m_band.setDevicePixelRatio(devicePixelRatioF());
}

void StaticScreen::paintEvent(QPaintEvent*) {
    if (size().isEmpty())
        return;
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), scaled(m_frame));
    // The band lies over the vignette rather than under it: at its peak of
    // 7 % white the difference at the edges is a few grey levels, and the
    // frame stays two blits.
    const double bandHeight = bandShare * height();
    const double top = m_bandCentre - bandHeight / 2;
    if (top < height() && top + bandHeight > 0)
        painter.drawImage(QPointF(0, top), m_band);
}

void StaticScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layout();
}

void StaticScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    restart();
}

void StaticScreen::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_timer.stop();
    // The scaled frames are big; a hidden screen gives them back and scales again when shown.
    m_scaled.clear();
    m_scaledSize = QSize();
}
