/*
 * Gives self-painted buttons their shared behaviour: hover state from enter and leave events, a
 * focus ring only for non-mouse focus, and activation on Return and Enter. setHover is the one
 * path for hover changes: it repaints, emits hoverChanged, then calls the hoverSet hook.
 */
#include "ui/PaintedButton.h"

#include <QKeyEvent>

PaintedButton::PaintedButton(QWidget* parent)
    : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover, true);
}

void PaintedButton::setHover(bool hover) {
    if (m_hover == hover)
        return;
    m_hover = hover;
    update();
    Q_EMIT hoverChanged(hover);
    hoverSet();
}

void PaintedButton::enterEvent(QEnterEvent* event) {
    setHover(true);
    QAbstractButton::enterEvent(event);
}

void PaintedButton::leaveEvent(QEvent* event) {
    setHover(false);
    QAbstractButton::leaveEvent(event);
}

void PaintedButton::keyPressEvent(QKeyEvent* event) {
    // The keypad modifier is masked out, so the keypad's Enter counts as a plain key press.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (m_returnKey != ReturnKey::ignored && plain &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // A disabled button still swallows the key, so Return does not reach the parent, for
        // example a dialog's default button.
        if (isEnabled())
            m_returnKey == ReturnKey::animatesClick ? animateClick() : click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void PaintedButton::focusInEvent(QFocusEvent* event) {
    // Like a focus-visible ring: a click does not light it, Tab does.
    if (event->reason() == Qt::MouseFocusReason)
        m_focusRing = false;
    else if (event->reason() != Qt::ActiveWindowFocusReason)
        m_focusRing = true;
    update();
    QAbstractButton::focusInEvent(event);
}

// Window deactivation leaves the ring flag alone, so the ring comes back when the window is active
// again.
void PaintedButton::focusOutEvent(QFocusEvent* event) {
    if (event->reason() != Qt::ActiveWindowFocusReason)
        m_focusRing = false;
    update();
    QAbstractButton::focusOutEvent(event);
}
