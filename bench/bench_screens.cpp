// What the console's screens cost, on the real window with real stores run
// by the scriptable fake backend:
//   - a queue of 5,000 items: building its model and its first paint, one
//     scroll step of one row, and one progress step of the running item
//     (which rows it repaints);
//   - the processor share of one core of the idle console with its static
//     playing, against the same console with the static switched off, and
//     which widgets the quiet console repaints, how often and at what cost.
//
//   bench_screens [--items N] [--seconds S] [--png <folder>]
//
// --png renders the screens' scenes in every built-in skin into <folder>
// (<skin>-<scene>.png, the screen and its bezel), so they can be looked at.

#include "BenchBackend.h"
#include "BenchClock.h"
#include "BenchHome.h"
#include "StillServer.h"
#include "bridge/Toolchain.h"
#include "catalogue/PlatformCatalog.h"
#include "engine/EngineUpdateStore.h"
#include "preview/PreviewStore.h"
#include "queue/DownloadStore.h"
#include "skins/SkinStore.h"
#include "ui/AmpLayout.h"
#include "ui/ConsoleContext.h"
#include "ui/ContentView.h"
#include "ui/QueueListModel.h"
#include "ui/QueueRowDelegate.h"
#include "ui/QueueScreen.h"
#include "ui/StaticScreen.h"
#include "ui/VideoPreviewView.h"

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QMap>
#include <QPaintEvent>
#include <QPainter>
#include <QProcessEnvironment>
#include <QScrollBar>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// One QTextStream over stdout, made on the first call and shared by every report, so all lines go
// out through the same buffer in the order they are written.
QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

// Processor time used by the calling thread alone, in milliseconds, read with the POSIX thread
// clock. The difference of two readings times work done on the main thread and leaves out the
// backend's other threads.
double threadMs() {
    return cpuMs(CLOCK_THREAD_CPUTIME_ID);
}

// Runs pending work until `done` or the time is up; the bench has no event loop running here.
bool waitUntil(const std::function<bool()>& done, int milliseconds = 60000) {
    // Each round handles pending events for at most 20 ms and then sleeps 2 ms, so timers, sockets
    // and the fake backend's runs can move on. It returns false once the deadline passes, by
    // default after 60 s, so the caller can report or skip.
    const QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

// Runs events for a fixed time whatever the state, unlike waitUntil. This lets layouts, paints and
// timers calm down before a measurement starts. For example, settle(200) gives about 200 ms of
// rounds, each sleeping 5 ms.
void settle(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// Adds the name under "event" and replaces any member already called that. For example,
// event("progress", {{"status","downloading"}}) gives {"status":"downloading","event":"progress"}.
QJsonObject event(const QString& name, QJsonObject members = {}) {
    members.insert(u"event"_s, name);
    return members;
}

// A "preview" event whose site is always "Loopback", with the thumbnail links turned into a JSON
// array of strings.
QJsonObject previewEvent(const QString& title, const QString& creator, double duration,
                         const QStringList& thumbs) {
    return event(u"preview"_s, {{u"title"_s, title},
                                {u"creator"_s, creator},
                                {u"site"_s, u"Loopback"_s},
                                {u"duration"_s, duration},
                                {u"thumbnails"_s, QJsonArray::fromStringList(thumbs)}});
}

// The window as the application makes it, on temporary folders, run by the
// fake backend. The screens go where the window puts its screen.
class World {
public:
    // m_dir is declared before m_settings, so the temporary folder exists when the settings file
    // path is built inside it. Downloads are pointed at a folder created there. Both the download
    // runs and the preview runs get fakeBackend, whatever path is asked for.
    explicit World(const QString& root, bool previews = false)
        : m_dir(root + u"/world-XXXXXX"_s)
        , m_settings(m_dir.filePath(u"settings.ini"_s), QSettings::IniFormat) {
        m_settings.setValue(u"destination"_s, m_dir.filePath(u"downloads"_s));
        QDir().mkpath(m_dir.filePath(u"downloads"_s));
        store =
            std::make_unique<DownloadStore>(std::nullopt, &m_settings, previews, m_dir.filePath(u"work"_s),
                                            [](const std::optional<QString>&) { return fakeBackend(); });
        store->preview()->detectToolchain = [](const std::optional<QString>&) { return fakeBackend(); };
        // Playlists are taken whole.
        store->desktop.ask = [](const Desktop::Question&, const Desktop::Answer& answer) { answer(0); };
        catalog = std::make_unique<PlatformCatalog>();
        updates = std::make_unique<EngineUpdateStore>();
        skins = std::make_unique<SkinStore>(&m_settings, SkinStore::defaultBuiltInFolder(),
                                            m_dir.filePath(u"Skins"_s));
        // ContentView takes the four stores by reference, so they must outlive it; the destructor
        // handles that order.
        content = std::make_unique<ContentView>(*store, *catalog, *updates, *skins);

        // If the window has built its own screens, they are found here; otherwise both pointers
        // stay null and the bench adds them itself.
        queue = content->findChild<QueueScreen*>();
        preview = content->findChild<VideoPreviewView*>();
        if (!queue) {
            // Until the window builds its own screens, the bench puts them where the window would.
            const QRectF screen = AMPLayout::preview.adjusted(-1.5, -1.5, 1.5, 1.5);
            queue = new QueueScreen(*store, content->context(), content.get());
            preview = new VideoPreviewView(*store->preview(), content->context(), content.get());
            content->place(queue, screen);
            content->place(preview, screen);
            // The queue shows when the store says so, and the preview shows otherwise. The lambda
            // runs on every showsQueueChanged signal and once right away, so the first state is
            // correct.
            const auto choose = [this] {
                queue->setVisible(store->showsQueue());
                preview->setVisible(!store->showsQueue());
            };
            QObject::connect(store.get(), &DownloadStore::showsQueueChanged, queue, choose);
            choose();
        }
        // The window is shown at a fixed 1100 x 868 and given 200 ms to lay out and paint. This
        // happens before any caller measures anything.
        content->resize(1100, 868);
        content->show();
        content->activateWindow();
        settle(200);
    }
    // The body drops the window and then the store, which the window's screens refer to. Without
    // this, member order would destroy the settings and the temporary folder first, since they are
    // declared last.
    ~World() {
        content.reset();
        store.reset();
    }
    Q_DISABLE_COPY_MOVE(World)

    // A link whose runs follow `scenario`.
    QString link(const QJsonObject& scenario, const QString& path = u"/video"_s) {
        // Every call writes a new numbered file, so earlier scenarios stay on disk. The count
        // starts at 0, so the first file is scenario1.json. The file path travels in the query of
        // a loopback link on port 9, and a failed write ends the program.
        const QString file = m_dir.filePath(u"scenario%1.json"_s.arg(++m_count));
        QFile written(file);
        if (!written.open(QIODevice::WriteOnly))
            qFatal("cannot write a scenario");
        written.write(QJsonDocument(scenario).toJson(QJsonDocument::Compact));
        return u"http://127.0.0.1:9"_s + path + u"?scenario="_s + file;
    }
    // Opening a gate creates an empty file at this path. benchQueue puts a waitFor line naming
    // gate i before each progress event and opens the gates one at a time.
    QString gate(int n) const { return m_dir.filePath(u"gate-%1"_s.arg(n)); }
    void open(int n) const {
        QFile file(gate(n));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot open a gate");
    }

    // The window's pixels of the screen and its bezel.
    QImage shot() {
        // The 250 ms settle lets a skin or scene that was just selected paint first. The bezel
        // rectangle is in layout units; it is mapped to window pixels by the context's transform,
        // rounded outward by toAlignedRect, and grabbed from the window.
        settle(250);
        const QRectF bezel(38, 207, 803, 625);
        return content->grab(content->context()->transform().toWindow(bezel).toAlignedRect()).toImage();
    }

    std::unique_ptr<DownloadStore> store;
    std::unique_ptr<PlatformCatalog> catalog;
    std::unique_ptr<EngineUpdateStore> updates;
    std::unique_ptr<SkinStore> skins;
    std::unique_ptr<ContentView> content;
    // These are not owned here: both screens are children of content and are deleted with it.
    QueueScreen* queue = nullptr;
    VideoPreviewView* preview = nullptr;

private:
    // The XXXXXX in the template becomes random characters, and the folder is removed together
    // with the World.
    QTemporaryDir m_dir;
    QSettings m_settings;
    int m_count = 0;
};

// A playlist of `count` entries whose first entry runs `first`; the others hold.
bool queuePlaylist(World& world, int count, const QJsonObject& first) {
    // Only two scenario files serve the whole list. The first entry gets the running one, and
    // every other entry shares the held link.
    const QString running = world.link(first);
    const QString held = world.link({{u"download"_s, QJsonObject{{u"hold"_s, true}}}});
    QJsonArray entries;
    // Durations run 60 + (i*37) % 3700 seconds. Entry i=2 gets 134 s, and i=100 wraps to 60 s.
    for (int i = 0; i < count; ++i) {
        entries.append(QJsonObject{{u"url"_s, i == 0 ? running : held},
                                   {u"title"_s, u"Harbour film, reel %1"_s.arg(i + 1)},
                                   {u"creator"_s, u"Tide Studio"_s},
                                   {u"duration"_s, 60.0 + (i * 37) % 3700}});
    }
    const QJsonObject list{
        {u"lines"_s, QJsonArray{event(u"playlist"_s, {{u"title"_s, u"Reels"_s}, {u"entries"_s, entries}})}}};
    // The playlist itself comes from a "/playlist" link whose run prints a single "playlist" event
    // line. The wait succeeds only when the store holds exactly `count` items and is busy.
    world.store->add(world.link({{u"list"_s, list}}, u"/playlist"_s));
    return waitUntil([&] { return world.store->items().size() == count && world.store->busy(); });
}

// Records a widget's paints: where, and the processor time the painting
// itself took. The filter hands the paint on itself, to time it, and keeps
// the original from being handled twice.
class PaintLog final : public QObject {
public:
    // Each paint adds one region and one time, at the same index.
    QList<QRegion> regions;
    QList<double> times;

    void clear() {
        regions.clear();
        times.clear();
    }

protected:
    // For a paint, the region is recorded and m_inside is set before the event is sent again, so
    // the re-sent paint passes through untouched instead of recursing. Returning true drops the
    // first delivery, so each paint is handled once. Other events pass on unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || m_inside)
            return false;
        regions.append(static_cast<QPaintEvent*>(event)->region());
        m_inside = true;
        const double start = threadMs();
        QCoreApplication::sendEvent(watched, event);
        times.append(threadMs() - start);
        m_inside = false;
        return true;
    }

private:
    bool m_inside = false;
};

// median() sorts the values in place. With an even count it picks the upper middle value, so
// {1,2,3,4} gives 3. An empty list gives 0, and max() does not sort.
struct Median {
    QList<double> values;
    void add(double value) { values.append(value); }
    [[nodiscard]] double median() {
        std::sort(values.begin(), values.end());
        return values.isEmpty() ? 0 : values.at(values.size() / 2);
    }
    [[nodiscard]] double max() const {
        return values.isEmpty() ? 0 : *std::max_element(values.cbegin(), values.cend());
    }
};

void benchQueue(const QString& root, int count) {
    World world(root);
    QJsonArray lines;
    constexpr int steps = 60;
    // Step i reports total*(i+1)/61 bytes. Step 0 gives about 8.2 MB, and step 59 gives 60/61 of
    // the 500 MB, so the item never reaches its total. The eta falls from 90 to 31.
    constexpr double total = 500'000'000;
    for (int i = 0; i < steps; ++i) {
        lines.append(QJsonObject{{u"waitFor"_s, world.gate(i)}});
        lines.append(event(u"progress"_s, {{u"status"_s, u"downloading"_s},
                                           {u"downloaded"_s, total * (i + 1) / (steps + 1)},
                                           {u"total"_s, total},
                                           {u"speed"_s, 4'200'000.0 + i * 1000},
                                           {u"eta"_s, 90 - i}}));
    }
    if (!queuePlaylist(world, count,
                       {{u"download"_s, QJsonObject{{u"lines"_s, lines}, {u"hold"_s, true}}}})) {
        out() << "queue: the playlist did not arrive\n";
        return;
    }
    out() << "Queue of " << count << " items\n";

    // Model and first paint: a fresh screen over the full store, painted at once.
    Median build;
    Median modelOnly;
    // The model sits in its own scope, so its teardown is inside the timed span too. Each new
    // screen is placed like the window's and painted at once with repaint(). It is deleted after
    // the clock is read, so deleting it is not counted.
    for (int run = 0; run < 5; ++run) {
        double start = threadMs();
        { const QueueListModel model(*world.store); }
        modelOnly.add(threadMs() - start);

        start = threadMs();
        auto* screen = new QueueScreen(*world.store, world.content->context(), world.content.get());
        world.content->place(screen, AMPLayout::preview.adjusted(-1.5, -1.5, 1.5, 1.5));
        screen->show();
        screen->repaint();
        build.add(threadMs() - start);
        delete screen;
    }
    out() << "  model alone:                 " << QString::number(modelOnly.median(), 'f', 2)
          << " ms CPU (median of 5)\n";
    out() << "  model and first paint:       " << QString::number(build.median(), 'f', 2)
          << " ms CPU (median of 5; goal <= 50 ms)\n";

    // Scroll steps through the middle, one row each: moving the list and painting what it uncovers.
    QListView* list = world.queue->list();
    QScrollBar* bar = list->verticalScrollBar();
    // One step moves the list by one row's height in pixels. The list starts from the middle of
    // its range once the scroll bar has one.
    const int pitch = world.queue->delegate()->rowPixels();
    waitUntil([&] { return bar->maximum() > 0; });
    bar->setValue(bar->maximum() / 2);
    settle(100);
    PaintLog log;
    list->viewport()->installEventFilter(&log);
    Median scroll;
    for (int i = 0; i < 200; ++i) {
        log.clear();
        const double start = threadMs();
        // Twenty steps down and then twenty steps up, so the 200 steps are five round trips around
        // the middle. Each figure is the time to move the list plus the paints the log caught.
        bar->setValue(bar->value() + (i % 40 < 20 ? pitch : -pitch));
        const double moved = threadMs() - start;
        // A step with no paint within 2 s is left out, so fewer than 200 steps can be reported.
        if (!waitUntil([&] { return !log.times.isEmpty(); }, 2000))
            continue;
        scroll.add(moved + std::accumulate(log.times.cbegin(), log.times.cend(), 0.0));
    }
    out() << "  one scroll step (one row):   " << QString::number(scroll.median(), 'f', 2)
          << " ms CPU median, " << QString::number(scroll.max(), 'f', 2) << " ms max over "
          << scroll.values.size() << " steps (goal <= 4 ms)\n";

    // Progress steps of the running item, on a screen of its own in a window
    // of its own, so that nothing else in the window repaints meanwhile.
    list->viewport()->removeEventFilter(&log);
    ConsoleContext context;
    QWidget window;
    window.resize(800, 600);
    QueueScreen solo(*world.store, &context, &window);
    solo.setGeometry(20, 20, 759, 560);
    window.show();
    settle(200);
    list = solo.list();
    list->viewport()->installEventFilter(&log);
    Median progress;
    int rowsRepainted = 0;
    int paints = 0;
    int beyond = 0;
    QueueListModel* model = solo.model();
    // The running row's rectangle is taken once before the steps. A paint counts as beyond it when
    // its bounding rectangle is not inside this rectangle.
    const QRect activeRow = list->visualRect(model->index(model->activeRow()));
    for (int i = 0; i < steps; ++i) {
        const std::optional<double> before = world.store->progress();
        log.clear();
        world.open(i);
        // Opening gate i lets the next progress event through. The step counts only once the
        // store's progress has changed and a paint has arrived; a 20 s timeout ends the steps
        // early.
        if (!waitUntil([&] { return world.store->progress() != before && !log.times.isEmpty(); }, 20000))
            break;
        // A further 20 ms gathers any trailing paints of the same step before they are summed.
        settle(20);
        progress.add(std::accumulate(log.times.cbegin(), log.times.cend(), 0.0));
        // Rows are visited top to bottom, and the scan stops at the first row below the painted
        // area. A paint that covers just the running row counts one row and none beyond.
        // rowsRepainted keeps the largest count over all paints.
        for (const QRegion& region : std::as_const(log.regions)) {
            ++paints;
            const QRect bounds = region.boundingRect();
            int rows = 0;
            for (int row = 0; row < model->rowCount(); ++row) {
                const QRect rect = list->visualRect(model->index(row));
                if (rect.top() > bounds.bottom())
                    break;
                rows += rect.intersects(bounds) ? 1 : 0;
            }
            rowsRepainted = std::max(rowsRepainted, rows);
            beyond += activeRow.contains(bounds) ? 0 : 1;
        }
    }
    list->viewport()->removeEventFilter(&log);
    out() << "  one progress step:           " << QString::number(progress.median(), 'f', 2)
          << " ms CPU median painting the list (" << paints << " paints over " << progress.values.size()
          << " steps, at most " << rowsRepainted << " row(s) each, " << beyond
          << " beyond the running row; goal 1 row)\n";
}

// The process's processor share as a percent of one core, and the static frames counted in the
// same round.
struct Share {
    double percent = 0;
    int frames = 0;
};

// Where the idle window's main-thread time goes: every paint by widget class,
// and whole window repaints (the paints inside them plus the flush).
class PaintCensus final : public QObject {
public:
    // Pixels are summed only for paint events, as the areas of the region's rectangles.
    struct Tally {
        int count = 0;
        double ms = 0;
        qint64 pixels = 0;
    };
    QMap<QString, Tally> tallies;

protected:
    // Installed on the application, so it sees every object. Paints are tallied by widget class,
    // and UpdateRequest events under "(window repaint)", whose time also includes the paints
    // nested in it. The guard key is the object and the kind together, so a re-sent event passes
    // untouched while a paint nested in an update request is still counted.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool paint = event->type() == QEvent::Paint;
        const std::pair<QObject*, bool> key{watched, paint};
        if ((!paint && event->type() != QEvent::UpdateRequest) || m_inside.contains(key))
            return false;
        Tally& tally =
            tallies[paint ? QString::fromLatin1(watched->metaObject()->className()) : u"(window repaint)"_s];
        ++tally.count;
        if (paint) {
            for (const QRect& rect : static_cast<QPaintEvent*>(event)->region())
                tally.pixels += qint64(rect.width()) * rect.height();
        }
        m_inside.insert(key);
        const double start = threadMs();
        QCoreApplication::sendEvent(watched, event);
        tally.ms += threadMs() - start;
        m_inside.remove(key);
        return true;
    }

private:
    QSet<std::pair<QObject*, bool>> m_inside;
};

// The event loop runs until the single-shot timer exits it. The share is process processor time
// over wall time: 300 ms over 10,000 ms gives 3 %. The counting lambda holds a reference to the
// local `frames`, so it is disconnected before returning.
Share idleShare(QApplication& app, World& world, double seconds) {
    StaticScreen* noise = world.preview->staticScreen();
    int frames = 0;
    const QMetaObject::Connection counting =
        QObject::connect(noise, &StaticScreen::frameAdvanced, &app, [&frames] { ++frames; });
    QTimer end;
    end.setSingleShot(true);
    QObject::connect(&end, &QTimer::timeout, &app, [] { QCoreApplication::exit(0); });
    const double cpu = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    QElapsedTimer wall;
    wall.start();
    end.start(static_cast<int>(seconds * 1000));
    app.exec();
    QObject::disconnect(counting);
    return {100.0 * (cpuMs(CLOCK_PROCESS_CPUTIME_ID) - cpu) / static_cast<double>(wall.elapsed()), frames};
}

void benchIdle(QApplication& app, const QString& root, double seconds) {
    World world(root);
    // If the lights never start within 5 s, a note is printed and the rounds still run.
    if (!waitUntil([&] { return world.content->animateLights(); }, 5000))
        out() << "idle: the window's lights do not animate here; the static stands still\n";
    // The static off, on and off again: the machine's own noise shows in the two quiet rounds.
    settle(500);
    world.preview->setIdleShowsSkin(false);
    settle(300);
    const Share quietBefore = idleShare(app, world, seconds);
    world.preview->setIdleShowsSkin(true);
    settle(800);
    // While the static plays, each of its paints is timed on the main thread, giving the cost of
    // one frame.
    PaintLog noise;
    world.preview->staticScreen()->installEventFilter(&noise);
    const Share playing = idleShare(app, world, seconds);
    world.preview->staticScreen()->removeEventFilter(&noise);
    Median frame;
    for (const double ms : std::as_const(noise.times))
        frame.add(ms);
    world.preview->setIdleShowsSkin(false);
    settle(300);
    // The static stays off after this round, so the census below observes the quiet console.
    const Share quietAfter = idleShare(app, world, seconds);

    PaintCensus census;
    app.installEventFilter(&census);
    // The census runs for at most 5 s, and its totals are divided by that length to give rates per
    // second.
    const double censusSeconds = std::min(seconds, 5.0);
    idleShare(app, world, censusSeconds);
    app.removeEventFilter(&census);

    out() << "Idle console, " << seconds << " s each\n";
    out() << "  with the static playing:     " << QString::number(playing.percent, 'f', 2)
          << " % of one core (" << playing.frames << " static frames; goal <= 3 % for the whole console)\n";
    out() << "  with the static off:         " << QString::number(quietBefore.percent, 'f', 2)
          << " % before, " << QString::number(quietAfter.percent, 'f', 2) << " % after\n";
    // Median milliseconds times frames a second gives milliseconds per second, and dividing by 10
    // turns that into percent of one core. For example, 0.5 ms at 30 frames gives 1.5 %.
    out() << "  one static frame painted:    " << QString::number(frame.median(), 'f', 3)
          << " ms CPU median (" << noise.times.size() << " paints), "
          << QString::number(frame.median() * StaticScreen::framesPerSecond / 10.0, 'f', 2)
          << " % of one core at " << StaticScreen::framesPerSecond << " frames a second\n";
    out() << "  with the static off, per second (" << censusSeconds << " s observed):\n";
    // QMap keeps the widget class names in alphabetical order. The max with 1 keeps the per-paint
    // pixel average from dividing by zero.
    for (auto it = census.tallies.cbegin(); it != census.tallies.cend(); ++it) {
        out() << "    " << it.key().leftJustified(22) << QString::number(it->count / censusSeconds, 'f', 1)
              << " paints, " << QString::number(it->ms / censusSeconds, 'f', 2) << " ms CPU";
        if (it->pixels > 0)
            out() << ", " << QString::number(double(it->pixels) / std::max(it->count, 1), 'f', 0)
                  << " px each";
        out() << '\n';
    }
}

// The screens' scenes, each reached through the stores' own operations.
int renderScenes(const QString& root, const QString& folder) {
    QDir().mkpath(folder);
    // Serves the still pictures whose links the scenes put in previews.
    StillServer stills;
    // A link whose preview run prints one preview event of 754 s by "Tide Studio", with the given
    // thumbnails.
    const auto preview = [&](World& world, const QString& title, const QStringList& thumbs) {
        return world.link(
            {{u"preview"_s,
              QJsonObject{{u"lines"_s, QJsonArray{previewEvent(title, u"Tide Studio"_s, 754, thumbs)}}}}});
    };
    const QList<std::pair<QString, std::function<bool(World&)>>> scenes{
        {u"queue-states"_s,
         [&](World& world) {
             // Five items, in this order: one that completes with status 0, one that fails with a
             // 404 error and status 1, one that stops, one running at 45 % of 268,435,456 bytes,
             // and a held one that carries preview info.
             const QJsonObject saveLines{
                 {u"lines"_s, QJsonArray{event(u"progress"_s, {{u"status"_s, u"downloading"_s},
                                                               {u"downloaded"_s, 1234567.0},
                                                               {u"total"_s, 1234567.0},
                                                               {u"height"_s, 720},
                                                               {u"title"_s, u"Harbour at dawn"_s}})}},
                 {u"write"_s, QJsonObject{{u"name"_s, u"Harbour at dawn.mp4"_s}, {u"size"_s, 1234567}}},
                 {u"status"_s, 0}};
             const QJsonObject failLines{
                 {u"lines"_s,
                  QJsonArray{
                      event(u"progress"_s, {{u"status"_s, u"downloading"_s}, {u"title"_s, u"Night ferry"_s}}),
                      event(u"error"_s, {{u"message"_s, u"ERROR: HTTP Error 404: Not Found"_s}})}},
                 {u"status"_s, 1}};
             const QJsonObject stopLines{
                 {u"lines"_s, QJsonArray{event(u"progress"_s, {{u"status"_s, u"downloading"_s},
                                                               {u"title"_s, u"Market morning"_s}})}},
                 {u"hold"_s, true}};
             const QJsonObject runLines{
                 {u"lines"_s, QJsonArray{event(u"progress"_s, {{u"status"_s, u"downloading"_s},
                                                               {u"downloaded"_s, 0.45 * 268435456},
                                                               {u"total"_s, 268435456.0},
                                                               {u"speed"_s, 4200000.0},
                                                               {u"eta"_s, 36},
                                                               {u"height"_s, 1080},
                                                               {u"title"_s, u"Lighthouse keepers"_s}})}},
                 {u"hold"_s, true}};
             const QJsonObject waitInfo{
                 {u"lines"_s, QJsonArray{previewEvent(u"The long way round"_s, u"Harbour Radio"_s, 3725,
                                                      {stills.url(u"200.png"_s)})}}};
             world.store->add(world.link({{u"download"_s, saveLines}}));
             world.store->add(world.link({{u"download"_s, failLines}}));
             const QString stop = world.link({{u"download"_s, stopLines}});
             world.store->add(stop);
             world.store->add(world.link({{u"download"_s, runLines}}));
             world.store->add(
                 world.link({{u"download"_s, QJsonObject{{u"hold"_s, true}}}, {u"preview"_s, waitInfo}}));
             // Once the stop item is active with its title, cancel is called and the wait is for
             // the store to report paused. start then runs the queue again, and the scene is done
             // when progress shows, all five items are there, the last has info and thumbnails
             // exist.
             if (!waitUntil([&] {
                     const auto active = world.store->activeItem();
                     return active && active->url == stop && active->title == u"Market morning"_s;
                 }))
                 return false;
             world.store->cancel();
             if (!waitUntil([&] { return world.store->paused(); }))
                 return false;
             world.store->start();
             return waitUntil([&] {
                 return world.store->progress() && world.store->items().size() == 5 &&
                        world.store->items().last().hasInfo && !world.store->thumbnails().isEmpty();
             });
         }},
        {u"queue-5000-middle"_s,
         [&](World& world) {
             if (!queuePlaylist(world, 5000, {{u"download"_s, QJsonObject{{u"hold"_s, true}}}}))
                 return false;
             settle(200);
             QScrollBar* bar = world.queue->list()->verticalScrollBar();
             // The middle of the scroll range, as in the queue bench.
             bar->setValue((bar->maximum() + bar->minimum()) / 2);
             return true;
         }},
        {u"preview-picture"_s,
         [&](World& world) {
             world.store->setLink(preview(world, u"Harbour at dawn"_s, {stills.url(u"20.png"_s)}));
             return waitUntil([&] { return world.store->preview()->image().has_value(); });
         }},
        {u"preview-no-thumbnail"_s,
         [&](World& world) {
             // The thumbnail link points at a still that does not exist. The scene is ready once
             // metadata has arrived and neither the image nor the preview is still loading.
             world.store->setLink(preview(world, u"Harbour at dawn"_s, {stills.url(u"missing"_s)}));
             return waitUntil([&] {
                 const PreviewStore& p = *world.store->preview();
                 return p.metadata() && !p.imageLoading() && !p.loading();
             });
         }},
        {u"preview-loading"_s,
         [&](World& world) {
             // The held preview run keeps the preview in its loading state.
             world.store->setLink(world.link({{u"preview"_s, QJsonObject{{u"hold"_s, true}}}}));
             return waitUntil([&] { return world.store->preview()->loading(); });
         }},
        {u"preview-failed"_s,
         [&](World& world) {
             // A preview run that exits with status 1 leaves an error message in the store.
             world.store->setLink(world.link({{u"preview"_s, QJsonObject{{u"status"_s, 1}}}}));
             return waitUntil([&] { return world.store->preview()->errorMessage().has_value(); });
         }},
        {u"idle-noise"_s, [](World&) { return true; }},
    };

    QStringList skinIDs;
    {
        // A throwaway skin store over its own settings and folder lists the built-in skins without
        // touching any World.
        QSettings probe(root + u"/probe.ini"_s, QSettings::IniFormat);
        const SkinStore skins(&probe, SkinStore::defaultBuiltInFolder(), root + u"/probe-skins"_s);
        for (const SkinEntry& entry : skins.entries())
            skinIDs.append(entry.id);
    }
    int failures = 0;
    for (const auto& [name, reach] : scenes) {
        // Each scene gets a fresh World with previews on. A scene whose wait times out is still
        // drawn but counts as a failure, and so does a picture that fails to save.
        World world(root, true);
        if (!reach(world)) {
            out() << name << ": not reached; drawn as it stands\n";
            ++failures;
        }
        for (const QString& id : std::as_const(skinIDs)) {
            world.skins->select(id, false);
            // Files are named <skin>-<scene>.png, and every skin is drawn over the same reached
            // scene.
            const QString file = QDir(folder).filePath(id + u'-' + name + u".png"_s);
            if (world.shot().save(file))
                out() << file << '\n';
            else
                ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    // The temporary home is given to isolateBenchHome before the application exists. Every World
    // and the skin probe later make their folders under this same path.
    isolateBenchHome(home);
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);

    const QStringList args = QCoreApplication::arguments();
    // Returns the argument after a flag, or nothing when the flag is missing or is the last
    // argument.
    const auto value = [&args](const QString& name) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? std::optional(args.at(at + 1)) : std::nullopt;
    };
    // --png renders the scenes and skips both benches.
    if (const std::optional<QString> folder = value(u"--png"_s))
        return renderScenes(home.path(), *folder);

    // Defaults are 5,000 items and 10 s per idle round. A value that does not parse becomes 0.
    const int items = value(u"--items"_s).value_or(u"5000"_s).toInt();
    const double seconds = value(u"--seconds"_s).value_or(u"10"_s).toDouble();
    benchQueue(home.path(), items);
    benchIdle(app, home.path(), seconds);
    return 0;
}
