#pragma once

// The application's reverse-DNS id: its desktop file, metainfo, D-Bus names
// and the single-instance socket all use it.
namespace AppId {

inline constexpr char id[] = "io.tapewell.Tapewell";

} // namespace AppId
