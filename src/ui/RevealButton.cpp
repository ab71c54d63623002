/*
 * Paints a button that shows only a small monospaced decor text until it is hovered,
 * keyboard-focused or put in alert; then it shows a tinted rounded face with a symbol stacked
 * above a title. Each setter stores its value and schedules a repaint. paintEvent asks revealed()
 * which of the two looks to draw.
 */
#include "ui/RevealButton.h"

#include "kit/RoundedShape.h"
#include "ui/CanvasText.h"
#include "ui/ConsoleContext.h"
#include "ui/Symbols.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

constexpr double kDecorSize = 11;
constexpr double kDecorTracking = 2.9;
constexpr double kDecorPadX = 7;
constexpr double kDecorPadY = 6;
constexpr double kSymbolSize = 24;
constexpr double kTitleSize = 14;
constexpr double kTitleTracking = 1;
constexpr double kRadius = 12;
constexpr double kGap = 6;

} // namespace

RevealButton::RevealButton(ConsoleContext* context, QWidget* parent)
    : CanvasButton(context, parent) {}

bool RevealButton::revealed() const {
    // Any one of the three conditions is enough, so an alert keeps the symbol and title visible
    // even without hover or focus.
    return hovered() || m_alert || focusRingShown();
}

void RevealButton::setDecor(const QString& decor) {
    // An unchanged value returns early, so setting the same text again costs no repaint.
    if (m_decor == decor)
        return;
    m_decor = decor;
    update();
}

void RevealButton::setSymbol(const QString& symbol) {
    if (m_symbol == symbol)
        return;
    m_symbol = symbol;
    update();
}

void RevealButton::setTitle(const QString& title) {
    if (m_title == title)
        return;
    m_title = title;
    // The title is also passed to setText, which keeps the button's own text in step with what is
    // painted.
    setText(title);
    update();
}

void RevealButton::setAlert(bool alert) {
    if (m_alert == alert)
        return;
    m_alert = alert;
    update();
}

void RevealButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF frame = beginCanvas(painter);
    const SkinTheme& skin = theme();

    // At rest only the decor is drawn, inset by the pads from the top-left corner, and the method
    // returns before any face is painted.
    if (!revealed()) {
        painter.setFont(CanvasText::mono(kDecorSize, QFont::Light, kDecorTracking));
        painter.setPen(skin.color(u"inkMono"_s));
        painter.drawText(frame.adjusted(kDecorPadX, kDecorPadY, -kDecorPadX, -kDecorPadY),
                         Qt::AlignLeft | Qt::AlignTop, m_decor);
        return;
    }

    const QColor color = skin.color(m_alert ? u"accent"_s : u"ink"_s);
    // Alert switches the whole revealed look, face, ring, symbol and title, from the ink colour to
    // the accent colour.
    const QPainterPath shape = RoundedShape{kRadius}.path(frame.adjusted(1, 1, -1, -1));
    // The rounded shape is the button's face while it shows itself.
    QColor face = color;
    face.setAlphaF(0.08f);
    painter.fillPath(shape, face);
    // The ring is stroked on the same shape that is filled, so it follows the rounded corners.
    if (focusRingShown()) {
        painter.setPen(QPen(color, 2.0));
        painter.drawPath(shape);
    }

    const QFont symbolFont = Symbols::font(kSymbolSize);
    const QFont titleFont = CanvasText::font(kTitleSize, QFont::DemiBold, kTitleTracking);
    const double symbolHeight = QFontMetricsF(symbolFont).height();
    const double titleHeight = QFontMetricsF(titleFont).height();
    // The symbol, the gap and the title form one block centred on the frame: with a symbol 28 high
    // and a title 17 high, the block is 51 high and starts 25.5 above the centre.
    const double top = frame.center().y() - (symbolHeight + kGap + titleHeight) / 2;

    painter.setPen(color);
    painter.setFont(symbolFont);
    painter.drawText(QRectF(frame.left(), top, frame.width(), symbolHeight), Qt::AlignCenter,
                     Symbols::ligature(m_symbol));
    painter.setFont(titleFont);
    // Tracking adds space after the last letter too; half of it moves the title back to the centre.
    painter.drawText(
        QRectF(frame.left() + kTitleTracking / 2, top + symbolHeight + kGap, frame.width(), titleHeight),
        Qt::AlignCenter, m_title);
}

bool RevealButton::hitButton(const QPoint& pos) const {
    // Clicks anywhere in the widget's rectangle count, including the corners outside the rounded
    // face.
    return rect().contains(pos);
}
