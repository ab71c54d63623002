#pragma once

#include <QColor>

// Fixed, skin-independent constants of the screens and pages. Every other
// colour comes from the current skin.
namespace TWTheme {

inline constexpr double padding = 24;
inline QColor accent() { return QColor::fromRgbF(1.0f, 0.36f, 0.08f); }
inline QColor surface() { return QColor::fromRgbF(0.11f, 0.12f, 0.14f); }
inline QColor rail() { return QColor::fromRgbF(0.075f, 0.08f, 0.09f); }
inline QColor line() { return QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.19f); }
inline QColor quiet() { return QColor::fromRgbF(0.72f, 0.74f, 0.78f); }
inline QColor signal() { return QColor::fromRgbF(1.0f, 0.52f, 0.27f); }

} // namespace TWTheme
