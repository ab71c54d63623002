// How closely the console follows the skin editor. A colour is moved in the
// editor's open colour dialog, as a user clicking through it would, and the
// time runs until the end of the console's next frame that shows it, in a
// 1040 x 821 window: median, 90th percentile and worst over many changes,
// each after a quiet spell, as wall time, main-thread CPU (with the console's
// paint apart) and the CPU of every thread. The same change handed straight
// to the store shows what the console costs without the editor. Then a drag:
// a change every 4 ms, as the dialog reports a mouse sweeping across it,
// counting the previews and frames it costs and the delay of its last change.
//
//   bench_skineditor [--changes N] [--drag N]

#include "BenchClock.h"
#include "BenchHome.h"
#include "app/WindowChrome.h"
#include "catalogue/PlatformCatalog.h"
#include "engine/EngineUpdateStore.h"
#include "kit/SpriteCache.h"
#include "queue/DownloadStore.h"
#include "skins/SkinPalette.h"
#include "skins/SkinStore.h"
#include "ui/ColorSwatch.h"
#include "ui/ConsoleContext.h"
#include "ui/ContentView.h"
#include "ui/SkinEditorView.h"

#include <QApplication>
#include <QColorDialog>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

// Runs pending work until `done` or the time is up; the bench runs no event loop of its own.
bool waitUntil(const std::function<bool()>& done, int milliseconds = 5000) {
    const QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void idle(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

// Notes the end of every console frame and the light colour it was drawn with.
class FrameWatch final : public QObject {
public:
    explicit FrameWatch(ContentView& content)
        : m_content(content) {
        content.installEventFilter(this);
    }

    int frames = 0;
    QString lastAccent;
    qint64 lastEndNs = 0;
    double lastEndCpu = 0;
    double lastPaintCpu = 0;
    double lastEndProcessCpu = 0;
    QElapsedTimer clock;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &m_content || event->type() != QEvent::Paint)
            return false;
        // Paint now, through the view's own handler, so the end of the frame is seen.
        const double start = cpuMs();
        static_cast<QObject*>(&m_content)->event(event);
        lastPaintCpu = cpuMs() - start;
        ++frames;
        lastAccent = m_content.context()->theme().colors.value(u"accent"_s);
        lastEndNs = clock.nsecsElapsed();
        lastEndCpu = cpuMs();
        lastEndProcessCpu = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
        return true;
    }

private:
    ContentView& m_content;
};

struct Figures {
    QList<double> wall;
    QList<double> cpu;
    QList<double> paint;
    QList<double> process;
};

QString summary(QList<double> values) {
    if (values.isEmpty())
        return u"no samples"_s;
    std::sort(values.begin(), values.end());
    const auto at = [&values](double q) { return values.at(std::min<qsizetype>(values.size() - 1, q * values.size())); };
    return u"median %1 ms, 90th percentile %2 ms, worst %3 ms"_s.arg(at(0.5), 0, 'f', 2)
        .arg(at(0.9), 0, 'f', 2)
        .arg(values.last(), 0, 'f', 2);
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    isolateBenchHome(home);
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);

    const QStringList args = QCoreApplication::arguments();
    const auto number = [&args](const QString& name, int fallback) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : fallback;
    };
    const int changes = number(u"--changes"_s, 200);
    const int drag = number(u"--drag"_s, 400);

    QSettings settings(home.filePath(u"settings.ini"_s), QSettings::IniFormat);
    DownloadStore store(std::nullopt, &settings, false, home.filePath(u"work"_s),
                        [](const std::optional<QString>&) { return std::optional<Toolchain>(); });
    PlatformCatalog catalog;
    EngineUpdateStore updates;
    SkinStore skins(&settings, SkinStore::defaultBuiltInFolder(), home.filePath(u"Skins"_s));
    WindowChrome window(&skins);
    auto* content = new ContentView(store, catalog, updates, skins);
    window.setContent(content);
    window.resize(1040, 821);
    window.show();
    SkinEditorView editor(skins);
    editor.move(window.geometry().right() + 20, 0);
    editor.show();
    idle(300);

    FrameWatch watch(*content);
    watch.clock.start();
    editor.findChild<ColorSwatch*>(u"family-accent"_s)->click();
    auto* dialog = editor.findChild<QColorDialog*>(u"colourDialog"_s);
    if (!dialog) {
        out() << "bench_skineditor: the light colour's dialog did not open\n";
        return 1;
    }
    idle(100);

    // What the process spends with nothing changing (lights, the screen's static), for comparison.
    double idleShare = 0;
    {
        const double before = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
        QElapsedTimer quiet;
        quiet.start();
        idle(1000);
        idleShare = (cpuMs(CLOCK_PROCESS_CPUTIME_ID) - before) / static_cast<double>(quiet.elapsed());
    }
    out() << "Skin editor to console, window " << window.width() << " x " << window.height() << ", skin "
          << skins.currentID() << "\n";

    // One change at a time, after a quiet spell: what a click in the dialog costs.
    Figures single;
    int missed = 0;
    for (int i = 0; i < changes; ++i) {
        const QColor colour = QColor::fromHsv((i * 37) % 360, 160 + i % 80, 255);
        const QString wanted = SkinPalette::hex(colour);
        if (wanted == watch.lastAccent)
            continue;
        const qint64 start = watch.clock.nsecsElapsed();
        const double startCpu = cpuMs();
        const double startProcessCpu = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
        dialog->setCurrentColor(colour);
        if (!waitUntil([&] { return watch.lastAccent == wanted; })) {
            ++missed;
            continue;
        }
        single.wall.append(static_cast<double>(watch.lastEndNs - start) / 1e6);
        single.cpu.append(watch.lastEndCpu - startCpu);
        single.paint.append(watch.lastPaintCpu);
        single.process.append(watch.lastEndProcessCpu - startProcessCpu);
        idle(40);
    }
    out() << "  one change to its frame, wall: " << summary(single.wall) << "\n";
    out() << "  one change to its frame, main-thread CPU: " << summary(single.cpu) << "\n";
    out() << "  of which the console's paint: " << summary(single.paint) << "\n";
    out() << "  one change to its frame, CPU of all threads: " << summary(single.process)
          << " (idle, the process uses " << QString::number(idleShare * 100, 'f', 1) << " % of a core)\n";
    if (missed > 0)
        out() << "  " << missed << " changes never reached a frame within 5 s\n";

    // The console alone: the same kind of change handed straight to the store,
    // so what the editor and its dialog add shows by difference.
    Figures direct;
    for (int i = 0; i < changes / 2; ++i) {
        SkinTheme theme = skins.current().theme;
        const SkinPalette::Family light = SkinPalette::light(QColor::fromHsv((i * 53 + 11) % 360, 200, 255));
        for (auto it = light.cbegin(); it != light.cend(); ++it)
            theme.colors.insert(it.key(), it.value());
        const QString wanted = light.value(u"accent"_s);
        if (wanted == watch.lastAccent)
            continue;
        const qint64 start = watch.clock.nsecsElapsed();
        const double startCpu = cpuMs();
        const double startProcessCpu = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
        skins.preview(theme);
        if (!waitUntil([&] { return watch.lastAccent == wanted; }))
            continue;
        direct.wall.append(static_cast<double>(watch.lastEndNs - start) / 1e6);
        direct.cpu.append(watch.lastEndCpu - startCpu);
        direct.process.append(watch.lastEndProcessCpu - startProcessCpu);
        idle(40);
    }
    out() << "  the console alone (a preview straight to the store), wall: " << summary(direct.wall) << "\n";
    out() << "  the console alone, main-thread CPU: " << summary(direct.cpu) << "; all threads: "
          << summary(direct.process) << "\n";

    // A drag: the dialog reports a new colour every 4 ms.
    int previews = 0;
    QObject::connect(&skins, &SkinStore::currentChanged, &app, [&previews] { ++previews; });
    const int framesBefore = watch.frames;
    QString wanted;
    const double dragCpu = cpuMs();
    QElapsedTimer dragClock;
    dragClock.start();
    for (int i = 0; i < drag; ++i) {
        const QColor colour = QColor::fromHsv(i % 360, 220, 255);
        wanted = SkinPalette::hex(colour);
        dialog->setCurrentColor(colour);
        const qint64 next = (i + 1) * 4;
        while (dragClock.elapsed() < next)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    const qint64 lastChange = watch.clock.nsecsElapsed();
    const bool reached = waitUntil([&] { return watch.lastAccent == wanted; });
    const double dragMs = static_cast<double>(dragClock.nsecsElapsed()) / 1e6;
    const double dragCpuMs = cpuMs() - dragCpu;
    out() << "  drag of " << drag << " changes over " << QString::number(dragMs, 'f', 0) << " ms: " << previews
          << " previews, " << (watch.frames - framesBefore) << " console frames, main thread busy "
          << QString::number(100.0 * dragCpuMs / dragMs, 'f', 1) << " %, last change shown after "
          << (reached ? QString::number(static_cast<double>(watch.lastEndNs - lastChange) / 1e6, 'f', 2) + u" ms"_s
                      : u"never"_s)
          << "\n";
    const auto pool = [](SpriteCache::Pool which) -> QString {
        return QString::number(SpriteCache::count(which)) + u" sprites, "_s +
               QString::number(static_cast<double>(SpriteCache::kib(which)) / 1024.0, 'f', 1) + u" MiB"_s;
    };
    out() << "  sprite cache after the drag: shapes " << pool(SpriteCache::Pool::shapes) << ", colours "
          << pool(SpriteCache::Pool::colours) << "\n";

    dialog->reject();
    editor.close();
    return 0;
}
