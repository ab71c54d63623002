/*
 * Draws the pages' back button: a left-arrow glyph then its label, in canvas units, with a faint
 * white hover wash and an accent focus ring. naturalWidth adds the same insets, symbol size and
 * gap that paintEvent uses, so a button sized from it fits its drawn content.
 */
#include "ui/BackButton.h"

#include "ui/CanvasText.h"
#include "ui/ConsoleContext.h"
#include "ui/Symbols.h"

#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace {

constexpr double kSymbol = 16;
constexpr double kText = 16;
constexpr double kGap = 7;
constexpr double kInset = 8;
constexpr double kRadius = 7;

} // namespace

BackButton::BackButton(ConsoleContext* context, QWidget* parent)
    : CanvasButton(context, parent) {
    setObjectName(u"back"_s);
    setText(tr("Back to download"));
    setAccessibleName(text());
    setCursor(Qt::PointingHandCursor);
    // Space only, as it always had.
    setReturnKey(ReturnKey::ignored);
}

double BackButton::naturalWidth() const {
    // Left inset, symbol, gap, label advance, right inset: a 100-unit label gives 8 + 16 + 7 + 100
    // + 8 = 139 units.
    return kInset + kSymbol + kGap + CanvasText::width(CanvasText::font(kText, QFont::DemiBold), text()) +
           kInset;
}

void BackButton::paintEvent(QPaintEvent*) {
    // With no context or no positive scale there is nothing to map canvas units to, so nothing is
    // drawn.
    if (!context() || context()->scale() <= 0)
        return;
    const SkinTheme& skin = theme();
    QPainter painter(this);
    const QRectF frame = beginCanvas(painter);

    if (underMouse() && isEnabled() && !isDown()) {
        QPainterPath hover;
        hover.addRoundedRect(frame, kRadius, kRadius);
        painter.fillPath(hover, QColor::fromRgbF(1, 1, 1, 0.06f));
    }
    QColor ink = skin.color(u"label"_s);
    // Pressed or disabled, the label keeps 60% of its ink's alpha.
    if (isDown() || !isEnabled())
        ink.setAlphaF(ink.alphaF() * 0.6f);
    painter.setPen(ink);
    const QRectF symbol(frame.left() + kInset, frame.top(), kSymbol, frame.height());
    painter.setFont(Symbols::font(kSymbol));
    painter.drawText(symbol, Qt::AlignCenter, Symbols::ligature(u"arrow.left"));
    painter.setFont(CanvasText::font(kText, QFont::DemiBold));
    painter.drawText(frame.adjusted(symbol.right() + kGap, 0, 0, 0),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());

    if (hasFocus()) {
        QPainterPath ring;
        ring.addRoundedRect(frame.adjusted(1, 1, -1, -1), kRadius, kRadius);
        painter.strokePath(ring, QPen(skin.color(u"accent"_s), 2));
    }
}
