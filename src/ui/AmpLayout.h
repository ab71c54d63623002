#pragma once

#include <QRectF>
#include <QSizeF>

#include <array>

// The console's fixed canvas, in canvas units (origin top-left, y down).
// Every control and screen sits at one of these rectangles.
namespace AMPLayout {

inline constexpr QSizeF size{1394, 1128};
inline constexpr QRectF chassis{9, 8, 1376, 1086};
inline constexpr QRectF preview{61, 235, 756, 557};
inline constexpr QRectF link{933, 251, 309, 58};
inline constexpr QRectF paste{1258, 247, 74, 68};
inline constexpr QRectF video{870, 373, 228, 75};
inline constexpr QRectF audio{1110, 373, 229, 75};
inline constexpr std::array<QRectF, 3> quality{QRectF{870, 510, 156, 77}, QRectF{1034, 510, 152, 77},
                                               QRectF{1194, 510, 145, 77}};
inline constexpr QRectF folder{868, 650, 339, 61};
inline constexpr QRectF change{1217, 650, 121, 61};
inline constexpr QRectF sites{861, 741, 237, 78};
inline constexpr QRectF updates{1110, 741, 236, 78};
inline constexpr QRectF download{246, 914, 903, 135};

// The other fixed places of the main window.
inline constexpr QRectF wordmark{81, 47, 640, 190};
inline constexpr QRectF decorLeft{811, 95, 300, 80};
inline constexpr QRectF decorMiddle{1053, 96, 300, 80};
inline constexpr QRectF decorRight{1252, 111, 300, 60};
inline constexpr QRectF linkSymbol{874, 252, 52, 58};
inline constexpr QRectF qualityLabel{877, 470, 300, 32};
inline constexpr QRectF downloadsLabel{878, 612, 200, 30};
inline constexpr QRectF statusStrip{87, 836, 694, 35};
inline constexpr QRectF idleTag{92, 846, 400, 20};
inline constexpr QRectF decorFooter{910, 839, 400, 40};
inline constexpr QRectF options{38, 942, 88, 108};
inline constexpr QRectF details{1260, 942, 96, 102};
inline constexpr QRectF emblem{674, 85, 88, 89};

// The raised panel of the sites and updates pages: 1280 x 817 centred at (700, 642.5).
inline constexpr QRectF pagePanel{700 - 640, 642.5 - 408.5, 1280, 817};

// Centres of the drawn window buttons (close, minimise, zoom).
inline constexpr std::array<double, 3> windowButtonX{38.3, 74.7, 110.8};
inline constexpr double windowButtonY = 32.5;

} // namespace AMPLayout
