#pragma once

#include "skins/SkinTheme.h"
#include "ui/CanvasTransform.h"

#include <QObject>

// What every piece of the console reads besides its own store: the current
// skin, whether lights animate, and how the canvas sits in the window. The
// content view owns one and keeps it current; the pieces repaint on its signals.
class ConsoleContext final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConsoleContext)

public:
    explicit ConsoleContext(QObject* parent = nullptr)
        : QObject(parent) {}

    [[nodiscard]] const SkinTheme& theme() const { return m_theme; }
    [[nodiscard]] bool animate() const { return m_animate; }
    [[nodiscard]] const CanvasTransform& transform() const { return m_transform; }
    [[nodiscard]] double scale() const { return m_transform.scale; }

    void setTheme(const SkinTheme& theme) {
        if (m_theme == theme)
            return;
        m_theme = theme;
        Q_EMIT themeChanged();
    }
    void setAnimate(bool animate) {
        if (m_animate == animate)
            return;
        m_animate = animate;
        Q_EMIT animateChanged();
    }
    void setTransform(const CanvasTransform& transform) {
        if (m_transform == transform)
            return;
        m_transform = transform;
        Q_EMIT transformChanged();
    }

Q_SIGNALS:
    void themeChanged();
    void animateChanged();
    void transformChanged();

private:
    SkinTheme m_theme;
    bool m_animate = false;
    CanvasTransform m_transform;
};
