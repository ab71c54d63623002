/*
 * Checks that ReduceMotion follows the desktop settings portal's animation switch over D-Bus,
 * using a private dbus-daemon started once for the whole test case and a fake portal exported on
 * it. initTestCase launches the daemon and reads the bus address from its first output line. Each
 * test opens a Buses pair on that address, exports FakePortal and its service name on the portal
 * connection, and builds ReduceMotion on the client connection. The data rows make the portal
 * answer either ReadOne or only the older Read. settingChanged sends the change signal a real
 * portal would send.
 */
#include "TestMain.h"
#include "platform/ReduceMotion.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

// The fake is registered under exactly this service, path and interface, so ReduceMotion only
// finds it if it asks for these names.
const QString portalService = u"org.freedesktop.portal.Desktop"_s;
const QString portalPath = u"/org/freedesktop/portal/desktop"_s;
const QString settingsInterface = u"org.freedesktop.portal.Settings"_s;
// The only group and key the fake knows; any other pair gets a NotFound error reply.
const QString interfaceGroup = u"org.gnome.desktop.interface"_s;
const QString animationsKey = u"enable-animations"_s;

} // namespace

// The desktop's settings portal, as far as the window asks it.
class FakePortal final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    // When false, ReadOne answers UnknownMethod, so the "older portal" row passes only if the
    // client falls back to Read.
    bool knowsReadOne = true;
    // The tests expect reduce() to be the negation of this value, e.g. false here gives reduce()
    // true.
    bool animations = true;

public Q_SLOTS:
    Q_SCRIPTABLE QDBusVariant ReadOne(const QString& group, const QString& key) {
        if (!knowsReadOne) {
            // Once an error reply is sent through QDBusContext, the slot's empty return value is
            // not sent.
            sendErrorReply(QDBusError::UnknownMethod, u"No such method “ReadOne”"_s);
            return {};
        }
        return value(group, key);
    }
    // The older call wraps the value in one more variant.
    Q_SCRIPTABLE QDBusVariant Read(const QString& group, const QString& key) {
        // The result is a variant inside a variant, so the client has to unwrap twice to reach the
        // bool.
        return QDBusVariant(QVariant::fromValue(value(group, key)));
    }

private:
    QDBusVariant value(const QString& group, const QString& key) {
        if (group == interfaceGroup && key == animationsKey)
            return QDBusVariant(animations);
        sendErrorReply(u"org.freedesktop.portal.Error.NotFound"_s, u"Requested setting not found"_s);
        return {};
    }
};

// Two connections to one bus, named after a test row, gone with the row.
struct Buses {
    // Both connection names carry the row tag, so each data row opens new connections instead of
    // reusing ones of the same name.
    Buses(const QString& address, const QString& row)
        : portalName(u"portal "_s + row)
        , clientName(u"client "_s + row)
        , portal(QDBusConnection::connectToBus(address, portalName))
        , client(QDBusConnection::connectToBus(address, clientName)) {}
    ~Buses() {
        // Disconnecting by name closes the connections, and the bus then drops the portal's
        // service name before the next row registers it again.
        QDBusConnection::disconnectFromBus(portalName);
        QDBusConnection::disconnectFromBus(clientName);
    }
    Q_DISABLE_COPY_MOVE(Buses)

    QString portalName;
    QString clientName;
    // Declared after the names, so the names are already set when the initialiser list passes them
    // to connectToBus.
    QDBusConnection portal;
    QDBusConnection client;
};

// A private session bus with a fake portal on it.
class TestReduceMotion : public QObject {
    Q_OBJECT

private:
    QProcess m_daemon;
    QString m_address;

    void settingChanged(const QDBusConnection& portalBus, const QString& key, bool value) {
        QDBusMessage signal = QDBusMessage::createSignal(portalPath, settingsInterface, u"SettingChanged"_s);
        signal << interfaceGroup << key << QVariant::fromValue(QDBusVariant(value));
        // The value is boxed in a QDBusVariant so that it travels as a D-Bus variant, as in a real
        // SettingChanged signal.
        QVERIFY(portalBus.send(signal));
    }

private Q_SLOTS:
    void initTestCase() {
        // --nofork keeps the daemon as the direct child, so terminate reaches it.
        // --print-address=1 writes the bus address to file descriptor 1, standard output.
        m_daemon.start(u"dbus-daemon"_s, {u"--config-file=/usr/share/dbus-1/session.conf"_s, u"--nofork"_s,
                                          u"--print-address=1"_s});
        QVERIFY(m_daemon.waitForStarted());
        // Each wait is bounded at 20 seconds, so a daemon that never prints fails the test instead
        // of hanging it.
        while (!m_daemon.canReadLine())
            QVERIFY(m_daemon.waitForReadyRead(20000));
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        QVERIFY(!m_address.isEmpty());
    }

    void cleanupTestCase() {
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }

    void followsThePortal_data() {
        QTest::addColumn<bool>("knowsReadOne");
        QTest::addRow("ReadOne") << true;
        QTest::addRow("older portal, Read only") << false;
    }

    void followsThePortal() {
        QFETCH(bool, knowsReadOne);
        // Declared before buses, so it is destroyed after the connections that export it, because
        // locals are destroyed in reverse order.
        FakePortal portal;
        portal.knowsReadOne = knowsReadOne;
        portal.animations = false;
        Buses buses(m_address, QString::fromLatin1(QTest::currentDataTag()));
        // ExportScriptableSlots exports only the Q_SCRIPTABLE slots ReadOne and Read.
        QVERIFY(buses.portal.registerObject(portalPath, &portal, QDBusConnection::ExportScriptableSlots));
        QVERIFY(buses.portal.registerService(portalService));

        ReduceMotion motion(buses.client);
        QCOMPARE(motion.reduce(), false); // until the portal answers
        // QTRY_COMPARE runs the event loop until the asynchronous reply has been handled.
        QTRY_COMPARE(motion.reduce(), true);

        settingChanged(buses.portal, animationsKey, true);
        QTRY_COMPARE(motion.reduce(), false);
        settingChanged(buses.portal, animationsKey, false);
        QTRY_COMPARE(motion.reduce(), true);
    }

    void environmentWins() {
        // The variable is removed again before the check, so the expected true must come from what
        // was read while ReduceMotion was built.
        qputenv("TAPEWELL_REDUCE_MOTION", "1");
        const Buses buses(m_address, u"environment"_s);
        const ReduceMotion motion(buses.client);
        qunsetenv("TAPEWELL_REDUCE_MOTION");
        QCOMPARE(motion.reduce(), true);
    }

    void noBusMeansAnimations() {
        // A connection name that was never opened gives a disconnected connection, and the
        // expected fallback keeps animations on.
        const ReduceMotion motion(QDBusConnection(u"nowhere"_s));
        QCOMPARE(motion.reduce(), false);
    }
};

TAPEWELL_TEST_MAIN(TestReduceMotion)
#include "tst_reducemotion.moc"
