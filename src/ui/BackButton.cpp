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
    : QAbstractButton(parent)
    , m_context(context) {
    setObjectName(u"back"_s);
    setText(tr("Back to download"));
    setAccessibleName(text());
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover, true);
    if (m_context)
        connect(m_context, &ConsoleContext::themeChanged, this, qOverload<>(&QWidget::update));
}

double BackButton::naturalWidth() const {
    return kInset + kSymbol + kGap + CanvasText::width(CanvasText::font(kText, QFont::DemiBold), text()) +
           kInset;
}

void BackButton::paintEvent(QPaintEvent*) {
    if (!m_context || m_context->scale() <= 0)
        return;
    const double scale = m_context->scale();
    const SkinTheme& theme = m_context->theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.scale(scale, scale);
    const QRectF frame(0, 0, width() / scale, QWidget::height() / scale);

    if (underMouse() && isEnabled() && !isDown()) {
        QPainterPath hover;
        hover.addRoundedRect(frame, kRadius, kRadius);
        painter.fillPath(hover, QColor::fromRgbF(1, 1, 1, 0.06f));
    }
    QColor ink = theme.color(u"label"_s);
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
        painter.strokePath(ring, QPen(theme.color(u"accent"_s), 2));
    }
}
