#pragma once

#include "ui/CanvasButton.h"

#include <QColor>
#include <QFont>
#include <QSizeF>
#include <QString>

#include <functional>

class ConsoleContext;

// A plain button on one of the console's screens: a word (and perhaps a
// symbol before it) in one colour, no key-cap. Drawn in canvas units; its
// owner places it.
class ScreenButton final : public CanvasButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScreenButton)

public:
    // The colour of the label, asked at every paint so that a skin change shows at once.
    using Ink = std::function<QColor()>;

    ScreenButton(ConsoleContext* context, QWidget* parent = nullptr);

    // `font` is sized in canvas units.
    void setLabel(const QString& text, const QFont& font, Ink ink);
    void setSymbol(const QString& symbol, double size);

    // The label's own size in canvas units, padding included.
    [[nodiscard]] QSizeF canvasSize() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont m_font;
    Ink m_ink;
    QString m_symbol;
    double m_symbolSize = 0;
};
