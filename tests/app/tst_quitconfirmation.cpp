// Quitting while an engine update or a download runs: the alerts, their
// answers, and a quit that waits until the stopped child has really ended.
// The children are a fake backend and updater that take a moment to stop.
#include "../queue/StoreHarness.h"
#include "TestMain.h"
#include "app/QuitConfirmation.h"
#include "engine/EngineUpdateStore.h"
#include "queue/DownloadStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A Python child may take seconds just to start on a loaded machine.
constexpr int timeout = 60000;

// The fake backend that both the Rig's download store and its engine updater run as their child;
// the tests read its events back from the log named by TAPEWELL_SLOW_STOP_LOG.
QString slowBackend() {
    return TestSupport::fixture(u"slow_stop_backend.py"_s);
}

// Reads the whole log as one JSON object per line. A missing or unreadable file gives an empty
// list, so polling before the first child writes simply counts zero. A line that does not parse,
// including the empty piece after the final newline, gives an empty object and is dropped.
QList<QJsonObject> records(const QString& log) {
    QList<QJsonObject> result;
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QJsonObject record = QJsonDocument::fromJson(line).object();
        if (!record.isEmpty())
            result.append(record);
    }
    return result;
}

// Keeps the records whose "event" matches and, when kind is given, whose "kind" matches too. An
// empty kind accepts every kind, so records(log, "stopped") counts download and update stops
// together.
QList<QJsonObject> records(const QString& log, const QString& event, const QString& kind = QString()) {
    QList<QJsonObject> result;
    for (const QJsonObject& record : records(log)) {
        if (record.value(u"event"_s).toString() == event &&
            (kind.isEmpty() || record.value(u"kind"_s).toString() == kind))
            result.append(record);
    }
    return result;
}

// Signal 0 sends nothing and only checks the pid: the call returns 0 while a process with that pid
// exists and may be signalled.
bool alive(qint64 pid) {
    return ::kill(pid_t(pid), 0) == 0;
}

// The two models on the slow fake children, the quit confirmation over
// them, and a desktop that records its questions and its quits.
struct Rig {
    // The harness and the updater get the same resolver, so both models launch slowBackend() as
    // their child.
    Rig()
        : harness(false, [](const std::optional<QString>&) {
            return std::optional(StoreHarness::toolchain(slowBackend()));
        }) {
        // Set in the test's own environment before any child is started, so every child can find
        // this Rig's log.
        qputenv("TAPEWELL_SLOW_STOP_LOG", log().toUtf8());
        updates = std::make_unique<EngineUpdateStore>(
            harness.dir.path(), slowBackend(), [](const std::optional<QString>&) {
                return std::optional(StoreHarness::toolchain(slowBackend()));
            });
        // The desktop the app gives the models quits as well: an answer that
        // went there would end the application early.
        harness.store->desktop.replyToQuit = [this](bool) { quit(); };
        updates->desktop.replyToQuit = [this](bool) { quit(); };
        confirmation.setStores(harness.store.get(), updates.get());
        // No alert is shown. Each question and its answer callback are stored instead, and a test
        // answers by calling answers.takeFirst() with a button index: 0 for the first button, 1
        // for "Stop and quit".
        confirmation.desktop.ask = [this](const Desktop::Question& question, const Desktop::Answer& answer) {
            questions.append(question);
            answers.append(answer);
        };
        confirmation.quit = [this] { quit(); };
    }

    // One log per Rig, inside the harness's temporary folder, so records never carry over from one
    // test to the next.
    QString log() const { return harness.dir.filePath(u"children.log"_s); }
    DownloadStore& store() const { return *harness.store; }

    // Starts a download and waits until its child can be stopped.
    void download() {
        // ++links gives each added link its own n, so no two links in one Rig are equal.
        store().add(u"http://127.0.0.1:9/video?n=%1"_s.arg(++links));
        QVERIFY(store().busy());
        // Waits for the backend's own "started" record of kind "download", not only for busy(),
        // and allows up to the long timeout for a slow Python start.
        QTRY_COMPARE_WITH_TIMEOUT(records(log(), u"started"_s, u"download"_s).size(), 1, timeout);
    }
    // The engine counterpart of download(): starts a "check" run and waits for its child's
    // "started" record of kind "update".
    void update() {
        updates->run(u"check"_s);
        QVERIFY(updates->busy());
        QTRY_COMPARE_WITH_TIMEOUT(records(log(), u"started"_s, u"update"_s).size(), 1, timeout);
    }
    // Links that wait behind the running download.
    void queue(int count) {
        for (int index = 0; index < count; ++index)
            store().add(u"http://127.0.0.1:9/video?n=%1"_s.arg(++links));
    }

    // Stands in for the application's exit. It counts the exit and also counts each started child
    // whose pid still exists at that moment, so a test can require childrenAliveAtQuit to be 0:
    // every stopped child had ended before the quit.
    void quit() {
        ++quits;
        // What still runs at the moment the application would end.
        for (const QJsonObject& started : records(log(), u"started"_s)) {
            if (alive(started.value(u"pid"_s).toInteger()))
                ++childrenAliveAtQuit;
        }
    }

    // Declared before the stores and the confirmation that use its folder and store, so it is
    // built first and destroyed last.
    StoreHarness harness;
    std::unique_ptr<EngineUpdateStore> updates;
    QuitConfirmation confirmation;
    // Parallel lists: questions[i] was asked together with answers[i].
    QList<Desktop::Question> questions;
    QList<Desktop::Answer> answers;
    int quits = 0;
    int childrenAliveAtQuit = 0;
    int links = 0;
};

// The exact question expected whenever an engine update runs, with or without a download. The
// tests compare it whole, so any change to its wording or buttons must be made here as well.
const Desktop::Question engineAlert{u"An engine update is still running"_s,
                                    u"Wait, or stop and quit. Existing engines are retained."_s,
                                    {u"Wait"_s, u"Stop and quit"_s},
                                    0,
                                    0,
                                    Desktop::Question::Tone::warning};

// The download question differs only in its informative text, which depends on how many links are
// waiting.
Desktop::Question downloadAlert(const QString& informative) {
    return {
        u"A download is still running"_s, informative, {u"Continue downloading"_s, u"Stop and quit"_s}, 0, 0,
        Desktop::Question::Tone::warning};
}

// Finds the application next to the build's test folders.
QString application() {
    // Starts at the test binary's folder and climbs one parent at a time until cdUp() fails at the
    // root. The first executable file named tapewell wins; an empty result makes the test skip.
    QDir folder(QCoreApplication::applicationDirPath());
    do {
        const QFileInfo candidate(folder.filePath(u"tapewell"_s));
        if (candidate.isFile() && candidate.isExecutable())
            return candidate.filePath();
    } while (folder.cdUp());
    return {};
}

// Copies the tree below source into to, which must already exist. Folders are made with mkpath and
// files are copied, and the first failure returns false; QFile::copy does not overwrite, so a file
// already present at the target counts as a failure.
bool copyFolder(const QString& source, const QString& to) {
    const QString from = QDir(source).absolutePath();
    QDirIterator entries(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        // Paths are rebuilt relative to the absolute source, so source/a/b.py lands at to/a/b.py.
        const QString target = to + u'/' + QDir(from).relativeFilePath(path);
        if (entries.fileInfo().isDir() ? !QDir().mkpath(target) : !QFile::copy(path, target))
            return false;
    }
    return true;
}

} // namespace

class TestQuitConfirmation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nothingBusyQuitsAtOnce();
    void engineAlertWins();
    void downloadAlertCountsWaitingLinks_data();
    void downloadAlertCountsWaitingLinks();
    void firstButtonLeavesEverythingRunning_data();
    void firstButtonLeavesEverythingRunning();
    void stopAndQuitWaitsForTheChild_data();
    void stopAndQuitWaitsForTheChild();
    void requestsWhileAskingOrStoppingChangeNothing();
    void quitWithoutAskingStopsEverything();
    void quitWithoutAskingOverridesAnOpenAlert();
    void terminationSignalStopsTheApplicationsDownload();
};

void TestQuitConfirmation::nothingBusyQuitsAtOnce() {
    // Before the window gave it the models, they count as idle.
    QuitConfirmation bare;
    int quits = 0;
    bare.quit = [&quits] { ++quits; };
    // Any question here fails the test: with nothing busy, the quit must not ask.
    bare.desktop.ask = [](const Desktop::Question&, const Desktop::Answer&) { QFAIL("asked"); };
    bare.requestQuit();
    QCOMPARE(quits, 1);

    Rig rig;
    // A Rig whose models are both idle behaves the same way: one quit and no question.
    rig.confirmation.requestQuit();
    QCOMPARE(rig.quits, 1);
    QVERIFY(rig.questions.isEmpty());
    // The quit is under way: nothing more happens.
    rig.confirmation.requestQuit();
    rig.confirmation.quitWithoutAsking();
    QCOMPARE(rig.quits, 1);
}

void TestQuitConfirmation::engineAlertWins() {
    Rig rig;
    rig.download();
    rig.update();
    rig.confirmation.requestQuit();
    // With both children running, only the engine alert is asked, not one alert per busy model.
    QCOMPARE(rig.questions, QList<Desktop::Question>{engineAlert});
}

void TestQuitConfirmation::downloadAlertCountsWaitingLinks_data() {
    QTest::addColumn<int>("waiting");
    QTest::addColumn<QString>("informative");
    QTest::newRow("empty queue")
        << 0 << u"Stop the download and quit Tapewell? The partial file will be retained."_s;
    QTest::newRow("two waiting")
        << 2
        << u"Stop the download and quit Tapewell? The partial file will be retained. "
           "The 2 links still waiting in the queue are not downloaded."_s;
}

void TestQuitConfirmation::downloadAlertCountsWaitingLinks() {
    QFETCH(int, waiting);
    QFETCH(QString, informative);
    Rig rig;
    rig.download();
    rig.queue(waiting);
    // The waiting count is checked before asking, because the informative text names it: 0 leaves
    // the count sentence out, and 2 adds "The 2 links still waiting…".
    QCOMPARE(rig.store().waiting(), waiting);
    rig.confirmation.requestQuit();
    QCOMPARE(rig.questions, QList<Desktop::Question>{downloadAlert(informative)});
}

void TestQuitConfirmation::firstButtonLeavesEverythingRunning_data() {
    QTest::addColumn<bool>("engine");
    QTest::newRow("Wait") << true;
    QTest::newRow("Continue downloading") << false;
}

void TestQuitConfirmation::firstButtonLeavesEverythingRunning() {
    QFETCH(bool, engine);
    Rig rig;
    rig.download();
    if (engine)
        rig.update();
    rig.confirmation.requestQuit();
    QCOMPARE(rig.questions.size(), 1);
    // Button 0 is "Wait" or "Continue downloading". It must leave the busy models running, with no
    // stop begun and no quit flag set.
    rig.answers.takeFirst()(0);

    QVERIFY(rig.store().busy());
    QVERIFY(!rig.store().stopping());
    QVERIFY(!rig.store().quitAfterStop());
    QCOMPARE(rig.updates->busy(), engine);
    QVERIFY(!rig.updates->quitAfterStop());
    QVERIFY(!rig.confirmation.quitting());
    QCOMPARE(rig.quits, 0);
    // No child was told to stop.
    QVERIFY(records(rig.log(), u"stopped"_s).isEmpty());

    // The next request asks again.
    rig.confirmation.requestQuit();
    QCOMPARE(rig.questions.size(), 2);
}

void TestQuitConfirmation::stopAndQuitWaitsForTheChild_data() {
    QTest::addColumn<bool>("engine");
    QTest::addColumn<bool>("download");
    QTest::newRow("download") << false << true;
    QTest::newRow("engine update") << true << false;
    // The engine's alert alone was shown, yet the download must not be left to the exit.
    QTest::newRow("engine update and download") << true << true;
}

void TestQuitConfirmation::stopAndQuitWaitsForTheChild() {
    QFETCH(bool, engine);
    QFETCH(bool, download);
    Rig rig;
    if (download)
        rig.download();
    if (engine)
        rig.update();
    rig.confirmation.requestQuit();
    QCOMPARE(rig.questions.size(), 1);
    // Button 1 is "Stop and quit".
    rig.answers.takeFirst()(1);

    QVERIFY(rig.confirmation.quitting());
    // The quit-after-stop flag is set only on the models that were busy. In the combined row both
    // are set, even though only the engine alert was shown.
    QCOMPARE(rig.store().quitAfterStop(), download);
    QCOMPARE(rig.updates->quitAfterStop(), engine);
    // The quit does not happen during the answer. It waits until the children report that they
    // have ended.
    QCOMPARE(rig.quits, 0);
    QTRY_COMPARE_WITH_TIMEOUT(rig.quits, 1, timeout);
    QCOMPARE(rig.childrenAliveAtQuit, 0);
    // One "stopped" record per child that was running: 1 for either single row, 2 for both.
    QCOMPARE(records(rig.log(), u"stopped"_s).size(), int(engine) + int(download));
    QVERIFY(!rig.store().busy());
    QVERIFY(!rig.updates->busy());

    if (download) {
        const QString work =
            records(rig.log(), u"started"_s, u"download"_s).first().value(u"work"_s).toString();
        // The stopped download keeps its partial file in the child's work folder, and its queue
        // item ends in the stopped state.
        QVERIFY(QFileInfo::exists(QDir(work).filePath(u"clip.mp4.part"_s)));
        QCOMPARE(rig.store().items().first().state, QueueItem::State::stopped);
    }
    // Nothing answers twice.
    QTest::qWait(100);
    QCOMPARE(rig.quits, 1);
}

void TestQuitConfirmation::requestsWhileAskingOrStoppingChangeNothing() {
    Rig rig;
    rig.download();
    rig.confirmation.requestQuit();
    rig.confirmation.requestQuit();
    // A second request while the alert is open asks nothing new.
    QCOMPARE(rig.questions.size(), 1);

    rig.answers.takeFirst()(1);
    QVERIFY(rig.store().stopping());
    // A request made while the stop runs neither asks nor quits early.
    rig.confirmation.requestQuit();
    QCOMPARE(rig.questions.size(), 1);
    QCOMPARE(rig.quits, 0);
    QTRY_COMPARE_WITH_TIMEOUT(rig.quits, 1, timeout);
}

void TestQuitConfirmation::quitWithoutAskingStopsEverything() {
    Rig rig;
    rig.download();
    rig.update();
    // Stops both busy models at once, and the single quit still waits for both children to end.
    rig.confirmation.quitWithoutAsking();
    QVERIFY(rig.questions.isEmpty());
    QVERIFY(rig.store().stopping());
    QCOMPARE(rig.quits, 0);
    QTRY_COMPARE_WITH_TIMEOUT(rig.quits, 1, timeout);
    QCOMPARE(rig.childrenAliveAtQuit, 0);
    QCOMPARE(records(rig.log(), u"stopped"_s).size(), 2);
}

void TestQuitConfirmation::quitWithoutAskingOverridesAnOpenAlert() {
    Rig rig;
    rig.download();
    rig.confirmation.requestQuit();
    QCOMPARE(rig.questions.size(), 1);
    rig.confirmation.quitWithoutAsking();
    // The alert's late answer no longer counts.
    rig.answers.takeFirst()(0);
    QVERIFY(rig.store().stopping());
    QTRY_COMPARE_WITH_TIMEOUT(rig.quits, 1, timeout);
}

// The real application, told to terminate while it downloads a link given on
// its command line, stops the child cleanly and ends without asking.
void TestQuitConfirmation::terminationSignalStopsTheApplicationsDownload() {
    const QString program = application();
    if (program.isEmpty())
        QSKIP("the tapewell executable is not built");
    // The test needs the built resources folder, because its download.py is the backend the
    // application runs.
    const QString resources = qEnvironmentVariable("TAPEWELL_RESOURCES");
    if (resources.isEmpty() || !QFileInfo::exists(resources + u"/download.py"_s))
        QSKIP("TAPEWELL_RESOURCES does not name the build's resources");
    if (!Toolchain::detect(resources + u"/download.py"_s))
        QSKIP("no Python with yt-dlp and ffmpeg on this machine");

    QTemporaryDir root;
    QVERIFY(root.isValid());
    // The application gets a copy of the resources in which download.py is replaced by the slow
    // fake, so the real child it launches logs its start and its stop.
    const QString copy = root.filePath(u"resources"_s);
    QVERIFY(QDir().mkpath(copy));
    QVERIFY(copyFolder(resources, copy));
    QVERIFY(QFile::remove(copy + u"/download.py"_s));
    QVERIFY(QFile::copy(slowBackend(), copy + u"/download.py"_s));
    const QString log = root.filePath(u"children.log"_s);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Each folder lives inside the temporary root with owner-only permissions, so the application
    // touches no real user's files; Qt expects exactly these permissions on XDG_RUNTIME_DIR.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                             "XDG_RUNTIME_DIR"}) {
        const QString folder = root.filePath(QString::fromLatin1(name));
        QVERIFY(QDir().mkpath(folder));
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert(QString::fromLatin1(name), folder);
    }
    // Where a download goes by default.
    QVERIFY(QDir().mkpath(root.filePath(u"HOME/Downloads"_s)));
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"TAPEWELL_RESOURCES"_s, copy);
    environment.insert(u"TAPEWELL_SLOW_STOP_LOG"_s, log);
    environment.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);

    QProcess app;
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The link is given as an argument, so the application queues it at start and its download
    // child begins without any click.
    app.start(program, {u"https://127.0.0.1:9/video"_s});
    QVERIFY2(app.waitForStarted(timeout), qPrintable(app.errorString()));
    // Termination is sent only after the child has logged its start, so a running download exists
    // to stop.
    QTRY_COMPARE_WITH_TIMEOUT(records(log, u"started"_s, u"download"_s).size(), 1, timeout);
    const QJsonObject started = records(log, u"started"_s, u"download"_s).first();

    // On Unix terminate() sends SIGTERM. The expected result is a normal exit with code 0, reached
    // without an alert and only after the child has stopped.
    app.terminate();
    QVERIFY(app.waitForFinished(timeout));
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);

    // The child was told to stop and wound down before the application ended.
    const QList<QJsonObject> stopped = records(log, u"stopped"_s);
    QCOMPARE(stopped.size(), 1);
    // The stop record must come from the pid that started, and that pid must no longer exist once
    // the application has ended.
    QCOMPARE(stopped.first().value(u"pid"_s), started.value(u"pid"_s));
    QVERIFY(!alive(started.value(u"pid"_s).toInteger()));
    const QString work = started.value(u"work"_s).toString();
    QVERIFY(QFileInfo::exists(QDir(work).filePath(u"clip.mp4.part"_s)));
}

TAPEWELL_TEST_MAIN(TestQuitConfirmation)
#include "tst_quitconfirmation.moc"
