// Queue commands: start or resume, stop, remove, clear, and the next item.
#include "bridge/BackendRun.h"
#include "queue/DownloadStore.h"

using namespace Qt::StringLiterals;

void DownloadStore::start() {
    const QString text = m_link.trimmed();
    if (!text.isEmpty()) {
        submit(text, true);
        return;
    }
    if (!busy() && waiting() > 0) {
        setPaused(false);
        runNext();
    }
}

// Starts the next waiting item, then brings the screen of a queue that has
// nothing left to run up to date.
void DownloadStore::runNext() {
    if (startNext())
        settleQueue();
}

// Starts the first waiting item that can start. One that cannot (a folder
// gone, the runtime missing) ends `failed` and the loop moves on: a long row
// of them is walked, never nested. Returns whether any item ended that way
// (and no quit was waiting for it).
bool DownloadStore::startNext() {
    bool ended = false;
    while (!busy() && !m_paused) {
        const auto next = std::find_if(m_items.cbegin(), m_items.cend(), [](const QueueItem& item) {
            return item.state == QueueItem::State::waiting;
        });
        if (next == m_items.cend())
            break;
        // In place, a real change every time: no copy of a long queue per job.
        const qsizetype index = std::distance(m_items.cbegin(), next);
        m_items[index].state = QueueItem::State::active;
        const QueueItem item = m_items.at(index);
        Q_EMIT itemsChanged();
        refreshDerived();
        const std::optional<QString> failure = begin(item);
        if (!failure)
            break;
        setErrorMessage(failure);
        setStatus(tr("Download not started"));
        if (!closeActive(QueueItem::State::failed, std::nullopt, failure))
            return false;
        ended = true;
    }
    return ended;
}

void DownloadStore::cancel() {
    if (!busy() || stopping())
        return;
    setPhase(JobPhase::stopping);
    setStatus(tr("Stopping download…"));
    // While the file is being placed there is no backend to stop.
    if (m_run)
        m_run->stop();
}

void DownloadStore::remove(const QUuid& id) {
    const auto found = std::find_if(m_items.cbegin(), m_items.cend(),
                                    [&id](const QueueItem& item) { return item.id() == id; });
    if (found == m_items.cend())
        return;
    if (found->state == QueueItem::State::active) {
        m_dropWhenEnded = id;
        if (m_run)
            cancel();
        return;
    }
    QList<QueueItem> items = m_items;
    items.removeIf([&id](const QueueItem& item) { return item.id() == id; });
    setItems(items);
    QHash<QUuid, QImage> thumbnails = m_thumbnails;
    thumbnails.remove(id);
    setThumbnails(thumbnails);
    if (!busy())
        syncScreen();
}

void DownloadStore::clearFinished() {
    if (busy() || reading())
        return;
    QList<QueueItem> items;
    QHash<QUuid, QImage> thumbnails = m_thumbnails;
    for (const QueueItem& item : m_items) {
        if (item.state == QueueItem::State::waiting)
            items.append(item);
        else
            thumbnails.remove(item.id());
    }
    setItems(items);
    setThumbnails(thumbnails);
    syncScreen();
}

QString DownloadStore::queueSummary() const {
    qsizetype saved = 0;
    qsizetype failed = 0;
    qsizetype waitingCount = 0;
    for (const QueueItem& item : m_items) {
        switch (item.state) {
        case QueueItem::State::saved:
            ++saved;
            break;
        case QueueItem::State::failed:
            ++failed;
            break;
        case QueueItem::State::waiting:
            ++waitingCount;
            break;
        case QueueItem::State::active:
        case QueueItem::State::stopped:
            break;
        }
    }
    QStringList parts{tr("%1 saved").arg(saved)};
    if (failed != 0)
        parts << tr("%1 failed").arg(failed);
    if (waitingCount != 0)
        parts << tr("%1 waiting").arg(waitingCount);
    return parts.join(u" · "_s);
}
