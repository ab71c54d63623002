#pragma once

#include "skins/SkinTheme.h"

#include <algorithm>

// The skin's one glow control as the lights use it.
namespace GlowLevels {

// Light opacities are written for the default strength 0.6; this scales them.
[[nodiscard]] inline double factor(const SkinTheme& theme) {
    return theme.glow.strength / 0.6;
}

// Pulse speed; never zero or negative, which would stop or run a breath backwards.
[[nodiscard]] inline double speed(const SkinTheme& theme) {
    return std::max(theme.glow.speed, 0.1);
}

} // namespace GlowLevels
