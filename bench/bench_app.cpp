// How the application starts and what it holds at rest, against an empty
// window built the same way (bench_emptywindow): the time from launch to the
// first painted frame, and the resident memory (VmRSS) once the window has
// been shown and left idle. Offscreen, each run with a fresh HOME.
//
//   bench_app [runs]      (default 7; medians are reported)
//
// Goals: start within 1.3 times the empty window's, idle memory at most 90 MB.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

constexpr int idleMs = 2000;

struct Run {
    double startMs = 0;
    double rssMB = 0;
};

std::optional<qint64> residentKB(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return std::nullopt;
}

std::optional<Run> measure(const QString& program) {
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        const QString folder = home.filePath(QLatin1String(name));
        QDir().mkpath(folder);
        environment.insert(QLatin1String(name), folder);
    }
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("TAPEWELL_BENCH_FIRST_FRAME"), QStringLiteral("1"));
    if (!environment.contains(QStringLiteral("TAPEWELL_RESOURCES")))
        environment.insert(QStringLiteral("TAPEWELL_RESOURCES"),
                           QCoreApplication::applicationDirPath() + QStringLiteral("/resources"));

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    std::optional<double> start;
    while (!start && process.waitForReadyRead(30000)) {
        while (process.canReadLine()) {
            if (process.readLine().trimmed() == "first-frame") {
                start = clock.nsecsElapsed() / 1e6;
                break;
            }
        }
    }
    std::optional<qint64> rss;
    if (start) {
        // Whatever the window does once shown (settings, skins, lookups) happens in this time.
        QThread::msleep(idleMs);
        rss = residentKB(process.processId());
    }
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    if (!start || !rss)
        return std::nullopt;
    return Run{*start, *rss / 1024.0};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 7;
    const QString dir = QCoreApplication::applicationDirPath();
    const QString appProgram = dir + QStringLiteral("/tapewell");
    const QString emptyProgram = dir + QStringLiteral("/bench_emptywindow");
    QTextStream out(stdout);

    std::vector<double> appStart, appRss, emptyStart, emptyRss;
    // One unmeasured start of each, so that neither pays for a cold disk cache alone.
    measure(emptyProgram);
    measure(appProgram);
    for (int i = 0; i < runs; ++i) {
        // Alternating, so that a slow spell of the machine touches both alike.
        const std::optional<Run> empty = measure(emptyProgram);
        const std::optional<Run> tapewell = measure(appProgram);
        if (!empty || !tapewell) {
            out << "a run showed no first frame: " << (empty ? appProgram : emptyProgram) << "\n";
            return 1;
        }
        emptyStart.push_back(empty->startMs);
        emptyRss.push_back(empty->rssMB);
        appStart.push_back(tapewell->startMs);
        appRss.push_back(tapewell->rssMB);
    }

    const double startRatio = median(appStart) / median(emptyStart);
    out << Qt::fixed;
    out.setRealNumberPrecision(1);
    out << "runs: " << runs << " (medians)\n";
    out << "start to first frame: tapewell " << median(appStart) << " ms, empty window " << median(emptyStart)
        << " ms, ratio ";
    out.setRealNumberPrecision(2);
    out << startRatio << " (goal <= 1.30)\n";
    out.setRealNumberPrecision(1);
    out << "idle resident memory: tapewell " << median(appRss) << " MB, empty window " << median(emptyRss)
        << " MB, ratio ";
    out.setRealNumberPrecision(2);
    out << median(appRss) / median(emptyRss) << " (goal: tapewell <= 90 MB)\n";
    return 0;
}
