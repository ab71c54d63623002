#pragma once

#include <QRegularExpression>
#include <QSet>
#include <QString>

// File operations around a backend run: the link check, the private work
// folder, placing the finished file without overwriting, and the cleanup of
// old work folders.
namespace DownloadFiles {

// Work folders older than this are removed at start-up (7 days).
inline constexpr double keepOriginals = 604800.0;

// "Tapewell/Temporary" in the application support location; not created here.
QString temporaryRoot();

// Names of work folders; only matching folders are ever removed.
const QRegularExpression& workFolderPattern();

// The trimmed link; throws LinkError::invalidURL.
QString validatedURL(const QString& text);

// A fresh work folder with its "tmp" subfolder. Throws LinkError::folderNotWritable
// when `destination` is not writable, FileError when creation fails.
QString createWork(const QString& destination, const QString& root = temporaryRoot());

// Moves `file` (which must lie inside `work`, hold at least one byte and have
// no control character in its path) into `destination` under a free name: the
// file's own, else numbered, shortened to fit when the number would make it too
// long. Throws LinkError::missingFile or FileError.
QString publish(const QString& file, const QString& work, const QString& destination);

// Removes work folders in `root` last modified more than `olderThan` seconds ago. Never throws.
void cleanTemporary(const QString& root, double olderThan, const QSet<QString>& keeping = {});

} // namespace DownloadFiles
