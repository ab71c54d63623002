/*
 * Works out, and never creates, the per-user support folder, the resources folder and the
 * downloads folder.
 */
#include "bridge/AppFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace AppFolders {

QString support() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Tapewell");
}

std::optional<QString> resources() {
    // The environment variable wins outright; its path is only cleaned, not checked.
    const QString overridden = qEnvironmentVariable("TAPEWELL_RESOURCES");
    if (!overridden.isEmpty())
        return QDir::cleanPath(overridden);
    // Without an application object the executable's folder is unknown, so no candidate can be
    // tried.
    if (!QCoreApplication::instance())
        return std::nullopt;
    const QDir exe(QCoreApplication::applicationDirPath());
    // Candidates are tried in order relative to the executable's folder, and the first existing
    // one is returned with links resolved.
    for (const QString& candidate :
         {QStringLiteral("../Resources"), QStringLiteral("../share/tapewell"), QStringLiteral("resources")}) {
        const QFileInfo info(exe.filePath(candidate));
        if (info.isDir())
            return info.canonicalFilePath();
    }
    return std::nullopt;
}

QString downloads() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return folder.isEmpty() ? QDir::homePath() : folder;
}

} // namespace AppFolders
