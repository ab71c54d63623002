#pragma once

#include "bridge/Toolchain.h"

#include <QProcessEnvironment>
#include <QString>

// The scripted backend of the queue tests, run by the system's Python.
inline Toolchain fakeBackend() {
    Toolchain tools;
    tools.python = QStringLiteral("/usr/bin/python3");
    tools.backend = QStringLiteral(TAPEWELL_FIXTURES_DIR "/queue_backend.py");
    tools.resources = QStringLiteral(TAPEWELL_FIXTURES_DIR);
    tools.ffmpeg = QStringLiteral("/usr/bin/ffmpeg");
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString& name : system.keys())
        tools.environment.insert(name, system.value(name));
    return tools;
}
