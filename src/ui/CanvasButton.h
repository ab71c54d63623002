#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QRectF>

class ConsoleContext;
class QPainter;
class SkinTheme;

// What the console's drawn buttons share: a real focusable button painted in
// canvas units from the context's skin, which tracks hover and whether its
// focus came from the keyboard.
class CanvasButton : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CanvasButton)

public:
    explicit CanvasButton(ConsoleContext* context, QWidget* parent = nullptr);

    [[nodiscard]] bool hovered() const { return m_hover; }
    // Whether the focus ring shows: focus that came from the keyboard.
    [[nodiscard]] bool focusRingShown() const { return m_focusRing && hasFocus(); }

Q_SIGNALS:
    void hoverChanged(bool hovered);

protected:
    [[nodiscard]] ConsoleContext* context() const;
    [[nodiscard]] const SkinTheme& theme() const;
    // Canvas units to pixels; 1 without a usable context.
    [[nodiscard]] double scale() const;
    // Sets up `painter` (begun on this button) to draw in canvas units; returns the frame.
    QRectF beginCanvas(QPainter& painter) const;
    // Return and Enter click too (Space always does); on unless turned off.
    void setReturnClicks(bool clicks) { m_returnClicks = clicks; }
    void setHover(bool hover);

    // The skin changed; repaints unless overridden.
    virtual void contextChanged();
    // Called after hoverChanged is emitted.
    virtual void hoverSet() {}

    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QPointer<ConsoleContext> m_context;
    bool m_hover = false;
    bool m_focusRing = false;
    bool m_returnClicks = true;
};
