// The end of a job: stopped, failed, or a file to place; then the next item.
#include "bridge/DownloadFiles.h"
#include "bridge/FileError.h"
#include "bridge/LinkError.h"
#include "bridge/MainThread.h"
#include "bridge/ProcessRunner.h"
#include "queue/DownloadStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int interruptedStatus = 130;

} // namespace

QString DownloadStore::friendlyError(const QString& message) {
    const QString notWritable =
        u"The destination folder is not writable. Choose another folder and try again."_s;
    const QString noAccess = u"This video requires access or is no longer public."_s;
    const QString login =
        u"This video requires a login or is private. If you have access, choose your browser in More options."_s;
    const QString blocked = u"The website is blocking this download. Try later; yt-dlp may need an update."_s;
    const std::array<std::pair<QString, QString>, 14> rows{{
        {u"read-only file system"_s, notWritable},
        {u"permission denied"_s, notWritable},
        {u"drm"_s, u"This video is protected with DRM and cannot be downloaded."_s},
        {u"401"_s, noAccess},
        {u"unauthorized"_s, noAccess},
        {u"unsupported url"_s, u"This link is not supported yet. Try the direct video link."_s},
        {u"sign in"_s, login},
        {u"login"_s, login},
        {u"private video"_s, login},
        {u"403"_s,
         u"The website refused this download, also after three attempts. Try again later; an engine update (Updates) may help."_s},
        {u"429"_s, blocked},
        {u"bot"_s, blocked},
        {u"requested format"_s, u"This format is not available. Choose Max or Original."_s},
        {u"no space left"_s, u"There is not enough free space. Choose a folder on another drive."_s},
    }};
    const QString lower = message.toLower();
    for (const auto& [fragment, text] : rows) {
        if (lower.contains(fragment))
            return text;
    }
    return QString(message).remove(u"ERROR: "_s);
}

void DownloadStore::finished(int status) {
    m_runner.reset();
    setTransfer(QString());

    if (m_stopping || status == interruptedStatus) {
        setBusy(false);
        setErrorMessage(std::nullopt);
        setProgress(std::nullopt);
        if (m_removeActive) {
            setStatus(u"Removed from the queue"_s);
        } else {
            setStatus(u"Download stopped"_s);
            setPaused(true);
        }
        complete(QueueItem::State::stopped, std::nullopt, std::nullopt);
        return;
    }

    if (status == 0 && m_finalFile && m_work && m_jobDestination) {
        setStatus(u"Saving to your folder…"_s);
        setProgress(std::nullopt);
        const QString file = *m_finalFile;
        const QString work = *m_work;
        const QString destination = *m_jobDestination;
        const QPointer<DownloadStore> self(this);
        // Moving may copy across volumes: never on the main thread.
        QThreadPool::globalInstance()->start([self, file, work, destination] {
            std::optional<QString> placed;
            std::optional<QString> problem;
            try {
                placed = DownloadFiles::publish(file, work, destination);
            } catch (const LinkError& error) {
                problem = error.errorDescription();
            } catch (const FileError& error) {
                problem = error.message();
            } catch (const std::exception& error) {
                problem = QString::fromUtf8(error.what());
            }
            postToMain(self, [placed, problem, file](DownloadStore* store) {
                store->published(placed, problem, file);
            });
        });
        return;
    }

    setBusy(false);
    setStatus(u"Download failed"_s);
    setProgress(std::nullopt);
    if (!m_errorMessage) {
        setErrorMessage(status == 0 ? LinkError(LinkError::missingFile).errorDescription()
                                    : u"The download tool stopped. Check the details for the cause."_s);
    }
    complete(QueueItem::State::failed, std::nullopt, m_errorMessage);
}

void DownloadStore::published(const std::optional<QString>& file, const std::optional<QString>& problem,
                              const QString& source) {
    setBusy(false);
    if (!file) {
        setStatus(u"Could not save the file"_s);
        setErrorMessage(problem);
        appendDetail(u"The file is retained at: "_s + source);
        complete(QueueItem::State::failed, std::nullopt, problem);
        return;
    }
    setResult(file);
    setProgress(1.0);
    setStatus(u"Saved on your Mac"_s);
    setErrorMessage(std::nullopt);
    complete(QueueItem::State::saved, file, std::nullopt);
}

void DownloadStore::complete(QueueItem::State state, const std::optional<QString>& file,
                             const std::optional<QString>& message) {
    const std::optional<QueueItem> active = activeItem();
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

    if (m_work) {
        // NewOnly never replaces a log that is already there.
        QFile log(QDir(*m_work).filePath(u"details.txt"_s));
        if (log.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            log.write(m_details.toUtf8());
    }

    if (m_removeActive && active) {
        QList<QueueItem> items = m_items;
        items.removeIf([&active](const QueueItem& item) { return item.id() == active->id(); });
        setItems(items);
        QHash<QUuid, QImage> thumbnails = m_thumbnails;
        thumbnails.remove(active->id());
        setThumbnails(thumbnails);
        m_removeActive = false;
    }
    setStopping(false);

    if (m_quitAfterStop) {
        if (replyToQuit)
            replyToQuit(true);
        return;
    }

    // A row of items that cannot start would otherwise nest one call per item.
    if (m_handingOver) {
        m_handOverAgain = true;
        return;
    }
    m_handingOver = true;
    do {
        m_handOverAgain = false;
        runNext();
    } while (m_handOverAgain);
    m_handingOver = false;
    if (!m_busy)
        syncScreen();
    const bool anyWaiting = waiting() > 0;
    if (!m_busy && m_items.size() >= 2 && !anyWaiting) {
        setStatus(u"Queue finished · "_s + queueSummary());
        for (auto item = m_items.crbegin(); item != m_items.crend(); ++item) {
            if (item->state == QueueItem::State::saved) {
                if (item->file)
                    setResult(item->file);
                break;
            }
        }
    }
}
