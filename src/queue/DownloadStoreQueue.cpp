// Queue commands: start or resume, stop, remove, clear, and the next item.
#include "bridge/ProcessRunner.h"
#include "queue/DownloadStore.h"

using namespace Qt::StringLiterals;

void DownloadStore::start() {
    const QString text = m_link.trimmed();
    if (!text.isEmpty()) {
        submit(text, true);
        return;
    }
    if (!m_busy && waiting() > 0) {
        setPaused(false);
        runNext();
    }
}

void DownloadStore::runNext() {
    if (m_busy || m_paused)
        return;
    for (qsizetype index = 0; index < m_items.size(); ++index) {
        if (m_items.at(index).state != QueueItem::State::waiting)
            continue;
        // In place, a real change every time: no copy of a long queue per job.
        m_items[index].state = QueueItem::State::active;
        const QueueItem item = m_items.at(index);
        Q_EMIT itemsChanged();
        refreshDerived();
        begin(item);
        return;
    }
}

void DownloadStore::cancel() {
    if (!m_busy || m_stopping)
        return;
    setStopping(true);
    setStatus(u"Stopping download…"_s);
    if (m_runner)
        m_runner->cancel();
}

void DownloadStore::remove(const QUuid& id) {
    const auto found = std::find_if(m_items.cbegin(), m_items.cend(),
                                    [&id](const QueueItem& item) { return item.id() == id; });
    if (found == m_items.cend())
        return;
    if (found->state == QueueItem::State::active) {
        m_removeActive = true;
        if (m_runner)
            cancel();
        return;
    }
    QList<QueueItem> items = m_items;
    items.removeIf([&id](const QueueItem& item) { return item.id() == id; });
    setItems(items);
    QHash<QUuid, QImage> thumbnails = m_thumbnails;
    thumbnails.remove(id);
    setThumbnails(thumbnails);
    if (!m_busy)
        syncScreen();
}

void DownloadStore::clearFinished() {
    if (m_busy || m_reading)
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
    QStringList parts{QString::number(saved) + u" saved"_s};
    if (failed != 0)
        parts << QString::number(failed) + u" failed"_s;
    if (waitingCount != 0)
        parts << QString::number(waitingCount) + u" waiting"_s;
    return parts.join(u" · "_s);
}
