#pragma once

#include <QColor>
#include <QString>

class SkinTheme;

// Text colours for the console's screens. Skins colour their ink for the
// key-caps, and a light skin's dark ink vanishes on the dark screen well: a
// colour that does not stand out from the well is lightened, keeping its
// hue, until it does.
namespace ScreenInk {

// The least contrast ratio (WCAG) a screen text keeps against the well.
inline constexpr double minimumContrast = 4.5;

// The skin's colour for `role`, made legible on its screen well.
[[nodiscard]] QColor color(const SkinTheme& theme, const QString& role);
// `ink`, lightened (same hue) until it stands out from the opaque `ground`.
[[nodiscard]] QColor legible(const QColor& ink, const QColor& ground);
// The contrast ratio of two opaque colours, 1 to 21.
[[nodiscard]] double contrast(const QColor& a, const QColor& b);

} // namespace ScreenInk
