// What the console artwork costs: the first full frame (cold caches, and a new
// console over warm sprite caches), a frame with the static artwork cached,
// one frame of lights only, and the processor share of an idle console whose
// lights animate on the real light clock, repainting only the lights' region
// (and, for comparison, the whole window), then with animation off.
//
//   bench_console [--seconds N] [--png <folder>] [width height]
//
// --png renders the artwork of the default look and every built-in skin at
// 1040 x 821, 2080 x 1642 and 1040 x 821 at pixel ratio 2 into <folder>.

#include "BenchClock.h"
#include "bridge/AppFolders.h"
#include "kit/LightClock.h"
#include "kit/SkinTextures.h"
#include "kit/SpriteCache.h"
#include "skins/SkinTheme.h"
#include "ui/CanvasTransform.h"
#include "ui/ElementConsole.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QPaintEvent>
#include <QPainter>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <ctime>
#include <exception>

namespace {

// Only the theme, the animate flag and the status mark are set; every other input keeps its
// default. renderPngs starts from this and then overrides busy, progress and the status mark.
ElementConsole::Inputs idleInputs(const SkinTheme& theme, bool animate) {
    ElementConsole::Inputs inputs;
    inputs.theme = theme;
    inputs.animate = animate;
    inputs.statusMark = true;
    return inputs;
}

// The image is opaque black, so console artwork drawn with transparency shows against black, as in
// the window. The size is in device pixels; renderPngs passes the logical size already multiplied
// by the pixel ratio.
QImage frame(const QSize& device) {
    QImage image(device, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    return image;
}

// The canvas transform is fitted to the logical size: image size divided by pixel ratio. For
// example, 2080 x 1642 at ratio 2 gives 1040 x 821, and the painter on that image maps logical to
// device pixels. An empty clip leaves the whole image paintable; a non-empty one limits drawing to
// the lights' region.
void paintInto(QImage& image, ElementConsole& console, const QRegion& clip = {}) {
    const double dpr = image.devicePixelRatio();
    const QSize size = (QSizeF(image.size()) / dpr).toSize();
    QPainter painter(&image);
    if (!clip.isEmpty())
        painter.setClipRegion(clip);
    console.paint(painter, CanvasTransform::fitting(QSizeF(size)), size, dpr);
}

// A window that shows the console the way the content view does: black behind
// it, and on every clock tick only the lights' region repainted.
class ConsoleWidget final : public QWidget {
public:
    // The console is held by reference, so it must outlive the widget; in main it is declared
    // first. Opaque painting stops Qt from erasing the background, which is why paintEvent fills
    // its region black itself. On each light clock tick the widget schedules a repaint only while
    // the console animates: the lights' region, or the whole rectangle when set to whole-window
    // mode.
    explicit ConsoleWidget(ElementConsole& console)
        : m_console(console) {
        setAttribute(Qt::WA_OpaquePaintEvent, true);
        connect(&LightClock::shared(), &LightClock::timeChanged, this, [this] {
            if (m_console.inputs().animate)
                update(m_wholeWindow ? QRegion(rect()) : m_console.lightRegion(transform()));
        });
    }

    void setWholeWindow(bool whole) { m_wholeWindow = whole; }
    // These three counters only ever grow from construction on; measure takes a snapshot before
    // and after and reports the difference.
    [[nodiscard]] int paints() const { return m_paints; }
    [[nodiscard]] qint64 paintedPixels() const { return m_pixels; }
    [[nodiscard]] double paintMs() const { return m_paintMs; }

protected:
    // The paint time is this thread's processor time, so it leaves out work on other threads,
    // unlike measure's process-wide total. The painted pixels are the summed area of the update
    // region's rectangles, counted before anything is drawn.
    void paintEvent(QPaintEvent* event) override {
        const double start = cpuMs(CLOCK_THREAD_CPUTIME_ID);
        ++m_paints;
        for (const QRect& r : event->region())
            m_pixels += static_cast<qint64>(r.width()) * r.height();
        QPainter painter(this);
        for (const QRect& r : event->region())
            painter.fillRect(r, Qt::black);
        // The console is asked to paint at the full widget size; the update region clips what
        // actually reaches the window.
        m_console.paint(painter, transform(), size(), devicePixelRatioF());
        // The painter is ended before the clock is read, so the time includes finishing the
        // painter.
        painter.end();
        m_paintMs += cpuMs(CLOCK_THREAD_CPUTIME_ID) - start;
    }

private:
    // The transform is rebuilt from the current size on every call, so a resize takes effect at
    // the next tick and the next paint.
    [[nodiscard]] CanvasTransform transform() const { return CanvasTransform::fitting(QSizeF(size())); }

    ElementConsole& m_console;
    // False means each tick repaints only the lights' region; the two measurements in main toggle
    // it between slices.
    bool m_wholeWindow = false;
    int m_paints = 0;
    qint64 m_pixels = 0;
    double m_paintMs = 0;
};

// Counts timer events everywhere but at one receiver (the end of the measurement).
class TimerCounter final : public QObject {
public:
    // This is set to the single-shot timer that ends a slice, so its own firing is not counted.
    const QObject* ignored = nullptr;
    int count = 0;

protected:
    // The filter returns false, so every event is still delivered; it only counts Timer events.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Timer && watched != ignored)
            ++count;
        return false;
    }
};

// One Share is either a single slice or, after +=, a sum of slices. Counts and times add up, and
// slices concatenate, so median() runs over every slice percent gathered.
struct Share {
    double cpuMs = 0;
    double wallMs = 0;
    int paints = 0;
    int ticks = 0;
    int timerEvents = 0;
    qint64 pixels = 0;
    double paintMs = 0;
    QList<double> slices; // processor share of each measured slice, in percent

    Share& operator+=(const Share& other) {
        cpuMs += other.cpuMs;
        wallMs += other.wallMs;
        paints += other.paints;
        ticks += other.ticks;
        timerEvents += other.timerEvents;
        pixels += other.pixels;
        paintMs += other.paintMs;
        slices += other.slices;
        return *this;
    }
    // For example, 150 ms of processor time in 1000 ms of wall time gives 15 % of one core. A zero
    // wall time gives 0 rather than dividing.
    [[nodiscard]] double percent() const { return wallMs > 0 ? 100.0 * cpuMs / wallMs : 0.0; }
    // With an even number of slices the upper middle value is taken, not an average: {2, 4, 6, 8}
    // gives 6. No slices gives 0.
    [[nodiscard]] double median() const {
        QList<double> sorted = slices;
        std::sort(sorted.begin(), sorted.end());
        return sorted.isEmpty() ? 0.0 : sorted.at(sorted.size() / 2);
    }
};

// The widget's counters are snapshot first, then an application-wide filter is installed and a
// nested event loop runs until the end timer calls exit(). Processor time is the whole process's,
// so it includes any other threads. The tick connection is removed afterwards, so every slice
// counts its own ticks from zero.
Share measure(ConsoleWidget& widget, double seconds) {
    TimerCounter counter;
    QTimer end;
    end.setSingleShot(true);
    // Without this, the end timer's own timer event would add one to every slice's count.
    counter.ignored = &end;
    // exit(), not quit(): quit() would close the window as well.
    QObject::connect(&end, &QTimer::timeout, qApp, [] { QCoreApplication::exit(0); });
    int ticks = 0;
    const QMetaObject::Connection tick =
        QObject::connect(&LightClock::shared(), &LightClock::timeChanged, qApp, [&ticks] { ++ticks; });
    const int paints = widget.paints();
    const qint64 pixels = widget.paintedPixels();
    const double painting = widget.paintMs();
    qApp->installEventFilter(&counter);
    const double cpu = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    QElapsedTimer wall;
    wall.start();
    // The slice length is truncated to whole milliseconds; 10 s over 10 slices gives 1000 ms each.
    end.start(static_cast<int>(seconds * 1000));
    QApplication::exec();
    Share share;
    share.cpuMs = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - cpu;
    share.wallMs = static_cast<double>(wall.nsecsElapsed()) / 1e6;
    qApp->removeEventFilter(&counter);
    QObject::disconnect(tick);
    share.paints = widget.paints() - paints;
    share.ticks = ticks;
    share.timerEvents = counter.count;
    share.pixels = widget.paintedPixels() - pixels;
    share.paintMs = widget.paintMs() - painting;
    // A single slice records its own percent, so summed Shares keep one entry per slice for the
    // median.
    share.slices = {share.percent()};
    return share;
}

// Paints are clamped to 1 only for the per-paint averages, so a slice with no paints, as when
// animation is off, divides by one instead of zero. The pixel average is integer division: 4 000
// 000 px over 200 paints gives 20000 px.
QString shareText(const Share& s) {
    const int paints = std::max(s.paints, 1);
    return QString::number(s.percent(), 'f', 2) + QStringLiteral(" % of one core (median second ") +
           QString::number(s.median(), 'f', 2) + QStringLiteral(" %; ") + QString::number(s.paints) +
           QStringLiteral(" paints, ") + QString::number(s.ticks) + QStringLiteral(" clock ticks, ") +
           QString::number(s.timerEvents) + QStringLiteral(" timer events; per paint ") +
           QString::number(s.pixels / paints) + QStringLiteral(" px and ") +
           QString::number(s.paintMs / paints, 'f', 2) + QStringLiteral(" ms CPU in paintEvent)");
}

// The default look is always present under the key "default". It is followed by every folder
// ending in .twskin under the resources' Skins folder, keyed by its name without the suffix. QMap
// keeps the keys sorted, so output order is by name. A skin that throws while loading is reported
// on err and left out, and the others still render.
QMap<QString, SkinTheme> builtInSkins(QTextStream& err) {
    QMap<QString, SkinTheme> themes;
    themes.insert(QStringLiteral("default"), SkinTheme());
    const QString folder = AppFolders::resources().value_or(QString()) + QStringLiteral("/Skins");
    QMap<QString, QString> skins;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (info.suffix() == QStringLiteral("twskin"))
            skins.insert(info.completeBaseName(), info.filePath());
    }
    // The resolver maps a skin id to that skin folder's skin.json, or nullopt for an id with no
    // such folder. It is handed to each load.
    const SkinTheme::BaseResolver resolve = [&skins](const QString& id) -> std::optional<QString> {
        if (!skins.contains(id))
            return std::nullopt;
        return skins.value(id) + QStringLiteral("/skin.json");
    };
    for (auto it = skins.cbegin(); it != skins.cend(); ++it) {
        try {
            SkinTheme theme = SkinTheme::load(it.value() + QStringLiteral("/skin.json"), resolve);
            // The texture folder is set to the skin's own folder after loading.
            theme.textureFolder = it.value();
            themes.insert(it.key(), theme);
        } catch (const std::exception& error) {
            err << it.key() << ": " << error.what() << '\n';
        }
    }
    return themes;
}

// The artwork as the window shows it on the download page while a download runs at 40 %.
int renderPngs(const QString& folder, QTextStream& out, QTextStream& err) {
    QDir().mkpath(folder);
    struct Variant {
        QString suffix;
        QSize size;
        double dpr;
    };
    // The last two variants have the same device size, 2080 x 1642. One reaches it by a larger
    // logical canvas and the other by pixel ratio 2, so the files can be compared pixel for pixel.
    const Variant variants[] = {{QStringLiteral("1040x821"), {1040, 821}, 1.0},
                                {QStringLiteral("2080x1642"), {2080, 1642}, 1.0},
                                {QStringLiteral("1040x821@2"), {1040, 821}, 2.0}};
    int failures = 0;
    const QMap<QString, SkinTheme> themes = builtInSkins(err);
    for (auto it = themes.cbegin(); it != themes.cend(); ++it) {
        for (const Variant& v : variants) {
            // A new console is made for every image. Animation is off, and the status mark is
            // dropped, so the picture shows only the download state.
            ElementConsole console;
            ElementConsole::Inputs inputs = idleInputs(it.value(), false);
            inputs.busy = true;
            inputs.progress = 0.4;
            inputs.statusMark = false;
            console.setInputs(inputs);
            // The image is allocated in device pixels, and then its ratio is set, so paintInto
            // divides back to the logical size. For example, 1040 x 821 at ratio 2 allocates 2080
            // x 1642.
            QImage image = frame((QSizeF(v.size) * v.dpr).toSize());
            image.setDevicePixelRatio(v.dpr);
            paintInto(image, console);
            const QString path = QDir(folder).filePath(it.key() + u'-' + v.suffix + QStringLiteral(".png"));
            if (image.save(path, "PNG"))
                out << path << '\n';
            else
                ++failures;
        }
    }
    // Any image that failed to save makes the exit status 1, though every other image is still
    // written.
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform is used only when no platform is chosen in the environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    // --seconds and its value are removed from the list, so the first two remaining arguments can
    // be read as width and height.
    QStringList args = QApplication::arguments().mid(1);
    double seconds = 10.0;
    if (const qsizetype at = args.indexOf(QStringLiteral("--seconds")); at >= 0 && at + 1 < args.size()) {
        seconds = args.at(at + 1).toDouble();
        args.remove(at, 2);
    }
    // --png returns straight away, and nothing below runs.
    if (const qsizetype at = args.indexOf(QStringLiteral("--png")); at >= 0 && at + 1 < args.size())
        return renderPngs(args.at(at + 1), out, err);
    const QSize size = args.size() >= 2 ? QSize(args.at(0).toInt(), args.at(1).toInt()) : QSize(1040, 821);

    const SkinTheme theme;
    const CanvasTransform transform = CanvasTransform::fitting(QSizeF(size));
    Stopwatch timer;

    // Both global caches are emptied before the first paint, so it pays for textures and sprites
    // from nothing.
    SpriteCache::clear();
    SkinTextures::clearCache();
    QImage image = frame(size);
    timer.restart();
    {
        ElementConsole console;
        console.setInputs(idleInputs(theme, true));
        paintInto(image, console);
    }
    const QString coldMs = timer.text();

    ElementConsole console;
    console.setInputs(idleInputs(theme, true));
    timer.restart();
    paintInto(image, console);
    const QString warmMs = timer.text();

    // 200 repeated paints of the same console; the text divides both times by 200 to give the mean
    // per frame.
    constexpr int frames = 200;
    timer.restart();
    for (int i = 0; i < frames; ++i)
        paintInto(image, console);
    const QString cachedMs = timer.text(frames);

    // Every light changed: what a console that was never painted reports.
    ElementConsole unpainted;
    unpainted.setInputs(console.inputs());
    // The region comes from a console that was never painted, so it covers every light. That is
    // the largest region a tick can ask for, and it is used as the clip for the lights-only
    // frames.
    const QRegion region = unpainted.lightRegion(transform);
    qint64 regionPixels = 0;
    // The rectangles of a QRegion do not overlap, so their areas add up to the region's pixel
    // count.
    for (const QRect& r : region)
        regionPixels += static_cast<qint64>(r.width()) * r.height();
    timer.restart();
    for (int i = 0; i < frames; ++i)
        paintInto(image, console, region);
    const QString lightsMs = timer.text(frames);

    out << "bench_console at " << size.width() << " x " << size.height() << " (canvas scale "
        << QString::number(transform.scale, 'f', 4) << ")\n";
    out << "  first full frame, cold (new console, empty caches): " << coldMs << "\n";
    out << "  first full frame, warm (new console, sprites cached): " << warmMs << "\n";
    out << "  full frame, static layer cached:                    " << cachedMs << ", mean of " << frames
        << "\n";
    out << "  one lights frame (light region only, " << regionPixels << " of "
        << qint64(size.width()) * size.height() << " px): " << lightsMs << ", mean of " << frames << "\n";
    out << "  static renders of the measured console: " << console.staticRenders() << "\n";
    out.flush();

    // The widget borrows the measured console, whose caches are already warm. Processing events
    // once lets the first full paint happen before any slice is timed.
    ConsoleWidget widget(console);
    widget.resize(size);
    widget.show();
    QApplication::processEvents();

    // The machine may be shared: the two ways of repainting take turns by
    // the second, so that both see the same load.
    Share lights;
    Share whole;
    // The total time is split into whole-second slices, at least one: 10 s gives 10 slices of 1 s,
    // and 0.3 s gives one slice of 0.3 s. Each slice measures the lights' region and then the
    // whole window.
    const int slices = std::max(1, static_cast<int>(std::lround(seconds)));
    for (int i = 0; i < slices; ++i) {
        widget.setWholeWindow(false);
        lights += measure(widget, seconds / slices);
        widget.setWholeWindow(true);
        whole += measure(widget, seconds / slices);
    }
    out << "  animating, repainting the light region at 20 Hz, " << seconds << " s: " << shareText(lights)
        << "\n";
    out << "  animating, repainting the whole window at 20 Hz, " << seconds << " s: " << shareText(whole)
        << "\n";
    out.flush();

    // With animation off, one update is processed first, so the last full paint happens before the
    // measurement starts. The exit status is 0 only if that quiet period had no timer events and
    // no paints.
    ElementConsole::Inputs still = console.inputs();
    still.animate = false;
    console.setInputs(still);
    widget.update();
    QApplication::processEvents();
    const Share off = measure(widget, seconds);
    out << "  animation off, " << seconds << " s: " << shareText(off) << ", clock timer "
        << (LightClock::shared().timer() ? "running" : "stopped") << "\n";
    return off.timerEvents == 0 && off.paints == 0 ? 0 : 1;
}
