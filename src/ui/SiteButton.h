#pragma once

#include <QAbstractButton>

// The sites page's painted buttons: a tab, which carries a checkmark while
// selected and is announced as a page tab, or a plain outlined button.
// Drawn at the page's scale in the page's fixed colours.
class SiteButton final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SiteButton)

public:
    enum class Kind { tab, action };

    SiteButton(Kind kind, const QString& text, QWidget* parent = nullptr);

    [[nodiscard]] Kind kind() const { return m_kind; }
    // Canvas units to pixels; sets the font and the size it asks for.
    void setScale(double scale);
    [[nodiscard]] bool focusRingShown() const { return m_focusRing && hasFocus(); }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void checkStateSet() override;

private:
    [[nodiscard]] double markWidth() const;

    Kind m_kind;
    double m_scale = 1;
    bool m_focusRing = false;
    bool m_hover = false;
};
