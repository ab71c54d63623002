/*
 * Reads the update feed and tells the user when a newer Tapewell is out. start runs checkIfDue,
 * which either fetches now or arms a single-shot timer through schedule; checkNow fetches at once
 * and wants an answer. fetch allows one request at a time, tracked by m_reply, and fetched turns
 * the reply into a release or a failure, stores the time of each received feed and schedules the
 * next look. Messages go through the Desktop's ask and open callbacks, so nothing is shown when
 * ask is unset.
 */
#include "app/AppUpdateCheck.h"

#include "app/AppLog.h"
#include "platform/UpdateFeed.h"

#include <QDateTime>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A feed over plain HTTP could send anyone to a fake release page: only
// https, or this very computer (tests, a local mirror).
bool trusted(const QUrl& url) {
    // A URL with no host, such as a local file path, is refused whatever its scheme.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https"_s)
        return true;
    if (scheme != u"http"_s)
        return false;
    const QString host = url.host().toLower();
    return host == u"localhost"_s || QHostAddress(host).isLoopback();
}

QDateTime lastCheck(const QSettings& settings) {
    // A missing or unparseable value gives an invalid QDateTime, which callers treat as never
    // checked.
    return QDateTime::fromString(settings.value(AppUpdateCheck::lastCheckKey).toString(), Qt::ISODate);
}

} // namespace

AppUpdateCheck::AppUpdateCheck(QSettings& settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings) {
    // Single-shot: each timeout runs checkIfDue once, and that either fetches or re-arms the timer
    // through schedule.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &AppUpdateCheck::checkIfDue);
}

AppUpdateCheck::~AppUpdateCheck() {
    // A check cut short by the quit says nothing.
    if (m_reply) {
        // Disconnecting first keeps the finished signal from the abort from reaching fetched while
        // this object is being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

QUrl AppUpdateCheck::feedAddress() {
    return UpdateFeed::address();
}

QString AppUpdateCheck::currentVersion() {
    return QStringLiteral(TAPEWELL_VERSION);
}

void AppUpdateCheck::start() {
    // Without a feed the timer is never started, so no automatic check happens for the rest of the
    // run.
    if (feedAddress().isEmpty()) {
        qCInfo(lcApp) << "No update feed in this build; no update checks";
        return;
    }
    checkIfDue();
}

void AppUpdateCheck::checkNow() {
    fetch(true);
}

void AppUpdateCheck::checkIfDue() {
    const QDateTime last = lastCheck(m_settings);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A last check in the future means the clock was set back: check.
    if (last.isValid() && last <= now && now < last.addSecs(std::chrono::seconds(interval).count())) {
        // Still within the day: with the last check at 10:00 yesterday UTC and now 09:00, the
        // timer waits; at 10:00 or later the check is due.
        schedule();
        return;
    }
    // An invalid stored time, as when no check was ever stored, also fetches here.
    fetch(false);
}

// The next look at the clock, a day after the last check.
void AppUpdateCheck::schedule() {
    const QDateTime last = lastCheck(m_settings);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // With no valid past check the wait is a full day.
    qint64 wait = std::chrono::milliseconds(interval).count();
    if (last.isValid() && last <= now)
        wait = std::max<qint64>(0, now.msecsTo(last.addSecs(std::chrono::seconds(interval).count())));
    m_timer.start(std::chrono::milliseconds(wait));
}

void AppUpdateCheck::fetch(bool answer) {
    // A running check is not duplicated: a user request during an automatic one only sets
    // m_answer, and fetched answers for it.
    if (m_reply) {
        m_answer = m_answer || answer;
        return;
    }
    const QUrl feed = feedAddress();
    if (feed.isEmpty()) {
        if (answer)
            tellFailure(Failure::notSetUp);
        return;
    }
    if (!trusted(feed)) {
        qCInfo(lcApp) << "The update feed is not at a secure address:" << feed;
        if (answer)
            tellFailure(Failure::insecure);
        return;
    }

    // The per-request flags are reset only past the early returns, so a running request's flags
    // are never cleared.
    m_answer = answer;
    m_refused = false;
    m_tooLarge = false;
    // A fresh manager per request; fetched deletes it once the reply is done.
    auto* network = new QNetworkAccessManager(this);
    QNetworkRequest request(feed);
    // With this policy each redirect waits for redirectAllowed, which the redirected handler below
    // emits only for a target that passes trusted.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    // A transfer stalled for 20 seconds is aborted and ends in fetched as unreachable.
    request.setTransferTimeout(int(std::chrono::milliseconds(timeout).count()));
    // No cache and no automatic cookies: each check reads the feed afresh and keeps nothing from
    // it.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray("Tapewell/" TAPEWELL_VERSION));

    QNetworkReply* reply = network->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::redirected, this, [this, reply](const QUrl& target) {
        if (trusted(target)) {
            Q_EMIT reply->redirectAllowed();
            return;
        }
        qCInfo(lcApp) << "Refused the update feed's redirect to" << target;
        m_refused = true;
        // The abort ends the reply with finished, and m_refused makes fetched report insecure
        // rather than unreachable.
        reply->abort();
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64 total) {
        // total is -1 when the server sends no length, so then only received can pass the limit; a
        // declared size over 1 MiB aborts before the body arrives.
        if (received > sizeLimit || total > sizeLimit) {
            m_tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, &AppUpdateCheck::fetched);
    Q_EMIT checkingChanged();
}

void AppUpdateCheck::fetched() {
    QNetworkReply* reply = m_reply;
    if (!reply)
        return;
    // Cleared first, so checking() reads false at the emit below and a new fetch may start.
    m_reply = nullptr;
    // Deleting the manager later also frees the reply, which the manager parents.
    reply->manager()->deleteLater();
    // Taking m_answer leaves it false for the next request.
    const bool answer = std::exchange(m_answer, false);

    // A missing status reads as 0 and so fails the test for 200.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    std::optional<Failure> failure;
    Appcast::Reading reading;
    // Order matters: an abort for a refused redirect or an oversized feed also sets an error, so
    // those flags are checked before the network error.
    if (m_refused) {
        failure = Failure::insecure;
    } else if (m_tooLarge) {
        qCInfo(lcApp) << "The update feed is larger than" << sizeLimit << "bytes";
        failure = Failure::malformed;
    } else if (reply->error() != QNetworkReply::NoError || status != 200) {
        qCInfo(lcApp) << "The update feed could not be read:" << status << reply->errorString();
        failure = Failure::unreachable;
    } else {
        reading = Appcast::read(reply->readAll());
        // The time is stored as soon as a body is received, before it is judged, so a feed that
        // reads as malformed still counts as the day's check.
        m_settings.setValue(lastCheckKey, QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
        if (reading.problem == Appcast::Problem::malformed)
            failure = Failure::malformed;
        else if (!reading.newest)
            failure = Failure::noVersion;
    }
    Q_EMIT checkingChanged();
    // The next timer is set from the stored time of the last received feed, or a full day when
    // there is none.
    schedule();

    if (failure) {
        qCInfo(lcApp) << "Update check failed" << int(*failure);
        if (answer)
            tellFailure(*failure);
        return;
    }
    // reading.newest is set here, since a missing release returned above as noVersion.
    const std::optional<int> order = Appcast::compare(reading.newest->version, currentVersion());
    // A newer version is told even on an automatic check; an equal, older or uncomparable one is
    // reported as up to date only when the user asked.
    if (order && *order > 0)
        tellAvailable(*reading.newest);
    else if (answer)
        tellUpToDate();
}

void AppUpdateCheck::tellAvailable(const Appcast::Release& release) {
    if (!desktop.ask) {
        qCWarning(lcApp) << "No desktop to tell of Tapewell" << release.version;
        return;
    }
    const QString message = tr("Tapewell %1 is available").arg(release.version);
    const QString informative =
        tr("You have Tapewell %1. Update it the way you installed it, for example with your package manager.")
            .arg(currentVersion());
    // Without a web page there is nothing to open, so a single OK button.
    if (release.page.isEmpty()) {
        desktop.ask({message, informative, {tr("OK")}, 0, 0, Desktop::Question::Tone::information},
                    [](int) {});
        return;
    }
    // The answer may arrive after this object is gone; the QPointer lets the callback check first.
    const QPointer<AppUpdateCheck> self(this);
    const QUrl page = release.page;
    desktop.ask({message,
                 informative,
                 {tr("Open Release Page"), tr("Close")},
                 0,
                 1,
                 Desktop::Question::Tone::information},
                [self, page](int button) {
                    // Only button 0, Open Release Page, opens the page.
                    if (self && button == 0 && self->desktop.open)
                        self->desktop.open(page);
                });
}

void AppUpdateCheck::tellUpToDate() {
    say(tr("Tapewell is up to date"), tr("Version %1 is the newest available.").arg(currentVersion()),
        Desktop::Question::Tone::information);
}

void AppUpdateCheck::tellFailure(Failure failure) {
    switch (failure) {
    case Failure::notSetUp:
        say(tr("Update checks are not set up in this build."),
            tr("Get new versions of Tapewell the way you installed it, for example with your package "
               "manager."),
            Desktop::Question::Tone::information);
        return;
    case Failure::insecure:
        // Covers both a feed address that is not trusted and a redirect that trusted refused.
        say(tr("Could not check for updates"), tr("The update feed is not at a secure (https) address."));
        return;
    case Failure::unreachable:
        say(tr("Could not check for updates"),
            tr("The update feed could not be reached. Check the internet connection and try again later."));
        return;
    case Failure::malformed:
        // Also the answer for a feed over the size limit.
        say(tr("Could not check for updates"), tr("The update feed could not be read."));
        return;
    case Failure::noVersion:
        say(tr("Could not check for updates"), tr("The update feed names no version."));
        return;
    }
}

// The tone defaults to warning in the declaration, so the failures use it and only the
// informational messages pass information.
void AppUpdateCheck::say(const QString& message, const QString& informative, Desktop::Question::Tone tone) {
    if (!desktop.ask) {
        qCWarning(lcApp) << "No desktop to say:" << message;
        return;
    }
    desktop.ask({message, informative, {tr("OK")}, 0, 0, tone}, [](int) {});
}
