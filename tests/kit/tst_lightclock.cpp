/*
 * Exercises Pulse, the breathing opacity curve of a light, and LightClock, the process-wide clock
 * that ticks for animating pulses. A pulse computes its opacity from a time in seconds. An
 * animating pulse joins the clock only through sync(), and leaves through release(),
 * setAnimate(false) or destruction. The clock holds a timer only while it has at least one user.
 * Because the clock is shared, every test must give back its registrations, and init() checks this
 * before each test function.
 */
#include "TestMain.h"
#include "kit/LightBar.h"
#include "kit/LightClock.h"
#include "kit/Pulse.h"

#include <QGuiApplication>
#include <QSet>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class TestLightClock : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // QtTest runs init() before every test function, so a test that leaves a registration or
        // timer behind makes the next test fail here.
        QCOMPARE(LightClock::shared().users(), 0);
        QVERIFY(!LightClock::shared().timer());
    }

    void opacity_data() {
        QTest::addColumn<bool>("animate");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<double>("period");
        QTest::addColumn<double>("delay");
        QTest::addColumn<double>("time");
        QTest::addColumn<double>("expected");

        // Time 8 is two whole periods of 4, so the curve is back at its low point.
        QTest::addRow("start of a breath: low") << true << 0.2 << 0.8 << 4.0 << 0.0 << 8.0 << 0.2;
        // Time 10 is 2.5 periods, halfway through a breath, where the curve peaks.
        QTest::addRow("half a period: high") << true << 0.2 << 0.8 << 4.0 << 0.0 << 10.0 << 0.8;
        // A quarter period lands on the mean, (0.2 + 0.8) / 2 = 0.5.
        QTest::addRow("quarter: the mean") << true << 0.2 << 0.8 << 4.0 << 0.0 << 1.0 << 0.5;
        // With a delay of 2, the phase at time 10 is (10 - 2) / 4 = 2 whole periods, so the curve
        // is low again.
        QTest::addRow("delay shifts the breath") << true << 0.2 << 0.8 << 4.0 << 2.0 << 10.0 << 0.2;
        // A period of 0 becomes 0.1 s, which makes 0.05 s half a breath and gives the high of 1.
        QTest::addRow("period 0 uses 0.1 s") << true << 0.0 << 1.0 << 0.0 << 0.0 << 0.05 << 1.0;
        QTest::addRow("negative period uses 0.1 s") << true << 0.0 << 1.0 << -3.0 << 0.0 << 0.05 << 1.0;
        // When not animating, the time is ignored and the result is (0.15 + 0.6) / 2 = 0.375.
        QTest::addRow("not animating draws the mean") << false << 0.15 << 0.6 << 6.0 << 0.0 << 1.5 << 0.375;
        // Opacity is not clamped to 1: at half of a 2 s period, the high of 1.5 comes through.
        QTest::addRow("scaled above 1 is kept") << true << 0.5 << 1.5 << 2.0 << 0.0 << 1.0 << 1.5;
    }

    void opacity() {
        QFETCH(bool, animate);
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(double, period);
        QFETCH(double, delay);
        QFETCH(double, time);
        QFETCH(double, expected);
        // Pulse takes (animate, low, high, period, delay) and is queried at an explicit time
        // without ever being synced.
        QVERIFY(std::abs(Pulse(animate, low, high, period, delay).opacity(time) - expected) < 1e-9);
    }

    void lightsShareOneBreath() {
        const Pulse a(true, 0.15, 0.6, 6.0, 1.0);
        const Pulse b(true, 0.15, 0.6, 6.0, 1.0);
        // A delay of 1 + 3 offsets the breath by half of the 6 s period.
        const Pulse opposite(true, 0.15, 0.6, 6.0, 1.0 + 3.0);
        // The 12 s span covers two full periods, and sampling every 0.37 s makes the samples fall
        // at many different phases.
        for (double t = 100.0; t < 112.0; t += 0.37) {
            QCOMPARE(a.opacity(t), b.opacity(t));
            // Half a period apart: as far above low as the other is below high.
            QVERIFY(std::abs((a.opacity(t) - 0.15) - (0.6 - opposite.opacity(t))) < 1e-9);
        }
    }

    void breathsMoveInFewSmallSteps() {
        // A light is repainted only when its step changes: few steps, none big enough to show.
        const Pulse pulse(true, 0.2, 0.9, 2.0);
        QSet<double> seen;
        // last starts at the opacity for time 0, which the loop's first sample repeats, so the
        // first difference is 0.
        double last = pulse.opacity(0.0);
        // The loop takes one sample per millisecond across exactly one 2 s period.
        for (int ms = 0; ms <= 2000; ++ms) {
            const double now = pulse.opacity(ms / 1000.0);
            // The small allowance over largestStep absorbs floating-point rounding.
            QVERIFY(std::abs(now - last) <= Pulse::largestStep + 1e-9);
            seen.insert(now);
            last = now;
        }
        // A swing of 0.7 in steps of at most 1/64: 46 steps.
        QCOMPARE(seen.size(), 47);
    }

    void lightBarHaloFollowsTheGlowStrength() {
        SkinTheme theme;
        theme.glow.strength = 1.2;
        const Pulse halo = LightBar{theme, false, 0.15, 0.6}.haloPulse();
        QVERIFY(qFuzzyCompare(halo.low(), 0.3));
        QVERIFY(qFuzzyCompare(halo.high(), 1.2));
        // 0.75 is the midpoint of 0.3 and 1.2, which is what opacity() with no time returns here.
        QVERIFY(qFuzzyCompare(halo.opacity(), 0.75));
    }

    void registeringTwiceCountsOnce() {
        LightClock& clock = LightClock::shared();
        // Records every usersChanged emission from here on; the count is checked at the end.
        QSignalSpy users(&clock, &LightClock::usersChanged);
        Pulse pulse(true, 0.2, 0.8, 4.8);
        QVERIFY(!pulse.registered());
        pulse.sync();
        // A second sync() while already registered must not add a user.
        pulse.sync();
        QVERIFY(pulse.registered());
        QCOMPARE(clock.users(), 1);
        QVERIFY(clock.timer());
        QVERIFY(clock.timer()->isActive());
        // The clock ticks every 50 ms while it has users.
        QCOMPARE(clock.timer()->interval(), 50);

        pulse.release();
        // A second release() changes nothing.
        pulse.release();
        QVERIFY(!pulse.registered());
        QCOMPARE(clock.users(), 0);
        // With no users the timer is gone entirely, not just stopped.
        QVERIFY(!clock.timer());
        // There are two emissions, 0 to 1 and 1 to 0; the repeated calls emit nothing.
        QCOMPARE(users.count(), 2);
    }

    void timerStopsWithTheLastUser() {
        LightClock& clock = LightClock::shared();
        Pulse a(true, 0, 1, 1);
        Pulse b(true, 0, 1, 1);
        Pulse still(false, 0, 1, 1);
        a.sync();
        b.sync();
        // sync() does not count a pulse built with animate false.
        still.sync();
        QCOMPARE(clock.users(), 2);
        const QTimer* timer = clock.timer();

        a.setAnimate(false);
        QCOMPARE(clock.users(), 1);
        // The same timer object survives while any user remains.
        QCOMPARE(clock.timer(), timer);
        b.setAnimate(false);
        QCOMPARE(clock.users(), 0);
        QVERIFY(!clock.timer());

        // Turning one back on restarts it.
        b.setAnimate(true);
        QCOMPARE(clock.users(), 1);
        QVERIFY(clock.timer());
        b.release();
        QVERIFY(!clock.timer());
    }

    void aPulseOffScreenNeverRegisters() {
        Pulse pulse(false, 0, 1, 1);
        // setAnimate(true) alone does not register a pulse that was never synced. b above
        // registered again only because it had been synced before.
        pulse.setAnimate(true);
        QCOMPARE(LightClock::shared().users(), 0);
        QVERIFY(!pulse.registered());
    }

    void copiesAndDestructionKeepTheCountRight() {
        LightClock& clock = LightClock::shared();
        {
            auto pulse = std::make_unique<Pulse>(true, 0, 1, 1);
            pulse->sync();
            // A copy does not inherit the registration, so the count stays at 1.
            const Pulse copy = *pulse;
            QVERIFY(!copy.registered());
            QCOMPARE(clock.users(), 1);

            // Moving hands the registration over and leaves the source unregistered.
            Pulse moved = std::move(*pulse);
            QVERIFY(moved.registered());
            QVERIFY(!pulse->registered());
            // Destroying the moved-from pulse releases nothing.
            pulse.reset();
            QCOMPARE(clock.users(), 1);
        }
        // Leaving the screen (destruction) gives the registration back.
        QCOMPARE(clock.users(), 0);
        QVERIFY(!clock.timer());

        // stop() with no users keeps the count at 0.
        clock.stop();
        QCOMPARE(clock.users(), 0);
    }

    void theLastLightMayLeaveInsideATick() {
        LightClock& clock = LightClock::shared();
        Pulse pulse(true, 0, 1, 1);
        pulse.sync();
        QObject context;
        // The slot releases the only pulse while the clock is emitting timeChanged, so the clock
        // must tear down its timer from inside its own tick.
        connect(&clock, &LightClock::timeChanged, &context, [&pulse] { pulse.release(); });
        QSignalSpy ticks(&clock, &LightClock::timeChanged);
        // 30 s is only a ceiling; at the 50 ms interval a tick ends the wait much sooner.
        QVERIFY(ticks.wait(30000));
        QCOMPARE(clock.users(), 0);
        QVERIFY(!clock.timer());
        // Lets any events queued during the tick run before the clock is used again.
        QCoreApplication::processEvents();

        // A light arriving next gets a fresh, running timer.
        disconnect(&clock, nullptr, &context, nullptr);
        pulse.sync();
        QVERIFY(clock.timer() && clock.timer()->isActive());
        // The spy still counts ticks from the new timer, so a second wait confirms that it fires.
        QVERIFY(ticks.wait(30000));
        pulse.release();
    }

    void ticksMoveTheTime() {
        LightClock& clock = LightClock::shared();
        Pulse pulse(true, 0, 1, 1);
        pulse.sync();
        const double before = clock.time();
        QSignalSpy ticks(&clock, &LightClock::timeChanged);
        QVERIFY(ticks.wait(30000));
        QVERIFY(clock.time() > before);
        pulse.release();
    }
};

TAPEWELL_GUI_TEST_MAIN(TestLightClock)
#include "tst_lightclock.moc"
