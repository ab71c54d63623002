#pragma once

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

// Gives this process a home and XDG folders inside `home`, and the offscreen
// platform unless another is asked for: a benchmark never reads or writes the
// user's files. Call before the application object exists.
inline void isolateBenchHome(const QTemporaryDir& home) {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        const QString folder = home.filePath(QString::fromLatin1(name));
        QDir().mkpath(folder);
        qputenv(name, folder.toUtf8());
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
