#pragma once

#include <QPalette>

class QWidget;

// The dark look of every window and sheet that sits over the console,
// whatever the desktop's own theme: the page colours of TWTheme.
namespace DarkPalette {

[[nodiscard]] QPalette palette();
// Gives `widget` (and so its children) the dark palette.
void apply(QWidget* widget);
// Makes it the application's palette, so alerts, menus and every window the
// desktop layer opens are dark too; the console draws its own colours.
void applyToApplication();

} // namespace DarkPalette
