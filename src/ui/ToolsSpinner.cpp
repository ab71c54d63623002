/*
 * Draws a spinner as a faint full ring with a brighter 100-degree arc that steps round clockwise,
 * one of 12 positions every 80 ms. setSpinning and the show and hide events all lead to sync(),
 * which runs the timer only while the spinner is spinning and visible. Each timer tick advances
 * the step and repaints.
 */
#include "ui/ToolsSpinner.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int kStepsPerTurn = 12;
constexpr int kStepMs = 80;

} // namespace

ToolsSpinner::ToolsSpinner(QWidget* parent)
    : QWidget(parent)
    , m_color(palette().color(QPalette::WindowText)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(tr("In progress"));
    m_timer.setInterval(kStepMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Wraps at 12, so m_step stays within 0 to 11.
        m_step = (m_step + 1) % kStepsPerTurn;
        update();
    });
}

void ToolsSpinner::setSpinning(bool spinning) {
    if (m_spinning == spinning)
        return;
    m_spinning = spinning;
    sync();
}

void ToolsSpinner::setDiameter(int diameter) {
    if (m_diameter == diameter)
        return;
    m_diameter = diameter;
    updateGeometry();
    update();
}

void ToolsSpinner::setColor(const QColor& color) {
    m_color = color;
    update();
}

QSize ToolsSpinner::sizeHint() const {
    return {m_diameter, m_diameter};
}

void ToolsSpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    sync();
}

void ToolsSpinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    sync();
}

void ToolsSpinner::sync() {
    // No wake-ups while nothing would be seen.
    if (m_spinning && isVisible())
        m_timer.start();
    else
        m_timer.stop();
}

void ToolsSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double side = std::min(width(), height());
    // The stroke is an eighth of the shorter side, never below 1.5 px. For the default 14 px side
    // that is 1.75.
    const double stroke = std::max(1.5, side / 8);
    // The square is centred in the widget and inset by half the stroke, so the pen's outer edge
    // touches the square instead of being clipped.
    const QRectF circle((width() - side) / 2 + stroke / 2, (height() - side) / 2 + stroke / 2, side - stroke,
                        side - stroke);
    QColor faint = m_color;
    faint.setAlphaF(0.25f);
    painter.setPen(QPen(faint, stroke));
    painter.drawEllipse(circle);
    painter.setPen(QPen(m_color, stroke, Qt::SolidLine, Qt::RoundCap));
    // Angles in sixteenths of a degree, counter-clockwise; the arc turns clockwise.
    const int start = 90 * 16 - m_step * (360 * 16 / kStepsPerTurn);
    painter.drawArc(circle, start, -100 * 16);
}
