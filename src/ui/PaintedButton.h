#pragma once

#include <QAbstractButton>

// What every button the window paints itself shares: it tracks the pointer
// over it, shows a focus ring only for focus that came from the keyboard (a
// click does not light it), and clicks on Return and Enter as well as Space.
class PaintedButton : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaintedButton)

public:
    // What Return and Enter do on a focused button.
    enum class ReturnKey { ignored, clicks, animatesClick };

    explicit PaintedButton(QWidget* parent = nullptr);

    [[nodiscard]] bool hovered() const { return m_hover; }
    // Whether the focus ring shows: focus that came from the keyboard.
    [[nodiscard]] bool focusRingShown() const { return m_focusRing && hasFocus(); }

Q_SIGNALS:
    void hoverChanged(bool hovered);

protected:
    void setReturnKey(ReturnKey key) { m_returnKey = key; }
    void setHover(bool hover);
    // Called after hoverChanged is emitted.
    virtual void hoverSet() {}

    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_hover = false;
    bool m_focusRing = false;
    ReturnKey m_returnKey = ReturnKey::clicks;
};
