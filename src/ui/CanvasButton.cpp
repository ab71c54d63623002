#include "ui/CanvasButton.h"

#include "ui/ConsoleContext.h"

#include <QKeyEvent>
#include <QPainter>

namespace {

const SkinTheme& defaultTheme() {
    static const SkinTheme theme;
    return theme;
}

} // namespace

CanvasButton::CanvasButton(ConsoleContext* context, QWidget* parent)
    : QAbstractButton(parent)
    , m_context(context) {
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_Hover, true);
    if (context) {
        connect(context, &ConsoleContext::themeChanged, this, [this] { contextChanged(); });
        connect(context, &ConsoleContext::transformChanged, this, [this] { update(); });
    }
}

ConsoleContext* CanvasButton::context() const {
    return m_context;
}

const SkinTheme& CanvasButton::theme() const {
    return m_context ? m_context->theme() : defaultTheme();
}

double CanvasButton::scale() const {
    const double s = m_context ? m_context->scale() : 1.0;
    return s > 0 ? s : 1.0;
}

QRectF CanvasButton::beginCanvas(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const double s = scale();
    painter.scale(s, s);
    return {0, 0, width() / s, height() / s};
}

void CanvasButton::contextChanged() {
    update();
}

void CanvasButton::setHover(bool hover) {
    if (m_hover == hover)
        return;
    m_hover = hover;
    update();
    Q_EMIT hoverChanged(hover);
    hoverSet();
}

void CanvasButton::enterEvent(QEnterEvent* event) {
    setHover(true);
    QAbstractButton::enterEvent(event);
}

void CanvasButton::leaveEvent(QEvent* event) {
    setHover(false);
    QAbstractButton::leaveEvent(event);
}

void CanvasButton::keyPressEvent(QKeyEvent* event) {
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (m_returnClicks && plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        if (isEnabled())
            animateClick();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void CanvasButton::focusInEvent(QFocusEvent* event) {
    // Like a focus-visible ring: a click does not light it, Tab does.
    if (event->reason() == Qt::MouseFocusReason)
        m_focusRing = false;
    else if (event->reason() != Qt::ActiveWindowFocusReason)
        m_focusRing = true;
    update();
    QAbstractButton::focusInEvent(event);
}

void CanvasButton::focusOutEvent(QFocusEvent* event) {
    if (event->reason() != Qt::ActiveWindowFocusReason)
        m_focusRing = false;
    update();
    QAbstractButton::focusOutEvent(event);
}
