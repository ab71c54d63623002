#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// The small spinner beside a status that is still changing. It turns only
// while it is spinning and on screen.
class ToolsSpinner final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ToolsSpinner)

public:
    explicit ToolsSpinner(QWidget* parent = nullptr);

    [[nodiscard]] bool spinning() const { return m_spinning; }
    void setSpinning(bool spinning);
    // Its side in pixels.
    void setDiameter(int diameter);
    void setColor(const QColor& color);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void sync();

    QTimer m_timer;
    QColor m_color;
    int m_diameter = 14;
    int m_step = 0;
    bool m_spinning = false;
};
