// Renders named scenes of the real console window into PNGs, offscreen, for
// every built-in skin or one:
//
//   snapshot <output folder> [--skin ID]
//
// Each scene is reached through the stores' own operations, with a stand-in
// backend (snapshot/backend.py) whose links say what each run does, and
// thumbnails served from 127.0.0.1. HOME, the XDG folders and the settings
// live in a temporary folder, so the user's files are never touched. Files
// are named <skin>-<scene>.png; the idle scene is also drawn at device pixel
// ratio 2 (<skin>-idle@2x.png) by a second run of the tool with
// QT_SCALE_FACTOR=2.

#include "app/WindowChrome.h"
#include "bridge/Toolchain.h"
#include "catalogue/PlatformCatalog.h"
#include "engine/EngineUpdateStore.h"
#include "preview/PreviewStore.h"
#include "queue/DownloadStore.h"
#include "skins/SkinStore.h"
#include "ui/ContentView.h"
#include "ui/QueueScreen.h"

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QListView>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRadialGradient>
#include <QScrollBar>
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

using namespace Qt::StringLiterals;

namespace {

// A function-local static, so every caller writes to one stream on stderr, created on the first
// call.
QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

// Runs the event loop's pending work until `done` or the time is up. The tool
// has no event loop of its own running, so this never nests one.
bool waitUntil(const std::function<bool()>& done, int milliseconds = 20000) {
    // The condition is checked before the deadline, so a scene that is already in place returns
    // true at once, even with no time left; false only comes from the deadline running out while
    // `done` is still false.
    const QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Each pass lets Qt work for at most 50 ms. The short sleep keeps the loop from spinning
        // while the backend process or the thumbnail server is still answering.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    return true;
}

// Unlike waitUntil, this runs for the full time whatever the state is. It gives layouts, repaints
// and queued signals a fixed time to land before a grab or a scroll.
void settle(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// A made-up video still: sky, sun and water in one palette per name.
QByteArray still(int hue) {
    // A 640×360 picture whose colours all come from `hue`, with each offset wrapped by % 360 so it
    // stays a valid HSV hue. For example, hue 220 gives a sky from 220 to 250 and water from 60 to
    // 70, because (220 + 200) % 360 is 60.
    QImage image(640, 360, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 220);
    sky.setColorAt(0, QColor::fromHsv(hue, 120, 90));
    sky.setColorAt(1, QColor::fromHsv((hue + 30) % 360, 160, 240));
    painter.fillRect(image.rect(), sky);
    QRadialGradient sun(420, 200, 70);
    sun.setColorAt(0, QColor(255, 240, 200));
    sun.setColorAt(1, QColor(255, 200, 120, 0));
    painter.setBrush(sun);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(420, 200), 70, 70);
    QLinearGradient water(0, 220, 0, 360);
    water.setColorAt(0, QColor::fromHsv((hue + 200) % 360, 140, 120));
    water.setColorAt(1, QColor::fromHsv((hue + 210) % 360, 160, 40));
    painter.fillRect(QRect(0, 220, 640, 140), water);
    painter.setBrush(QColor(20, 20, 30));
    // A dark hull, then a thin mast above it, drawn in the same colour.
    painter.drawPolygon(QPolygonF({{60, 230}, {200, 230}, {180, 250}, {80, 250}}));
    painter.fillRect(QRectF(125, 150, 4, 80), QColor(20, 20, 30));
    // Painting ends before the image is encoded, so every stroke is in the saved bytes.
    painter.end();
    QByteArray png;
    // The PNG is encoded into memory and returned as bytes, ready to be sent as a response body.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Serves the stills on 127.0.0.1: GET /<hue>.png.
class StillServer final : public QObject {
public:
    StillServer() {
        // Each connection is read once, on its first full line, and answered with one PNG. Nothing
        // else of the request is read.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    // readyRead can fire before the request line is complete; the handler returns
                    // and waits for the next chunk.
                    if (!socket->canReadLine())
                        return;
                    const QList<QByteArray> request = socket->readLine().split(' ');
                    const QByteArray path = request.value(1);
                    // "GET /220.png HTTP/1.1" splits on spaces to "/220.png". The bytes between
                    // the slash and the dot, "220", become the hue. A path that is not a number
                    // gives 0, and "/400.png" gives 40 after % 360.
                    const QByteArray body = still(path.mid(1, path.indexOf('.') - 1).toInt() % 360);
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n"
                                  "Content-Length: " +
                                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    // The whole response goes out in one write, followed by a close, so the client
                    // reads to the end of the stream. Both connections use the socket as their
                    // context, so they end when deleteLater removes it.
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // Port 0 lets the system pick any free loopback port. A failure is only reported:
        // construction goes on, and no thumbnails are served.
        if (!m_server.listen(QHostAddress::LocalHost))
            err() << "snapshot: no loopback port for thumbnails\n";
    }
    [[nodiscard]] QString url(int hue) const {
        return u"http://127.0.0.1:%1/%2.png"_s.arg(m_server.serverPort()).arg(hue);
    }

private:
    QTcpServer m_server;
};

// The application's four models and its window, on temporary folders.
class World {
public:
    // Members start in the order they are declared, so the temporary folder exists before the
    // settings file is opened inside it. They are destroyed in reverse order, so the window and
    // stores go before the settings they were given, and the folder goes last.
    World(const QString& root, const QString& skin)
        : m_dir(root + u"/world-XXXXXX"_s)
        , m_settings(m_dir.filePath(u"settings.ini"_s), QSettings::IniFormat) {
        // QDir::home() follows HOME, which isolate() has already pointed into the temporary root.
        // The destination therefore never reaches the user's real Downloads folder.
        const QString downloads = QDir::home().filePath(u"Downloads"_s);
        QDir().mkpath(downloads);
        m_settings.setValue(u"destination"_s, downloads);

        Toolchain tools;
        tools.python = u"/usr/bin/python3"_s;
        // The backend script and its resources come from the snapshot folder fixed at build time.
        // Python and ffmpeg are taken from fixed system paths.
        tools.backend = QStringLiteral(TAPEWELL_SNAPSHOT_DIR "/backend.py");
        tools.resources = QFileInfo(tools.backend).path();
        tools.ffmpeg = u"/usr/bin/ffmpeg"_s;
        const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
        // The process environment is copied as it stands now, with the private HOME and XDG
        // folders, so the backend sees the same isolation.
        for (const QString& name : system.keys())
            tools.environment.insert(name, system.value(name));
        // The lambda ignores its argument and returns its own copy of the same toolchain for every
        // request.
        store = std::make_unique<DownloadStore>(std::nullopt, &m_settings, true, m_dir.filePath(u"work"_s),
                                                [tools](const std::optional<QString>&) { return tools; });
        catalog = std::make_unique<PlatformCatalog>();
        updates = std::make_unique<EngineUpdateStore>();
        // Skins get their own folder for each world. `skin` is the one shown first; main switches
        // to the others later.
        skins = std::make_unique<SkinStore>(&m_settings, SkinStore::defaultBuiltInFolder(),
                                            m_dir.filePath(u"Skins"_s), skin);
        window = std::make_unique<WindowChrome>(skins.get());
        // A raw pointer is kept so that scenes can change pages and find child widgets. It is
        // handed to the window, not deleted here.
        content = new ContentView(*store, *catalog, *updates, *skins);
        window->setContent(content);
        window->show();
        // The window is shown and given time to lay out before any scene starts to change the
        // stores.
        settle(300);
    }

    QImage shot() {
        settle(150);
        // grab() renders the widget tree into a pixmap. It works with the offscreen platform that
        // isolate() chooses.
        return window->grab().toImage();
    }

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
QString link(const StillServer& stills, const QString& run, const QString& title, int hue,
             const QList<std::pair<QString, QString>>& more = {}) {
    QUrl url(u"https://video.example/watch"_s);
    QUrlQuery query;
    query.addQueryItem(u"v"_s, QString::number(hue));
    query.addQueryItem(u"run"_s, run);
    query.addQueryItem(u"title"_s, title);
    query.addQueryItem(u"thumb"_s, stills.url(hue));
    for (const auto& [key, value] : more) {
        // Keys in `more` replace any item already there, so "thumb" can be redirected. New keys,
        // such as "creator", are simply added.
        query.removeAllQueryItems(key);
        query.addQueryItem(key, value);
    }
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

struct Scene {
    // The name is also the middle part of the output file name.
    QString name;
    // Brings the world to the scene; false when it did not get there in time.
    std::function<bool(World&, const StillServer&)> reach;
};

QList<Scene> scenes() {
    // Scenes run in this order. main gives each one a fresh World, so no scene inherits the queue
    // of another.
    return {
        {u"idle"_s, [](World&, const StillServer&) { return true; }},
        {u"link-preview-loading"_s,
         [](World& world, const StillServer&) {
             // This link has no thumbnail. The wait ends as soon as loading begins, so the grab
             // catches the loading state rather than its result.
             world.store->setLink(u"https://video.example/watch?v=h4rb0ur&run=loading"_s);
             return waitUntil([&world] { return world.store->preview()->loading(); });
         }},
        {u"downloading"_s,
         [](World& world, const StillServer& stills) {
             world.store->add(link(stills, u"progress"_s, u"Harbour at dawn"_s, 20));
             world.store->add(link(stills, u"wait"_s, u"Night ferry to the islands"_s, 220));
             world.store->add(link(stills, u"wait"_s, u"Market morning"_s, 40));
             // All three conditions must hold at once: progress is 0.45, two items are waiting,
             // and every item has its info and its thumbnail.
             return waitUntil([&world] {
                 const DownloadStore& store = *world.store;
                 return store.progress() && qFuzzyCompare(*store.progress(), 0.45) && store.waiting() == 2 &&
                        std::all_of(store.items().cbegin(), store.items().cend(),
                                    [&store](const QueueItem& item) {
                                        return item.hasInfo && store.thumbnails().contains(item.id());
                                    });
             });
         }},
        {u"failed"_s,
         [](World& world, const StillServer& stills) {
             world.store->setLink(link(stills, u"fail"_s, u"Harbour at dawn"_s, 20));
             // The link is set and started straight away, without being queued first.
             world.store->start();
             return waitUntil([&world] { return !world.store->busy() && world.store->errorMessage(); });
         }},
        {u"saved"_s,
         [](World& world, const StillServer& stills) {
             world.store->setLink(link(stills, u"save"_s, u"Harbour at dawn"_s, 20));
             world.store->start();
             return waitUntil([&world] { return !world.store->busy() && world.store->result(); });
         }},
        {u"queue-states"_s,
         [](World& world, const StillServer& stills) {
             // The first item is stopped while the others wait and learn their titles; the
             // queue then saves one, fails one and runs one, and the last one waits.
             DownloadStore& store = *world.store;
             store.add(link(stills, u"wait"_s, u"Market morning"_s, 40));
             store.add(link(stills, u"save"_s, u"Harbour at dawn"_s, 20));
             store.add(link(stills, u"fail"_s, u"Night ferry to the islands"_s, 220));
             store.add(link(stills, u"progress"_s, u"Lighthouse keepers"_s, 300));
             store.add(link(stills, u"wait"_s, u"The long way round"_s, 180,
                            {{u"creator"_s, u"Harbour Radio"_s}, {u"duration"_s, u"3725"_s}}));
             if (!waitUntil([&store] {
                     return store.items().size() == 5 &&
                            std::all_of(store.items().cbegin() + 1, store.items().cend(),
                                        [&store](const QueueItem& item) {
                                            return item.hasInfo && store.thumbnails().contains(item.id());
                                        });
                 }))
                 return false;
             store.cancel();
             if (!waitUntil([&store] { return store.paused(); }))
                 return false;
             store.start();
             return waitUntil(
                 [&store] { return store.progress() && qFuzzyCompare(*store.progress(), 0.45); });
         }},
        {u"queue-5000"_s,
         [](World& world, const StillServer&) {
             // The whole playlist is taken; the list is looked at in its middle.
             world.store->desktop.ask = [](const Desktop::Question&, const Desktop::Answer& answer) {
                 answer(0);
             };
             world.store->add(
                 u"https://video.example/playlist?list=reels&run=playlist&count=5000&title=Harbour%20reel"_s);
             // The check needs all 5000 items to be present while the store is still busy, so the
             // list is drawn mid-run.
             if (!waitUntil([&world] { return world.store->items().size() == 5000 && world.store->busy(); }))
                 return false;
             auto* queue = world.content->findChild<QueueScreen*>();
             if (!queue)
                 return false;
             settle(200);
             QScrollBar* bar = queue->list()->verticalScrollBar();
             // Halfway through the scroll range, e.g. 0..100000 gives 50000. The settle before it
             // lets the list size its range first.
             bar->setValue((bar->minimum() + bar->maximum()) / 2);
             return true;
         }},
        {u"preview-picture"_s,
         [](World& world, const StillServer& stills) {
             world.store->setLink(link(stills, u"preview"_s, u"Harbour at dawn"_s, 20));
             return waitUntil([&world] { return world.store->preview()->image().has_value(); });
         }},
        {u"preview-no-thumbnail"_s,
         [](World& world, const StillServer& stills) {
             // Nothing answers at the thumbnail's address.
             world.store->setLink(link(stills, u"preview"_s, u"Night ferry to the islands"_s, 220,
                                       {{u"thumb"_s, u"http://127.0.0.1:9/none.png"_s}}));
             return waitUntil([&world] {
                 const PreviewStore& preview = *world.store->preview();
                 return preview.metadata() && !preview.loading() && !preview.imageLoading();
             });
         }},
        {u"sites"_s,
         [](World& world, const StillServer&) {
             world.content->setPage(WorkspacePage::sites);
             // The page is switched either way. The scene only counts as reached if the catalogue
             // has extractors to show.
             return !world.catalog->extractors().isEmpty();
         }},
        {u"updates"_s,
         [](World& world, const StillServer&) {
             world.content->setPage(WorkspacePage::updates);
             return true;
         }},
    };
}

// Private HOME and XDG folders, before anything reads them.
void isolate(const QString& root) {
    // Each of these six variables points to root/<NAME>. The folders are made owner-only, which
    // the XDG base directory rules require for XDG_RUNTIME_DIR.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                             "XDG_RUNTIME_DIR"}) {
        const QString folder = root + u'/' + QLatin1String(name);
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(name, folder.toUtf8());
    }
    // Variables the caller has already set win for resources and platform. The offscreen platform
    // is the default, so no window reaches a display.
    qputenv("TAPEWELL_REDUCE_MOTION", "1");
    if (qEnvironmentVariableIsEmpty("TAPEWELL_RESOURCES"))
        qputenv("TAPEWELL_RESOURCES", TAPEWELL_RESOURCES_DIR);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace

int main(int argc, char* argv[]) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    // The value is the argument right after the first occurrence of `name`. A flag given as the
    // last argument, with no value, gives nullopt.
    const auto value = [&args](const QString& name) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? std::optional(args.at(at + 1)) : std::nullopt;
    };
    // The output folder must come first; a leading flag is a usage error and exits with 2.
    if (args.isEmpty() || args.first().startsWith(u'-')) {
        std::fputs("usage: snapshot <output folder> [--skin ID]\n", stderr);
        return 2;
    }
    const QString output = QDir(args.first()).absolutePath();
    const std::optional<QString> onlySkin = value(u"--skin"_s);
    // The second run: one scene, one suffix, at whatever scale the environment gives.
    const std::optional<QString> onlyScene = value(u"--scene"_s);
    const QString suffix = value(u"--suffix"_s).value_or(QString());

    // The temporary root is removed when main returns, together with every world folder made under
    // it.
    QTemporaryDir root;
    if (!root.isValid()) {
        std::fputs("snapshot: no temporary folder\n", stderr);
        return 1;
    }
    // This must come before QApplication, which reads the platform and the home folders when it is
    // built.
    isolate(root.path());

    QApplication app(argc, argv);
    QApplication::setOrganizationName(u"Tapewell"_s);
    QApplication::setApplicationName(u"Tapewell"_s);
    if (!QDir().mkpath(output)) {
        err() << "snapshot: cannot create " << output << "\n";
        return 1;
    }

    QStringList skinIDs;
    {
        // A throwaway store, with its own settings and folder, lists the built-in skins. It is
        // gone at the closing brace, before any world is made.
        QSettings probe(root.filePath(u"probe.ini"_s), QSettings::IniFormat);
        const SkinStore skins(&probe, SkinStore::defaultBuiltInFolder(), root.filePath(u"probe-skins"_s));
        for (const SkinEntry& entry : skins.entries()) {
            if (!onlySkin || entry.id == *onlySkin)
                skinIDs.append(entry.id);
        }
    }
    if (skinIDs.isEmpty()) {
        err() << "snapshot: no such skin" << (onlySkin ? u" "_s + *onlySkin : QString()) << "\n";
        return 1;
    }

    StillServer stills;
    int failures = 0;
    // One world per scene, started with the first skin. The scene is reached once, then drawn in
    // every skin, and the world is destroyed at the end of the pass.
    for (const Scene& scene : scenes()) {
        if (onlyScene && scene.name != *onlyScene)
            continue;
        World world(root.path(), skinIDs.first());
        // A scene that is not reached is still drawn and counted, so every expected file exists
        // and the run still fails.
        if (!scene.reach(world, stills)) {
            err() << "snapshot: scene " << scene.name << " was not reached; drawn as it stands\n";
            ++failures;
        }
        for (const QString& id : skinIDs) {
            world.skins->select(id, false);
            const QString file = QDir(output).filePath(id + u'-' + scene.name + suffix + u".png"_s);
            if (!world.shot().save(file)) {
                err() << "snapshot: cannot write " << file << "\n";
                ++failures;
                continue;
            }
            // Each written path is printed on stdout, one per line.
            std::printf("%s\n", qPrintable(file));
        }
    }

    // The child is given --scene, so it skips this block and does not start another child.
    if (!onlyScene) {
        // Device pixel ratio 2 needs a process whose screen has it from the start.
        QProcess twice;
        // The current environment, with the private HOME, is passed on. The child still makes and
        // isolates its own temporary root.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_SCALE_FACTOR"_s, u"2"_s);
        twice.setProcessEnvironment(environment);
        // The child's printed paths and errors appear on this process's stdout and stderr.
        twice.setProcessChannelMode(QProcess::ForwardedChannels);
        QStringList again{output, u"--scene"_s, u"idle"_s, u"--suffix"_s, u"@2x"_s};
        if (onlySkin)
            again << u"--skin"_s << *onlySkin;
        twice.start(QCoreApplication::applicationFilePath(), again);
        // The child has 300000 ms, five minutes. A timeout, a crash or a nonzero exit each count
        // as one failure.
        if (!twice.waitForFinished(300000) || twice.exitStatus() != QProcess::NormalExit ||
            twice.exitCode() != 0)
            ++failures;
    }
    // The exit code is 0 only if every scene was reached and every file, including the second
    // run's, was written.
    return failures == 0 ? 0 : 1;
}
