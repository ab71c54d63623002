// The real backend script, yt-dlp and ffmpeg, on media served from 127.0.0.1.
#include "LoopbackServer.h"
#include "MediaTools.h"
#include "StoreHarness.h"
#include "TestMain.h"
#include "bridge/AppFolders.h"
#include "bridge/ProcessRunner.h"
#include "platform/DesktopWords.h"
#include "preview/PreviewStore.h"
#include "queue/DownloadStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <future>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Every QTRY wait below uses this two-minute limit, since each step runs the real Python script,
// yt-dlp and ffmpeg.
constexpr int timeout = 120000;

} // namespace

// Runs DownloadStore against the real backend: initTestCase makes media and HTTP routes once, and
// each test builds its own StoreHarness over them.
class TestDownloadStoreEndToEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pastePreviewAndSave();
    void queueOfThreeWithOneFailure();

private:
    QString page(const QString& title) const;
    DownloadStore::ToolchainDetector realBackend() const;

    // Holds the generated clip and thumbnail for as long as the test object lives.
    QTemporaryDir m_media;
    LoopbackServer m_server;
    // Path of download.py; empty when the resources folder is unknown.
    QString m_backend;
};

// Skips the whole class when download.py or /usr/bin/ffmpeg is missing, before any media is
// generated.
void TestDownloadStoreEndToEnd::initTestCase() {
    const std::optional<QString> resources = AppFolders::resources();
    // A missing resources folder yields an empty path, which the isEmpty check catches before
    // QFileInfo::exists is asked.
    m_backend = resources ? QDir(*resources).filePath(u"download.py"_s) : QString();
    if (m_backend.isEmpty() || !QFileInfo::exists(m_backend))
        QSKIP("download.py is not in the resources folder yet");
    if (!QFileInfo(u"/usr/bin/ffmpeg"_s).isExecutable())
        QSKIP("ffmpeg is not installed");

    // One second of H.264 video with AAC sound, and a thumbnail.
    const QString clip = m_media.filePath(u"clip.mp4"_s);
    const QString thumb = m_media.filePath(u"thumb.jpg"_s);
    // The clip must exist before the routes below read it, so a non-zero result stops setup here.
    QCOMPARE(makeClipAndThumbnail(clip, thumb), 0);

    m_server.route(u"/clip.mp4"_s, LoopbackServer::file("video/mp4", readFile(clip)));
    m_server.route(u"/thumb.jpg"_s, LoopbackServer::file("image/jpeg", readFile(thumb)));
    // Pages name the clip and the thumbnail as a site's player page does.
    for (const QString& title : {u"Loopback clip"_s, u"Second clip"_s}) {
        // The page carries the title both as <title> and as og:title, and its og:image and
        // og:video point back at this server, so the preview's title and image can both be
        // checked.
        const QByteArray html =
            "<html><head><title>" + title.toUtf8() + "</title>\n<meta property=\"og:title\" content=\"" +
            title.toUtf8() + "\">\n<meta property=\"og:image\" content=\"" +
            m_server.url(u"/thumb.jpg"_s).toUtf8() + "\">\n<meta property=\"og:video\" content=\"" +
            m_server.url(u"/clip.mp4"_s).toUtf8() +
            "\">\n<meta property=\"og:video:type\" content=\"video/mp4\">\n"
            "</head><body></body></html>\n";
        m_server.route(page(title), LoopbackServer::file("text/html; charset=utf-8", html));
    }
}

// Turns a title into a route path, for example "Second clip" to "/second-clip.html"; the copy is
// needed because replace works in place and title is const.
QString TestDownloadStoreEndToEnd::page(const QString& title) const {
    return u"/"_s + QString(title).replace(u' ', u'-').toLower() + u".html"_s;
}

DownloadStore::ToolchainDetector TestDownloadStoreEndToEnd::realBackend() const {
    Toolchain tools = StoreHarness::toolchain(m_backend);
    // Unbuffered output lets the store see the script's lines as they are printed, rather than
    // when a buffer fills.
    tools.environment.insert(u"PYTHONUNBUFFERED"_s, u"1"_s);
    tools.environment.insert(u"PYTHONDONTWRITEBYTECODE"_s, u"1"_s);
    // The detector ignores its argument and returns the same captured toolchain on every call.
    return [tools](const std::optional<QString>&) { return std::optional(tools); };
}

void TestDownloadStoreEndToEnd::pastePreviewAndSave() {
    StoreHarness h(true, realBackend());
    DownloadStore& store = *h.store;
    const QString link = m_server.url(page(u"Loopback clip"_s));
    store.desktop.clipboardText = [link] { return std::optional(link); };

    store.paste();
    QCOMPARE(store.link(), link);
    // Waits for either metadata or an error, so a failed lookup stops with its message instead of
    // running into the timeout.
    QTRY_VERIFY_WITH_TIMEOUT(store.preview()->metadata().has_value() || store.preview()->errorMessage(),
                             timeout);
    QVERIFY2(store.preview()->metadata(), qPrintable(store.preview()->errorMessage().value_or(QString())));
    QCOMPARE(store.preview()->metadata()->title, u"Loopback clip"_s);
    QTRY_VERIFY_WITH_TIMEOUT(store.preview()->image().has_value(), timeout);
    // The preview keeps the thumbnail at 640x360, while the queue copy checked below is 320x180.
    QCOMPARE(store.preview()->image()->size(), QSize(640, 360));

    store.start();
    QCOMPARE(store.items().size(), 1);
    const QueueItem queued = store.items().first();
    QCOMPARE(queued.title, u"Loopback clip"_s);
    QVERIFY(queued.hasInfo);
    QCOMPARE(store.thumbnails().value(queued.id()).size(), QSize(320, 180));

    // Done once the store is idle and the first item has left the active state.
    QTRY_VERIFY_WITH_TIMEOUT(!store.busy() && !store.items().isEmpty() &&
                                 store.items().first().state != QueueItem::State::active,
                             timeout);
    // Prints the status and details on failure, so a backend error shows in the test log.
    QVERIFY2(store.status() == DesktopWords::text(DesktopWords::Phrase::savedOnComputer),
             qPrintable(store.status() + u'\n' + store.details()));
    const QueueItem saved = store.items().first();
    QCOMPARE(saved.state, QueueItem::State::saved);
    QVERIFY(saved.file);
    // The saved file must sit directly in the harness's destination folder.
    QCOMPARE(QFileInfo(*saved.file).absolutePath(), QFileInfo(h.destination).absoluteFilePath());
    QCOMPARE(store.result(), saved.file);
    QVERIFY(saved.bytes && *saved.bytes > 0);
    QCOMPARE(QFileInfo(*saved.file).size(), *saved.bytes);
    // The store's work folder must exist and hold a details.txt.
    QVERIFY(QFileInfo::exists(QDir(*store.work()).filePath(u"details.txt"_s)));
}

// The middle link has no route on the server, so its lookup fails while the queue goes on to the
// third link.
void TestDownloadStoreEndToEnd::queueOfThreeWithOneFailure() {
    StoreHarness h(false, realBackend());
    DownloadStore& store = *h.store;
    const QStringList links{m_server.url(page(u"Loopback clip"_s)), m_server.url(u"/missing.html"_s),
                            m_server.url(page(u"Second clip"_s))};
    for (const QString& link : links)
        store.add(link);
    QCOMPARE(store.items().size(), 3);

    // Idle with nothing waiting means all three links have been processed.
    QTRY_VERIFY_WITH_TIMEOUT(!store.busy() && store.waiting() == 0, timeout);
    QVERIFY2(store.status() == u"Queue finished · 2 saved · 1 failed"_s,
             qPrintable(store.status() + u'\n' + store.details()));
    const QList<QueueItem> items = store.items();
    QCOMPARE(items.at(0).state, QueueItem::State::saved);
    QCOMPARE(items.at(1).state, QueueItem::State::failed);
    QVERIFY(items.at(1).message && !items.at(1).message->isEmpty());
    QCOMPARE(items.at(2).state, QueueItem::State::saved);
    // Both entries serve the same clip, yet each must be saved under its own file path.
    QVERIFY(items.at(0).file != items.at(2).file);
    for (const int index : {0, 2})
        QVERIFY(QFileInfo(*items.at(index).file).size() > 0);
    // The result points at the last item that was saved, not the first.
    QCOMPARE(store.result(), items.at(2).file);
}

TAPEWELL_GUI_TEST_MAIN(TestDownloadStoreEndToEnd)
#include "tst_downloadstore_endtoend.moc"
