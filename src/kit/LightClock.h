#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

// The one clock that every breathing light reads. Its 20 Hz timer exists
// exactly while at least one animated light is registered, so a window
// without animated lights costs no timer at all.
class LightClock final : public QObject {
    Q_OBJECT
    Q_PROPERTY(double time READ time NOTIFY timeChanged)
    Q_PROPERTY(int users READ users NOTIFY usersChanged)

public:
    // The quickest breaths (about 1.4 s) already move several opacity steps
    // a tick at this rate: any slower shows as stutter. A tick that changes
    // no light's step costs no paint.
    static constexpr int intervalMs = 50;

    // Created on first use on the main thread; lives for the whole run.
    [[nodiscard]] static LightClock& shared();

    // Seconds on a monotonic clock.
    [[nodiscard]] static double now();

    [[nodiscard]] double time() const { return m_time; }
    [[nodiscard]] int users() const { return m_users; }
    // The running timer, or null while no light animates.
    [[nodiscard]] const QTimer* timer() const { return m_timer.data(); }

    // One more animated light; creates the timer for the first.
    void start();
    // One light fewer (never below 0); the last one drops the timer.
    void stop();

signals:
    void timeChanged(double time);
    void usersChanged(int users);

private:
    LightClock();
    void tick();

    double m_time;
    int m_users = 0;
    QPointer<QTimer> m_timer;
};
