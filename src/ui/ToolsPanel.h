#pragma once

#include <QFrame>

// One panel of the tools page: a rounded plate in the pages' surface colour
// with a thin outline. Its radius follows the page's scale.
class ToolsPanel final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ToolsPanel)

public:
    explicit ToolsPanel(QWidget* parent = nullptr);

    void setRadius(double radius);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_radius = 12;
};
