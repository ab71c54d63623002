#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QDialog;
class QLabel;
class QPushButton;
class QWidget;

// The common look of the sheets over the console: the dark page palette, the
// console's typeface and plain-text labels in the sheets' fixed sizes.
namespace SheetStyle {

inline constexpr int padding = 28;
inline constexpr int headingSize = 22;
inline constexpr int bodySize = 14;
inline constexpr int buttonHeight = 30;

// Gives `sheet` the dark palette and the body font.
void prepare(QDialog* sheet);
// A sheet's push button, of a comfortable height.
[[nodiscard]] QPushButton* button(QWidget* parent, const QString& text);
// A word-wrapped plain-text label of `pixelSize`; without a colour, in the sheet's text colour.
[[nodiscard]] QLabel* label(QWidget* parent, const QString& text, int pixelSize,
                            QFont::Weight weight = QFont::Normal, const QColor& color = QColor());

} // namespace SheetStyle
