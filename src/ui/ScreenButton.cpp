/*
 * Paints a borderless text button, optionally led by a symbol, in a colour fetched from a callback
 * at every paint. setLabel and setSymbol store what to draw, and canvasSize reports the space it
 * needs so the owner can place it. Its brightness follows the enabled, pressed and hovered states.
 */
#include "ui/ScreenButton.h"

#include "kit/RoundedShape.h"
#include "ui/CanvasText.h"
#include "ui/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr double kPadX = 6;
constexpr double kPadY = 4;
constexpr double kGap = 6;
constexpr double kRadius = 6;

} // namespace

ScreenButton::ScreenButton(ConsoleContext* context, QWidget* parent)
    : CanvasButton(context, parent)
    , m_ink([] { return QColor(Qt::white); }) {
    setCursor(Qt::PointingHandCursor);
}

void ScreenButton::setLabel(const QString& text, const QFont& font, Ink ink) {
    setText(text);
    // An accessible name that has already been set is kept; only an empty one takes the label
    // text.
    if (accessibleName().isEmpty())
        setAccessibleName(text);
    m_font = font;
    // An empty callback keeps the previous ink, so a label can be changed without repeating its
    // colour.
    if (ink)
        m_ink = std::move(ink);
    update();
}

void ScreenButton::setSymbol(const QString& symbol, double size) {
    m_symbol = symbol;
    m_symbolSize = size;
    update();
}

QSizeF ScreenButton::canvasSize() const {
    const QFontMetricsF metrics(m_font);
    double width = metrics.horizontalAdvance(text());
    double height = metrics.height();
    if (!m_symbol.isEmpty()) {
        width += m_symbolSize + kGap;
        height = std::max(height, m_symbolSize);
    }
    // Width 40 and height 16 with a symbol of size 20 give (40 + 20 + 6 + 12) by (20 + 8), that is
    // 78 by 28.
    return {width + 2 * kPadX, height + 2 * kPadY};
}

void ScreenButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF frame = beginCanvas(painter);

    QColor ink = m_ink();
    // Plain buttons answer with their brightness: dimmer while pressed or disabled, full when hovered.
    const double strength = !isEnabled() ? 0.4 : isDown() ? 0.6 : hovered() ? 1.0 : 0.88;
    ink.setAlphaF(static_cast<float>(ink.alphaF() * strength));

    if (focusRingShown()) {
        // The ring uses the unscaled ink at a fixed 0.7 alpha, so it does not dim with the press
        // or disabled state.
        QColor ring = m_ink();
        ring.setAlphaF(0.7f);
        painter.setPen(QPen(ring, 1.5));
        painter.setBrush(Qt::NoBrush);
        // The inset of 0.75 is half the pen width, which keeps the 1.5-wide stroke inside the
        // frame.
        painter.drawPath(RoundedShape{kRadius}.path(frame.adjusted(0.75, 0.75, -0.75, -0.75)));
    }

    QRectF label = frame.adjusted(kPadX, 0, -kPadX, 0);
    painter.setPen(ink);
    if (!m_symbol.isEmpty()) {
        painter.setFont(Symbols::font(m_symbolSize));
        painter.drawText(QRectF(label.left(), label.top(), m_symbolSize, label.height()), Qt::AlignCenter,
                         Symbols::ligature(m_symbol));
        // The symbol takes a column as wide as its size, and the text starts after that column
        // plus the gap.
        label.setLeft(label.left() + m_symbolSize + kGap);
    }
    painter.setFont(m_font);
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}
