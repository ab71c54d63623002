#pragma once

#include "ui/PaintedButton.h"

#include <QPointer>
#include <QRectF>

class ConsoleContext;
class QPainter;
class SkinTheme;

// What the console's drawn buttons share: a painted button drawn in canvas
// units from the context's skin.
class CanvasButton : public PaintedButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CanvasButton)

public:
    explicit CanvasButton(ConsoleContext* context, QWidget* parent = nullptr);

protected:
    [[nodiscard]] ConsoleContext* context() const;
    [[nodiscard]] const SkinTheme& theme() const;
    // Canvas units to pixels; 1 without a usable context.
    [[nodiscard]] double scale() const;
    // Sets up `painter` (begun on this button) to draw in canvas units; returns the frame.
    QRectF beginCanvas(QPainter& painter) const;
    // The skin changed; repaints unless overridden.
    virtual void contextChanged();

private:
    QPointer<ConsoleContext> m_context;
};
