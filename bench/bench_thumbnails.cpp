// Measures what a long playlist's pictures cost the main thread: a fake
// backend lists a playlist whose entries all carry a thumbnail link, the
// store queues them (the first entry holds the download slot so nothing
// else runs), and a loopback server on its own thread serves each picture.
// While the queue's pictures load, a 1 ms heartbeat on the main thread
// records the longest gap between beats (the longest stall), and the main
// thread's CPU time over the wall time gives its busy share.
//
//   bench_thumbnails [count] [jpeg|png]      (default 5000 jpeg, 1280 x 720)

#include "BenchBackend.h"
#include "BenchClock.h"
#include "queue/DownloadStore.h"
#include "queue/PlaylistQuestion.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A picture that compresses like a real video frame: soft gradients, shapes and grain.
QByteArray thumbnailBytes(const char* format) {
    QImage image(1280, 720, QImage::Format_RGB32);
    QRandomGenerator random(7);
    {
        QPainter painter(&image);
        QLinearGradient sky(0, 0, 0, 720);
        sky.setColorAt(0, QColor(40, 70, 140));
        sky.setColorAt(1, QColor(230, 160, 90));
        painter.fillRect(image.rect(), sky);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        for (int shape = 0; shape < 120; ++shape) {
            painter.setBrush(QColor(random.bounded(256), random.bounded(256), random.bounded(256), 120));
            painter.drawEllipse(QPointF(random.bounded(1280), random.bounded(720)), random.bounded(10, 160),
                                random.bounded(10, 120));
        }
    }
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grain = random.bounded(-6, 7);
            const QRgb pixel = line[x];
            line[x] = qRgb(std::clamp(qRed(pixel) + grain, 0, 255), std::clamp(qGreen(pixel) + grain, 0, 255),
                           std::clamp(qBlue(pixel) + grain, 0, 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 85);
    return bytes;
}

// Serves the same picture for every path, on the thread it is moved to.
class PictureServer final : public QObject {
public:
    PictureServer(QByteArray body, QByteArray type)
        : m_body(std::move(body))
        , m_type(std::move(type)) {}

    // Called on the server's thread.
    quint16 listen() {
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server->nextPendingConnection())
                serve(socket);
        });
        return m_server->listen(QHostAddress::LocalHost) ? m_server->serverPort() : 0;
    }
    int served() const { return m_served.load(); }

private:
    void serve(QTcpSocket* socket) {
        socket->setParent(this);
        auto head = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, head] {
            head->append(socket->readAll());
            if (!head->contains("\r\n\r\n"))
                return;
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + m_type + "\r\nContent-Length: " +
                          QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n");
            socket->write(m_body);
            socket->disconnectFromHost();
            ++m_served;
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QByteArray m_body;
    QByteArray m_type;
    QTcpServer* m_server = nullptr;
    std::atomic<int> m_served{0};
};

// The heartbeat: every gap between two beats (a stall shows as a long gap)
// and the main thread's CPU time spent in it. A gap can also come from the
// machine giving the thread no time, so the idle heartbeat is the yardstick.
struct Heartbeat {
    QElapsedTimer clock;
    qint64 last = 0;
    double lastCpu = 0;
    std::vector<double> gaps;  // seconds
    std::vector<double> busy;  // main-thread CPU seconds within each gap
    std::vector<int> progress; // pictures stored when each gap ended
    const int* pictures = nullptr;

    void reset() {
        last = clock.nsecsElapsed();
        lastCpu = cpuMs() / 1e3;
        gaps.clear();
        busy.clear();
        progress.clear();
    }
    void beat() {
        const qint64 now = clock.nsecsElapsed();
        const double cpu = cpuMs() / 1e3;
        gaps.push_back(static_cast<double>(now - last) / 1e9);
        busy.push_back(cpu - lastCpu);
        progress.push_back(pictures ? *pictures : 0);
        last = now;
        lastCpu = cpu;
    }
    int beats() const { return int(gaps.size()); }
};

// The value below which `share` of the values lie.
double percentile(std::vector<double> values, double share) {
    if (values.empty())
        return 0;
    const auto at = values.begin() + std::min<qsizetype>(qsizetype(share * double(values.size())),
                                                         qsizetype(values.size()) - 1);
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

struct Window {
    qint64 wallStart = 0;
    double cpuStart = 0;
    double wall = 0;
    double cpu = 0;
};

} // namespace

int main(int argc, char** argv) {
    // A private home: the store's preview reads the support folder, settings stay in the run's folder.
    QTemporaryDir home;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        const QString folder = home.filePath(QString::fromLatin1(name));
        QDir().mkpath(folder);
        qputenv(name, folder.toUtf8());
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QTextStream out(stdout);

    const int count = argc > 1 ? std::max(2, QString::fromLocal8Bit(argv[1]).toInt()) : 5000;
    const bool png = argc > 2 && qstrcmp(argv[2], "png") == 0;
    const QByteArray picture = thumbnailBytes(png ? "png" : "jpeg");

    QThread serverThread;
    serverThread.setObjectName(u"picture server"_s);
    auto* server = new PictureServer(picture, png ? "image/png" : "image/jpeg");
    server->moveToThread(&serverThread);
    QObject::connect(&serverThread, &QThread::finished, server, &QObject::deleteLater);
    serverThread.start();
    quint16 port = 0;
    QMetaObject::invokeMethod(
        server, [server] { return server->listen(); }, Qt::BlockingQueuedConnection, &port);
    if (port == 0) {
        out << "bench_thumbnails: the loopback server could not listen\n";
        return 1;
    }

    QTemporaryDir work;
    const QString destination = work.filePath(u"destination"_s);
    QDir().mkpath(destination);
    QSettings settings(work.filePath(u"settings.ini"_s), QSettings::IniFormat);
    settings.setValue(u"destination"_s, destination);

    // The first entry holds the download slot; every entry has a picture.
    const auto scenarioLink = [&work](const QString& name, const QJsonObject& scenario,
                                      const QString& path) -> QString {
        const QString file = work.filePath(name);
        QFile outFile(file);
        if (!outFile.open(QIODevice::WriteOnly))
            qFatal("cannot write a scenario");
        outFile.write(QJsonDocument(scenario).toJson(QJsonDocument::Compact));
        return u"http://127.0.0.1:9"_s + path + u"?scenario="_s + file;
    };
    const QString holding = scenarioLink(
        u"hold.json"_s, QJsonObject{{u"download"_s, QJsonObject{{u"hold"_s, true}}}}, u"/video"_s);
    QJsonArray entries;
    for (int index = 0; index < count; ++index) {
        entries.append(
            QJsonObject{{u"url"_s, index == 0 ? holding : u"https://video.test/watch?v=%1"_s.arg(index)},
                        {u"title"_s, u"Entry %1"_s.arg(index)},
                        {u"creator"_s, u"Bench"_s},
                        {u"duration"_s, 61.5},
                        {u"thumbnail"_s, u"http://127.0.0.1:%1/thumb/%2.jpg"_s.arg(port).arg(index)}});
    }
    const QJsonObject list{{u"lines"_s, QJsonArray{QJsonObject{{u"event"_s, u"playlist"_s},
                                                               {u"title"_s, u"Bench playlist"_s},
                                                               {u"entries"_s, entries}}}},
                           {u"status"_s, 0}};
    const QString playlist = scenarioLink(u"list.json"_s, QJsonObject{{u"list"_s, list}}, u"/playlist"_s);

    DownloadStore store(std::nullopt, &settings, false, work.filePath(u"root"_s),
                        [](const std::optional<QString>&) { return std::optional(fakeBackend()); });
    // The playlist question is answered at once: queue every entry.
    store.desktop.ask = [count](const Desktop::Question&, const Desktop::Answer& answer) {
        const PlaylistQuestion question = PlaylistQuestion::forOffer({u"Bench playlist"_s, count, false});
        for (qsizetype index = 0; index < question.buttons.size(); ++index) {
            if (question.buttons.at(index).choice == PlaylistChoice::all)
                answer(int(index));
        }
    };

    Heartbeat heartbeat;
    heartbeat.clock.start();
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.setInterval(1);
    QObject::connect(&beat, &QTimer::timeout, &app, [&heartbeat] { heartbeat.beat(); });

    Window idle;
    Window loading;
    Heartbeat idleBeat;
    bool measuring = false;
    int pictures = 0;
    heartbeat.pictures = &pictures;
    QElapsedTimer sinceProgress;

    const auto finish = [&] {
        loading.wall = static_cast<double>(heartbeat.clock.nsecsElapsed() - loading.wallStart) / 1e9;
        loading.cpu = cpuMs() / 1e3 - loading.cpuStart;
        measuring = false;
        beat.stop();
        store.cancel();
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    };

    QObject::connect(&store, &DownloadStore::thumbnailsChanged, &app, [&] {
        pictures = int(store.thumbnails().size());
        sinceProgress.restart();
        if (measuring && pictures >= count)
            finish();
    });
    // Starts measuring on the turn after the playlist was queued (queueing itself is not measured).
    QObject::connect(&store, &DownloadStore::itemsChanged, &app, [&] {
        if (measuring || store.items().size() < count)
            return;
        QTimer::singleShot(0, &app, [&] {
            measuring = true;
            sinceProgress.start();
            heartbeat.reset();
            loading.wallStart = heartbeat.clock.nsecsElapsed();
            loading.cpuStart = cpuMs() / 1e3;
        });
    });
    // Gives up when pictures stop arriving.
    QTimer watchdog;
    watchdog.setInterval(1000);
    QObject::connect(&watchdog, &QTimer::timeout, &app, [&] {
        if (measuring && sinceProgress.elapsed() > 30000) {
            out << "no picture arrived for 30 s; stopping early\n";
            finish();
        }
    });

    // First two seconds of idle heartbeat, after a moment to settle: what the
    // measuring itself costs, and how often this machine stalls us anyway.
    beat.start();
    QTimer::singleShot(500, &app, [&] {
        heartbeat.reset();
        idle.wallStart = heartbeat.clock.nsecsElapsed();
        idle.cpuStart = cpuMs() / 1e3;
    });
    QTimer::singleShot(2500, &app, [&] {
        idle.wall = static_cast<double>(heartbeat.clock.nsecsElapsed() - idle.wallStart) / 1e9;
        idle.cpu = cpuMs() / 1e3 - idle.cpuStart;
        idleBeat = heartbeat;
        watchdog.start();
        store.add(playlist);
    });

    app.exec();
    const int served = server->served();
    serverThread.quit();
    serverThread.wait();

    const auto percent = [](double part, double whole) -> QString {
        return QString::number(whole > 0 ? 100.0 * part / whole : 0.0, 'f', 1) + u" %"_s;
    };
    const auto ms = [](double seconds) -> QString {
        return QString::number(seconds * 1000.0, 'f', 1) + u" ms"_s;
    };
    const auto gapText = [&ms](const Heartbeat& beats, double wall) -> QString {
        const auto over =
            std::count_if(beats.gaps.cbegin(), beats.gaps.cend(), [](double g) { return g > 0.016; });
        return u"longest "_s + ms(percentile(beats.gaps, 1.0)) + u", 99.9th percentile "_s +
               ms(percentile(beats.gaps, 0.999)) + u", 99th "_s + ms(percentile(beats.gaps, 0.99)) + u"; "_s +
               QString::number(over) + u" over 16 ms ("_s +
               QString::number(wall > 0 ? double(over) / wall : 0.0, 'f', 2) + u" per second)"_s;
    };
    out << "bench_thumbnails: " << count << " queued entries, each picture a 1280 x 720 "
        << (png ? "PNG" : "JPEG") << " of " << picture.size() / 1024 << " KiB from 127.0.0.1\n";
    out << "idle, " << QString::number(idle.wall, 'f', 1) << " s (the yardstick)\n";
    out << "  main thread busy:      " << percent(idle.cpu, idle.wall) << " (the heartbeat alone)\n";
    out << "  gaps between beats:    " << gapText(idleBeat, idle.wall) << "\n";
    out << "while the pictures load\n";
    out << "  pictures stored:       " << pictures << " of " << count << " (" << served
        << " requests served) in " << QString::number(loading.wall, 'f', 1) << " s, "
        << QString::number(loading.wall > 0 ? pictures / loading.wall : 0.0, 'f', 0) << " per second\n";
    // What the beats themselves cost, as measured while idle.
    const double perBeat = idleBeat.beats() > 0 ? idle.cpu / idleBeat.beats() : 0.0;
    const double own = std::max(0.0, loading.cpu - perBeat * heartbeat.beats());
    out << "  main thread busy:      " << percent(loading.cpu, loading.wall) << " (" << ms(loading.cpu)
        << " CPU), " << percent(own, loading.wall) << " without the heartbeat's own cost ("
        << ms(pictures > 0 ? own / pictures : 0.0) << " per picture)\n";
    out << "  gaps between beats:    " << gapText(heartbeat, loading.wall) << "\n";
    const auto longest = std::max_element(heartbeat.gaps.cbegin(), heartbeat.gaps.cend());
    const auto busiest = std::max_element(heartbeat.busy.cbegin(), heartbeat.busy.cend());
    if (longest != heartbeat.gaps.cend() && busiest != heartbeat.busy.cend()) {
        out << "  longest gap:           after picture "
            << heartbeat.progress.at(longest - heartbeat.gaps.cbegin()) << ", main-thread CPU in it "
            << ms(heartbeat.busy.at(longest - heartbeat.gaps.cbegin())) << "\n";
        out << "  most CPU in one gap:   " << ms(*busiest) << " (99.9th percentile "
            << ms(percentile(heartbeat.busy, 0.999)) << ")\n";
    }
    // Stalls also come from the machine giving the thread no time; its load says how likely that was.
    QFile loadFile(u"/proc/loadavg"_s);
    if (loadFile.open(QIODevice::ReadOnly))
        out << "machine load (1 min):    " << loadFile.readAll().split(' ').value(0) << " on "
            << QThread::idealThreadCount() << " cores\n";
    out << "goal:                    no stall over 16 ms, main thread busy under 5 %\n";
    return 0;
}
