// Background information for queued items, one at a time.
#include "bridge/BackendRun.h"
#include "bridge/FileError.h"
#include "bridge/LinkError.h"
#include "preview/VideoMetadata.h"
#include "queue/DownloadStore.h"
#include "queue/QueueLog.h"

using namespace Qt::StringLiterals;

// Starts at most one background lookup at a time, and none while the tools are unknown. It takes
// the first item in queue order that is waiting, has no information and has not been tried. The
// lookup is a preview run at maximum quality with keepAV1 off.
void DownloadStore::loadMissingInfo() {
    if (m_infoRun || !m_tools)
        return;
    const auto next = std::find_if(m_items.cbegin(), m_items.cend(), [this](const QueueItem& item) {
        return !item.hasInfo && item.state == QueueItem::State::waiting && !m_infoTried.contains(item.id());
    });
    if (next == m_items.cend())
        return;
    const QueueItem item = *next;
    try {
        m_infoRun = BackendRun::create(
            *m_tools, {item.url, DownloadMode::maxQuality, item.browser, false, BackendRun::Kind::preview},
            item.destination, m_temporaryRoot);
    } catch (const LinkError&) {
        // Not marked as tried: the next call considers the item again.
        return;
    } catch (const FileError&) {
        return;
    }

    const QUuid id = item.id();
    // The id is marked as tried only once a run exists, so each item gets at most one lookup that
    // actually starts. infoFinished() then moves on to the next item.
    m_infoTried.insert(id);
    connect(m_infoRun.get(), &BackendRun::lineReceived, this,
            [this, id](const QString& line, const std::optional<BackendEvent>& event) {
                receiveInfo(line, event, id);
            });
    connect(m_infoRun.get(), &BackendRun::finished, this,
            [this, id](int status) { infoFinished(id, status); });
    m_infoRun->start();
}

// Only preview events count. The item is found again by id, because the queue can change while the
// lookup runs.
void DownloadStore::receiveInfo(const QString& line, const std::optional<BackendEvent>& event,
                                const QUuid& id) {
    if (!event) {
        qCDebug(lcQueue) << "Lookup output that is not an event:" << line;
        return;
    }
    if (event->event != u"preview"_s)
        return;
    const std::optional<VideoMetadata> metadata = VideoMetadata::decode(line);
    if (!metadata) {
        qCDebug(lcQueue) << "Lookup metadata that cannot be read:" << line;
        return;
    }
    const auto found = std::find_if(m_items.cbegin(), m_items.cend(),
                                    [&id](const QueueItem& item) { return item.id() == id; });
    if (found == m_items.cend()) {
        qCInfo(lcQueue) << "Dropped information for a queue item that was removed meanwhile";
        return;
    }

    QList<QueueItem> items = m_items;
    QueueItem& item = items[std::distance(m_items.cbegin(), found)];
    // The title is replaced only while it is still the link, so a title that the download already
    // set is kept. The creator falls back to the site, and the last thumbnail listed is the one
    // taken.
    if (item.title == item.url)
        item.title = metadata->title;
    item.creator = metadata->creator.isEmpty() ? metadata->site : metadata->creator;
    item.duration = metadata->duration;
    item.thumbnail =
        metadata->thumbnails.isEmpty() ? std::nullopt : std::optional(metadata->thumbnails.last());
    item.hasInfo = true;
    setItems(items);
    loadThumbnails();
}

void DownloadStore::infoFinished(const QUuid& id, int status) {
    // The run is released before loadMissingInfo(), which returns at once while m_infoRun is still
    // set.
    m_infoRun.reset();
    const auto found = std::find_if(m_items.cbegin(), m_items.cend(),
                                    [&id](const QueueItem& item) { return item.id() == id; });
    // Not retried: the row keeps its link as its title.
    if (found != m_items.cend() && !found->hasInfo)
        qCInfo(lcQueue) << "No information for queued link" << found->url << "- status" << status;
    loadMissingInfo();
}
