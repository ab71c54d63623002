/*
 * Holds a breathing opacity and its registration with the shared LightClock. sync marks the pulse
 * shown and registers it while it animates; release and the destructor give the registration up.
 * Copies start unshown and unregistered, while moves hand both flags over, so the clock's user
 * count stays balanced. opacity reads the clock's time only while animating.
 */
#include "kit/Pulse.h"

#include "kit/LightClock.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

Pulse::Pulse(bool animate, double low, double high, double period, double delay)
    : m_animate(animate)
    , m_low(low)
    , m_high(high)
    , m_period(period)
    , m_delay(delay) {}

// The shown and registered flags are left false, so the copy is not counted until it is synced.
Pulse::Pulse(const Pulse& other)
    : m_animate(other.m_animate)
    , m_low(other.m_low)
    , m_high(other.m_high)
    , m_period(other.m_period)
    , m_delay(other.m_delay) {}

Pulse::Pulse(Pulse&& other) noexcept
    : m_animate(other.m_animate)
    , m_low(other.m_low)
    , m_high(other.m_high)
    , m_period(other.m_period)
    , m_delay(other.m_delay)
    , m_shown(std::exchange(other.m_shown, false))
    , m_registered(std::exchange(other.m_registered, false)) {}

Pulse& Pulse::operator=(const Pulse& other) {
    if (this == &other)
        return *this;
    m_low = other.m_low;
    m_high = other.m_high;
    m_period = other.m_period;
    m_delay = other.m_delay;
    // Keeps this pulse's own registration; setAnimate re-syncs it only if it is already shown.
    setAnimate(other.m_animate);
    return *this;
}

Pulse& Pulse::operator=(Pulse&& other) noexcept {
    if (this == &other)
        return *this;
    // Gives up this pulse's own registration before taking over the other's, so the clock count
    // neither leaks nor doubles.
    release();
    m_animate = other.m_animate;
    m_low = other.m_low;
    m_high = other.m_high;
    m_period = other.m_period;
    m_delay = other.m_delay;
    m_shown = std::exchange(other.m_shown, false);
    m_registered = std::exchange(other.m_registered, false);
    return *this;
}

Pulse::~Pulse() {
    // Releasing on destruction is what lets the clock drop its timer after the last light goes.
    release();
}

void Pulse::setAnimate(bool animate) {
    if (m_animate == animate)
        return;
    m_animate = animate;
    if (m_shown)
        sync();
}

void Pulse::sync() {
    // Marking the pulse shown lets later setAnimate calls register or unregister it.
    m_shown = true;
    if (m_animate && !m_registered) {
        LightClock::shared().start();
        m_registered = true;
    } else if (!m_animate && m_registered) {
        LightClock::shared().stop();
        m_registered = false;
    }
}

void Pulse::release() {
    m_shown = false;
    if (m_registered) {
        LightClock::shared().stop();
        m_registered = false;
    }
}

double Pulse::opacity() const {
    // A still pulse never reads the clock; its time argument is ignored.
    return m_animate ? opacity(LightClock::shared().time()) : opacity(0.0);
}

double Pulse::opacity(double time) const {
    return opacity(m_animate, m_low, m_high, m_period, m_delay, time);
}

double Pulse::opacity(bool animate, double low, double high, double period, double delay, double time) {
    // Not animating gives the midpoint of the range.
    if (!animate)
        return (low + high) / 2.0;
    // A period below 0.1 is raised to 0.1, so a zero period cannot divide by zero.
    const double phase = (time - delay) / std::max(period, 0.1);
    // rise goes from 0 at phase 0 to 1 at half a period and back.
    const double rise = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * phase);
    // Whole steps of the swing, so lights at the same phase step together and
    // a breath looks the same falling as rising; an even count keeps the mean a step.
    const double steps = 2.0 * std::max(1.0, std::ceil(std::abs(high - low) / (2.0 * largestStep)));
    // Rounding snaps rise onto the step grid, so the opacity changes only when a step is crossed.
    return low + (high - low) * std::round(rise * steps) / steps;
}
