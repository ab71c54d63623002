// Playlist intake: list a playlist link, ask, and queue its entries.
#include "bridge/DownloadFiles.h"
#include "bridge/FileError.h"
#include "bridge/LinkError.h"
#include "bridge/MainThread.h"
#include "bridge/ProcessRunner.h"
#include "queue/DownloadStore.h"

#include <QDir>
#include <QUrl>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

std::optional<QUrlQuery> queryOf(const QString& text) {
    const QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid())
        return std::nullopt;
    return QUrlQuery(url);
}

} // namespace

bool DownloadStore::mightBePlaylist(const QString& text) {
    const QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid())
        return false;
    const QUrlQuery query(url);
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (name == u"list"_s && !value.isEmpty())
            return true;
    }
    const QString path = url.path(QUrl::FullyDecoded);
    for (const QString& fragment : {u"/playlist"_s, u"/sets/"_s, u"/album/"_s, u"/showcase/"_s}) {
        if (path.contains(fragment))
            return true;
    }
    return false;
}

void DownloadStore::readPlaylist(const QueueItem& item) {
    if (m_reading) {
        m_pendingLists.append(item);
        return;
    }
    if (!m_tools) {
        enqueue({item});
        return;
    }
    QString work;
    try {
        work = DownloadFiles::createWork(item.destination, m_temporaryRoot);
    } catch (const LinkError&) {
        enqueue({item});
        return;
    } catch (const FileError&) {
        enqueue({item});
        return;
    }

    setReading(true);
    if (!m_busy) {
        setStatus(u"Reading playlist…"_s);
        setErrorMessage(std::nullopt);
        setResult(std::nullopt);
    }
    m_listFound.reset();

    Toolchain::Environment environment = m_tools->environment;
    environment.insert(u"TMPDIR"_s, QDir(work).filePath(u"tmp"_s));
    QStringList arguments = m_tools->arguments(item.url, item.mode, work, item.browser, false);
    arguments << u"--list"_s;

    m_listRunner = std::make_unique<ProcessRunner>();
    const QPointer<DownloadStore> self(this);
    m_listRunner->run(
        m_tools->python, arguments, environment,
        [self](const QString& line) {
            postToMain(self, [line](DownloadStore* store) { store->receiveList(line); });
        },
        [self, item](int) { postToMain(self, [item](DownloadStore* store) { store->listFinished(item); }); });
}

void DownloadStore::receiveList(const QString& line) {
    const std::optional<BackendEvent> event = BackendEvent::decode(line);
    if (!event)
        return;
    if (event->event == u"playlist"_s && event->entries)
        m_listFound = std::pair(event->title.value_or(QString()), *event->entries);
    else if (event->event == u"error"_s && event->message)
        appendDetail(*event->message);
}

void DownloadStore::listFinished(const QueueItem& item) {
    setReading(false);
    m_listRunner.reset();
    const auto found = std::exchange(m_listFound, std::nullopt);

    if (!found) {
        appendDetail(u"The playlist could not be read; the link itself is downloaded."_s);
        enqueue({item});
    } else if (found->second.size() < 2) {
        enqueue({item});
    } else {
        const std::optional<QUrlQuery> query = queryOf(item.url);
        const bool videoInList = query && query->hasQueryItem(u"v"_s);
        const PlaylistOffer offer{found->first, found->second.size(), videoInList};
        // The question may spin an event loop of its own; the store may be gone afterwards.
        const QPointer<DownloadStore> self(this);
        const PlaylistChoice choice = confirmPlaylist ? confirmPlaylist(offer) : PlaylistChoice::cancel;
        if (!self)
            return;
        if (choice != PlaylistChoice::single && m_thumbnails.contains(item.id())) {
            // The submitted link itself is not queued, so neither is its preview picture.
            QHash<QUuid, QImage> thumbnails = m_thumbnails;
            thumbnails.remove(item.id());
            setThumbnails(thumbnails);
        }
        switch (choice) {
        case PlaylistChoice::all: {
            QList<QueueItem> entries;
            entries.reserve(found->second.size());
            for (const PlaylistEntry& entry : found->second) {
                entries.append(QueueItem(entry.url, entry.title, entry.creator.value_or(QString()),
                                         entry.duration, entry.thumbnail, item.mode, item.browser,
                                         item.destination, item.keepAV1, QueueItem::State::waiting,
                                         std::nullopt, std::nullopt, std::nullopt, std::nullopt, true));
            }
            enqueue(entries);
            break;
        }
        case PlaylistChoice::single:
            enqueue({item});
            break;
        case PlaylistChoice::cancel:
            if (!m_busy)
                setStatus(u"Ready for your link"_s);
            break;
        }
    }

    if (!m_pendingLists.isEmpty())
        readPlaylist(m_pendingLists.takeFirst());
}
