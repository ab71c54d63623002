#pragma once

// What every snapshot scene works with: the application's models and its
// window on temporary folders, a stand-in backend, pictures served from
// 127.0.0.1, and helpers that wait without nesting an event loop.

#include "StillServer.h"
#include "app/WindowChrome.h"
#include "bridge/Toolchain.h"
#include "catalogue/PlatformCatalog.h"
#include "engine/EngineUpdateStore.h"
#include "preview/PreviewStore.h"
#include "queue/DownloadStore.h"
#include "skins/SkinStore.h"
#include "ui/ContentView.h"

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRadialGradient>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QUrlQuery>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

// One tool's private header: its sources share the literal suffixes.
using namespace Qt::StringLiterals;

inline QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

// Runs the event loop's pending work until `done` or the time is up. The tool
// has no event loop of its own running, so this never nests one.
inline bool waitUntil(const std::function<bool()>& done, int milliseconds = 20000) {
    const QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    return true;
}

inline void settle(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// The application's four models and its window, on temporary folders.
class World {
public:
    World(const QString& root, const QString& skin)
        : m_dir(root + u"/world-XXXXXX"_s)
        , m_settings(m_dir.filePath(u"settings.ini"_s), QSettings::IniFormat) {
        const QString downloads = QDir::home().filePath(u"Downloads"_s);
        QDir().mkpath(downloads);
        m_settings.setValue(u"destination"_s, downloads);

        Toolchain tools;
        tools.python = u"/usr/bin/python3"_s;
        tools.backend = QStringLiteral(TAPEWELL_SNAPSHOT_DIR "/backend.py");
        tools.resources = QFileInfo(tools.backend).path();
        tools.ffmpeg = u"/usr/bin/ffmpeg"_s;
        const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
        for (const QString& name : system.keys())
            tools.environment.insert(name, system.value(name));
        store = std::make_unique<DownloadStore>(std::nullopt, &m_settings, true, m_dir.filePath(u"work"_s),
                                                [tools](const std::optional<QString>&) { return tools; });
        catalog = std::make_unique<PlatformCatalog>();
        updates = std::make_unique<EngineUpdateStore>();
        skins = std::make_unique<SkinStore>(&m_settings, SkinStore::defaultBuiltInFolder(),
                                            m_dir.filePath(u"Skins"_s), skin);
        window = std::make_unique<WindowChrome>(skins.get());
        content = new ContentView(*store, *catalog, *updates, *skins);
        window->setContent(content);
        window->show();
        settle(300);
    }

    // The console with whatever floats over it: sheets, alerts and menus.
    QImage shot();

private:
    QTemporaryDir m_dir;
    QSettings m_settings;

public:
    std::unique_ptr<DownloadStore> store;
    std::unique_ptr<PlatformCatalog> catalog;
    std::unique_ptr<EngineUpdateStore> updates;
    std::unique_ptr<SkinStore> skins;
    std::unique_ptr<WindowChrome> window;
    ContentView* content = nullptr;
};

// A link the stand-in backend understands; `hue` names its thumbnail.
inline QString link(const StillServer& stills, const QString& run, const QString& title, int hue,
                    const QList<std::pair<QString, QString>>& more = {}) {
    QUrl url(u"https://video.example/watch"_s);
    QUrlQuery query;
    query.addQueryItem(u"v"_s, QString::number(hue));
    query.addQueryItem(u"run"_s, run);
    query.addQueryItem(u"title"_s, title);
    query.addQueryItem(u"thumb"_s, stills.url(hue));
    for (const auto& [key, value] : more) {
        query.removeAllQueryItems(key);
        query.addQueryItem(key, value);
    }
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}
struct Scene {
    QString name;
    // Brings the world to the scene; false when it did not get there in time.
    std::function<bool(World&, const StillServer&)> reach;
    // What the picture shows; empty for the console with what floats over it.
    std::function<QImage(World&)> shot = {};
};

// Each scenes file registers its list with TAPEWELL_SCENES(order, function);
// lists run in ascending order.
bool registerScenes(int order, QList<Scene> (*make)());
[[nodiscard]] QList<Scene> allScenes();

#define TAPEWELL_SCENES(order, make)                                                                         \
    namespace {                                                                                              \
    [[maybe_unused]] const bool registered_##make = registerScenes(order, make);                             \
    }
