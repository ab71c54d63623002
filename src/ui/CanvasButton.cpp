/*
 * Base of the drawn console buttons: it holds a guarded pointer to the console context, repaints
 * when that context's theme or transform changes, and gives subclasses the theme, the scale and a
 * painter set up to draw in canvas units.
 */
#include "ui/CanvasButton.h"

#include "ui/ConsoleContext.h"

#include <QPainter>

namespace {

const SkinTheme& defaultTheme() {
    // Without a context, every such button draws with one shared built-in skin.
    static const SkinTheme theme;
    return theme;
}

} // namespace

CanvasButton::CanvasButton(ConsoleContext* context, QWidget* parent)
    : PaintedButton(parent)
    , m_context(context) {
    setReturnKey(ReturnKey::animatesClick);
    setAutoFillBackground(false);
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
    // A zero or negative scale falls back to 1, so beginCanvas never divides by it.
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
