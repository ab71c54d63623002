#pragma once

// A breathing opacity: a raised cosine between `low` and `high` on the shared
// light clock. While it animates and is shown it counts as one user of the
// clock. A copy starts unregistered; a moved-from pulse gives up its registration.
class Pulse final {
public:
    Pulse() = default;
    Pulse(bool animate, double low, double high, double period, double delay = 0.0);
    Pulse(const Pulse& other);
    Pulse(Pulse&& other) noexcept;
    Pulse& operator=(const Pulse& other);
    Pulse& operator=(Pulse&& other) noexcept;
    ~Pulse();

    [[nodiscard]] bool animate() const { return m_animate; }
    [[nodiscard]] double low() const { return m_low; }
    [[nodiscard]] double high() const { return m_high; }
    [[nodiscard]] double period() const { return m_period; }
    [[nodiscard]] double delay() const { return m_delay; }
    [[nodiscard]] bool registered() const { return m_registered; }

    // Registers or unregisters as `animate` requires, if shown.
    void setAnimate(bool animate);

    // The element is on screen: register while animating.
    void sync();
    // The element left the screen.
    void release();

    // A breath moves in steps of at most this much opacity: finer steps do
    // not show, and each step costs a repaint of the light.
    static constexpr double largestStep = 1.0 / 64.0;

    // The opacity now, on the shared clock.
    [[nodiscard]] double opacity() const;
    [[nodiscard]] double opacity(double time) const;
    [[nodiscard]] static double opacity(bool animate, double low, double high, double period, double delay,
                                        double time);

private:
    bool m_animate = false;
    double m_low = 1.0;
    double m_high = 1.0;
    double m_period = 1.0;
    double m_delay = 0.0;
    bool m_shown = false;
    bool m_registered = false;
};
