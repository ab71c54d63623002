#pragma once

#include "bridge/BackendEvent.h"
#include "bridge/BrowserSession.h"
#include "bridge/Desktop.h"
#include "bridge/DownloadMode.h"
#include "bridge/Toolchain.h"
#include "preview/PreviewStore.h"
#include "queue/PlaylistOffer.h"
#include "queue/QueueItem.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class BackendRun;
class QSettings;

// The download queue and everything the window shows about it: the link
// field, the options for new items, the queue, the running job's status and
// the details log. Owns the link preview and every backend process that
// belongs to downloads (the download, the playlist listing, the background
// item lookup). Lives and changes on the main thread only; process output,
// file placing and thumbnails report back there and are dropped once the
// store is gone.
class DownloadStore final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DownloadStore)
    Q_PROPERTY(QString link READ link WRITE setLink NOTIFY linkChanged)
    Q_PROPERTY(BrowserSession browser READ browser WRITE setBrowser NOTIFY browserChanged)
    Q_PROPERTY(PreviewStore* preview READ preview CONSTANT)
    Q_PROPERTY(DownloadMode mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(QString destination READ destination NOTIFY destinationChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool stopping READ stopping NOTIFY stoppingChanged)
    Q_PROPERTY(bool reading READ reading NOTIFY readingChanged)
    Q_PROPERTY(bool paused READ paused NOTIFY pausedChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(std::optional<double> progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString transfer READ transfer NOTIFY transferChanged)
    Q_PROPERTY(std::optional<QString> errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(QString details READ details NOTIFY detailsChanged)
    Q_PROPERTY(std::optional<QString> result READ result NOTIFY resultChanged)
    Q_PROPERTY(std::optional<QString> work READ work NOTIFY workChanged)
    Q_PROPERTY(QList<QueueItem> items READ items NOTIFY itemsChanged)
    Q_PROPERTY(QHash<QUuid, QImage> thumbnails READ thumbnails NOTIFY thumbnailsChanged)
    Q_PROPERTY(bool quitAfterStop READ quitAfterStop WRITE setQuitAfterStop NOTIFY quitAfterStopChanged)
    // Derived; each announces a change only when its value really changes.
    Q_PROPERTY(int waiting READ waiting NOTIFY waitingChanged)
    Q_PROPERTY(std::optional<QueueItem> activeItem READ activeItem NOTIFY activeItemChanged)
    Q_PROPERTY(bool toolsAvailable READ toolsAvailable NOTIFY toolsAvailableChanged)
    Q_PROPERTY(bool canStart READ canStart NOTIFY canStartChanged)
    Q_PROPERTY(bool showsQueue READ showsQueue NOTIFY showsQueueChanged)
    Q_PROPERTY(QString queueSummary READ queueSummary NOTIFY queueSummaryChanged)

public:
    using ToolchainDetector = std::function<std::optional<Toolchain>(const std::optional<QString>& backend)>;

    static constexpr qsizetype detailsLimit = 30000;
    static constexpr int thumbnailWidth = 320;
    static constexpr int thumbnailHeight = 180;

    // `defaults` (not owned) holds "mode", "destination" and "keepAV1"; without
    // one the store keeps its own QSettings("Tapewell", "Tapewell"). Without a
    // `temporaryRoot` the work folders go to DownloadFiles::temporaryRoot().
    // `detectToolchain` replaces Toolchain::detect for the store and its preview.
    explicit DownloadStore(std::optional<QString> backend = std::nullopt, QSettings* defaults = nullptr,
                           bool automaticPreview = true, std::optional<QString> temporaryRoot = std::nullopt,
                           ToolchainDetector detectToolchain = {}, QObject* parent = nullptr);
    ~DownloadStore() override;

    [[nodiscard]] const QString& link() const { return m_link; }
    [[nodiscard]] BrowserSession browser() const { return m_browser; }
    [[nodiscard]] PreviewStore* preview() const { return m_preview; }
    [[nodiscard]] DownloadMode mode() const { return m_mode; }
    [[nodiscard]] const QString& destination() const { return m_destination; }
    [[nodiscard]] bool busy() const { return m_phase != JobPhase::idle; }
    [[nodiscard]] bool stopping() const { return m_phase == JobPhase::stopping; }
    [[nodiscard]] bool reading() const { return m_listPhase == ListPhase::listing; }
    [[nodiscard]] bool paused() const { return m_paused; }
    [[nodiscard]] const QString& status() const { return m_status; }
    [[nodiscard]] const QString& title() const { return m_title; }
    [[nodiscard]] std::optional<double> progress() const { return m_progress; }
    [[nodiscard]] const QString& transfer() const { return m_transfer; }
    [[nodiscard]] const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    [[nodiscard]] const QString& details() const { return m_details; }
    [[nodiscard]] const std::optional<QString>& result() const { return m_result; }
    [[nodiscard]] const std::optional<QString>& work() const { return m_work; }
    [[nodiscard]] const QList<QueueItem>& items() const { return m_items; }
    [[nodiscard]] const QHash<QUuid, QImage>& thumbnails() const { return m_thumbnails; }
    [[nodiscard]] bool quitAfterStop() const { return m_quitAfterStop; }

    [[nodiscard]] int waiting() const;
    [[nodiscard]] std::optional<QueueItem> activeItem() const;
    [[nodiscard]] bool toolsAvailable() const { return m_tools.has_value(); }
    [[nodiscard]] bool canStart() const;
    [[nodiscard]] bool showsQueue() const;
    [[nodiscard]] QString queueSummary() const;

    void setLink(const QString& link);
    void setBrowser(BrowserSession browser);
    void setMode(DownloadMode mode);
    void setQuitAfterStop(bool quitAfterStop);

    // Puts the clipboard's text, trimmed, into the link field; queues nothing.
    void paste();
    // Queues a dropped link; the link field stays as it is.
    void add(const QString& text);
    // The download button: submits the field's link, or resumes a paused queue.
    void start();
    // Stops the running job; the queue pauses when it has ended.
    void cancel();
    // Drops one item; the running one is stopped first and the queue goes on.
    void remove(const QUuid& id);
    // Drops every item that is not waiting, while nothing runs.
    void clearFinished();
    // Asks the folder chooser for a new destination and remembers it.
    void chooseFolder();

    // Whether a link looks like a playlist ("list" query item, or a playlist-like path).
    static bool mightBePlaylist(const QString& text);
    // The message shown for one backend error text.
    static QString friendlyError(const QString& message);
    // Speed and time left of a "downloading" progress event, joined by " · ".
    static QString transferText(const BackendEvent& event);
    // The 320 x 180 cover-and-centre picture for queue rows (display size 160 x 90).
    static QImage queueThumbnail(const QImage& image);

    // What the store needs from the desktop: the clipboard (paste), the
    // folder chooser, the beep for refused links, the playlist question and
    // the answer to a quit that waited for the job. The app sets it; empty
    // members mean no desktop: nothing to paste, the chooser cancelled, no
    // beep, the submitted link queued alone instead of asking, no quit reply.
    Desktop desktop;

Q_SIGNALS:
    void linkChanged();
    void browserChanged();
    void modeChanged();
    void destinationChanged();
    void busyChanged();
    void stoppingChanged();
    void readingChanged();
    void pausedChanged();
    void statusChanged();
    void titleChanged();
    void progressChanged();
    void transferChanged();
    void errorMessageChanged();
    void detailsChanged();
    void resultChanged();
    void workChanged();
    void itemsChanged();
    void thumbnailsChanged();
    void quitAfterStopChanged();
    void waitingChanged();
    void activeItemChanged();
    void toolsAvailableChanged();
    void canStartChanged();
    void showsQueueChanged();
    void queueSummaryChanged();

private:
    // Where the download job is. `busy` is every phase but idle, `stopping` is stopping.
    enum class JobPhase {
        idle,        // no job
        downloading, // the backend runs
        placing,     // the finished file moves into the destination folder
        stopping,    // a stop was asked for: the backend has been told to end, or
                     // the placing, which cannot be cut short, ends first
    };
    // Where playlist intake is. `reading` is listing.
    enum class ListPhase {
        idle,
        listing, // the backend lists a playlist
        asking,  // the playlist question is open; further playlist links wait
    };

    // Submission and queueing.
    void submit(const QString& text, bool fromField);
    void enqueue(const QList<QueueItem>& items);
    std::optional<Toolchain> detect() const;
    bool keepAV1Setting() const;
    void changeLink(const QString& link, bool followPreview);

    // The running job.
    std::optional<QString> begin(const QueueItem& item);
    void receive(const QString& line, const std::optional<BackendEvent>& event);
    void updateActive(const std::function<void(QueueItem&)>& change);
    void appendDetail(const QString& text);
    void syncScreen();
    void finished(int status);
    void published(const std::optional<QString>& file, const std::optional<QString>& problem,
                   const QString& source);
    void complete(QueueItem::State state, const std::optional<QString>& file,
                  const std::optional<QString>& message);
    bool closeActive(QueueItem::State state, const std::optional<QString>& file,
                     const std::optional<QString>& message);
    bool startNext();
    void runNext();
    void settleQueue();

    // Playlists.
    void readPlaylist(const QueueItem& item);
    void readPendingLists();
    void receiveList(const QString& line, const std::optional<BackendEvent>& event);
    void listFinished(const QueueItem& item, int status);
    void askAboutPlaylist(const QueueItem& item, const QString& title, const QList<PlaylistEntry>& entries);
    void playlistAnswered(const QueueItem& item, const QList<PlaylistEntry>& entries, PlaylistChoice choice);

    // Background item information and thumbnails.
    void loadMissingInfo();
    void receiveInfo(const QString& line, const std::optional<BackendEvent>& event, const QUuid& id);
    void infoFinished(const QUuid& id, int status);
    void loadThumbnails();
    void fetchNextThumbnail();

    void setDestination(const QString& destination);
    void setPhase(JobPhase phase);
    void setListPhase(ListPhase phase);
    void setPaused(bool paused);
    void setStatus(const QString& status);
    void setTitle(const QString& title);
    void setProgress(std::optional<double> progress);
    void setTransfer(const QString& transfer);
    void setErrorMessage(const std::optional<QString>& errorMessage);
    void setDetails(const QString& details);
    void setResult(const std::optional<QString>& result);
    void setWork(const std::optional<QString>& work);
    void setItems(const QList<QueueItem>& items);
    void setThumbnails(const QHash<QUuid, QImage>& thumbnails);
    void setTools(const std::optional<Toolchain>& tools);
    // Announces the derived values whose inputs may have changed.
    void refreshDerived();

    struct Derived {
        int waiting = 0;
        std::optional<QueueItem> activeItem;
        bool toolsAvailable = false;
        bool canStart = false;
        bool showsQueue = false;
        QString queueSummary;
    };
    Derived m_derived;

    QString m_link;
    BrowserSession m_browser = BrowserSession::none;
    PreviewStore* m_preview = nullptr;
    DownloadMode m_mode = DownloadMode::maxQuality;
    QString m_destination;
    JobPhase m_phase = JobPhase::idle;
    ListPhase m_listPhase = ListPhase::idle;
    bool m_paused = false;
    QString m_status;
    QString m_title;
    std::optional<double> m_progress;
    QString m_transfer;
    std::optional<QString> m_errorMessage;
    QString m_details;
    std::optional<QString> m_result;
    std::optional<QString> m_work;
    QList<QueueItem> m_items;
    QHash<QUuid, QImage> m_thumbnails;
    bool m_quitAfterStop = false;

    ToolchainDetector m_detectToolchain;
    std::optional<Toolchain> m_tools;
    std::unique_ptr<BackendRun> m_run;
    std::optional<QString> m_finalFile;
    std::optional<QString> m_jobDestination;
    // The item remove() asked to drop once its job has ended.
    std::optional<QUuid> m_dropWhenEnded;
    std::optional<QString> m_backend;
    QSettings* m_defaults = nullptr;
    std::unique_ptr<QSettings> m_ownDefaults;
    QString m_temporaryRoot;
    std::unique_ptr<BackendRun> m_listRun;
    std::optional<std::pair<QString, QList<PlaylistEntry>>> m_listFound;
    QList<QueueItem> m_pendingLists;
    // Tells the open playlist question's answer from a stale one.
    quint64 m_question = 0;
    std::unique_ptr<BackendRun> m_infoRun;
    QSet<QUuid> m_infoTried;
    bool m_thumbnailTask = false;
    QPointer<ThumbnailLoader> m_thumbnailFetch;
    QSet<QUuid> m_thumbnailTried;
    // The item whose picture the loop fetched last; no item before it needs one.
    QUuid m_thumbnailPassed;
};
