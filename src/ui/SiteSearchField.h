#pragma once

#include <QWidget>

class QAbstractButton;
class QLineEdit;

// The sites page's search field: a magnifying glass, the text, and a clear
// button while there is text. Its outline lights while it has focus; Escape
// empties it.
class SiteSearchField final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SiteSearchField)

public:
    explicit SiteSearchField(QWidget* parent = nullptr);

    [[nodiscard]] QLineEdit* lineEdit() const { return m_edit; }
    [[nodiscard]] QAbstractButton* clearButton() const { return m_clear; }
    [[nodiscard]] QString text() const;
    void setText(const QString& text);

    // Canvas units to pixels; sets the fonts and the height it asks for.
    void setScale(double scale);
    [[nodiscard]] QSize sizeHint() const override;

Q_SIGNALS:
    void textChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutChildren();

    QLineEdit* m_edit = nullptr;
    QAbstractButton* m_clear = nullptr;
    double m_scale = 1;
};
