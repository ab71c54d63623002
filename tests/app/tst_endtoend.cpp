// The whole application as a user meets it: the real window, a link typed into
// its link field, and the real backend script, yt-dlp and ffmpeg saving media
// that a loopback server on 127.0.0.1 serves.
#include "LoopbackServer.h"
#include "MediaTools.h"
#include "TestMain.h"
#include "app/WindowChrome.h"
#include "bridge/AppFolders.h"
#include "bridge/ProcessRunner.h"
#include "bridge/Toolchain.h"
#include "catalogue/PlatformCatalog.h"
#include "engine/EngineUpdateStore.h"
#include "queue/DownloadStore.h"
#include "skins/SkinStore.h"
#include "ui/ConsoleButton.h"
#include "ui/ContentView.h"
#include "ui/StatusStrip.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <future>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// 180000 ms covers a whole download through the backend script, yt-dlp and ffmpeg.
constexpr int timeout = 180000;

} // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void typedLinkIsSaved();

private:
    // The media folder and the server live as long as the test object, so the files and routes set
    // up in initTestCase stay served during typedLinkIsSaved.
    QTemporaryDir m_media;
    LoopbackServer m_server;
};

// Skips the whole case when the backend script or a Python with yt-dlp and ffmpeg is missing, then
// builds a real clip and thumbnail and serves them with a page that points to both.
void TestEndToEnd::initTestCase() {
    const std::optional<QString> resources = AppFolders::resources();
    if (!resources || !QFileInfo::exists(QDir(*resources).filePath(u"download.py"_s)))
        QSKIP("download.py is not in the resources folder");
    if (!Toolchain::detect())
        QSKIP("no Python with yt-dlp and ffmpeg on this machine");

    const QString clip = m_media.filePath(u"clip.mp4"_s);
    const QString thumb = m_media.filePath(u"thumb.jpg"_s);
    // makeClipAndThumbnail must return 0 before anything is served.
    QCOMPARE(makeClipAndThumbnail(clip, thumb), 0);
    m_server.route(u"/clip.mp4"_s, LoopbackServer::file("video/mp4", readFile(clip)));
    m_server.route(u"/thumb.jpg"_s, LoopbackServer::file("image/jpeg", readFile(thumb)));
    // A player page that names its video and picture as sites do.
    const QByteArray html = "<html><head><title>Window clip</title>\n"
                            "<meta property=\"og:title\" content=\"Window clip\">\n"
                            "<meta property=\"og:image\" content=\"" +
                            m_server.url(u"/thumb.jpg"_s).toUtf8() +
                            "\">\n<meta property=\"og:video\" content=\"" +
                            m_server.url(u"/clip.mp4"_s).toUtf8() +
                            "\">\n<meta property=\"og:video:type\" content=\"video/mp4\">\n"
                            "</head><body></body></html>\n";
    m_server.route(u"/window-clip.html"_s, LoopbackServer::file("text/html; charset=utf-8", html));
}

void TestEndToEnd::typedLinkIsSaved() {
    QTemporaryDir dir;
    // Settings live in a temporary folder, and the destination is set so the saved file lands in a
    // folder this test can list.
    QSettings settings(dir.filePath(u"settings.ini"_s), QSettings::IniFormat);
    const QString destination = dir.filePath(u"Saved"_s);
    QVERIFY(QDir().mkpath(destination));
    settings.setValue(u"destination"_s, destination);

    // The application's four models, each with the runtime it finds itself.
    DownloadStore store(std::nullopt, &settings, true, dir.filePath(u"work"_s));
    PlatformCatalog catalog;
    EngineUpdateStore updates;
    SkinStore skins(&settings, SkinStore::defaultBuiltInFolder(), dir.filePath(u"Skins"_s));
    WindowChrome window(&skins);
    auto* content = new ContentView(store, catalog, updates, skins);
    window.setContent(content);
    window.show();
    window.activateWindow();
    // The window must be active before sending keys, or Ctrl+L would not reach it.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QVERIFY(store.toolsAvailable());

    // As a user would: Ctrl+L, type the link, Return.
    QTest::keyClick(&window, Qt::Key_L, Qt::ControlModifier);
    // After Ctrl+L the focused widget must be the link field; qobject_cast gives null otherwise.
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY2(field, "Ctrl+L does not focus the link field");
    const QString link = m_server.url(u"/window-clip.html"_s);
    QTest::keyClicks(field, link);
    // Typing updates the store's link as it goes, before Return is pressed.
    QCOMPARE(store.link(), link);
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!store.items().isEmpty(), 10000);
    // Submitting queues an item and clears the link.
    QCOMPARE(store.link(), QString());

    // Waits until the store is idle and the first item has left the active state, whatever its end
    // state.
    QTRY_VERIFY_WITH_TIMEOUT(!store.busy() && store.items().first().state != QueueItem::State::active,
                             timeout);
    const StatusStrip* strip = content->statusStrip();
    // On failure the message shows the strip's text and the store's details.
    QVERIFY2(strip->bodyText() == u"Download complete"_s,
             qPrintable(strip->bodyText() + u'\n' + store.details()));
    QVERIFY(strip->isVisible());
    QVERIFY(strip->finderButton()->isVisible());

    // Exactly one non-empty mp4 file must appear, and both the store's result and the strip's
    // finished list must name that file.
    const QFileInfoList saved = QDir(destination).entryInfoList(QDir::Files);
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.first().suffix(), u"mp4"_s);
    QVERIFY(saved.first().size() > 0);
    QCOMPARE(store.result(), saved.first().absoluteFilePath());
    QCOMPARE(strip->finishedFiles(), QStringList{saved.first().absoluteFilePath()});
}

TAPEWELL_WIDGETS_TEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
