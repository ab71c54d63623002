#pragma once

#include "ui/AmpLayout.h"

#include <QtGlobal>

// The console window's sizes, in device-independent pixels. Heights follow
// the chassis's proportion so that the artwork fills the window exactly.
namespace AMPWindowMetrics {

inline constexpr int defaultWidth = 1040;
inline constexpr int defaultHeight =
    qRound(AMPLayout::chassis.height() * defaultWidth / AMPLayout::chassis.width());
inline constexpr int minimumWidth = 760;
inline constexpr int minimumHeight =
    qRound(AMPLayout::chassis.height() * minimumWidth / AMPLayout::chassis.width());

// The chassis's width-to-height ratio, and how far a window may stray from it
// before its height is corrected.
inline constexpr double aspect = AMPLayout::chassis.width() / AMPLayout::chassis.height();
inline constexpr double aspectTolerance = 0.003;

static_assert(defaultHeight == 821 && minimumHeight == 600);

} // namespace AMPWindowMetrics
