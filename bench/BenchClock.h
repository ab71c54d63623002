#pragma once

#include <QElapsedTimer>
#include <QString>

#include <ctime>

// Processor time of `clock` in milliseconds: steadier than wall time on a busy machine.
inline double cpuMs(clockid_t clock = CLOCK_THREAD_CPUTIME_ID) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// This thread's processor time and the wall time since restart().
struct Stopwatch {
    QElapsedTimer wall;
    double cpu = 0;
    void restart() {
        wall.start();
        cpu = cpuMs();
    }
    [[nodiscard]] QString text(int divisor = 1) const {
        const double w = static_cast<double>(wall.nsecsElapsed()) / 1e6 / divisor;
        const double c = (cpuMs() - cpu) / divisor;
        return QString::number(c, 'f', 2) + QStringLiteral(" ms CPU (") + QString::number(w, 'f', 2) +
               QStringLiteral(" ms wall)");
    }
};
