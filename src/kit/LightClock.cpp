#include "kit/LightClock.h"

#include <chrono>

LightClock::LightClock()
    : m_time(now()) {}

LightClock& LightClock::shared() {
    // Never destroyed: lights may still unregister while the application shuts down.
    static auto* clock = new LightClock;
    return *clock;
}

double LightClock::now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void LightClock::start() {
    ++m_users;
    emit usersChanged(m_users);
    if (m_timer)
        return;
    m_timer = new QTimer(this);
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(intervalMs);
    connect(m_timer, &QTimer::timeout, this, &LightClock::tick);
    m_timer->start();
}

void LightClock::stop() {
    if (m_users > 0) {
        --m_users;
        emit usersChanged(m_users);
    }
    if (m_users > 0 || !m_timer)
        return;
    m_timer->stop();
    // The last light may leave from inside a tick, while the timer is still
    // delivering its event: never delete it there.
    QTimer* timer = m_timer;
    m_timer = nullptr;
    timer->deleteLater();
}

void LightClock::tick() {
    const double t = now();
    if (t == m_time)
        return;
    m_time = t;
    emit timeChanged(m_time);
}
