#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <optional>

// The application's entry in the dock or taskbar: a progress bar and a count,
// announced with the com.canonical.Unity.LauncherEntry "Update" signal that
// docks and task managers listen for. Signals only: nothing waits for an answer.
class LauncherEntry final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LauncherEntry)

public:
    // A dock redraws for every signal; a few a second is plenty for a progress bar.
    static constexpr std::chrono::milliseconds defaultInterval{250};

    explicit LauncherEntry(const QDBusConnection& bus, std::chrono::milliseconds interval = defaultInterval,
                           QObject* parent = nullptr);
    // Hides what it still shows.
    ~LauncherEntry() override;

    // Shows `progress` (0 to 1; none hides the bar) and `count` (0 hides it),
    // at once or, within the interval after the last update, when it ends.
    void show(std::optional<double> progress, qint64 count);
    // Hides both at once.
    void clear();

private:
    struct State {
        std::optional<double> progress;
        qint64 count = 0;
        bool operator==(const State&) const = default;
    };

    void sendWanted();

    QDBusConnection m_bus;
    QTimer m_interval;
    State m_wanted;
    State m_sent;
};
