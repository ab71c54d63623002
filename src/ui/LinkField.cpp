#include "ui/LinkField.h"

#include "ui/CanvasText.h"
#include "ui/ConsoleContext.h"
#include "ui/ScreenInk.h"

#include <QFocusEvent>
#include <QFontInfo>
#include <QPalette>

#include <cmath>

using namespace Qt::StringLiterals;

LinkField::LinkField(ConsoleContext* context, QWidget* parent)
    : QLineEdit(parent)
    , m_context(context) {
    setFrame(false);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setFocusPolicy(Qt::StrongFocus);
    // A dropped link is queued by the window, not typed into the field.
    setAcceptDrops(false);
    setPlaceholderText(tr("Paste your link here…"));
    // The console's face; whoever places the field scales its size.
    setFont(CanvasText::font(fontSize));
    applyTheme();
    applyMargins();
    if (context)
        connect(context, &ConsoleContext::themeChanged, this, &LinkField::applyTheme);
}

void LinkField::applyTheme() {
    const SkinTheme theme = m_context ? m_context->theme() : SkinTheme();
    QPalette colors = palette();
    // A light skin's dark ink would vanish in the dark field.
    const QColor ink = ScreenInk::legible(theme.color(u"ink"_s), theme.color(u"field"_s));
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // The well is the artwork's: the field itself paints no background.
        colors.setColor(group, QPalette::Base, Qt::transparent);
        colors.setColor(group, QPalette::Window, Qt::transparent);
        colors.setColor(group, QPalette::Text, ink);
        colors.setColor(group, QPalette::PlaceholderText, theme.color(u"inkQuiet"_s));
        QColor selection = theme.color(u"fieldEdge"_s);
        selection.setAlphaF(0.45f);
        colors.setColor(group, QPalette::Highlight, selection);
        colors.setColor(group, QPalette::HighlightedText, ink);
    }
    setPalette(colors);
}

void LinkField::applyMargins() {
    // A little air after the link symbol, in proportion to the text size.
    const int margin = static_cast<int>(std::lround(QFontInfo(font()).pixelSize() * 0.15));
    setTextMargins(margin, 0, margin, 0);
}

void LinkField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    Q_EMIT focusChanged(true);
}

void LinkField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    Q_EMIT focusChanged(false);
}

void LinkField::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange)
        applyMargins();
    QLineEdit::changeEvent(event);
}
