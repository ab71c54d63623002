// End to end: the real download.py with the real yt-dlp and ffmpeg, on media
// that ffmpeg makes here and a loopback server (tests/fixtures/media_server.py)
// serves. Results are checked with ffprobe.

#include "bridge/BackendEvent.h"
#include "bridge/BrowserSession.h"
#include "bridge/DownloadMode.h"
#include "bridge/ProcessRunner.h"
#include "bridge/Toolchain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <TestMain.h>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <mutex>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Fixed system paths; initTestCase stops the whole test when either tool is missing or not
// executable.
const QString ffmpegPath = u"/usr/bin/ffmpeg"_s;
const QString ffprobePath = u"/usr/bin/ffprobe"_s;
// The longest one run may take before run() cancels it.
constexpr auto runTimeout = std::chrono::seconds(180);

// Everything one backend run printed, and how it ended.
struct Run {
    // Stays -1 only until run() copies in the exit code.
    int status = -1;
    // Raw text of each line that decoded. It is kept at the same index as its event in events.
    QStringList lines;
    // Lines that did not decode; almost every test demands this list is empty.
    QStringList undecoded;
    QList<BackendEvent> events;
    // Output folder given to the script for this run; tests check that files land directly inside
    // it.
    QString work;

    // Keeps the events with this exact name in their original order; the result is empty when
    // there are none.
    [[nodiscard]] QList<BackendEvent> named(const QString& name) const {
        QList<BackendEvent> found;
        for (const auto& event : events)
            if (event.event == name)
                found << event;
        return found;
    }
    // Returns the raw line of the first event with this name. It relies on lines and events
    // growing together in run(); an empty string means no such event.
    [[nodiscard]] QString lineOf(const QString& name) const {
        for (qsizetype i = 0; i < events.size(); ++i)
            if (events[i].event == name)
                return lines[i];
        return {};
    }
    // The whole decoded output, used as the failure message of many checks.
    [[nodiscard]] QString transcript() const { return lines.join(u'\n'); }
};

using StopWhen = std::function<bool(const BackendEvent&)>;

// Gives empty bytes when the file cannot be opened, so comparing against an unreadable file fails
// instead of crashing.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    // Reports success only if every byte was written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// The streams ffprobe finds, keyed "video" / "audio".
QMap<QString, QJsonObject> probe(const QString& path) {
    // If ffprobe fails or times out, its output does not parse and the map comes back empty, so
    // the callers' comparisons fail on empty values.
    QProcess process;
    process.start(ffprobePath,
                  {u"-v"_s, u"error"_s, u"-print_format"_s, u"json"_s, u"-show_streams"_s, path});
    process.waitForFinished(120000);
    QMap<QString, QJsonObject> streams;
    const auto list =
        QJsonDocument::fromJson(process.readAllStandardOutput()).object().value(u"streams").toArray();
    for (const auto& value : list) {
        const auto stream = value.toObject();
        const auto type = stream.value(u"codec_type").toString();
        // Keeps only the first stream of each codec_type.
        if (!streams.contains(type))
            streams.insert(type, stream);
    }
    return streams;
}

} // namespace

// Runs the bundled download script through the detected toolchain against files served on
// loopback. initTestCase prepares the media and starts the server, and run() drives one backend
// process and gathers its events.
class BackendScriptTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void videoModes_data();
    void videoModes();
    void audioModes_data();
    void audioModes();
    void listing_data();
    void listing();
    void preview_data();
    void preview();
    void browserCookies_data();
    void browserCookies();
    void fileNames_data();
    void fileNames();
    void failures_data();
    void failures();
    void hostileServers_data();
    void hostileServers();
    void stopDuringDownload();
    void interruptExitStatus();
    void selectedInstalledEngine_data();
    void selectedInstalledEngine();

private:
    bool ffmpeg(const QStringList& arguments);
    QString url(const QString& path) const { return u"http://127.0.0.1:%1/"_s.arg(m_port) + path; }
    QString media(const QString& name) const { return m_media.filePath(name); }
    // Starts the script with the toolchain's arguments for the link and mode, with extra appended.
    // It blocks until the process ends, cancelling the run if stopWhen accepts an event or
    // runTimeout passes.
    Run run(const QString& link, DownloadMode mode, const QStringList& extra = {}, bool keepAV1 = false,
            BrowserSession browser = BrowserSession::none, const Toolchain::Environment& added = {},
            const StopWhen& stopWhen = {});

    // Holds the generated sources the server publishes; it is removed when the test object is
    // destroyed.
    QTemporaryDir m_media;
    // Parent of every run's work folder.
    QTemporaryDir m_scratch;
    QProcess m_server;
    // Zero until the server prints its port.
    quint16 m_port = 0;
    Toolchain m_toolchain;
    // Counter that gives each run() call its own work-N folder.
    int m_runs = 0;
};

// Output and errors are merged so that a failure warning shows ffmpeg's own text. "-y" lets a file
// be overwritten.
bool BackendScriptTest::ffmpeg(const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(ffmpegPath,
                  QStringList{u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-y"_s} + arguments);
    // Counts as made only if ffmpeg finishes within two minutes and exits normally with code 0.
    const bool made = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit &&
                      process.exitCode() == 0;
    if (!made)
        qWarning().noquote() << arguments.join(u' ') << process.readAll();
    return made;
}

void BackendScriptTest::initTestCase() {
    QVERIFY(m_media.isValid());
    QVERIFY(m_scratch.isValid());
    QVERIFY2(QFileInfo(ffmpegPath).isExecutable() && QFileInfo(ffprobePath).isExecutable(),
             "ffmpeg is required");

    const QString resources = qEnvironmentVariable("TAPEWELL_RESOURCES");
    QVERIFY2(!resources.isEmpty(), "TAPEWELL_RESOURCES names the built resources folder");
    const QString script = resources + u"/download.py"_s;
    QVERIFY2(QFileInfo::exists(script), qPrintable(script));
    // The system-tools runtime: Debian's yt-dlp names /usr/bin/python3.
    const auto toolchain = Toolchain::detect(script, {u"/usr/bin"_s});
    // Without a toolchain the remaining setup is skipped, because QVERIFY returns from the
    // function on failure.
    QVERIFY2(toolchain, "no system yt-dlp and ffmpeg in /usr/bin");
    m_toolchain = *toolchain;

    // Two seconds of test picture and tone in each source format; tiny HLS variants.
    const QStringList picture = {u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc=size=320x240:rate=25:duration=2"_s};
    const QStringList tone = {u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=frequency=440:duration=2"_s};
    QVERIFY(
        ffmpeg(picture + tone +
               QStringList{u"-c:v"_s, u"libx264"_s, u"-preset"_s, u"ultrafast"_s, u"-pix_fmt"_s, u"yuv420p"_s,
                           u"-c:a"_s, u"aac"_s, u"-b:a"_s, u"96k"_s, u"-shortest"_s, media(u"h264.mp4"_s)}));
    QVERIFY(ffmpeg(picture + tone +
                   QStringList{u"-c:v"_s, u"libvpx-vp9"_s, u"-deadline"_s, u"realtime"_s, u"-cpu-used"_s,
                               u"8"_s, u"-b:v"_s, u"300k"_s, u"-c:a"_s, u"libopus"_s, u"-b:a"_s, u"64k"_s,
                               u"-shortest"_s, media(u"vp9.webm"_s)}));
    QVERIFY(
        ffmpeg(picture + tone +
               QStringList{u"-c:v"_s, u"libsvtav1"_s, u"-preset"_s, u"12"_s, u"-pix_fmt"_s, u"yuv420p"_s,
                           u"-c:a"_s, u"aac"_s, u"-b:a"_s, u"96k"_s, u"-shortest"_s, media(u"av1.mp4"_s)}));
    QVERIFY(ffmpeg(tone + QStringList{u"-c:a"_s, u"aac"_s, u"-b:a"_s, u"96k"_s, media(u"aac.m4a"_s)}));
    QVERIFY(ffmpeg(tone + QStringList{u"-c:a"_s, u"libopus"_s, u"-b:a"_s, u"64k"_s, u"-f"_s, u"webm"_s,
                                      media(u"opus.webm"_s)}));
    // A single 320x180 frame used as the poster and thumbnail image.
    QVERIFY(ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc=size=320x180:rate=1:duration=1"_s, u"-frames:v"_s,
                    u"1"_s, media(u"thumb.jpg"_s)}));

    // Muxed variants in hls/, video-only variants with a separate audio rendition in hls-split/.
    QVERIFY(QDir(m_media.path()).mkpath(u"hls"_s) && QDir(m_media.path()).mkpath(u"hls-split"_s));
    // Each height makes one muxed variant in hls/ and one video-only variant in hls-split/.
    for (const int height : {1080, 720, 360}) {
        // Width is height scaled to 16:9 with integer division: 1080 gives 1920, 720 gives 1280,
        // 360 gives 640.
        const QString size = u"%1x%2"_s.arg(height * 16 / 9).arg(height);
        const QStringList variant = {u"-f"_s, u"lavfi"_s, u"-i"_s,
                                     u"testsrc=size=%1:rate=10:duration=1"_s.arg(size)};
        const QStringList h264 = {u"-c:v"_s,      u"libx264"_s,  u"-preset"_s,
                                  u"ultrafast"_s, u"-pix_fmt"_s, u"yuv420p"_s};
        // With one-second clips and a four-second target, each variant becomes a single segment
        // with a finished (vod) playlist named after its height.
        const auto hls = [&](const QString& folder) {
            return QStringList{u"-f"_s,
                               u"hls"_s,
                               u"-hls_time"_s,
                               u"4"_s,
                               u"-hls_playlist_type"_s,
                               u"vod"_s,
                               u"-hls_segment_filename"_s,
                               media(u"%1/v%2_%d.ts"_s.arg(folder).arg(height)),
                               media(u"%1/v%2.m3u8"_s.arg(folder).arg(height))};
        };
        QVERIFY(ffmpeg(variant + QStringList{u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=duration=1"_s} + h264 +
                       QStringList{u"-c:a"_s, u"aac"_s, u"-b:a"_s, u"64k"_s, u"-shortest"_s} +
                       hls(u"hls"_s)));
        // "-an" drops the sound, so the split variants carry picture only and need the separate
        // rendition.
        QVERIFY(ffmpeg(variant + h264 + QStringList{u"-an"_s} + hls(u"hls-split"_s)));
    }
    // The one audio rendition that every variant in hls-split/ refers to.
    QVERIFY(
        ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=duration=1"_s, u"-c:a"_s, u"aac"_s, u"-b:a"_s, u"64k"_s,
                u"-f"_s, u"hls"_s, u"-hls_playlist_type"_s, u"vod"_s, u"-hls_segment_filename"_s,
                media(u"hls-split/a_%d.ts"_s), media(u"hls-split/a.m3u8"_s)}));
    // The variants appear in the order 360, 1080, 720, so taking the first or last entry would not
    // give the heights the video rows expect. %AUDIO% marks where each variant's audio group goes.
    const QByteArray variants = "#EXT-X-STREAM-INF:BANDWIDTH=800000,RESOLUTION=640x360,"
                                "CODECS=\"avc1.64001e,mp4a.40.2\"%AUDIO%\nv360.m3u8\n"
                                "#EXT-X-STREAM-INF:BANDWIDTH=5000000,RESOLUTION=1920x1080,"
                                "CODECS=\"avc1.640028,mp4a.40.2\"%AUDIO%\nv1080.m3u8\n"
                                "#EXT-X-STREAM-INF:BANDWIDTH=2500000,RESOLUTION=1280x720,"
                                "CODECS=\"avc1.64001f,mp4a.40.2\"%AUDIO%\nv720.m3u8\n";
    // variants is const, so replace works on a copy. Muxed variants get no audio group.
    QVERIFY(
        writeFile(media(u"hls/master.m3u8"_s), "#EXTM3U\n" + QByteArray(variants).replace("%AUDIO%", "")));
    // Each variant is tied to the "aud" group declared by the EXT-X-MEDIA line.
    QVERIFY(writeFile(media(u"hls-split/master.m3u8"_s),
                      "#EXTM3U\n#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"aud\",NAME=\"English\",DEFAULT=YES,"
                      "AUTOSELECT=YES,URI=\"a.m3u8\"\n" +
                          QByteArray(variants).replace("%AUDIO%", ",AUDIO=\"aud\"")));

    // Enough bytes that a slow transfer is still running when it is stopped.
    QVERIFY(writeFile(media(u"slow.mp4"_s), QByteArray(3'000'000, 'x')));

    // The server serves the media folder and, as read below, reports its port as its first line on
    // standard output.
    m_server.setProgram(TestSupport::python());
    m_server.setArguments({TestSupport::fixture(u"media_server.py"_s), m_media.path()});
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.start();
    QVERIFY(m_server.waitForStarted());
    // Waits, up to a minute per wait, until a whole line is available.
    while (!m_server.canReadLine())
        QVERIFY2(m_server.waitForReadyRead(60000), "the media server reported no port");
    // toUShort gives 0 for anything that is not a port number, which the next check refuses.
    m_port = m_server.readLine().trimmed().toUShort();
    QVERIFY(m_port > 0);

    // Pages that name the server's address.
    const QByteArray base = url(QString()).toUtf8();
    QVERIFY(
        writeFile(media(u"feed.rss"_s),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<rss version=\"2.0\" xmlns:itunes=\"http://www.itunes.com/dtds/podcast-1.0.dtd\"><channel>"
                  "<title>Loopback Radio</title><description>Test feed</description>"
                  "<item><title>Episode One</title><guid>ep1</guid><itunes:duration>2</itunes:duration>"
                  "<enclosure url=\"" +
                      base +
                      "aac.m4a\" type=\"audio/mp4\" length=\"1\"/></item>"
                      "<item><title>Episode Two</title><guid>ep2</guid>"
                      "<enclosure url=\"" +
                      base +
                      "opus.webm\" type=\"audio/webm\" length=\"1\"/></item>"
                      "<item><title>Episode Three</title><guid>ep3</guid>"
                      "<itunes:image href=\"" +
                      base + "thumb.jpg\"/><enclosure url=\"" + base +
                      "h264.mp4\" type=\"video/mp4\" length=\"1\"/></item>"
                      "</channel></rss>\n"));
    // The page gives its thumbnail as a relative path, which the preview test expects to come back
    // as a full address.
    QVERIFY(writeFile(
        media(u"page.html"_s),
        "<!DOCTYPE html><html><head><title>Test Pattern Show</title>"
        "<meta property=\"og:image\" content=\"/thumb.jpg\"></head><body>"
        "<video poster=\"/thumb.jpg\" controls><source src=\"/h264.mp4\" type=\"video/mp4\"></video>"
        "</body></html>\n"));
}

void BackendScriptTest::cleanupTestCase() {
    // The server is killed rather than asked to stop, then reaped.
    m_server.kill();
    m_server.waitForFinished();
}

Run BackendScriptTest::run(const QString& link, DownloadMode mode, const QStringList& extra, bool keepAV1,
                           BrowserSession browser, const Toolchain::Environment& added,
                           const StopWhen& stopWhen) {
    Run result;
    // ++m_runs gives each call a fresh folder, work-1, work-2 and so on, so runs within one test
    // session never share output.
    result.work = m_scratch.filePath(u"work-%1"_s.arg(++m_runs));
    QDir().mkpath(result.work + u"/tmp"_s);

    auto environment = m_toolchain.environment;
    // Temporary files go into the work folder, so the size count in hostileServers includes them.
    environment.insert(u"TMPDIR"_s, result.work + u"/tmp"_s);
    // Each test's extra variables are added on top of the toolchain's environment.
    for (auto it = added.begin(); it != added.end(); ++it)
        environment.insert(it.key(), it.value());

    // lock guards result and status, which the two callbacks fill in while this function waits.
    std::mutex lock;
    std::condition_variable ended;
    std::optional<int> status;
    ProcessRunner runner;
    runner.run(
        m_toolchain.python, m_toolchain.arguments(link, mode, result.work, browser, keepAV1) + extra,
        environment,
        [&](const QString& line) {
            // A decoded line goes to lines and events together under the lock, which keeps the
            // index pairing that lineOf depends on. Any other line goes to undecoded.
            const auto event = BackendEvent::decode(line);
            {
                const std::lock_guard guard(lock);
                if (event) {
                    result.lines << line;
                    result.events << *event;
                } else {
                    result.undecoded << line;
                }
            }
            // The stop test runs after the lock is released, and only for decoded events.
            if (event && stopWhen && stopWhen(*event))
                runner.cancel();
        },
        [&](int code) {
            // Records the exit code and wakes the waiter below.
            const std::lock_guard guard(lock);
            status = code;
            ended.notify_all();
        });
    std::unique_lock guard(lock);
    // Waits up to runTimeout (180 s). On a timeout it cancels the run and then waits without
    // limit, so status always holds a value before it is read.
    if (!ended.wait_for(guard, runTimeout, [&] { return status.has_value(); })) {
        runner.cancel();
        ended.wait(guard, [&] { return status.has_value(); });
    }
    result.status = *status;
    return result;
}

// Every video mode ends as an MP4; copied when the codec plays as it is.
void BackendScriptTest::videoModes_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<DownloadMode>("mode");
    QTest::addColumn<bool>("keepAV1");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("unchanged");   // the finished file is the source, byte for byte
    QTest::addColumn<bool>("converted");   // "converting" events reported
    QTest::addColumn<bool>("knownHeight"); // the engine knows the format's height in advance

    // The source picture is 320x240, so every direct file row expects height 240.
    QTest::addRow("H.264 in max is copied") << u"h264.mp4"_s << DownloadMode(DownloadMode::maxQuality)
                                            << false << u"h264"_s << 240 << true << false << false;
    // VP9 is not copied; it is re-encoded to HEVC, which must produce converting events.
    QTest::addRow("VP9 in max becomes HEVC") << u"vp9.webm"_s << DownloadMode(DownloadMode::maxQuality)
                                             << false << u"hevc"_s << 240 << false << true << false;
    // AV1 stays byte for byte only when keepAV1 is set; the next row shows balanced mode
    // converting it otherwise.
    QTest::addRow("AV1 kept") << u"av1.mp4"_s << DownloadMode(DownloadMode::maxQuality) << true << u"av1"_s
                              << 240 << true << false << false;
    QTest::addRow("AV1 converted without keep") << u"av1.mp4"_s << DownloadMode(DownloadMode::balanced)
                                                << false << u"hevc"_s << 240 << false << true << false;
    // The HLS rows are never byte-identical because segments are joined into one MP4. Their height
    // is known in advance from the RESOLUTION in the master playlist.
    QTest::addRow("HLS max") << u"hls/master.m3u8"_s << DownloadMode(DownloadMode::maxQuality) << false
                             << u"h264"_s << 1080 << false << false << true;
    QTest::addRow("HLS balanced") << u"hls/master.m3u8"_s << DownloadMode(DownloadMode::balanced) << false
                                  << u"h264"_s << 1080 << false << false << true;
    // compact picks the 720 variant, while max and balanced both take 1080.
    QTest::addRow("HLS small") << u"hls/master.m3u8"_s << DownloadMode(DownloadMode::compact) << false
                               << u"h264"_s << 720 << false << false << true;
    // This split source is also required to report a processing event, when audio and video are
    // joined.
    QTest::addRow("HLS separate audio merged")
        << u"hls-split/master.m3u8"_s << DownloadMode(DownloadMode::compact) << false << u"h264"_s << 720
        << false << false << true;
}

void BackendScriptTest::videoModes() {
    QFETCH(QString, path);
    QFETCH(DownloadMode, mode);
    QFETCH(bool, keepAV1);
    QFETCH(QString, codec);
    QFETCH(int, height);
    QFETCH(bool, unchanged);
    QFETCH(bool, converted);
    QFETCH(bool, knownHeight);

    const Run result = run(url(path), mode, {}, keepAV1);
    // An empty undecoded list means every line the script printed was a valid event.
    QVERIFY2(result.undecoded.isEmpty(), qPrintable(result.undecoded.join(u'\n')));
    QVERIFY2(result.status == 0, qPrintable(result.transcript()));

    const auto files = result.named(u"file"_s);
    QCOMPARE(files.size(), 1);
    // value_or turns a missing path into an empty string, which then fails the prefix check
    // instead of crashing.
    const QString file = files.first().path.value_or(QString());
    // The file must sit under this run's work folder and end in .mp4.
    QVERIFY2(file.startsWith(result.work + u'/') && file.endsWith(u".mp4"_s), qPrintable(file));
    QVERIFY(QFileInfo(file).isFile());
    QVERIFY(files.first().title && !files.first().title->isEmpty());

    const auto streams = probe(file);
    QCOMPARE(streams.value(u"video"_s).value(u"codec_name").toString(), codec);
    QCOMPARE(streams.value(u"video"_s).value(u"height").toInt(), height);
    QCOMPARE(streams.value(u"audio"_s).value(u"codec_name").toString(), u"aac"_s);
    if (codec == u"hevc")
        QCOMPARE(streams.value(u"video"_s).value(u"codec_tag_string").toString(), u"hvc1"_s);
    if (unchanged)
        QCOMPARE(fileBytes(file), fileBytes(media(path)));

    const auto converting = result.named(u"converting"_s);
    // Converting events must appear exactly when the row says so, and each must carry a message
    // and a progress between 0 and 1.
    QCOMPARE(!converting.isEmpty(), converted);
    for (const auto& event : converting) {
        QVERIFY(event.message && !event.message->isEmpty());
        QVERIFY(event.progress && *event.progress >= 0.0 && *event.progress <= 1.0);
    }

    bool downloading = false;
    bool ended = false;
    bool reportedHeight = false;
    // Progress events whose status is not "downloading" count as the end of a download. At least
    // one of each kind is required.
    for (const auto& event : result.named(u"progress"_s)) {
        if (event.status == u"downloading"_s) {
            downloading = true;
            QVERIFY(event.downloaded.has_value());
        } else {
            ended = true;
        }
        // Set once any progress event names the same height that ffprobe finds in the file.
        reportedHeight = reportedHeight || event.height == height;
    }
    QVERIFY(downloading);
    QVERIFY(ended);
    if (knownHeight)
        QVERIFY2(reportedHeight, qPrintable(result.transcript()));
    if (path.startsWith(u"hls-split"))
        QVERIFY(!result.named(u"processing"_s).isEmpty());
}

void BackendScriptTest::audioModes_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<DownloadMode>("mode");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("unchanged");

    QTest::addRow("original of AAC") << u"aac.m4a"_s << DownloadMode(DownloadMode::audio) << u"aac"_s
                                     << u"m4a"_s << true;
    // An empty suffix skips the extension check; only the codec has to stay Opus.
    QTest::addRow("original of Opus")
        << u"opus.webm"_s << DownloadMode(DownloadMode::audio) << u"opus"_s << QString() << false;
    QTest::addRow("MP3 of AAC") << u"aac.m4a"_s << DownloadMode(DownloadMode::mp3) << u"mp3"_s << u"mp3"_s
                                << false;
    QTest::addRow("MP3 of Opus") << u"opus.webm"_s << DownloadMode(DownloadMode::mp3) << u"mp3"_s << u"mp3"_s
                                 << false;
    QTest::addRow("M4A of AAC is copied")
        << u"aac.m4a"_s << DownloadMode(DownloadMode::m4a) << u"aac"_s << u"m4a"_s << true;
    QTest::addRow("M4A of Opus") << u"opus.webm"_s << DownloadMode(DownloadMode::m4a) << u"aac"_s << u"m4a"_s
                                 << false;
    // An audio-only source in maxQuality mode comes back as the untouched m4a.
    QTest::addRow("max of a source without picture")
        << u"aac.m4a"_s << DownloadMode(DownloadMode::maxQuality) << u"aac"_s << u"m4a"_s << true;
}

void BackendScriptTest::audioModes() {
    QFETCH(QString, path);
    QFETCH(DownloadMode, mode);
    QFETCH(QString, codec);
    QFETCH(QString, suffix);
    QFETCH(bool, unchanged);

    // The AV1 flag is ignored for sound-only modes.
    const Run result = run(url(path), mode, {}, true);
    QVERIFY2(result.undecoded.isEmpty(), qPrintable(result.undecoded.join(u'\n')));
    QVERIFY2(result.status == 0, qPrintable(result.transcript()));
    const auto files = result.named(u"file"_s);
    QCOMPARE(files.size(), 1);
    const QString file = files.first().path.value_or(QString());
    QVERIFY2(file.startsWith(result.work + u'/'), qPrintable(file));
    if (!suffix.isEmpty())
        QCOMPARE(QFileInfo(file).suffix(), suffix);

    const auto streams = probe(file);
    QVERIFY(!streams.contains(u"video"_s));
    QCOMPARE(streams.value(u"audio"_s).value(u"codec_name").toString(), codec);
    if (unchanged)
        QCOMPARE(fileBytes(file), fileBytes(media(path)));
    if (mode.value() == DownloadMode::m4a && !unchanged) {
        const double rate = streams.value(u"audio"_s).value(u"bit_rate").toString().toDouble();
        QVERIFY2(rate <= 256'000 * 1.05, qPrintable(QString::number(rate)));
    }
}

void BackendScriptTest::listing_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("paths");

    QTest::addRow("podcast feed") << u"feed.rss"_s << u"Loopback Radio"_s
                                  << QStringList{u"Episode One"_s, u"Episode Two"_s, u"Episode Three"_s}
                                  << QStringList{u"aac.m4a"_s, u"opus.webm"_s, u"h264.mp4"_s};
    // A single file is listed as a one-entry playlist, titled after its file name without the
    // extension.
    QTest::addRow("single video") << u"h264.mp4"_s << u"h264"_s << QStringList{u"h264"_s}
                                  << QStringList{u"h264.mp4"_s};
}

void BackendScriptTest::listing() {
    QFETCH(QString, path);
    QFETCH(QString, title);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, paths);

    // "--list" asks only for the playlist event; the check at the end confirms no file is written.
    const Run result = run(url(path), DownloadMode::maxQuality, {u"--list"_s});
    QVERIFY2(result.undecoded.isEmpty(), qPrintable(result.undecoded.join(u'\n')));
    QVERIFY2(result.status == 0, qPrintable(result.transcript()));
    const auto playlists = result.named(u"playlist"_s);
    QCOMPARE(playlists.size(), 1);
    QCOMPARE(playlists.first().title.value_or(QString()), title);
    // A missing entries list becomes empty, so the size comparison fails cleanly.
    const auto entries = playlists.first().entries.value_or(QList<PlaylistEntry>());
    QCOMPARE(entries.size(), titles.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QCOMPARE(entries[i].title, titles[i]);
        QCOMPARE(entries[i].url, url(paths[i]));
    }
    if (path == u"feed.rss") {
        // The first episode's duration comes from its itunes:duration, and the third episode's
        // thumbnail from its itunes:image.
        QCOMPARE(entries[0].duration.value_or(0), 2.0);
        QCOMPARE(entries[2].thumbnail.value_or(QString()), url(u"thumb.jpg"_s));
    }
    QVERIFY(result.named(u"file"_s).isEmpty());
}

void BackendScriptTest::preview_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("thumbnail");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("playlistCount");

    // A zero height or playlistCount, or an empty thumbnail, means that check is skipped for the
    // row.
    QTest::addRow("page with a poster") << u"page.html"_s << u"thumb.jpg"_s << 0 << 0;
    QTest::addRow("HLS master") << u"hls/master.m3u8"_s << QString() << 1080 << 0;
    QTest::addRow("feed") << u"feed.rss"_s << QString() << 0 << 3;
}

void BackendScriptTest::preview() {
    QFETCH(QString, path);
    QFETCH(QString, thumbnail);
    QFETCH(int, height);
    QFETCH(int, playlistCount);

    const Run result = run(url(path), DownloadMode::maxQuality, {u"--preview"_s});
    QVERIFY2(result.undecoded.isEmpty(), qPrintable(result.undecoded.join(u'\n')));
    QVERIFY2(result.status == 0, qPrintable(result.transcript()));
    QCOMPARE(result.named(u"preview"_s).size(), 1);

    // The checks read members straight from the JSON text of the preview line.
    const auto payload = QJsonDocument::fromJson(result.lineOf(u"preview"_s).toUtf8()).object();
    // Each of these must be a non-empty string for every row.
    for (const auto* member : {"title", "creator", "site"})
        QVERIFY2(payload.value(QLatin1StringView(member)).isString() &&
                     !payload.value(QLatin1StringView(member)).toString().isEmpty(),
                 member);
    QVERIFY(payload.value(u"thumbnails").isArray());
    const auto thumbnails = payload.value(u"thumbnails").toArray();
    if (!thumbnail.isEmpty()) {
        QVERIFY(!thumbnails.isEmpty());
        // The page's relative poster path must come back as a full loopback address.
        QCOMPARE(thumbnails.first().toString(), url(thumbnail));
    }
    if (height > 0)
        QCOMPARE(payload.value(u"height").toInt(), height);
    if (playlistCount > 0) {
        QCOMPARE(payload.value(u"playlistCount").toInt(), playlistCount);
        QCOMPARE(payload.value(u"playlistTitle").toString(), u"Loopback Radio"_s);
    }
}

// The page answers 401 without the cookie that only the Firefox profile holds.
void BackendScriptTest::browserCookies_data() {
    QTest::addColumn<BrowserSession>("browser");
    QTest::addColumn<bool>("succeeds");

    QTest::addRow("firefox") << BrowserSession(BrowserSession::firefox) << true;
    QTest::addRow("none") << BrowserSession(BrowserSession::none) << false;
}

void BackendScriptTest::browserCookies() {
    QFETCH(BrowserSession, browser);
    QFETCH(bool, succeeds);

    // A throwaway HOME that holds a browser profile, so the script finds the cookie there and not
    // in the real user's profile.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString profile = home.filePath(u".mozilla/firefox/test.default-release"_s);
    QVERIFY(QDir().mkpath(profile));
    QProcess database;
    database.start(
        TestSupport::python(),
        {u"-c"_s,
         u"import sqlite3, sys, time\n"
         "db = sqlite3.connect(sys.argv[1])\n"
         "db.execute('CREATE TABLE moz_cookies (id INTEGER PRIMARY KEY, originAttributes TEXT NOT NULL "
         "DEFAULT \"\", name TEXT, value TEXT, host TEXT, path TEXT, expiry INTEGER, lastAccessed "
         "INTEGER, creationTime INTEGER, isSecure INTEGER, isHttpOnly INTEGER)')\n"
         "db.execute('INSERT INTO moz_cookies (name, value, host, path, expiry, isSecure, isHttpOnly) "
         "VALUES (?, ?, ?, ?, ?, 0, 0)', ('tapewell_session', 'open-sesame', '127.0.0.1', '/', "
         "int(time.time()) + 86400))\n"
         "db.commit()\n"_s,
         profile + u"/cookies.sqlite"_s});
    QVERIFY(database.waitForFinished(120000) && database.exitCode() == 0);

    // Only HOME is changed; the browser column decides whether the script reads the profile at
    // all.
    const Run result = run(url(u"private/h264.mp4"_s), DownloadMode::maxQuality, {}, false, browser,
                           {{u"HOME"_s, home.path()}});
    QVERIFY2(result.undecoded.isEmpty(), qPrintable(result.undecoded.join(u'\n')));
    if (succeeds) {
        QVERIFY2(result.status == 0, qPrintable(result.transcript()));
        QCOMPARE(result.named(u"file"_s).size(), 1);
        QCOMPARE(fileBytes(*result.named(u"file"_s).first().path), fileBytes(media(u"h264.mp4"_s)));
    } else {
        QVERIFY(result.status != 0);
        QVERIFY(result.named(u"file"_s).isEmpty());
        QVERIFY(!result.named(u"error"_s).isEmpty());
        // The last error must mention the 401 status the server answers without the cookie.
        QVERIFY2(result.named(u"error"_s).last().message->contains(u"401"), qPrintable(result.transcript()));
    }
}

// The finished file is named after the title, stays a visible file directly in
// the work folder, and no title can lead it elsewhere.
void BackendScriptTest::fileNames_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("nameStart");

    // Slashes become the look-alike character U+29F8, and the row expects the name to start with
    // ".hidden", not with "..".
    QTest::addRow("slashes and dots") << u"../.hidden/evil: a?b"_s << u"\u29f8.hidden\u29f8evil"_s;
    // A leading dot is dropped, so the file does not become hidden.
    QTest::addRow("leading dot") << u".profile"_s << u"profile"_s;
    // The right-to-left override character U+202E is removed from the name.
    QTest::addRow("direction override") << u"\u202Egnp.exe"_s << u"gnp.exe"_s;
    // The engine widens each ":" to three bytes; the name must still fit.
    QTest::addRow("long title of wide characters") << QString(200, u':') << u"\uff1a\uff1a\uff1a"_s;
}

void BackendScriptTest::fileNames() {
    QFETCH(QString, title);
    QFETCH(QString, nameStart);

    // Each row gets its own page named after its data tag with spaces turned into hyphens, for
    // example named-leading-dot.html.
    const QString page =
        u"named-%1.html"_s.arg(QString::fromUtf8(QTest::currentDataTag())).replace(u' ', u'-');
    QVERIFY(writeFile(media(page), "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" +
                                       title.toUtf8() +
                                       "</title></head><body><video controls><source src=\"/h264.mp4\" "
                                       "type=\"video/mp4\"></video></body></html>\n"));
    const Run result = run(url(page), DownloadMode::maxQuality);
    QVERIFY2(result.undecoded.isEmpty(), qPrintable(result.undecoded.join(u'\n')));
    QVERIFY2(result.status == 0, qPrintable(result.transcript()));
    QCOMPARE(result.named(u"file"_s).size(), 1);
    const QFileInfo file(result.named(u"file"_s).first().path.value_or(QString()));
    QVERIFY(file.isFile());
    // The parent folder must be the work folder itself, so no title can place the file in a
    // subfolder or outside.
    QCOMPARE(file.absolutePath(), result.work);
    QVERIFY2(file.fileName().startsWith(nameStart), qPrintable(file.fileName()));
    // Hidden files are listed too, so a leftover dot-file or a second output would make this fail.
    QCOMPARE(QDir(result.work).entryList(QDir::Files | QDir::Hidden), QStringList{file.fileName()});
}

void BackendScriptTest::failures_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<int>("retries");
    QTest::addColumn<QString>("error");

    QTest::addRow("missing file") << u"missing.mp4"_s << false << 0 << u"404"_s;
    // Expects two retry events and then a successful download of the served file.
    QTest::addRow("refused twice, then served") << u"refuse/2/h264.mp4"_s << true << 2 << QString();
    // Expects two retries, three attempts in all, and then one error that mentions 403.
    QTest::addRow("always refused") << u"refuse/99/h264.mp4"_s << false << 2 << u"403"_s;
}

void BackendScriptTest::failures() {
    QFETCH(QString, path);
    QFETCH(bool, succeeds);
    QFETCH(int, retries);
    QFETCH(QString, error);

    const Run result = run(url(path), DownloadMode::maxQuality);
    QVERIFY2(result.undecoded.isEmpty(), qPrintable(result.undecoded.join(u'\n')));
    QCOMPARE(result.status == 0, succeeds);
    QCOMPARE(result.named(u"file"_s).size(), succeeds ? 1 : 0);

    const auto retry = result.named(u"retry"_s);
    QCOMPARE(retry.size(), retries);
    for (qsizetype i = 0; i < retry.size(); ++i) {
        // Retry events count the coming attempt starting at 2, each out of a total of 3.
        QCOMPARE(retry[i].attempt.value_or(-1), qint64(i + 2));
        QCOMPARE(retry[i].attempts.value_or(-1), qint64(3));
        QVERIFY(retry[i].message && !retry[i].message->isEmpty());
    }
    if (!succeeds) {
        const auto errors = result.named(u"error"_s);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().message && errors.first().message->contains(error),
                 qPrintable(result.transcript()));
    }
}

// A server that never stops, sends past its declared length, hardly sends,
// or garbles its texts ends the run with a clear error, and the work folder
// holds no more than the run was allowed to write. The servers stop by
// themselves at a cap, so a run without these defences fails the test
// without filling the disk.
void BackendScriptTest::hostileServers_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("setting"); // "reserve": keep all but 32 MiB free; "stall": a 2 s window
    QTest::addColumn<QString>("error");
    QTest::addColumn<qint64>("maxWritten");

    constexpr qint64 mebibyte = 1024 * 1024;
    QTest::addRow("endless body stops before the reserve")
        << u"endless/endless.mp4"_s << u"reserve"_s << u"no space left"_s << 32 * mebibyte;
    QTest::addRow("body past its declared length")
        << u"overrun/overrun.mp4"_s << QString() << u"more data than it announced"_s << mebibyte;
    QTest::addRow("trickle") << u"trickle/trickle.mp4"_s << u"stall"_s << u"stopped sending data"_s
                             << mebibyte;
    QTest::addRow("carriage return in the reason phrase")
        << u"badreason/missing.mp4"_s << QString() << u"404"_s << mebibyte;
}

void BackendScriptTest::hostileServers() {
    QFETCH(QString, path);
    QFETCH(QString, setting);
    QFETCH(QString, error);
    QFETCH(qint64, maxWritten);

    Toolchain::Environment added;
    if (setting == u"reserve") {
        // Free space is measured where the work folders live; it must be larger than the
        // allowance.
        const qint64 available = QStorageInfo(m_scratch.path()).bytesAvailable();
        QVERIFY(available > maxWritten);
        // The reserve is all free space minus the allowance. With 10 GiB free, the script may
        // write about 32 MiB before it reports no space left.
        added.insert(u"TAPEWELL_TEST_RESERVE_BYTES"_s, QString::number(available - maxWritten));
        // Other programs on this drive may free space meanwhile; the cap only needs to hold roughly.
        maxWritten *= 4;
    } else if (setting == u"stall") {
        added.insert(u"TAPEWELL_TEST_STALL_SECONDS"_s, u"2"_s);
    }

    const Run result = run(url(path), DownloadMode::maxQuality, {}, false, BrowserSession::none, added);
    QVERIFY2(result.undecoded.isEmpty(), qPrintable(result.undecoded.join(u'\n')));
    // Each hostile case must end with exit status 1 exactly.
    QVERIFY2(result.status == 1, qPrintable(result.transcript()));
    QVERIFY(result.named(u"file"_s).isEmpty());
    const auto errors = result.named(u"error"_s);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().message->contains(error), qPrintable(result.transcript()));
    // No error or warning may pass on a carriage return from server text.
    for (const auto& event : result.events) {
        if (event.event == u"error"_s || event.event == u"warning"_s)
            QVERIFY2(!event.message.value_or(QString()).contains(u'\r'), qPrintable(*event.message));
    }

    qint64 written = 0;
    // Every file under the work folder counts, including hidden ones and the tmp folder.
    QDirIterator files(result.work, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        written += files.fileInfo().size();
    }
    QVERIFY2(written <= maxWritten, qPrintable(QString::number(written)));
}

// A stop reaches the whole group; the script ends with 130 and leaves its
// partial file in the work folder and nothing elsewhere.
void BackendScriptTest::stopDuringDownload() {
    const QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    // Cancels at the first progress event that reports bytes downloaded, while the 3,000,000-byte
    // file is still arriving.
    const Run result = run(url(u"slow/slow.mp4"_s), DownloadMode::maxQuality, {}, false, BrowserSession::none,
                           {}, [](const BackendEvent& event) {
                               return event.event == u"progress" && event.status == u"downloading"_s &&
                                      event.downloaded.value_or(0) > 0;
                           });
    QVERIFY2(result.undecoded.isEmpty(), qPrintable(result.undecoded.join(u'\n')));
    // The runner reports 130 for a stopped run; interruptExitStatus checks the script's own exit
    // code.
    QCOMPARE(result.status, 130);
    QVERIFY(result.named(u"file"_s).isEmpty());

    qint64 partial = 0;
    QDirIterator files(result.work, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo info(files.next());
        // Among the files whose names start with "slow", the largest must hold some bytes but
        // fewer than the full 3,000,000.
        if (info.fileName().startsWith(u"slow"))
            partial = std::max(partial, info.size());
    }
    QVERIFY(partial > 0);
    QVERIFY(partial < 3'000'000);
    // The engine's cache folder is checked only when XDG_CACHE_HOME is set.
    if (!cache.isEmpty())
        QVERIFY(!QFileInfo::exists(cache + u"/yt-dlp"_s));
}

// The runner reports 130 for any stopped run; this checks the script's own
// answer to an interrupt, sent to it alone.
void BackendScriptTest::interruptExitStatus() {
    // A fixed folder name is enough, since this test starts only one script.
    const QString work = m_scratch.filePath(u"interrupted"_s);
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    // The environment holds only the toolchain's variables; nothing from the test's own
    // environment reaches the script.
    QProcessEnvironment environment;
    for (auto it = m_toolchain.environment.begin(); it != m_toolchain.environment.end(); ++it)
        environment.insert(it.key(), it.value());
    script.setProcessEnvironment(environment);
    script.start(m_toolchain.python, m_toolchain.arguments(url(u"slow/slow.mp4"_s), DownloadMode::maxQuality,
                                                           work, BrowserSession::none, false));
    QVERIFY(script.waitForStarted());
    QStringList lines;
    bool downloading = false;
    // Reads whole lines until one reports the downloading status. It gives up if the script exits
    // or two minutes pass with no output.
    while (!downloading && script.state() == QProcess::Running) {
        if (!script.canReadLine() && !script.waitForReadyRead(120000))
            break;
        while (script.canReadLine()) {
            // chopped(1) removes the newline, which canReadLine guarantees is present.
            lines << QString::fromUtf8(script.readLine()).chopped(1);
            const auto event = BackendEvent::decode(lines.last());
            // Before the interrupt, every line must decode.
            QVERIFY2(event, qPrintable(lines.last()));
            downloading = downloading || event->status == u"downloading"_s;
        }
    }
    QVERIFY2(downloading, qPrintable(lines.join(u'\n')));
    // SIGINT goes only to the script's own process, through the POSIX kill call.
    QCOMPARE(::kill(pid_t(script.processId()), SIGINT), 0);
    QVERIFY(script.waitForFinished(120000));
    QCOMPARE(script.exitStatus(), QProcess::NormalExit);
    QCOMPARE(script.exitCode(), 130);
    // Lines printed after the interrupt must still decode as events.
    for (const auto& line : QString::fromUtf8(script.readAll()).split(u'\n', Qt::SkipEmptyParts))
        QVERIFY2(BackendEvent::decode(line), qPrintable(line));
}

// The support folder's selected engine is imported in place of the
// interpreter's own; a selection that is not ready is passed over.
void BackendScriptTest::selectedInstalledEngine_data() {
    QTest::addColumn<QByteArray>("current");
    QTest::addColumn<bool>("validated");
    QTest::addColumn<bool>("earlierRecord"); // a selection record that names the test engine
    QTest::addColumn<bool>("testEngineUsed");

    // A selection record naming the engine folder fake-1 made below; "missing" names a folder that
    // does not exist.
    const QByteArray test = R"({"folder":"fake-1","version":"9.9"})";
    const QByteArray missing = R"({"folder":"gone","version":"9.8"})";
    QTest::addRow("ready engine is used") << test << true << false << true;
    QTest::addRow("unvalidated engine is skipped") << test << false << false << false;
    // current.json names a missing folder, so the earlier record naming fake-1 has to be picked.
    QTest::addRow("earlier ready selection") << missing << true << true << true;
    QTest::addRow("folder outside the engines")
        << QByteArray(R"({"folder":"../engines/fake-1","version":"9.9"})") << true << false << false;
    // A record without a folder selects the bundled engine, which must win even when the earlier
    // record exists.
    QTest::addRow("resources engine selected") << QByteArray(R"({"version":"1.0"})") << true << true << false;
}

void BackendScriptTest::selectedInstalledEngine() {
    QFETCH(QByteArray, current);
    QFETCH(bool, validated);
    QFETCH(bool, earlierRecord);
    QFETCH(bool, testEngineUsed);

    QTemporaryDir support;
    QVERIFY(support.isValid());
    // A fake engine whose YoutubeDL constructor raises, so importing it makes the run fail with
    // that exact text.
    const QString engine = support.filePath(u"engines/fake-1"_s);
    QVERIFY(QDir().mkpath(engine + u"/yt_dlp"_s));
    QVERIFY(writeFile(engine + u"/yt_dlp/__init__.py"_s,
                      "class YoutubeDL:\n"
                      "    def __init__(self, params):\n"
                      "        raise RuntimeError('the installed test engine was imported')\n"));
    QVERIFY(writeFile(engine + u"/platforms.json"_s, R"({"engineVersion":"9.9","extractors":[]})"));
    // The validated flag in ready.json decides whether the engine counts as ready.
    QVERIFY(writeFile(engine + u"/ready.json"_s, validated ? R"({"version":"9.9","validated":true})"
                                                           : R"({"version":"9.9","validated":false})"));
    QVERIFY(writeFile(support.filePath(u"current.json"_s), current));
    if (earlierRecord) {
        QVERIFY(QDir(support.path()).mkpath(u"selections"_s));
        // Record names are a 20-digit sequence, a dash and 32 lowercase hex digits; the highest
        // sequence here names the test engine.
        QVERIFY(writeFile(
            support.filePath(u"selections/00000000000000000002-0123456789abcdef0123456789abcdef.json"_s),
            R"({"folder":"fake-1","version":"9.9"})"));
        // Older, and named against the pattern: neither may win.
        QVERIFY(writeFile(
            support.filePath(u"selections/00000000000000000001-0123456789abcdef0123456789abcdef.json"_s),
            R"({"version":"1.0"})"));
        QVERIFY(writeFile(
            support.filePath(u"selections/00000000000000000003-0123456789ABCDEF0123456789ABCDEF.json"_s),
            R"({"version":"1.0"})"));
    }

    // "--preview" is used so a run that uses the bundled engine ends with one preview event and
    // exit status 0.
    const Run result = run(url(u"h264.mp4"_s), DownloadMode::maxQuality, {u"--preview"_s}, false,
                           BrowserSession::none, {{u"TAPEWELL_SUPPORT_DIR"_s, support.path()}});
    QVERIFY2(result.undecoded.isEmpty(), qPrintable(result.undecoded.join(u'\n')));
    // Using the fake engine shows up as a failed run with a single error quoting its message.
    if (testEngineUsed) {
        QVERIFY(result.status != 0);
        const auto errors = result.named(u"error"_s);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().message->contains(u"installed test engine"), qPrintable(result.transcript()));
    } else {
        QVERIFY2(result.status == 0, qPrintable(result.transcript()));
        QCOMPARE(result.named(u"preview"_s).size(), 1);
    }
}

TAPEWELL_TEST_MAIN(BackendScriptTest)
#include "tst_backendscript.moc"
