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

// One second of H.264 video with AAC sound at `clip`, and a still picture at
// `thumb`; the ffmpeg exit status, 0 when both were made.
inline int makeClipAndThumbnail(const QString& clip, const QString& thumb) {
    using namespace Qt::StringLiterals;
    const int made = ffmpeg({u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                             u"testsrc=size=320x240:rate=25:duration=1"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                             u"sine=frequency=440:duration=1"_s, u"-c:v"_s, u"libx264"_s, u"-pix_fmt"_s,
                             u"yuv420p"_s, u"-c:a"_s, u"aac"_s, u"-shortest"_s, u"-movflags"_s, u"+faststart"_s,
                             clip});
    if (made != 0)
        return made;
    return ffmpeg({u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                   u"testsrc=size=640x360"_s, u"-frames:v"_s, u"1"_s, thumb});
}
