/*
 * Drives PreviewStore end to end against a Python fixture backend that each run starts as a child
 * process, and checks what the store shows, what it announces and which run folders it leaves
 * behind. Each test gets a fresh temporary root whose Previews folder is the store's archive.
 * makeStore replaces toolchain detection with fixtureToolchain, and link() encodes the fixture's
 * behaviour (title, error text, exit status, delays, thumbnails) as query items of a made-up video
 * address. Tests then poll the store's getters and the files that appear in each run folder, such
 * as args.json, printed and interrupted. LoopbackServer serves thumbnails, LogCatcher collects the
 * store's log lines, and waitPastDebounce uses a second store to wait out the scheduling delay.
 */
#include "LoopbackServer.h"
#include "TestMain.h"
#include "bridge/DownloadFiles.h"
#include "preview/PreviewStore.h"

#include <QBuffer>
#include <QDirIterator>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMutex>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Waits that involve a Python child: its start alone may take seconds on a
// loaded machine, and a wait ends as soon as its condition holds.
constexpr int childTimeout = 60000;

// The tests compare these texts exactly, so any change in the store's wording has to be mirrored
// here.
const QString loginText = u"This video may require a browser login. Choose it in More options."_s;
const QString noPreviewText =
    u"No preview available. You can still try downloading or fetch the preview again."_s;

// The fake backend as the runtime; the link's query scripts each run.
Toolchain fixtureToolchain() {
    Toolchain tools;
    tools.python = TestSupport::python();
    tools.resources = TestSupport::fixture(QString());
    // This path only reaches the backend as an argument; previewRunAnnouncesEachChangeOnce expects
    // it verbatim after --ffmpeg.
    tools.ffmpeg = u"/usr/bin/ffmpeg"_s;
    tools.backend = TestSupport::fixture(u"preview_backend.py"_s);
    // The child runs with the test process's own environment.
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString& name : system.keys())
        tools.environment.insert(name, system.value(name));
    return tools;
}

QString link(const QList<std::pair<QString, QString>>& items) {
    QUrl url(u"https://video.test/watch"_s);
    QUrlQuery query;
    for (const auto& [key, value] : items)
        query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

QByteArray png(int width, int height) {
    // A real encoded image of the given size, so a decoded thumbnail can be checked by its
    // dimensions.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

// What the store logs (quiet by default), so that a test can wait for a late
// result to have been seen and dropped.
class LogCatcher {
public:
    static void start() {
        // Turns on info output for the store's logging category so that those messages reach
        // handle(). The previous handler is kept so that all other output still goes where it went
        // before.
        QLoggingCategory::setFilterRules(u"tapewell.preview.info=true"_s);
        s_previous = qInstallMessageHandler(&handle);
    }
    static void stop() {
        qInstallMessageHandler(s_previous);
        // An empty rule string returns the categories to their default filtering.
        QLoggingCategory::setFilterRules(QString());
    }
    static void clear() {
        // The mutex guards the list because Qt can call the message handler from any thread.
        const QMutexLocker lock(&s_mutex);
        s_messages.clear();
    }
    static qsizetype count(const QString& text) {
        const QMutexLocker lock(&s_mutex);
        // Counts messages containing the text, e.g. two dropped-run messages give 2.
        return std::count_if(s_messages.cbegin(), s_messages.cend(),
                             [&text](const QString& message) { return message.contains(text); });
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        // Messages from the store's category are kept and not passed on; everything else goes to
        // the handler that was installed before.
        if (context.category && qstrcmp(context.category, "tapewell.preview") == 0) {
            const QMutexLocker lock(&s_mutex);
            s_messages.append(message);
            return;
        }
        if (s_previous)
            s_previous(type, context, message);
    }

    // Static because a Qt message handler is a plain function pointer and cannot capture the
    // instance.
    static inline QtMessageHandler s_previous = nullptr;
    static inline QMutex s_mutex;
    static inline QStringList s_messages;
};

// Whether a process that was started has ended and been reaped.
bool processGone(const QString& pidFile) {
    QFile file(pidFile);
    // An unreadable file means "not known to be gone", so a poll on it keeps waiting.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const pid_t pid = file.readAll().trimmed().toInt();
    // Signal 0 only checks whether the process exists. A child that has ended but was not reaped
    // still exists, so ESRCH also proves it was reaped.
    return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Sets a folder's modification time `days` days into the past.
void age(const QString& path, double days) {
    // For example, 8 days gives the current time minus 691200 seconds.
    const double seconds = static_cast<double>(std::time(nullptr)) - days * 86400.0;
    timespec times[2];
    times[0].tv_sec = static_cast<time_t>(seconds);
    times[0].tv_nsec = 0;
    times[1] = times[0];
    // AT_SYMLINK_NOFOLLOW ages a symbolic link itself, so the link row leaves its target with its
    // own 30-day age.
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0);
}

// Signals of every observed field, to count announcements.
struct Spies {
    explicit Spies(PreviewStore* store)
        : metadata(store, &PreviewStore::metadataChanged)
        , image(store, &PreviewStore::imageChanged)
        , loading(store, &PreviewStore::loadingChanged)
        , imageLoading(store, &PreviewStore::imageLoadingChanged)
        , errorMessage(store, &PreviewStore::errorMessageChanged)
        , source(store, &PreviewStore::sourceChanged) {}
    qsizetype total() const {
        return metadata.count() + image.count() + loading.count() + imageLoading.count() +
               errorMessage.count() + source.count();
    }
    // Each spy counts one notify signal; total() adds all six.
    QSignalSpy metadata, image, loading, imageLoading, errorMessage, source;
};

} // namespace

class TestPreviewStore final : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_root;

    QString archive() const { return m_root->filePath(u"Previews"_s); }

    std::unique_ptr<PreviewStore> makeStore(bool enabled = true) {
        // The detection override is called with an optional argument and ignores it, so every run
        // uses the fixture backend.
        auto store = std::make_unique<PreviewStore>(std::nullopt, enabled, archive());
        store->detectToolchain = [](const std::optional<QString>&) { return fixtureToolchain(); };
        return store;
    }

    // The work folders of all runs so far.
    QStringList runs() const {
        QStringList folders;
        // Only directories are listed, so a plain file in the archive is never counted as a run.
        for (const QString& name : QDir(archive()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            folders.append(archive() + u'/' + name);
        return folders;
    }

    static QStringList arguments(const QString& work) {
        QFile file(work + u"/args.json"_s);
        // Gives an empty list until the backend has written the file, so callers poll until it is
        // non-empty.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList list;
        for (const QJsonValue& value : QJsonDocument::fromJson(file.readAll()).array())
            list.append(value.toString());
        return list;
    }

    static bool marked(const QString& work, const QString& marker) {
        return QFile::exists(work + u'/' + marker);
    }

    // Returns once a twin store, given a link now, has started its preview
    // twice over with the usual delay: any start that the store under test
    // could still make on its own would have been made by then.
    void waitPastDebounce() {
        // The witness archive lies beside Previews, so its runs never show up in runs().
        const QString folder = m_root->filePath(u"Witness"_s);
        PreviewStore witness(std::nullopt, true, folder);
        witness.detectToolchain = [](const std::optional<QString>&) { return fixtureToolchain(); };
        // The loop waits for the folder count to reach 1 and then 2, i.e. two full starts of the
        // witness.
        for (qsizetype started = 1; started <= 2; ++started) {
            witness.schedule(link({{u"preview"_s, u"0"_s}}), BrowserSession::none, false);
            QTRY_COMPARE_WITH_TIMEOUT(QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(),
                                      started, childTimeout);
        }
    }

private Q_SLOTS:
    // The catcher is installed once for the whole class, and cleanupTestCase restores the old
    // handler.
    void initTestCase() { LogCatcher::start(); }
    void cleanupTestCase() { LogCatcher::stop(); }

    void init() {
        // Replacing the pointer deletes the previous test's temporary folder.
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        // Cleared so that counts only see this test's messages.
        LogCatcher::clear();
    }

    void previewRunAnnouncesEachChangeOnce() {
        auto store = makeStore();
        Spies spies(store.get());
        // Nothing changes, so nothing is announced.
        store->schedule(u"  "_s, BrowserSession::none, false);
        store->cancel();
        QCOMPARE(spies.total(), 0);

        const QString url = link({{u"title"_s, u"Night Drive"_s}});
        // Surrounding spaces and the newline are trimmed, so source() equals the bare link.
        store->schedule(u"  "_s + url + u"\n"_s, BrowserSession::chrome, true);
        QCOMPARE(store->source(), url);
        QVERIFY(store->hasLink());
        QVERIFY(store->loading());
        // Metadata can arrive before the process exits; loading is already off by then.
        QTRY_VERIFY_WITH_TIMEOUT(store->metadata(), childTimeout);
        QVERIFY(!store->loading());

        const VideoMetadata& metadata = *store->metadata();
        QCOMPARE(metadata.title, u"Night Drive"_s);
        QCOMPARE(metadata.creator, u"Fixture Channel"_s);
        QCOMPARE(metadata.site, u"Loopback"_s);
        QCOMPARE(metadata.duration, std::optional(125.5));
        QCOMPARE(metadata.durationLabel(), std::optional(u"2:05"_s));
        QCOMPARE(metadata.height, std::optional<qint64>(720));
        QVERIFY(metadata.thumbnails.isEmpty());
        QVERIFY(!metadata.playlistTitle);

        // One run, in an upper-case UUID folder inside the archive, with the preview arguments.
        QCOMPARE(runs().size(), 1);
        const QString work = runs().first();
        QVERIFY(QRegularExpression(u"/[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"_s).match(work).hasMatch());
        const QStringList args = arguments(work);
        // The exact argument order the store passes to the backend; BrowserSession::chrome becomes
        // --browser chrome.
        QCOMPARE(args, QStringList({u"--url"_s, url, u"--mode"_s, u"max"_s, u"--work"_s, work, u"--ffmpeg"_s,
                                    u"/usr/bin/ffmpeg"_s, u"--browser"_s, u"chrome"_s, u"--preview"_s}));

        // Let the exit arrive, then count: each field announced once per real change.
        QTRY_VERIFY_WITH_TIMEOUT(marked(work, u"printed"_s), childTimeout);
        // Counting after the exit makes sure that no late signal from the end of the run is
        // missed.
        QTRY_VERIFY_WITH_TIMEOUT(!store->running(), childTimeout);
        QCOMPARE(spies.source.count(), 1);
        // loading went true and then false, which is two announcements.
        QCOMPARE(spies.loading.count(), 2);
        QCOMPARE(spies.metadata.count(), 1);
        QCOMPARE(spies.errorMessage.count(), 0);
        // No thumbnails: no picture and no picture spinner.
        QCOMPARE(spies.imageLoading.count(), 0);
        QCOMPARE(spies.image.count(), 0);
        QVERIFY(!store->errorMessage());
    }

    void invalidLinkShowsNothing_data() {
        QTest::addColumn<QString>("text");
        // Each row is rejected for a different reason: no text, not a URL, a non-web scheme, a
        // user and password, or a space inside.
        QTest::newRow("empty") << QString();
        QTest::newRow("words") << u"not a link"_s;
        QTest::newRow("ftp") << u"ftp://video.test/a"_s;
        QTest::newRow("credentials") << u"https://user:pw@video.test/a"_s;
        QTest::newRow("space inside") << u"https://video.test/a b"_s;
    }

    void invalidLinkShowsNothing() {
        QFETCH(QString, text);
        auto store = makeStore();
        // A valid link is scheduled first, so the invalid one has to clear a pending start and
        // turn loading off.
        store->schedule(link({}), BrowserSession::none, false);
        QVERIFY(store->loading());
        store->schedule(text, BrowserSession::none, true);
        QCOMPARE(store->source(), QString());
        QVERIFY(!store->hasLink());
        QVERIFY(!store->loading());
        QSignalSpy errors(store.get(), &PreviewStore::errorMessageChanged);
        // Waiting past the delay shows that the pending start was dropped and not just postponed.
        waitPastDebounce();
        QVERIFY(!store->errorMessage());
        QCOMPARE(errors.count(), 0);
        QVERIFY(runs().isEmpty());
    }

    void disabledStoreOnlyTracksTheLink() {
        auto store = makeStore(false);
        const QString url = link({});
        // The link is still tracked, but with the store disabled no run starts and loading stays
        // off.
        store->schedule(url, BrowserSession::none, true);
        QCOMPARE(store->source(), url);
        QVERIFY(!store->loading());
        waitPastDebounce();
        QVERIFY(runs().isEmpty());
        QVERIFY(!store->metadata());
    }

    void quickEditsStartOneRun() {
        auto store = makeStore();
        // All four edits land within the delay, so only the last title reaches a run.
        for (const QString& title : {u"N"_s, u"Ni"_s, u"Nig"_s, u"Night"_s})
            store->schedule(link({{u"title"_s, title}}), BrowserSession::none, false);
        QVERIFY(store->loading());
        QTRY_VERIFY_WITH_TIMEOUT(store->metadata(), childTimeout);
        QCOMPARE(store->metadata()->title, u"Night"_s);
        QCOMPARE(runs().size(), 1);
    }

    void failureTexts_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<std::optional<QString>>("message");
        QTest::addColumn<bool>("metadata");
        // none marks rows where no message is expected.
        const auto none = std::optional<QString>();
        using Q = QList<std::pair<QString, QString>>;
        // The error and status items set the fixture's error text and exit code. Login-like texts,
        // in any letter case, map to loginText, and everything else maps to noPreviewText.
        QTest::newRow("sign in, any case") << link(Q{{u"preview"_s, u"0"_s},
                                                     {u"error"_s, u"ERROR: Sign In to confirm your age"_s},
                                                     {u"status"_s, u"1"_s}})
                                           << std::optional(loginText) << false;
        QTest::newRow("login") << link(Q{{u"preview"_s, u"0"_s},
                                         {u"error"_s, u"Login required"_s},
                                         {u"status"_s, u"1"_s}})
                               << std::optional(loginText) << false;
        QTest::newRow("private") << link(Q{{u"preview"_s, u"0"_s},
                                           {u"error"_s, u"Private video"_s},
                                           {u"status"_s, u"1"_s}})
                                 << std::optional(loginText) << false;
        QTest::newRow("network problem")
            << link(Q{{u"preview"_s, u"0"_s},
                      {u"error"_s, u"Unable to download webpage: network unreachable"_s},
                      {u"status"_s, u"1"_s}})
            << std::optional(noPreviewText) << false;
        QTest::newRow("no error event") << link(Q{{u"preview"_s, u"0"_s}, {u"status"_s, u"1"_s}})
                                        << std::optional(noPreviewText) << false;
        QTest::newRow("success without preview")
            << link(Q{{u"preview"_s, u"0"_s}}) << std::optional(noPreviewText) << false;
        QTest::newRow("undecodable preview")
            << link(Q{{u"bad"_s, u"1"_s}}) << std::optional(noPreviewText) << false;
        // A preview that arrived before the failure is kept and no message is shown.
        QTest::newRow("preview, then failure")
            << link(Q{{u"error"_s, u"late trouble"_s}, {u"status"_s, u"1"_s}}) << none << true;
        // Exit status 130 expects no message, even with a login-like error text.
        QTest::newRow("status 130") << link(Q{{u"preview"_s, u"0"_s},
                                              {u"error"_s, u"sign in"_s},
                                              {u"status"_s, u"130"_s}})
                                    << none << false;
    }

    void failureTexts() {
        QFETCH(QString, url);
        QFETCH(std::optional<QString>, message);
        QFETCH(bool, metadata);
        auto store = makeStore();
        store->schedule(url, BrowserSession::none, true);
        QTRY_COMPARE_WITH_TIMEOUT(runs().size(), 1, childTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(marked(runs().first(), u"printed"_s), childTimeout);
        // loading ends with the last printed line, and the exit status only arrives afterwards, so
        // running() is awaited on its own.
        QTRY_VERIFY_WITH_TIMEOUT(!store->loading(), childTimeout);
        // The exit status follows the last line.
        QTRY_VERIFY_WITH_TIMEOUT(!store->running(), childTimeout);
        QCOMPARE(store->errorMessage(), message);
        QCOMPARE(store->metadata().has_value(), metadata);
    }

    void missingRuntime() {
        auto store = makeStore();
        // With no toolchain, the store shows the missing-engine text without creating any run
        // folder.
        store->detectToolchain = [](const std::optional<QString>&) { return std::optional<Toolchain>(); };
        store->schedule(link({}), BrowserSession::none, true);
        QTRY_COMPARE_WITH_TIMEOUT(store->errorMessage(), std::optional(u"The download engine is missing."_s),
                                  childTimeout);
        QVERIFY(!store->loading());
        QVERIFY(runs().isEmpty());
    }

    void archiveCannotBeCreated() {
        // A plain file where the archive's parent folder should be makes it impossible to create
        // the archive.
        QFile blocker(m_root->filePath(u"file"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Built by hand, because makeStore would use the normal archive path.
        PreviewStore store(std::nullopt, true, blocker.fileName() + u"/Previews"_s);
        store.detectToolchain = [](const std::optional<QString>&) { return fixtureToolchain(); };
        store.schedule(link({}), BrowserSession::none, true);
        QTRY_COMPARE_WITH_TIMEOUT(store.errorMessage(),
                                  std::optional(u"The video preview could not be fetched. Try again."_s),
                                  childTimeout);
        QVERIFY(!store.loading());
    }

    void retryRunsTheSameLinkAgain() {
        auto store = makeStore();
        const QString url = link({{u"preview"_s, u"0"_s}, {u"status"_s, u"1"_s}});
        store->schedule(url, BrowserSession::firefox, true);
        QTRY_COMPARE_WITH_TIMEOUT(store->errorMessage(), std::optional(noPreviewText), childTimeout);
        // retry() clears the message at once and starts over with the last link.
        store->retry();
        QVERIFY(!store->errorMessage());
        QVERIFY(store->loading());
        QCOMPARE(store->source(), url);
        QTRY_COMPARE_WITH_TIMEOUT(runs().size(), 2, childTimeout);
        for (const QString& work : runs())
            QTRY_VERIFY_WITH_TIMEOUT(arguments(work).contains(u"firefox"_s), childTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(store->errorMessage(), std::optional(noPreviewText), childTimeout);
    }

    void staleLineIsDropped() {
        auto store = makeStore();
        // Ignores the interrupt and prints its preview only after it.
        store->schedule(
            link({{u"title"_s, u"Stale"_s}, {u"stubborn"_s, u"1"_s}, {u"wait"_s, u"interrupt"_s}}),
            BrowserSession::none, true);
        QTRY_COMPARE_WITH_TIMEOUT(runs().size(), 1, childTimeout);
        const QString stale = runs().first();
        QTRY_VERIFY_WITH_TIMEOUT(!arguments(stale).isEmpty(), childTimeout);

        QSignalSpy metadataSpy(store.get(), &PreviewStore::metadataChanged);
        // The second link holds and then fails without a preview, so the expected end is
        // noPreviewText and no metadata at all, even though the stale run printed a preview late.
        store->schedule(link({{u"preview"_s, u"0"_s}, {u"hold"_s, u"2"_s}, {u"status"_s, u"1"_s}}),
                        BrowserSession::none, true);
        QTRY_VERIFY_WITH_TIMEOUT(marked(stale, u"interrupted"_s), childTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(marked(stale, u"printed"_s), childTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(store->errorMessage(), std::optional(noPreviewText), childTimeout);
        QCOMPARE(metadataSpy.count(), 0);
        QVERIFY(!store->metadata());
    }

    void browserChangeRestartsTheRun() {
        auto store = makeStore();
        // The delay keeps the first run busy long enough to be overtaken.
        const QString url = link({{u"delay"_s, u"30"_s}});
        store->schedule(url, BrowserSession::none, true);
        QTRY_COMPARE_WITH_TIMEOUT(runs().size(), 1, childTimeout);
        const QString first = runs().first();
        QTRY_VERIFY_WITH_TIMEOUT(!arguments(first).isEmpty(), childTimeout);

        // Scheduling the same link with another browser interrupts the running run and starts a
        // new one.
        store->schedule(url, BrowserSession::firefox, false);
        QTRY_VERIFY_WITH_TIMEOUT(marked(first, u"interrupted"_s), childTimeout);
        QVERIFY(store->loading());
        QTRY_COMPARE_WITH_TIMEOUT(runs().size(), 2, childTimeout);
        // Folder names are random UUIDs, so the new run may sort before or after the first.
        QString second = runs().constFirst() == first ? runs().constLast() : runs().constFirst();
        QTRY_VERIFY_WITH_TIMEOUT(arguments(second).contains(u"firefox"_s), childTimeout);

        store->cancel();
        QVERIFY(!store->loading());
        QTRY_VERIFY_WITH_TIMEOUT(marked(second, u"interrupted"_s), childTimeout);
        // Both stopped runs have ended, and their ends were dropped as overtaken.
        QTRY_COMPARE_WITH_TIMEOUT(LogCatcher::count(u"Dropped the end of an overtaken preview run"_s), 2,
                                  childTimeout);
        QVERIFY(!store->errorMessage()); // a stop shows nothing
    }

    void deletingTheStoreWhileRunning() {
        auto store = makeStore();
        store->schedule(link({{u"stubborn"_s, u"1"_s}, {u"wait"_s, u"interrupt"_s}}), BrowserSession::none,
                        true);
        QTRY_COMPARE_WITH_TIMEOUT(runs().size(), 1, childTimeout);
        const QString work = runs().first();
        QTRY_VERIFY_WITH_TIMEOUT(!arguments(work).isEmpty(), childTimeout);
        // Destroying the store while the child still runs must stop the child without leaving
        // anything pointing at the deleted store.
        store.reset();
        // The process is told to stop, still prints, and its lines and exit find no store.
        QTRY_VERIFY_WITH_TIMEOUT(marked(work, u"interrupted"_s), childTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(marked(work, u"printed"_s), childTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(processGone(work + u"/pid"_s), childTimeout);
        // Its end is reported right after the process was reaped; let that reach the loop.
        QTest::qWait(100);
    }

    void thumbnailsAreTriedInOrder_data() {
        QTest::addColumn<QByteArrayList>("paths");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("requests");
        QTest::newRow("first usable wins")
            << QByteArrayList{"/missing", "/page", "/broken", "/good.png", "/other.png"} << QSize(64, 36)
            << 4;
        // Both fail, so two requests are made and no picture is set.
        QTest::newRow("none usable") << QByteArrayList{"/missing", "/broken"} << QSize() << 2;
    }

    void thumbnailsAreTriedInOrder() {
        QFETCH(QByteArrayList, paths);
        QFETCH(QSize, size);
        QFETCH(int, requests);
        LoopbackServer server;
        server.route("/page", LoopbackServer::file("text/html", png(10, 10)));
        server.route("/broken", LoopbackServer::file("image/png", "not really a png"));
        server.route("/good.png", LoopbackServer::file("image/png", png(64, 36)));
        server.route("/other.png", LoopbackServer::file("image/png", png(32, 32)));
        QList<std::pair<QString, QString>> query;
        for (const QByteArray& path : paths)
            query.append({u"thumb"_s, server.url(path)});
        // An address that is not a web link is skipped like any failed one.
        query.prepend({u"thumb"_s, u"file:///etc/hostname"_s});

        auto store = makeStore();
        Spies spies(store.get());
        store->schedule(link(query), BrowserSession::none, true);
        QTRY_VERIFY_WITH_TIMEOUT(store->metadata(), childTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(!store->imageLoading(), childTimeout);
        // The picture spinner went on and then off, which is two announcements.
        QCOMPARE(spies.imageLoading.count(), 2);
        QCOMPARE(store->image().has_value(), size.isValid());
        if (size.isValid()) {
            QCOMPARE(store->image()->size(), size);
            QCOMPARE(spies.image.count(), 1);
        }
        QCOMPARE(server.requests().size(), requests);
        QVERIFY(!store->errorMessage());
    }

    void cancelStopsAThumbnailFetch() {
        LoopbackServer server;
        LoopbackServer::Response slow = LoopbackServer::file("image/jpeg", {});
        // A large declared length with headers only keeps the download open indefinitely.
        slow.declaredLength = 2'000'000;
        slow.stallAfterHeaders = true;
        server.route("/slow.jpg", slow);

        auto store = makeStore();
        store->schedule(link({{u"thumb"_s, server.url("/slow.jpg")}}), BrowserSession::none, true);
        QTRY_VERIFY_WITH_TIMEOUT(store->imageLoading(), childTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 1, childTimeout);
        // cancel() has to abort the download, which the server sees as its socket closing.
        store->cancel();
        QVERIFY(!store->imageLoading());
        QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, childTimeout);
        // Cancelling the picture keeps the metadata that already arrived.
        QVERIFY(store->metadata());
        QVERIFY(!store->image());

        // The same for a store that goes away while its picture downloads.
        store->retry();
        QTRY_VERIFY_WITH_TIMEOUT(store->imageLoading(), childTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 1, childTimeout);
        store.reset();
        QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, childTimeout);
    }

    void oldRunFoldersAreCleaned_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("days");
        QTest::addColumn<bool>("removed");
        // Run folders are named as upper-case UUIDs.
        const QString uuid = u"0F8FAD5B-D9CB-469F-A165-70867728950E"_s;
        // Only an upper-case UUID folder past the age limit goes: 8 days is removed and 6 days is
        // kept. Lower-case names, other names, files and links are kept at any age.
        QTest::newRow("run folder of eight days") << uuid << u"folder"_s << 8.0 << true;
        QTest::newRow("run folder of six days") << uuid << u"folder"_s << 6.0 << false;
        QTest::newRow("lower-case name") << uuid.toLower() << u"folder"_s << 8.0 << false;
        QTest::newRow("other folder") << u"Notes"_s << u"folder"_s << 30.0 << false;
        QTest::newRow("file named like a run") << uuid << u"file"_s << 30.0 << false;
        QTest::newRow("link named like a run") << uuid << u"link"_s << 30.0 << false;
    }

    void oldRunFoldersAreCleaned() {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(double, days);
        QFETCH(bool, removed);
        QVERIFY(QDir().mkpath(archive()));
        const QString path = archive() + u'/' + name;
        // An old folder elsewhere, which a link must never lead the cleanup into.
        const QString elsewhere = m_root->filePath(u"Elsewhere"_s);
        QVERIFY(QDir().mkpath(elsewhere));
        QFile keep(elsewhere + u"/keep.txt"_s);
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.close();
        age(elsewhere, 30);
        if (kind == u"folder") {
            QVERIFY(QDir().mkpath(path + u"/tmp"_s));
            QFile inside(path + u"/args.json"_s);
            QVERIFY(inside.open(QIODevice::WriteOnly));
        } else if (kind == u"file") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            // A symbolic link named like a run, pointing at the old folder outside the archive.
            QVERIFY(QFile::link(elsewhere, path));
        }
        age(path, days);

        PreviewStore::cleanArchive(archive(), DownloadFiles::keepOriginals);
        // exists() follows links, so isSymLink also counts a link that was kept.
        QCOMPARE(QFileInfo::exists(path) || QFileInfo(path).isSymLink(), !removed);
        QVERIFY(QFile::exists(elsewhere + u"/keep.txt"_s));
        // A missing archive is no trouble.
        PreviewStore::cleanArchive(m_root->filePath(u"missing"_s), 0);
    }

    void makingAStoreCleansItsArchive() {
        // An upper-case UUID name aged past the limit, so building a store should remove it.
        const QString old = archive() + u"/2A1B3C4D-0000-4000-8000-00000000000A"_s;
        QVERIFY(QDir().mkpath(old));
        age(old, 10);
        auto store = makeStore(false);
        // The test polls, since removal need not have finished by the time the constructor
        // returns.
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(old), childTimeout);
    }
};

TAPEWELL_GUI_TEST_MAIN(TestPreviewStore)
#include "tst_previewstore.moc"
