#pragma once

#include "bridge/BrowserSession.h"
#include "bridge/DownloadMode.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The located runtime: interpreter, backend script, ffmpeg and the complete
// environment every backend process runs in. Detected afresh on every use.
struct Toolchain {
    using Environment = QMap<QString, QString>;

    QString python;
    QString resources;
    QString ffmpeg;
    QString backend;
    Environment environment;

    // Prefers the resource runtime beside the script, then the system tools
    // found in `programFolders`. Nothing when no complete runtime exists.
    static std::optional<Toolchain> detect(const std::optional<QString>& backend = std::nullopt);
    static std::optional<Toolchain> detect(const std::optional<QString>& backend,
                                           const QStringList& programFolders);

    // The folders searched for yt-dlp and ffmpeg, in order; also the PATH of system-tools runs.
    static QStringList defaultProgramFolders();

    // The backend's argument list, without the interpreter itself.
    QStringList arguments(const QString& url, DownloadMode mode, const QString& work, BrowserSession browser,
                          bool keepAV1) const;

    bool operator==(const Toolchain&) const = default;
};
