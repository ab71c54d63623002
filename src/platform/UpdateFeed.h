#pragma once

#include <QUrl>

// Where the application's own update feed is: set at build time
// (TAPEWELL_APPCAST_URL), overridden by the environment variable of the same
// name. Empty when this build has none: then the package manager brings new
// versions and nothing checks.
namespace UpdateFeed {

[[nodiscard]] QUrl address();

} // namespace UpdateFeed
