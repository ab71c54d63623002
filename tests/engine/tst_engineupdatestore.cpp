/*
 * Tests EngineUpdateStore against a fake Python updater script, whose behaviour is chosen through
 * the TAPEWELL_FAKE_SCENARIO environment variable. initTestCase writes an engine-versions.json
 * into a temporary resources folder once, and every store made later reads its installed version
 * from it. makeStore copies the system environment, adds the scenario and any extra variables, and
 * hands the store a Toolchain through a resolver lambda. Each test calls run or cancel and then
 * polls busy() until the child has exited. It then checks the status text, error, availability,
 * quit replies and signal counts. Some scenarios log their arguments or block until the test
 * creates a release file, so tests can act while the child is still running.
 */
#include "TestMain.h"
#include "engine/EnginePaths.h"
#include "engine/EngineUpdateStore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

// The store against fake updater scripts: texts, the run guard, stopping and
// the quit hand-over. The real updater is exercised in tst_engineupdate.
class EngineUpdateStoreTest : public QObject {
    Q_OBJECT

private:
    // Passed to each store as its resources path and also as the Toolchain's resource path;
    // initTestCase puts engine-versions.json here.
    QTemporaryDir m_resources;
    // Holds the log and release files that the fake scenarios write or wait for; it lives for the
    // whole test case, so each test uses its own file names.
    QTemporaryDir m_scratch;

    // A store whose updater is the fake script playing `scenario`.
    std::unique_ptr<EngineUpdateStore> makeStore(const QString& scenario,
                                                 const QMap<QString, QString>& extra = {}) {
        // Starts from every system variable and adds the scenario and extras afterwards, so the
        // child inherits the normal environment plus the fake's controls.
        Toolchain::Environment environment;
        const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
        for (const QString& key : system.keys())
            environment.insert(key, system.value(key));
        environment.insert(u"TAPEWELL_FAKE_SCENARIO"_s, scenario);
        // Extras are inserted after the scenario, so they can carry any further TAPEWELL_FAKE_*
        // settings a test needs.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            environment.insert(it.key(), it.value());
        Toolchain tools{TestSupport::python(), m_resources.path(), u"/usr/bin/ffmpeg"_s,
                        m_resources.path() + u"/download.py"_s, environment};
        // The resolver ignores its optional argument and returns the same toolchain every time;
        // missingTools builds a store whose resolver returns nothing instead.
        return std::make_unique<EngineUpdateStore>(
            m_resources.path(), TestSupport::fixture(u"engine_fake_updater.py"_s),
            [tools](const std::optional<QString>&) { return std::optional<Toolchain>(tools); });
    }

    // Waits on a Python child, which may take seconds just to start on a loaded machine.
    static constexpr int childTimeout = 60000;

    // QTRY keeps spinning the event loop while it polls, so the store sees the child's output and
    // exit; the test fails if the store is still busy after childTimeout milliseconds.
    static void waitIdle(const EngineUpdateStore& store) {
        QTRY_VERIFY_WITH_TIMEOUT(!store.busy(), childTimeout);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_resources.isValid());
        QFile versions(m_resources.filePath(u"engine-versions.json"_s));
        QVERIFY(versions.open(QIODevice::WriteOnly));
        // Only the yt-dlp entry is written; initialState expects version() to report 2023.03.04
        // from this file.
        versions.write(R"({"yt-dlp": {"version": "2023.03.04"}})");
    }

    // A fresh store that has never run: it shows the default status and has no latest version, no
    // availability and no error.
    void initialState() {
        auto store = makeStore(u"available"_s);
        QCOMPARE(store->version(), u"2023.03.04"_s);
        QCOMPARE(store->status(), u"The download engine updates independently from the app."_s);
        QVERIFY(!store->latest());
        QVERIFY(!store->available());
        QVERIFY(!store->busy());
        QVERIFY(!store->errorMessage());
    }

    // Each row names the fake scenario, the action passed to run, and the expected final status
    // and error (empty means none), availability and latest version (empty means absent).
    void outcomes_data() {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("latest");

        QTest::addRow("newer engine")
            << u"available"_s << u"check"_s << u"A new version of yt-dlp is available."_s << QString() << true
            << u"2099.01.01"_s;
        QTest::addRow("up to date without available")
            << u"current"_s << u"check"_s << u"Your download engine is up to date."_s << QString() << false
            << u"2023.03.04"_s;
        QTest::addRow("installed") << u"installed"_s << u"install"_s
                                   << u"Update installed. Ready for your next download."_s << QString()
                                   << false << QString();
        QTest::addRow("restored") << u"restored"_s << u"rollback"_s << u"Previous download engine restored."_s
                                  << QString() << false << QString();
        QTest::addRow("undecodable lines ignored")
            << u"noise"_s << u"check"_s << u"A new version of yt-dlp is available."_s << QString() << true
            << u"2099.01.01"_s;
        // The status stays at the last progress text the script sent, while the error event's
        // message becomes errorMessage.
        QTest::addRow("error event then exit 1")
            << u"error"_s << u"install"_s << u"Downloading yt-dlp 2099.01.01…"_s
            << u"The package index could not be reached (timed out)."_s << false << QString();
        // A zero exit that never reported a result still counts as a failure and gets the generic
        // failure message.
        QTest::addRow("exit 0 after status only")
            << u"status-only"_s << u"install"_s << u"Testing the new download engine…"_s
            << u"Update failed. The current engine remains available."_s << false << QString();
        // The script prints nothing, so the status is still the initial text that run sets for any
        // action other than check.
        QTest::addRow("silent non-zero exit")
            << u"silent-failure"_s << u"bundled"_s << u"Updating download engine…"_s
            << u"Update failed. The current engine remains available."_s << false << QString();
    }

    void outcomes() {
        QFETCH(QString, scenario);
        QFETCH(QString, action);
        QFETCH(QString, status);
        QFETCH(QString, error);
        QFETCH(bool, available);
        QFETCH(QString, latest);

        auto store = makeStore(scenario);
        int changes = 0;
        store->onEngineChanged = [&changes] { ++changes; };
        bool quitReplied = false;
        store->desktop.replyToQuit = [&quitReplied](bool) { quitReplied = true; };

        // run sets busy and the initial status before the child prints anything, and the next two
        // checks rely on that.
        store->run(action);
        QVERIFY(store->busy());
        QCOMPARE(store->status(),
                 action == u"check"_s ? u"Checking for updates…"_s : u"Updating download engine…"_s);
        waitIdle(*store);

        QCOMPARE(store->status(), status);
        // value_or turns an absent error or latest into an empty string, matching the empty cells
        // in the table.
        QCOMPARE(store->errorMessage().value_or(QString()), error);
        QCOMPARE(store->available(), available);
        QCOMPARE(store->latest().value_or(QString()), latest);
        // Re-read from the support folder after the run, whatever the events said.
        QCOMPARE(store->version(), EnginePaths::version(m_resources.path()));
        // Exactly one onEngineChanged call per finished run, whatever the outcome.
        QCOMPARE(changes, 1);
        // No quit was requested, so replyToQuit must not be called at all.
        QVERIFY(!quitReplied);
    }

    void invocation() {
        const QString log = m_scratch.filePath(u"invocation.log"_s);
        auto store = makeStore(u"current"_s, {{u"TAPEWELL_FAKE_LOG"_s, log}});
        store->run(u"rollback"_s);
        waitIdle(*store);
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The fake writes one JSON array per invocation, and only the first line is read.
        const QJsonArray arguments = QJsonDocument::fromJson(file.readLine()).array();
        // sys.argv[1:] of the script: everything after the script path.
        QCOMPARE(arguments,
                 QJsonArray({u"--action"_s, u"rollback"_s, u"--support"_s, EnginePaths::support()}));
    }

    // Three run calls while the first child is still waiting: only the first may start a process.
    void oneRunAtATime() {
        const QString log = m_scratch.filePath(u"guard.log"_s);
        const QString release = m_scratch.filePath(u"guard.release"_s);
        auto store =
            makeStore(u"wait"_s, {{u"TAPEWELL_FAKE_LOG"_s, log}, {u"TAPEWELL_FAKE_RELEASE"_s, release}});
        QSignalSpy busy(store.get(), &EngineUpdateStore::busyChanged);
        store->run(u"check"_s);
        store->run(u"check"_s);
        store->run(u"install"_s);
        // The fake reports Waiting… once it is blocked on the release file, so the extra run calls
        // came while a run was active.
        QTRY_COMPARE_WITH_TIMEOUT(store->status(), u"Waiting…"_s, childTimeout);
        // Creating the release file lets the waiting fake finish.
        QFile(release).open(QIODevice::WriteOnly);
        waitIdle(*store);
        // busyChanged fires once when the first run starts and once when it ends; the ignored
        // calls add nothing.
        QCOMPARE(busy.count(), 2);
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // One log line means the script was launched exactly once.
        QCOMPARE(file.readAll().count('\n'), 1);
        QCOMPARE(store->status(), u"Your download engine is up to date."_s);
    }

    void cancelStopsAndRepliesToQuit() {
        // The release file is never created, so the child waits until it is cancelled.
        auto store = makeStore(u"wait"_s, {{u"TAPEWELL_FAKE_RELEASE"_s, m_scratch.filePath(u"never"_s)}});
        QList<bool> replies;
        store->desktop.replyToQuit = [&replies](bool proceed) { replies.append(proceed); };
        store->run(u"install"_s);
        QTRY_COMPARE_WITH_TIMEOUT(store->status(), u"Waiting…"_s, childTimeout);
        QVERIFY(replies.isEmpty());
        // The quit request is set during the run; cancel must answer it with true, once, after the
        // child has stopped.
        store->setQuitAfterStop(true);
        store->cancel();
        // Stopping update… is shown at once, before the child has exited.
        QCOMPARE(store->status(), u"Stopping update…"_s);
        waitIdle(*store);
        QCOMPARE(store->status(), u"Update stopped. Existing versions are retained."_s);
        QVERIFY(!store->errorMessage());
        QCOMPARE(replies, QList<bool>{true});
    }

    // The quit request is made before run; a failing run must still answer it with true.
    void failedRunStillRepliesToQuit() {
        auto store = makeStore(u"silent-failure"_s);
        QList<bool> replies;
        store->desktop.replyToQuit = [&replies](bool proceed) { replies.append(proceed); };
        store->setQuitAfterStop(true);
        store->run(u"install"_s);
        waitIdle(*store);
        QCOMPARE(replies, QList<bool>{true});
    }

    void cancelWhileIdleChangesNothing() {
        auto store = makeStore(u"available"_s);
        QList<bool> replies;
        store->desktop.replyToQuit = [&replies](bool proceed) { replies.append(proceed); };
        QSignalSpy status(store.get(), &EngineUpdateStore::statusChanged);
        store->cancel();
        QCOMPARE(status.count(), 0);
        QVERIFY(!store->busy());
        QVERIFY(replies.isEmpty());

        // The run ended while the quit question was open: stop-and-quit must still quit.
        store->setQuitAfterStop(true);
        // With a quit request pending while idle, cancel answers it at once without emitting
        // statusChanged.
        store->cancel();
        QCOMPARE(replies, QList<bool>{true});
        QCOMPARE(status.count(), 0);
    }

    // A resolver with no toolchain makes run fail before any child starts: the store never turns
    // busy, gets the missing-tools error and keeps its default status.
    void missingTools() {
        EngineUpdateStore store(m_resources.path(), TestSupport::fixture(u"engine_fake_updater.py"_s),
                                [](const std::optional<QString>&) { return std::optional<Toolchain>(); });
        store.run(u"check"_s);
        QVERIFY(!store.busy());
        QCOMPARE(store.errorMessage().value_or(QString()),
                 u"The bundled download tools are missing. Reinstall a complete copy of Tapewell."_s);
        QCOMPARE(store.status(), u"The download engine updates independently from the app."_s);
    }

    // decode needs a JSON object with an event field; null fields count as absent, but a wrongly
    // typed available field rejects the whole line.
    void eventDecoding_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("decodes");
        QTest::addRow("full") << QByteArray(
                                     R"({"event":"checked","version":"1","latest":"2","available":true})")
                              << true;
        QTest::addRow("nulls are absent") << QByteArray(R"({"event":"checked","latest":null})") << true;
        QTest::addRow("no event") << QByteArray(R"({"message":"x"})") << false;
        QTest::addRow("available as text")
            << QByteArray(R"({"event":"checked","available":"true"})") << false;
        QTest::addRow("not an object") << QByteArray(R"(["event"])") << false;
    }

    void eventDecoding() {
        QFETCH(QByteArray, line);
        QFETCH(bool, decodes);
        QCOMPARE(EngineUpdateStore::Event::decode(line).has_value(), decodes);
    }
};

TAPEWELL_TEST_MAIN(EngineUpdateStoreTest)
#include "tst_engineupdatestore.moc"
