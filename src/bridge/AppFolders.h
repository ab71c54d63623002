#pragma once

#include <QString>

#include <optional>

// Where the application's folders are on this platform. Computed, never created.
namespace AppFolders {

// The per-user support folder ("Tapewell" in the application data location).
QString support();

// The application's read-only resources: $TAPEWELL_RESOURCES, else the macOS
// bundle's Resources, else <exe>/../share/tapewell, else the build tree's resources/.
std::optional<QString> resources();

// The user's Downloads folder, else the home folder.
QString downloads();

} // namespace AppFolders
