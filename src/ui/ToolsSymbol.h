#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// One symbol of the symbol table, drawn in a colour at a pixel size. Only a
// picture: assistive technology reads the text beside it.
class ToolsSymbol final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ToolsSymbol)

public:
    ToolsSymbol(const QString& name, const QColor& color, QWidget* parent = nullptr);

    [[nodiscard]] const QString& name() const { return m_name; }
    void setPixelSize(int size);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    QColor m_color;
    int m_size = 16;
};
