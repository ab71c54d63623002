#pragma once

#include "bridge/ProcessRunner.h"

#include <QFile>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <future>
#include <memory>

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ffmpeg through our runner, not QProcess: QProcess's vfork child runs
// ThreadSanitizer's hooks on this process's memory, and TSan then refuses
// every later thread. The exit status, or -1 when it did not end in time.
inline int ffmpeg(const QStringList& arguments) {
    QMap<QString, QString> environment;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString& name : system.keys())
        environment.insert(name, system.value(name));
    const auto done = std::make_shared<std::promise<int>>();
    std::future<int> status = done->get_future();
    ProcessRunner runner;
    runner.run(
        QStringLiteral("/usr/bin/ffmpeg"), arguments, environment, [](const QString&) {},
        [done](int code) { done->set_value(code); });
    return status.wait_for(std::chrono::minutes(5)) == std::future_status::ready ? status.get() : -1;
}
