/*
 * Tests how the desktop session reacts to a download store. It sends one notification when a job
 * or a whole queue ends while the window is inactive, and reveals the saved files when that
 * notification's default action comes back. It escapes or keeps website text depending on the
 * server's capabilities, and sends launcher progress updates at a limited rate. Each test builds a
 * Desk: a private dbus-daemon, a fake notification server and a dock listener on their own
 * connections to it, and a session on a third connection. Tests wait for the store to rest, then
 * for the fakes to record what arrived over the bus.
 */
#include "../queue/StoreHarness.h"
#include "TestMain.h"
#include "platform/DesktopSession.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Milliseconds, used both for waiting on the daemon's start and output and for every QTRY wait in
// these tests.
constexpr int timeout = 30000;
// Object path and interface that the fake server is exported at and that ActionInvoked signals are
// sent from.
const QString notificationsPath = u"/org/freedesktop/Notifications"_s;
const QString notificationsInterface = u"org.freedesktop.Notifications"_s;

// A session bus of the test's own, with no services to activate: nothing
// real is ever shown or asked.
class PrivateBus {
public:
    // The config listens on a socket inside the temporary directory and lets any connection own,
    // send to and eavesdrop on anything. If the config cannot be written, the daemon does not
    // start, or it prints nothing within the timeout, m_address stays empty. running() then
    // reports false and each test's QVERIFY on it fails.
    PrivateBus() {
        const QString config = m_dir.filePath(u"bus.conf"_s);
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:path=" +
                   m_dir.filePath(u"bus"_s).toUtf8() +
                   "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                   "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                   "<allow own=\"*\"/></policy></busconfig>\n");
        file.close();
        // --print-address=1 makes the daemon write its address on stdout, read below as the first
        // line. --nofork keeps it as the child process that kill() reaches.
        m_daemon.start(u"dbus-daemon"_s,
                       {u"--config-file="_s + config, u"--nofork"_s, u"--print-address=1"_s});
        if (m_daemon.waitForStarted(timeout) && m_daemon.waitForReadyRead(timeout))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    // Connections are dropped by name before the daemon dies, so no named connection outlives the
    // socket it points at.
    ~PrivateBus() {
        for (const QString& name : std::as_const(m_names))
            QDBusConnection::disconnectFromBus(name);
        m_daemon.kill();
        m_daemon.waitForFinished(timeout);
    }
    Q_DISABLE_COPY_MOVE(PrivateBus)

    [[nodiscard]] bool running() const { return !m_address.isEmpty(); }

    // Each name is recorded so the destructor can disconnect it. Qt hands back the existing
    // connection for a name already in use, so each name is meant to be used once per bus.
    QDBusConnection connect(const QString& name) {
        m_names << name;
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
};

// A notification server that records what it is asked to show.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // One Notify request as received, with the id the fake handed back for it.
    struct Call {
        uint id = 0;
        QString appName;
        uint replaces = 0;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expires = 0;
    };
    QList<Call> calls;
    // What GetCapabilities reports; tests drop body-markup to check that website text then goes
    // out unescaped.
    QStringList capabilities{u"body"_s, u"body-markup"_s, u"actions"_s};

public Q_SLOTS:
    QStringList GetCapabilities() const { return capabilities; }
    // Ids start at 41 and rise by one per call, so the first notification gets 41 and an id of 41
    // + 100 is one this fake never issued.
    uint Notify(const QString& appName, uint replaces, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expires) {
        calls.append(
            Call{uint(41 + calls.size()), appName, replaces, icon, summary, body, actions, hints, expires});
        return calls.last().id;
    }
};

// A dock, listening for launcher entry updates from anyone.
class FakeDock : public QObject {
    Q_OBJECT

public:
    QStringList uris;
    QList<QVariantMap> updates;

    // True only once an update has arrived and the latest one hides both progress and count. With
    // no updates at all it is false, so a wait on it cannot pass before the session has sent
    // anything.
    [[nodiscard]] bool cleared() const {
        return !updates.isEmpty() && !updates.last().value(u"progress-visible"_s).toBool() &&
               !updates.last().value(u"count-visible"_s).toBool();
    }

public Q_SLOTS:
    // Called for the launcher entry Update signal from any sender. URI and properties go into
    // parallel lists, one entry per signal, so their sizes match.
    void update(const QString& uri, const QVariantMap& properties) {
        uris << uri;
        updates << properties;
    }
};

// A download store and its window on a private bus, with a notification
// server and a dock beside them; the window and another one take turns to be active.
struct Desk {
    // Members are built in declaration order, so bus exists before the three connections taken
    // from it here. launcherInterval becomes the session's launcher rate limit. Passing false for
    // notificationService leaves the notification name unowned.
    explicit Desk(std::chrono::milliseconds launcherInterval = LauncherEntry::defaultInterval,
                  bool notificationService = true)
        : service(bus.connect(u"service"_s))
        , dockBus(bus.connect(u"dock"_s))
        , app(bus.connect(u"app"_s)) {
        if (notificationService) {
            service.registerObject(notificationsPath, &notifications, QDBusConnection::ExportAllSlots);
            // Owning the well-known name is what makes the session's calls to it reach the fake.
            service.registerService(u"org.freedesktop.Notifications"_s);
        }
        // Empty service and path match the signal from any sender and any object.
        dockBus.connect(QString(), QString(), u"com.canonical.Unity.LauncherEntry"_s, u"Update"_s, &dock,
                        SLOT(update(QString, QVariantMap)));
        // Reveals are recorded, one list of files per reveal, instead of opening a file manager.
        store().desktop.reveal = [this](const QStringList& files) { revealed << files; };
        // Two windows side by side, so activating one can take activation from the other.
        window.setGeometry(0, 0, 200, 100);
        elsewhere.setGeometry(300, 0, 200, 100);
        window.show();
        elsewhere.show();
        // Made last, after the windows are shown, on the app connection, so the session watches
        // this window and talks only to the private bus.
        session = std::make_unique<DesktopSession>(store(), &window, app, launcherInterval);
    }

    DownloadStore& store() { return *harness.store; }

    // Activation is up to the window system, so the result is returned for tests to QVERIFY rather
    // than assumed.
    [[nodiscard]] bool focus(QWidget& widget) {
        widget.activateWindow();
        return QTest::qWaitForWindowActive(&widget, timeout);
    }
    // Activating the other window is not enough on its own; the watched window must also have lost
    // activation.
    [[nodiscard]] bool away() { return focus(elsewhere) && !window.isActiveWindow(); }
    [[nodiscard]] bool present() { return focus(window); }

    // Saved names resolved in the harness's destination folder, as reveals report them.
    QString file(const QString& name) const { return QDir(harness.destination).filePath(name); }

    // A download that reports `title`, half its bytes, then ends as `outcome`
    // ("saved" as `name`, or "failed"); "hold" waits for the gate `name` first.
    QString link(const QString& outcome, const QString& title, const QString& name = u"clip.mp4"_s) {
        // Every outcome starts with one progress line at 50 of 100 bytes carrying the title that
        // notification bodies later show.
        QJsonArray lines{eventLine(u"progress"_s, {{u"status"_s, u"downloading"_s},
                                                   {u"title"_s, title},
                                                   {u"downloaded"_s, 50},
                                                   {u"total"_s, 100}})};
        // A failed download ends with an error line and exit status 1; the one-failed row expects
        // the body the session builds from this message.
        if (outcome == u"failed"_s) {
            lines.append(eventLine(u"error"_s, {{u"message"_s, u"ERROR: Unsupported URL: somewhere"_s}}));
            return harness.link({{u"download"_s, QJsonObject{{u"lines"_s, lines}, {u"status"_s, 1}}}});
        }
        // A held download stops after its progress line until the harness opens gate `name`. Here
        // `name` is the gate rather than a file, so the file saved after the gate opens is
        // held.mp4.
        if (outcome == u"hold"_s)
            lines.append(QJsonObject{{u"waitFor"_s, harness.gate(name)}});
        return harness.link(saves(outcome == u"hold"_s ? u"held.mp4"_s : name, lines));
    }

    // Sends ActionInvoked from the server's connection, as a server would when the user clicks the
    // default action of notification `id`.
    void invoke(uint id) {
        QDBusMessage signal =
            QDBusMessage::createSignal(notificationsPath, notificationsInterface, u"ActionInvoked"_s);
        signal << id << u"default"_s;
        service.send(signal);
    }

    // The store has come to rest, and the session has looked at it: it looks
    // in a call posted when the store changed, so by now it is in the queue.
    [[nodiscard]] bool rested() {
        // busy() going false is only half of it: processEvents runs the session's queued look at
        // the store, so assertions made afterwards see its reaction.
        if (!QTest::qWaitFor([this] { return !store().busy(); }, timeout))
            return false;
        QCoreApplication::processEvents();
        return true;
    }

    // Declared first so it is destroyed last: the session, windows and connections all go before
    // the daemon is killed.
    PrivateBus bus;
    QDBusConnection service;
    QDBusConnection dockBus;
    QDBusConnection app;
    FakeNotifications notifications;
    FakeDock dock;
    StoreHarness harness;
    QWidget window;
    QWidget elsewhere;
    QList<QStringList> revealed;
    // Held by pointer so a test can replace it, as carriesOnWithoutAService does with a session
    // that has no bus.
    std::unique_ptr<DesktopSession> session;
};

bool haveDaemon() {
    return !QStandardPaths::findExecutable(u"dbus-daemon"_s).isEmpty();
}

} // namespace

class TestDesktopSession : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void notifiesOnceWhenAwayAndRevealsTheFiles_data();
    void notifiesOnceWhenAwayAndRevealsTheFiles();
    void quietWhileTheWindowIsActive();
    void writesWebsiteTextForTheServer_data();
    void writesWebsiteTextForTheServer();
    void carriesOnWithoutAService_data();
    void carriesOnWithoutAService();
    void launcherShowsTheRunningJob();
    void launcherLimitsItsRate();
};

// Runs before every test function, so each one skips when the daemon cannot be found on the PATH.
void TestDesktopSession::init() {
    if (!haveDaemon())
        QSKIP("dbus-daemon is not installed");
}

// Each row lists outcomes in queue order. Download N is titled "Title N" and saved as clipN.mp4,
// so "queue of three" saves clip1 and clip3, and those two are revealed.
void TestDesktopSession::notifiesOnceWhenAwayAndRevealsTheFiles_data() {
    QTest::addColumn<QStringList>("outcomes");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QStringList>("saved"); // the files the action shows

    QTest::newRow("one saved") << QStringList{u"saved"_s} << u"Download saved"_s << u"Title 1"_s
                               << u"transfer.complete"_s << QStringList{u"clip1.mp4"_s};
    QTest::newRow("one failed") << QStringList{u"failed"_s} << u"Download failed"_s
                                << u"Title 1\nThis link is not supported yet. Try the direct video link."_s
                                << u"transfer.error"_s << QStringList();
    // Any failure in the queue gives the error category, even when most of it was saved.
    QTest::newRow("queue of three") << QStringList{u"saved"_s, u"failed"_s, u"saved"_s} << u"Queue finished"_s
                                    << u"2 saved · 1 failed"_s << u"transfer.error"_s
                                    << QStringList{u"clip1.mp4"_s, u"clip3.mp4"_s};
    QTest::newRow("queue of two saved")
        << QStringList{u"saved"_s, u"saved"_s} << u"Queue finished"_s << u"2 saved"_s
        << u"transfer.complete"_s << QStringList{u"clip1.mp4"_s, u"clip2.mp4"_s};
}

void TestDesktopSession::notifiesOnceWhenAwayAndRevealsTheFiles() {
    QFETCH(QStringList, outcomes);
    QFETCH(QString, summary);
    QFETCH(QString, body);
    QFETCH(QString, category);
    QFETCH(QStringList, saved);

    Desk desk;
    QVERIFY(desk.bus.running());
    // Away before any download starts, so every ending happens while the window is inactive.
    QVERIFY(desk.away());
    for (qsizetype index = 0; index < outcomes.size(); ++index) {
        const QString number = QString::number(index + 1);
        desk.store().add(desk.link(outcomes.at(index), u"Title "_s + number, u"clip"_s + number + u".mp4"_s));
    }
    QVERIFY(desk.rested());
    QCOMPARE(desk.store().waiting(), 0);

    // One for the whole queue: one per job would have come first.
    QTRY_COMPARE_WITH_TIMEOUT(desk.notifications.calls.size(), 1, timeout);
    const FakeNotifications::Call call = desk.notifications.calls.first();
    QCOMPARE(call.summary, summary);
    QCOMPARE(call.body, body);
    QCOMPARE(call.appName, u"Tapewell"_s);
    QCOMPARE(call.icon, u"io.tapewell.Tapewell"_s);
    QCOMPARE(call.hints.value(u"desktop-entry"_s).toString(), u"io.tapewell.Tapewell"_s);
    QCOMPARE(call.hints.value(u"category"_s).toString(), category);
    // replaces 0 asks for a new notification rather than an update, and expires -1 leaves the
    // timeout to the server.
    QCOMPARE(call.replaces, 0u);
    QCOMPARE(call.expires, -1);

    // Only failures: nothing to reveal, so no action is offered.
    if (saved.isEmpty()) {
        QCOMPARE(call.actions, QStringList());
        return;
    }
    // Actions go as identifier and label pairs; "default" is the one a click on the notification
    // invokes.
    QCOMPARE(call.actions, (QStringList{u"default"_s, u"Show in Folder"_s}));
    QStringList files;
    for (const QString& name : saved)
        files << desk.file(name);
    // Another application's notification, then ours.
    desk.invoke(call.id + 100);
    desk.invoke(call.id);
    // Exactly one reveal, holding every saved file in queue order; the foreign id must have done
    // nothing.
    QTRY_COMPARE_WITH_TIMEOUT(desk.revealed, QList<QStringList>{files}, timeout);
}

// The first job ends while the window is active and gives nothing. The second ends while away and
// gives the only notification, hence a count of 1 and the second title as body.
void TestDesktopSession::quietWhileTheWindowIsActive() {
    Desk desk;
    QVERIFY(desk.bus.running());
    QVERIFY(desk.present());
    desk.store().add(desk.link(u"saved"_s, u"Watched"_s, u"watched.mp4"_s));
    // Resting here lets the session see the first ending while the window is still active.
    QVERIFY(desk.rested());

    QVERIFY(desk.away());
    desk.store().add(desk.link(u"saved"_s, u"Unwatched"_s, u"unwatched.mp4"_s));
    QTRY_COMPARE_WITH_TIMEOUT(desk.notifications.calls.size(), 1, timeout);
    QCOMPARE(desk.notifications.calls.first().body, u"Unwatched"_s);
    QCOMPARE(desk.notifications.calls.first().summary, u"Download saved"_s);
}

void TestDesktopSession::writesWebsiteTextForTheServer_data() {
    QTest::addColumn<QStringList>("capabilities");
    QTest::addColumn<QString>("body");

    // With markup support the title's & and < are escaped so the server shows them as text;
    // without it they go out unchanged.
    QTest::newRow("markup") << QStringList{u"body"_s, u"body-markup"_s} << u"Tom &amp; Jerry &lt;b&gt;live"_s;
    QTest::newRow("plain text") << QStringList{u"body"_s} << u"Tom & Jerry <b>live"_s;
}

void TestDesktopSession::writesWebsiteTextForTheServer() {
    QFETCH(QStringList, capabilities);
    QFETCH(QString, body);

    Desk desk;
    QVERIFY(desk.bus.running());
    desk.notifications.capabilities = capabilities;
    QVERIFY(desk.away());
    desk.store().add(desk.link(u"saved"_s, u"Tom & Jerry <b>live"_s));
    QTRY_COMPARE_WITH_TIMEOUT(desk.notifications.calls.size(), 1, timeout);
    QCOMPARE(desk.notifications.calls.first().body, body);
}

void TestDesktopSession::carriesOnWithoutAService_data() {
    QTest::addColumn<bool>("bus");
    QTest::newRow("no notification service") << true;
    QTest::newRow("no session bus") << false;
}

void TestDesktopSession::carriesOnWithoutAService() {
    QFETCH(bool, bus);
    // Any warning fails the test, for instance one about a failed bus call: a missing service or
    // bus must be handled quietly.
    QTest::failOnWarning(QRegularExpression(u".*"_s));

    Desk desk(LauncherEntry::defaultInterval, false);
    QVERIFY(desk.bus.running());
    // For the no-bus row the session is replaced by one on a connection name never connected, so
    // it has no bus at all.
    if (!bus)
        desk.session =
            std::make_unique<DesktopSession>(desk.store(), &desk.window, QDBusConnection(u"none"_s));
    QVERIFY(desk.away());
    const QString first = desk.link(u"saved"_s, u"First"_s, u"first.mp4"_s);
    const QString second = desk.link(u"saved"_s, u"Second"_s, u"second.mp4"_s);
    desk.store().add(first);
    QTRY_COMPARE_WITH_TIMEOUT(desk.harness.state(first), QueueItem::State::saved, timeout);
    // The next one runs as usual: nothing waits for an answer that never comes.
    desk.store().add(second);
    QTRY_COMPARE_WITH_TIMEOUT(desk.harness.state(second), QueueItem::State::saved, timeout);
    // Nothing recorded in either row: in one no server owns the name, in the other the session
    // cannot reach the bus.
    QVERIFY(desk.notifications.calls.isEmpty());
}

// The first job is held at 50 of 100 bytes while two more wait, so the dock should see progress
// 0.5 and a count of 2. Once the gate opens and the queue drains, it should see an update hiding
// both, with a count of 0.
void TestDesktopSession::launcherShowsTheRunningJob() {
    Desk desk;
    QVERIFY(desk.bus.running());
    desk.store().add(desk.link(u"hold"_s, u"Held"_s, u"gate"_s));
    desk.store().add(desk.link(u"saved"_s, u"Second"_s, u"second.mp4"_s));
    desk.store().add(desk.link(u"saved"_s, u"Third"_s, u"third.mp4"_s));

    const QVariantMap running{{u"progress"_s, 0.5},
                              {u"progress-visible"_s, true},
                              {u"count"_s, qint64(2)},
                              {u"count-visible"_s, true}};
    // Waits on the latest update rather than any, since earlier ones may come before the second
    // and third jobs are queued.
    QTRY_VERIFY_WITH_TIMEOUT(!desk.dock.updates.isEmpty() && desk.dock.updates.last() == running, timeout);

    desk.harness.open(u"gate"_s);
    QVERIFY(desk.rested());
    QCOMPARE(desk.store().waiting(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(desk.dock.cleared(), timeout);
    QCOMPARE(desk.dock.updates.last().value(u"count"_s), QVariant(qint64(0)));
    // Every update carried a URI, and each must be the application's desktop entry.
    QCOMPARE(desk.dock.uris.size(), desk.dock.updates.size());
    for (const QString& uri : std::as_const(desk.dock.uris))
        QCOMPARE(uri, u"application://io.tapewell.Tapewell.desktop"_s);
}

void TestDesktopSession::launcherLimitsItsRate() {
    // An interval no test outlasts: after the first update only the final clear may pass.
    Desk desk(std::chrono::hours(1));
    QVERIFY(desk.bus.running());
    // Five progress lines from 1/5 to 5/5, each followed by its own gate, so the download stops
    // after every step until the test opens that gate.
    constexpr int steps = 5;
    QJsonArray lines;
    for (int step = 1; step <= steps; ++step) {
        lines.append(eventLine(
            u"progress"_s, {{u"status"_s, u"downloading"_s}, {u"downloaded"_s, step}, {u"total"_s, steps}}));
        lines.append(QJsonObject{{u"waitFor"_s, desk.harness.gate(QString::number(step))}});
    }
    desk.store().add(desk.harness.link(saves(u"steps.mp4"_s, lines)));

    // Each step seen by the session on its own, not several in one go.
    for (int step = 1; step <= steps; ++step) {
        // The store must show this step's fraction, and the session must run its queued look,
        // before the next gate opens. Otherwise several steps could reach the session at once.
        QTRY_COMPARE_WITH_TIMEOUT(desk.store().progress(), std::optional(double(step) / steps), timeout);
        QCoreApplication::processEvents();
        desk.harness.open(QString::number(step));
    }
    QVERIFY(desk.rested());
    QTRY_VERIFY_WITH_TIMEOUT(desk.dock.cleared(), timeout);
    // One update at 1/5, then only the clear: steps 2 to 5 all fell inside the hour-long interval.
    QCOMPARE(desk.dock.updates.size(), 2);
    QCOMPARE(desk.dock.updates.first().value(u"progress"_s).toDouble(), 1.0 / steps);
}

TAPEWELL_WIDGETS_TEST_MAIN(TestDesktopSession)
#include "tst_desktopsession.moc"
