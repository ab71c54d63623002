// Termination signals reach the event loop as a Qt signal, and the handlers
// go back to what they were once nobody listens.
#include "TestMain.h"
#include "platform/TerminationSignals.h"

#include <QSignalSpy>

#include <csignal>

class TestTerminationSignals : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void deliversEachSignal_data();
    void deliversEachSignal();
    void restoresTheHandlers();
};

void TestTerminationSignals::deliversEachSignal_data() {
    QTest::addColumn<int>("number");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void TestTerminationSignals::deliversEachSignal() {
    QFETCH(int, number);
    TerminationSignals signals_;
    QSignalSpy received(&signals_, &TerminationSignals::received);
    QCOMPARE(::raise(number), 0);
    QCOMPARE(::raise(number), 0);
    QTRY_COMPARE(received.size(), 2);
    QCOMPARE(received.at(0).at(0).toInt(), number);
    QCOMPARE(received.at(1).at(0).toInt(), number);
}

void TestTerminationSignals::restoresTheHandlers() {
    struct sigaction before {};
    QCOMPARE(::sigaction(SIGTERM, nullptr, &before), 0);
    {
        TerminationSignals signals_;
        struct sigaction during {};
        QCOMPARE(::sigaction(SIGTERM, nullptr, &during), 0);
        QVERIFY(during.sa_handler != before.sa_handler);
    }
    struct sigaction after {};
    QCOMPARE(::sigaction(SIGTERM, nullptr, &after), 0);
    QVERIFY(after.sa_handler == before.sa_handler);

    // A second listener can take over once the first is gone.
    TerminationSignals again;
    QSignalSpy received(&again, &TerminationSignals::received);
    QCOMPARE(::raise(SIGHUP), 0);
    QTRY_COMPARE(received.size(), 1);
}

TAPEWELL_TEST_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"
