// Background information for queued items, one at a time.
#include "bridge/DownloadFiles.h"
#include "bridge/FileError.h"
#include "bridge/LinkError.h"
#include "bridge/MainThread.h"
#include "bridge/ProcessRunner.h"
#include "preview/VideoMetadata.h"
#include "queue/DownloadStore.h"


using namespace Qt::StringLiterals;

void DownloadStore::loadMissingInfo() {
    if (m_infoRunner || !m_tools)
        return;
    const auto next = std::find_if(m_items.cbegin(), m_items.cend(), [this](const QueueItem& item) {
        return !item.hasInfo && item.state == QueueItem::State::waiting && !m_infoTried.contains(item.id());
    });
    if (next == m_items.cend())
        return;
    const QueueItem item = *next;
    QString work;
    try {
        work = DownloadFiles::createWork(item.destination, m_temporaryRoot);
    } catch (const LinkError&) {
        return;
    } catch (const FileError&) {
        return;
    }

    m_infoTried.insert(item.id());
    QStringList arguments = m_tools->arguments(item.url, DownloadMode::maxQuality, work, item.browser, false);
    arguments << u"--preview"_s;

    m_infoRunner = std::make_unique<ProcessRunner>();
    const QPointer<DownloadStore> self(this);
    const QUuid id = item.id();
    m_infoRunner->run(
        m_tools->python, arguments, m_tools->environment,
        [self, id](const QString& line) {
            postToMain(self, [line, id](DownloadStore* store) { store->receiveInfo(line, id); });
        },
        [self](int) {
            postToMain(self, [](DownloadStore* store) {
                store->m_infoRunner.reset();
                store->loadMissingInfo();
            });
        });
}

void DownloadStore::receiveInfo(const QString& line, const QUuid& id) {
    const std::optional<BackendEvent> event = BackendEvent::decode(line);
    if (!event || event->event != u"preview"_s)
        return;
    const std::optional<VideoMetadata> metadata = VideoMetadata::decode(line);
    if (!metadata)
        return;
    const auto found = std::find_if(m_items.cbegin(), m_items.cend(),
                                    [&id](const QueueItem& item) { return item.id() == id; });
    if (found == m_items.cend())
        return;

    QList<QueueItem> items = m_items;
    QueueItem& item = items[std::distance(m_items.cbegin(), found)];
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
