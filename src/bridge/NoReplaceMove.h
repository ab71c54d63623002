#pragma once

#include <QString>

// Moving a file into place without ever replacing what is there, also when
// something appears at the target between a check and the move.
namespace NoReplaceMove {

enum class Result { moved, targetExists };

// Renames `from` to `to`, or copies and removes it across file systems. Gives
// targetExists, touching nothing, when anything (also a dangling symbolic link)
// is at `to`. Other failures throw FileError with the system's message; `from`
// then stays where it was.
Result move(const QString& from, const QString& to);

} // namespace NoReplaceMove
