#pragma once

#include <QByteArray>
#include <QString>

// Reading files that users and other programs put in place (skins, their
// textures). Only a regular file is ever opened, so a FIFO cannot block the
// caller and a device cannot stream without end.
namespace RegularFile {

// The contents of the regular file at `path` (symbolic links followed), which
// must hold at most `maxBytes`. Throws FileError with the reason otherwise.
[[nodiscard]] QByteArray read(const QString& path, qint64 maxBytes);

} // namespace RegularFile
