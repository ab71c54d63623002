#pragma once

#include "app/Appcast.h"
#include "bridge/Desktop.h"

#include <QLatin1StringView>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>

class QSettings;

// The application's own update check: reads the update feed and tells the
// user of a newer version, pointing at its release page. It never installs
// anything: the package manager, or whatever installed Tapewell, does that.
class AppUpdateCheck final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppUpdateCheck)
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)

public:
    static constexpr std::chrono::hours interval{24};
    static constexpr std::chrono::seconds timeout{20};
    // No feed comes near this; anything larger is not one.
    static constexpr qint64 sizeLimit = 1024 * 1024;
    // When the feed was last read, as ISO 8601 in UTC.
    static constexpr QLatin1StringView lastCheckKey{"lastAppUpdateCheck"};

    // `settings` (not owned) keeps the time of the last check.
    explicit AppUpdateCheck(QSettings& settings, QObject* parent = nullptr);
    ~AppUpdateCheck() override;

    // $TAPEWELL_APPCAST_URL when set (even empty), else the build's address; empty is none.
    [[nodiscard]] static QUrl feedAddress();
    // The version this is: the build's.
    [[nodiscard]] static QString currentVersion();

    [[nodiscard]] bool checking() const { return m_reply != nullptr; }

    // At launch: reads the feed when the last check is a day old or more, and
    // then once a day; speaks only of a newer version. Without a feed, nothing.
    void start();
    // Reads the feed now and always answers: a newer version, up to date, or
    // why the check failed.
    void checkNow();

    // Only `ask` and `open` are used.
    Desktop desktop;

Q_SIGNALS:
    void checkingChanged();

private:
    enum class Failure { notSetUp, insecure, unreachable, malformed, noVersion };

    void checkIfDue();
    void fetch(bool answer);
    void fetched();
    void schedule();
    void tellAvailable(const Appcast::Release& release);
    void tellUpToDate();
    void tellFailure(Failure failure);
    void say(const QString& message, const QString& informative,
             Desktop::Question::Tone tone = Desktop::Question::Tone::warning);

    QSettings& m_settings;
    QTimer m_timer;
    QPointer<QNetworkReply> m_reply;
    // The user asked for this check (or asked while it ran) and wants an answer.
    bool m_answer = false;
    bool m_refused = false;
    bool m_tooLarge = false;
};
