// The end of a job: stopped, failed, or a file to place; then the next item.
#include "bridge/BackendRun.h"
#include "bridge/DownloadFiles.h"
#include "bridge/FileError.h"
#include "bridge/LinkError.h"
#include "bridge/MainThread.h"
#include "platform/DesktopWords.h"
#include "queue/DownloadStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

// Maps a tool message to text for the user by the first row whose fragment appears in the
// lowercased message, so row order decides ties. For example, "ERROR: HTTP Error 429" matches no
// earlier fragment and gets the blocking text. Without a match, the message is returned as it is,
// minus every "ERROR: " in it.
QString DownloadStore::friendlyError(const QString& message) {
    const QString notWritable =
        tr("The destination folder is not writable. Choose another folder and try again.");
    const QString noAccess = tr("This video requires access or is no longer public.");
    const QString login = tr("This video requires a login or is private. If you have access, choose your "
                             "browser in More options.");
    const QString blocked =
        tr("The website is blocking this download. Try later; yt-dlp may need an update.");
    const std::array<std::pair<QString, QString>, 14> rows{{
        {u"read-only file system"_s, notWritable},
        {u"permission denied"_s, notWritable},
        {u"drm"_s, tr("This video is protected with DRM and cannot be downloaded.")},
        {u"401"_s, noAccess},
        {u"unauthorized"_s, noAccess},
        {u"unsupported url"_s, tr("This link is not supported yet. Try the direct video link.")},
        {u"sign in"_s, login},
        {u"login"_s, login},
        {u"private video"_s, login},
        {u"403"_s, tr("The website refused this download, also after three attempts. Try again later; an "
                      "engine update (Updates) may help.")},
        {u"429"_s, blocked},
        {u"bot"_s, blocked},
        {u"requested format"_s, tr("This format is not available. Choose Max or Original.")},
        {u"no space left"_s, tr("There is not enough free space. Choose a folder on another drive.")},
    }};
    const QString lower = message.toLower();
    for (const auto& [fragment, text] : rows) {
        if (lower.contains(fragment))
            return text;
    }
    return QString(message).remove(u"ERROR: "_s);
}

// Ends the download run in one of three ways. A stop ends the item as stopped. A zero status with
// a reported file, a work folder and a destination moves on to placing the file. Anything else
// ends the item as failed.
void DownloadStore::finished(int status) {
    m_run.reset();
    setTransfer(QString());

    // The stop is checked first, so a stop that was asked for while the tool still exited with 0
    // counts as stopped, not as a success.
    if (stopping() || status == BackendRun::stoppedStatus) {
        setPhase(JobPhase::idle);
        setErrorMessage(std::nullopt);
        setProgress(std::nullopt);
        // An item marked for removal only gets a removal status; otherwise the queue is set paused
        // as well.
        if (m_dropWhenEnded) {
            setStatus(tr("Removed from the queue"));
        } else {
            setStatus(tr("Download stopped"));
            setPaused(true);
        }
        complete(QueueItem::State::stopped, std::nullopt, std::nullopt);
        return;
    }

    // All three values must be present. A zero exit without a file event ends in the failure
    // branch below, with the missing-file message.
    if (status == 0 && m_finalFile && m_work && m_jobDestination) {
        setPhase(JobPhase::placing);
        setStatus(tr("Saving to your folder…"));
        setProgress(std::nullopt);
        const QString file = *m_finalFile;
        const QString work = *m_work;
        const QString destination = *m_jobDestination;
        // The store is captured as a QPointer, not as a plain this, because the task outlives this
        // call and the store may be destroyed meanwhile.
        const QPointer<DownloadStore> self(this);
        // Moving may copy across volumes: never on the main thread.
        QThreadPool::globalInstance()->start([self, file, work, destination] {
            std::optional<QString> placed;
            std::optional<QString> problem;
            // Each caught error becomes a problem text and leaves placed empty; published() reads
            // an empty placed as a failure.
            try {
                placed = DownloadFiles::publish(file, work, destination);
            } catch (const LinkError& error) {
                problem = error.errorDescription();
            } catch (const FileError& error) {
                problem = error.message();
            } catch (const std::exception& error) {
                problem = QString::fromUtf8(error.what());
            }
            // The source path travels with the result so that a failed placing can name where the
            // file was left.
            postToMain(self, [placed, problem, file](DownloadStore* store) {
                store->published(placed, problem, file);
            });
        });
        return;
    }

    setPhase(JobPhase::idle);
    setStatus(tr("Download failed"));
    setProgress(std::nullopt);
    // An error that the tool already reported keeps its friendlier text. Only without one is a
    // generic message set: the missing-file text for status 0, otherwise the tool-stopped text.
    if (!m_errorMessage) {
        setErrorMessage(status == 0 ? LinkError(LinkError::missingFile).errorDescription()
                                    : tr("The download tool stopped. Check the details for the cause."));
    }
    complete(QueueItem::State::failed, std::nullopt, m_errorMessage);
}

// Ends the placing phase. Without a placed path, the problem becomes the item's error and the
// details name the retained source file. With one, the path becomes the result, progress is shown
// as full and the item is saved with its path.
void DownloadStore::published(const std::optional<QString>& file, const std::optional<QString>& problem,
                              const QString& source) {
    setPhase(JobPhase::idle);
    if (!file) {
        setStatus(tr("Could not save the file"));
        setErrorMessage(problem);
        appendDetail(tr("The file is retained at: %1").arg(source));
        complete(QueueItem::State::failed, std::nullopt, problem);
        return;
    }
    setResult(file);
    setProgress(1.0);
    setStatus(DesktopWords::text(DesktopWords::Phrase::savedOnComputer));
    setErrorMessage(std::nullopt);
    complete(QueueItem::State::saved, file, std::nullopt);
}

// Ends the active item's job and hands the queue on to the next item.
void DownloadStore::complete(QueueItem::State state, const std::optional<QString>& file,
                             const std::optional<QString>& message) {
    // When closeActive() reports a waiting quit, no further item starts and the idle screen is
    // left as it is.
    if (!closeActive(state, file, message))
        return;
    startNext();
    settleQueue();
}

// Gives the active item its end and keeps the job's log. False when a quit
// was waiting for this: it has its answer, and nothing else may start.
bool DownloadStore::closeActive(QueueItem::State state, const std::optional<QString>& file,
                                const std::optional<QString>& message) {
    // bytes is cleared first, so a stopped or failed item, or a saved file that no longer exists,
    // shows no size.
    updateActive([state, &file, &message](QueueItem& item) {
        item.state = state;
        item.file = file;
        item.message = message;
        item.bytes.reset();
        if (file) {
            const QFileInfo info(*file);
            if (info.exists())
                item.bytes = info.size();
        }
    });

    // The log is written into the job's work folder as details.txt, from the details gathered
    // during the job.
    if (m_work) {
        // NewOnly never replaces a log that is already there.
        QFile log(QDir(*m_work).filePath(u"details.txt"_s));
        if (log.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            log.write(m_details.toUtf8());
    }

    // std::exchange reads and clears the removal mark in one step, so it applies to this job's end
    // only. The item and its thumbnail are removed from copies, which go through setItems() and
    // setThumbnails().
    if (const std::optional<QUuid> dropped = std::exchange(m_dropWhenEnded, std::nullopt)) {
        QList<QueueItem> items = m_items;
        items.removeIf([&dropped](const QueueItem& item) { return item.id() == *dropped; });
        setItems(items);
        QHash<QUuid, QImage> thumbnails = m_thumbnails;
        thumbnails.remove(*dropped);
        setThumbnails(thumbnails);
    }

    // The quit gets its answer true; returning false keeps complete() from starting another item.
    if (m_quitAfterStop) {
        if (desktop.replyToQuit)
            desktop.replyToQuit(true);
        return false;
    }
    return true;
}

// Once the queue has moved on and nothing runs: the screen of an idle queue.
void DownloadStore::settleQueue() {
    // Nothing changes while a job still runs.
    if (busy())
        return;
    syncScreen();
    // A queue of two or more with nothing waiting shows its summary. The reverse scan picks the
    // saved row nearest the end of m_items and shows its file as the result. A one-item queue
    // keeps the status that published() or finished() set.
    if (m_items.size() >= 2 && waiting() == 0) {
        setStatus(tr("Queue finished · %1").arg(queueSummary()));
        for (auto item = m_items.crbegin(); item != m_items.crend(); ++item) {
            if (item->state == QueueItem::State::saved) {
                if (item->file)
                    setResult(item->file);
                break;
            }
        }
    }
}
