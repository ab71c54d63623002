#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <QStringView>

// The window's symbols: each name the window uses maps to a Material Icons
// ligature, drawn with that font.
namespace Symbols {

// The ligature for a symbol name; an empty string for a name not in the table.
[[nodiscard]] QString ligature(QStringView name);
// Every symbol name the table knows.
[[nodiscard]] QStringList names();
// The Material Icons font at `pixelSize`.
[[nodiscard]] QFont font(double pixelSize);

} // namespace Symbols
