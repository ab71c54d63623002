#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

// Text of the console, in canvas units: fonts are sized in units and drawn by
// painters that carry the canvas scale.
namespace CanvasText {

// The console's text face. `tracking` is extra space after each letter, in units.
[[nodiscard]] QFont font(double size, QFont::Weight weight = QFont::Normal, double tracking = 0.0);
// The system's monospaced face.
[[nodiscard]] QFont mono(double size, QFont::Weight weight = QFont::Normal, double tracking = 0.0);

// The advance of one line of `text`, in units.
[[nodiscard]] double width(const QFont& font, const QString& text);

// One line in `rect`, shrunk as a whole (down to `minimumScale`) when it is
// too wide, and elided beyond that.
void drawFitted(QPainter& painter, const QRectF& rect, const QString& text, Qt::Alignment alignment,
                double minimumScale);

} // namespace CanvasText
