#include "platform/DesktopSession.h"

#include "platform/DesktopWords.h"
#include "queue/DownloadStore.h"

#include <QWidget>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

DesktopSession::DesktopSession(DownloadStore& store, QWidget* window, QObject* parent)
    : DesktopSession(store, window, QDBusConnection::sessionBus(), LauncherEntry::defaultInterval, parent) {}

DesktopSession::DesktopSession(DownloadStore& store, QWidget* window, const QDBusConnection& bus,
                               std::chrono::milliseconds launcherInterval, QObject* parent)
    : QObject(parent)
    , m_store(&store)
    , m_window(window)
    , m_notifications(bus)
    , m_launcher(bus, launcherInterval) {
    connect(&store, &DownloadStore::activeItemChanged, this, &DesktopSession::followActiveItem);
    // The store ends one job and starts the next within one call: looking
    // only once it has returned keeps the launcher from blinking between
    // items and tells the end of a queue from the end of one of its jobs.
    connect(&store, &DownloadStore::busyChanged, this, &DesktopSession::scheduleStep);
    connect(&store, &DownloadStore::progressChanged, this, &DesktopSession::scheduleStep);
    connect(&store, &DownloadStore::waitingChanged, this, &DesktopSession::scheduleStep);
    connect(&m_notifications, &Notifications::invoked, this, [this](const QStringList& files) {
        if (m_store && m_store->desktop.reveal)
            m_store->desktop.reveal(files);
    });
    if (const std::optional<QueueItem> active = store.activeItem())
        m_active = active->id();
    scheduleStep();
}

// The active item changes with every progress line; only a new one (or none)
// means that a job has ended.
void DesktopSession::followActiveItem() {
    const std::optional<QueueItem> active = m_store->activeItem();
    const std::optional<QUuid> now = active ? std::optional(active->id()) : std::nullopt;
    if (now == m_active)
        return;
    if (const std::optional<QUuid> previous = std::exchange(m_active, now)) {
        const QList<QueueItem>& items = m_store->items();
        const auto item = std::find_if(items.cbegin(), items.cend(), [&previous](const QueueItem& entry) {
            return entry.id() == *previous;
        });
        // An item removed while it ran is gone, and nobody needs telling.
        if (item != items.cend() && item->state != QueueItem::State::active &&
            item->state != QueueItem::State::waiting)
            m_ended.append(Ended{item->state, item->title, item->file, item->message});
    }
    scheduleStep();
}

void DesktopSession::scheduleStep() {
    if (std::exchange(m_stepScheduled, true))
        return;
    QMetaObject::invokeMethod(this, &DesktopSession::step, Qt::QueuedConnection);
}

void DesktopSession::step() {
    m_stepScheduled = false;
    if (!m_store)
        return;
    if (m_store->busy()) {
        m_launcher.show(m_store->progress(), m_store->waiting());
        return;
    }
    m_launcher.clear();

    const QList<Ended> ended = std::exchange(m_ended, {});
    // A stop is the user's own doing (or a quit): they know.
    if (ended.isEmpty() || ended.last().state == QueueItem::State::stopped)
        return;
    if (m_window && m_window->isActiveWindow())
        return;
    notify(ended);
}

void DesktopSession::notify(const QList<Ended>& ended) {
    Notifications::Message message;
    if (ended.size() == 1) {
        const Ended& job = ended.first();
        if (job.state == QueueItem::State::saved) {
            message.summary = tr("Download saved");
            message.body = job.title;
            message.category = u"transfer.complete"_s;
        } else {
            message.summary = tr("Download failed");
            message.body = job.message ? job.title + u'\n' + *job.message : job.title;
            message.category = u"transfer.error"_s;
        }
    } else {
        message.summary = tr("Queue finished");
        message.body = m_store->queueSummary();
        const bool failures = std::any_of(ended.cbegin(), ended.cend(), [](const Ended& job) {
            return job.state == QueueItem::State::failed;
        });
        message.category = failures ? u"transfer.error"_s : u"transfer.complete"_s;
    }
    for (const Ended& job : ended) {
        if (job.state == QueueItem::State::saved && job.file)
            message.files.append(*job.file);
    }
    if (!message.files.isEmpty())
        message.action = DesktopWords::text(DesktopWords::Phrase::showInFileManager);
    m_notifications.show(message);
}
