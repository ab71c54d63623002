// Playlist intake: list a playlist link, ask, and queue its entries.
#include "bridge/BackendRun.h"
#include "bridge/FileError.h"
#include "bridge/LinkError.h"
#include "queue/DownloadStore.h"
#include "queue/PlaylistQuestion.h"
#include "queue/QueueLog.h"

#include <QUrl>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

// Gives nothing for text that QUrl cannot read even in tolerant mode.
std::optional<QUrlQuery> queryOf(const QString& text) {
    const QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid())
        return std::nullopt;
    return QUrlQuery(url);
}

} // namespace

// A guess from the link alone: a "list" query item with a value, or a path with one of the
// fragments. For example, the query "v=a&list=b" gives true, while an empty "list=" does not
// count.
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

// Lists one playlist link; while another is listed or asked about, the link waits its turn.
void DownloadStore::readPlaylist(const QueueItem& item) {
    if (m_listPhase != ListPhase::idle) {
        m_pendingLists.append(item);
        return;
    }
    // Without tools, or when no listing run can be made, the link is queued as a single item and
    // nothing is lost.
    if (!m_tools) {
        enqueue({item});
        return;
    }
    std::unique_ptr<BackendRun> run;
    try {
        run = BackendRun::create(*m_tools, {item.url, item.mode, item.browser, false, BackendRun::Kind::list},
                                 item.destination, m_temporaryRoot);
    } catch (const LinkError&) {
        enqueue({item});
        return;
    } catch (const FileError&) {
        enqueue({item});
        return;
    }

    // The phase is set before start, so links that arrive now wait in m_pendingLists. The reading
    // status appears only when no job is running. m_listFound is cleared, so an earlier listing
    // cannot count.
    setListPhase(ListPhase::listing);
    if (!busy()) {
        setStatus(tr("Reading playlist…"));
        setErrorMessage(std::nullopt);
        setResult(std::nullopt);
    }
    m_listFound.reset();

    m_listRun = std::move(run);
    connect(m_listRun.get(), &BackendRun::lineReceived, this, &DownloadStore::receiveList);
    connect(m_listRun.get(), &BackendRun::finished, this,
            [this, item](int status) { listFinished(item, status); });
    m_listRun->start();
}

// Links that waited for the listing or the question before them, in order. A
// link that cannot be listed is queued at once and the next one gets its turn.
void DownloadStore::readPendingLists() {
    // readPlaylist() may queue a link at once and leave the phase idle. The loop therefore goes on
    // until one link starts a listing or none are left.
    while (m_listPhase == ListPhase::idle && !m_pendingLists.isEmpty())
        readPlaylist(m_pendingLists.takeFirst());
}

void DownloadStore::receiveList(const QString& line, const std::optional<BackendEvent>& event) {
    if (!event) {
        qCDebug(lcQueue) << "Listing output that is not an event:" << line;
        return;
    }
    // The last playlist event wins; listing errors go to the details.
    if (event->event == u"playlist"_s && event->entries)
        m_listFound = std::pair(event->title.value_or(QString()), *event->entries);
    else if (event->event == u"error"_s && event->message)
        appendDetail(*event->message);
}

// Releases the run and returns to idle before deciding. No listing queues the link with a note in
// the details, and fewer than two entries queue the link itself. Two or more entries lead to the
// question, and pending links then wait for its answer.
void DownloadStore::listFinished(const QueueItem& item, int status) {
    m_listRun.reset();
    setListPhase(ListPhase::idle);
    const auto found = std::exchange(m_listFound, std::nullopt);

    if (!found) {
        qCInfo(lcQueue) << "No playlist listed for" << item.url << "- status" << status;
        appendDetail(tr("The playlist could not be read; the link itself is downloaded."));
        enqueue({item});
    } else if (found->second.size() < 2) {
        enqueue({item});
    } else {
        askAboutPlaylist(item, found->first, found->second);
        return;
    }
    readPendingLists();
}

void DownloadStore::askAboutPlaylist(const QueueItem& item, const QString& title,
                                     const QList<PlaylistEntry>& entries) {
    if (!desktop.ask) {
        // Nobody to ask: the link the user gave is queued, nothing is lost.
        playlistAnswered(item, entries, PlaylistChoice::single);
        return;
    }
    const std::optional<QUrlQuery> query = queryOf(item.url);
    // A "v" query item means the link also names one video inside the list, and the question takes
    // that into account.
    const bool videoInList = query && query->hasQueryItem(u"v"_s);
    const PlaylistQuestion question =
        PlaylistQuestion::forOffer(PlaylistOffer{title, entries.size(), videoInList});

    setListPhase(ListPhase::asking);
    // Each question gets a new number. An answer counts only while the store is still asking and
    // the number is the latest, so a late answer to a replaced question is dropped.
    const quint64 asked = ++m_question;
    const QPointer<DownloadStore> self(this);
    desktop.ask(question.question(), [self, asked, item, entries, question](int button) {
        if (!self) {
            qCInfo(lcQueue) << "Dropped a playlist answer: the download store is gone";
            return;
        }
        if (self->m_listPhase != ListPhase::asking || self->m_question != asked) {
            qCInfo(lcQueue) << "Dropped a playlist answer to a question that is no longer open";
            return;
        }
        self->playlistAnswered(item, entries, question.choice(button));
    });
}

void DownloadStore::playlistAnswered(const QueueItem& item, const QList<PlaylistEntry>& entries,
                                     PlaylistChoice choice) {
    setListPhase(ListPhase::idle);
    // For all or cancel, the submitted link's preview picture is dropped.
    if (choice != PlaylistChoice::single && m_thumbnails.contains(item.id())) {
        // The submitted link itself is not queued, so neither is its preview picture.
        QHash<QUuid, QImage> thumbnails = m_thumbnails;
        thumbnails.remove(item.id());
        setThumbnails(thumbnails);
    }
    switch (choice) {
    case PlaylistChoice::all: {
        QList<QueueItem> queued;
        queued.reserve(entries.size());
        for (const PlaylistEntry& entry : entries) {
            // Each entry takes its mode, browser, destination and keepAV1 from the submitted link.
            queued.append(QueueItem(entry.url, entry.title, entry.creator.value_or(QString()), entry.duration,
                                    entry.thumbnail, item.mode, item.browser, item.destination, item.keepAV1,
                                    QueueItem::State::waiting, std::nullopt, std::nullopt, std::nullopt,
                                    std::nullopt, true));
        }
        enqueue(queued);
        break;
    }
    case PlaylistChoice::single:
        enqueue({item});
        break;
    // Cancel queues nothing; the ready text appears only when no job is running.
    case PlaylistChoice::cancel:
        if (!busy())
            setStatus(tr("Ready for your link"));
        break;
    }
    // In every case the links that waited for this question get their turn next.
    readPendingLists();
}
