/*
 * Keeps the download store's state and turns submitted links into queue items. The constructor
 * restores mode and destination from settings, detects the toolchain and sweeps old work folders
 * on a background thread. Each setter changes one field and signals only on a real change; those
 * whose fields feed derived values then call refreshDerived, which recomputes every derived
 * property and signals only the ones that differ. submit validates the text, refreshes the
 * toolchain, builds an item that borrows title and picture from a matching preview, then sends it
 * to playlist reading or to enqueue. enqueue replaces a spent queue and then starts the info
 * lookups, thumbnails and the next job.
 */
#include "queue/DownloadStore.h"

#include "bridge/AppFolders.h"
#include "bridge/BackendRun.h"
#include "bridge/DownloadFiles.h"
#include "bridge/LinkError.h"
#include "preview/PreviewStore.h"
#include "preview/ThumbnailLoader.h"
#include "queue/QueueLog.h"

#include <QDir>
#include <QSettings>
#include <QThread>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString modeKey = u"mode"_s;
const QString destinationKey = u"destination"_s;
const QString keepAV1Key = u"keepAV1"_s;

QString trimmed(const QString& text) {
    return text.trimmed();
}

} // namespace

DownloadStore::DownloadStore(std::optional<QString> backend, QSettings* defaults, bool automaticPreview,
                             std::optional<QString> temporaryRoot, ToolchainDetector detectToolchain,
                             QObject* parent)
    : QObject(parent)
    , m_status(tr("Ready for your link"))
    , m_detectToolchain(std::move(detectToolchain))
    , m_backend(std::move(backend))
    , m_defaults(defaults)
    , m_temporaryRoot(temporaryRoot.value_or(DownloadFiles::temporaryRoot())) {
    // Without a settings object the store owns one, and m_defaults points into m_ownDefaults, so
    // every later read and write goes through that one pointer.
    if (!m_defaults) {
        m_ownDefaults = std::make_unique<QSettings>(u"Tapewell"_s, u"Tapewell"_s);
        m_defaults = m_ownDefaults.get();
    }
    // The preview gets the same detector below, so the store and its preview agree on what is
    // installed.
    if (!m_detectToolchain)
        m_detectToolchain = [](const std::optional<QString>& script) { return Toolchain::detect(script); };

    m_preview = new PreviewStore(m_backend, automaticPreview, std::nullopt, this);
    m_preview->detectToolchain = m_detectToolchain;

    const QVariant savedFolder = m_defaults->value(destinationKey);
    // Only a non-empty string counts; any other stored type, or an empty one, falls back to the
    // downloads folder.
    if (savedFolder.typeId() == QMetaType::QString && !savedFolder.toString().isEmpty())
        m_destination = savedFolder.toString();
    else
        m_destination = AppFolders::downloads();

    const QVariant savedMode = m_defaults->value(modeKey);
    // A saved value that is not a string is passed on as nothing. The restored mode is written
    // straight back, so the settings hold the mode the store actually uses.
    m_mode = DownloadMode::restored(
        savedMode.typeId() == QMetaType::QString ? std::optional(savedMode.toString()) : std::nullopt);
    m_defaults->setValue(modeKey, m_mode.rawValue());

    // Tools are detected before refreshDerived because toolsAvailable and canStart read m_tools.
    m_tools = detect();
    refreshDerived();

    // Old work folders go in the background; the store never waits for it.
    const QString root = m_temporaryRoot;
    // The thread captures a copy of the root, not the store, so it may keep running after the
    // store is gone.
    QThread* cleanup =
        QThread::create([root] { DownloadFiles::cleanTemporary(root, DownloadFiles::keepOriginals); });
    // The thread deletes itself once it ends; nothing keeps a pointer to it.
    connect(cleanup, &QThread::finished, cleanup, &QObject::deleteLater);
    cleanup->start(QThread::LowestPriority);
}

// Dropping the runs stops their children: none outlives the model that would have handled its end.
DownloadStore::~DownloadStore() = default;

// MARK: derived values

int DownloadStore::waiting() const {
    return int(std::count_if(m_items.cbegin(), m_items.cend(),
                             [](const QueueItem& item) { return item.state == QueueItem::State::waiting; }));
}

std::optional<QueueItem> DownloadStore::activeItem() const {
    for (const QueueItem& item : m_items) {
        if (item.state == QueueItem::State::active)
            return item;
    }
    return std::nullopt;
}

bool DownloadStore::canStart() const {
    if (stopping() || !m_tools)
        return false;
    // Example: with tools and not stopping, a non-blank link enables start even while a job runs
    // (it joins the queue); an empty field enables it only when idle with items waiting.
    return !trimmed(m_link).isEmpty() || (!busy() && waiting() > 0);
}

bool DownloadStore::showsQueue() const {
    // Two items or more show the queue, except while idle and not reading with a link in the
    // field.
    return m_items.size() >= 2 && (busy() || reading() || trimmed(m_link).isEmpty());
}

void DownloadStore::refreshDerived() {
    Derived now{waiting(), activeItem(), toolsAvailable(), canStart(), showsQueue(), queueSummary()};
    // std::exchange stores the new values and returns the old ones, so each comparison below sees
    // before and after.
    const Derived before = std::exchange(m_derived, now);
    if (before.waiting != now.waiting)
        Q_EMIT waitingChanged();
    if (before.activeItem != now.activeItem)
        Q_EMIT activeItemChanged();
    if (before.toolsAvailable != now.toolsAvailable)
        Q_EMIT toolsAvailableChanged();
    if (before.canStart != now.canStart)
        Q_EMIT canStartChanged();
    if (before.showsQueue != now.showsQueue)
        Q_EMIT showsQueueChanged();
    if (before.queueSummary != now.queueSummary)
        Q_EMIT queueSummaryChanged();
}

// MARK: fields

void DownloadStore::setLink(const QString& link) {
    changeLink(link, true);
}

// The store empties the field itself without moving the preview away from the submitted link.
void DownloadStore::changeLink(const QString& link, bool followPreview) {
    // An equal text does nothing: no signal and no new preview.
    if (m_link == link)
        return;
    m_link = link;
    Q_EMIT linkChanged();
    refreshDerived();
    // While a job runs, edits do not move the preview. submit passes false when it clears the
    // field, so the preview keeps the submitted link.
    if (followPreview && !busy())
        m_preview->schedule(m_link, m_browser, false);
}

void DownloadStore::setBrowser(BrowserSession browser) {
    if (m_browser == browser)
        return;
    m_browser = browser;
    Q_EMIT browserChanged();
    if (!busy())
        m_preview->schedule(m_link, m_browser, false);
}

void DownloadStore::setMode(DownloadMode mode) {
    // Every assignment is remembered, even an equal one.
    m_defaults->setValue(modeKey, mode.rawValue());
    if (m_mode == mode)
        return;
    m_mode = mode;
    Q_EMIT modeChanged();
}

void DownloadStore::setQuitAfterStop(bool quitAfterStop) {
    if (m_quitAfterStop == quitAfterStop)
        return;
    m_quitAfterStop = quitAfterStop;
    Q_EMIT quitAfterStopChanged();
}

void DownloadStore::setDestination(const QString& destination) {
    if (m_destination == destination)
        return;
    m_destination = destination;
    Q_EMIT destinationChanged();
}

void DownloadStore::setPhase(JobPhase phase) {
    if (m_phase == phase)
        return;
    // Both flags are taken before the change so only those that flip are signalled: idle to
    // downloading emits busyChanged alone, downloading to stopping emits stoppingChanged alone.
    const bool wasBusy = busy();
    const bool wasStopping = stopping();
    m_phase = phase;
    if (busy() != wasBusy)
        Q_EMIT busyChanged();
    if (stopping() != wasStopping)
        Q_EMIT stoppingChanged();
    refreshDerived();
}

void DownloadStore::setListPhase(ListPhase phase) {
    if (m_listPhase == phase)
        return;
    // listing to asking flips reading off; idle to asking leaves it off and signals nothing.
    const bool wasReading = reading();
    m_listPhase = phase;
    if (reading() != wasReading)
        Q_EMIT readingChanged();
    refreshDerived();
}

void DownloadStore::setPaused(bool paused) {
    if (m_paused == paused)
        return;
    m_paused = paused;
    Q_EMIT pausedChanged();
}

void DownloadStore::setStatus(const QString& status) {
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

void DownloadStore::setTitle(const QString& title) {
    if (m_title == title)
        return;
    m_title = title;
    Q_EMIT titleChanged();
}

void DownloadStore::setProgress(std::optional<double> progress) {
    if (m_progress == progress)
        return;
    m_progress = progress;
    Q_EMIT progressChanged();
}

void DownloadStore::setTransfer(const QString& transfer) {
    if (m_transfer == transfer)
        return;
    m_transfer = transfer;
    Q_EMIT transferChanged();
}

void DownloadStore::setErrorMessage(const std::optional<QString>& errorMessage) {
    if (m_errorMessage == errorMessage)
        return;
    m_errorMessage = errorMessage;
    Q_EMIT errorMessageChanged();
}

void DownloadStore::setDetails(const QString& details) {
    if (m_details == details)
        return;
    m_details = details;
    Q_EMIT detailsChanged();
}

void DownloadStore::setResult(const std::optional<QString>& result) {
    if (m_result == result)
        return;
    m_result = result;
    Q_EMIT resultChanged();
}

void DownloadStore::setWork(const std::optional<QString>& work) {
    if (m_work == work)
        return;
    m_work = work;
    Q_EMIT workChanged();
}

void DownloadStore::setItems(const QList<QueueItem>& items) {
    if (m_items == items)
        return;
    m_items = items;
    Q_EMIT itemsChanged();
    // The items feed every derived value, so they are recomputed after each real change.
    refreshDerived();
}

void DownloadStore::setThumbnails(const QHash<QUuid, QImage>& thumbnails) {
    if (m_thumbnails == thumbnails)
        return;
    m_thumbnails = thumbnails;
    Q_EMIT thumbnailsChanged();
}

void DownloadStore::setTools(const std::optional<Toolchain>& tools) {
    // No equality test here; refreshDerived already suppresses signals for values that did not
    // change.
    m_tools = tools;
    refreshDerived();
}

// MARK: operations for the window

void DownloadStore::paste() {
    // A missing clipboard hook or empty text changes nothing. Text of spaces only passes this
    // check and, once trimmed, empties the field.
    const std::optional<QString> text = desktop.clipboardText ? desktop.clipboardText() : std::nullopt;
    if (!text || text->isEmpty())
        return;
    setLink(trimmed(*text));
}

void DownloadStore::add(const QString& text) {
    submit(text, false);
}

void DownloadStore::chooseFolder() {
    if (!desktop.chooseFolder)
        return;
    // The chooser may answer after the store is deleted; the QPointer turns that answer into a
    // logged no-op.
    const QPointer<DownloadStore> self(this);
    // The chooser answers once; a second answer would be the chooser's mistake, not the user's choice.
    auto answered = std::make_shared<bool>(false);
    desktop.chooseFolder(Desktop::FolderRequest{tr("Where would you like to save the download?"),
                                                tr("Choose this folder"), m_destination},
                         [self, answered](const std::optional<QString>& folder) {
                             // exchange marks the request answered and returns the earlier state
                             // in one step, so only the first answer counts, even when it was a
                             // cancel.
                             if (std::exchange(*answered, true)) {
                                 qCInfo(lcQueue) << "Dropped a repeated folder choice";
                                 return;
                             }
                             if (!self) {
                                 qCInfo(lcQueue) << "Dropped a folder choice: the download store is gone";
                                 return;
                             }
                             // A cancel or an empty folder leaves both the destination and the
                             // settings as they were.
                             if (!folder || folder->isEmpty())
                                 return;
                             self->setDestination(*folder);
                             self->m_defaults->setValue(destinationKey, *folder);
                         });
}

// MARK: submission

std::optional<Toolchain> DownloadStore::detect() const {
    return m_detectToolchain(m_backend);
}

bool DownloadStore::keepAV1Setting() const {
    const QVariant value = m_defaults->value(keepAV1Key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // Text-based stores (INI) keep Booleans as "true" / "false".
    if (value.typeId() == QMetaType::QString)
        return value.toString() == u"true"_s;
    return false;
}

void DownloadStore::submit(const QString& text, bool fromField) {
    QString url;
    try {
        // validatedURL throws LinkError for text that is not a link; the link it returns is what
        // the queue item and the preview comparison use.
        url = DownloadFiles::validatedURL(text);
    } catch (const LinkError& error) {
        qCInfo(lcQueue) << "Refused a text that is not a link:" << text;
        // When idle, the refusal becomes the main error and status; while a job or a listing runs
        // it only goes to the details log with a beep, so the running job's status stays.
        if (!busy() && !reading()) {
            setErrorMessage(error.errorDescription());
            setStatus(tr("Download not started"));
        } else {
            appendDetail(tr("Not added to the queue (not a link): %1").arg(text));
            if (desktop.beep)
                desktop.beep();
        }
        return;
    }

    // Detected again on every submission, so a runtime installed after launch is found. Without
    // one nothing is queued and the field keeps its text.
    setTools(detect());
    if (!m_tools) {
        qCInfo(lcQueue) << "Refused a link: no runtime to download it with";
        setErrorMessage(LinkError(LinkError::missingTools).errorDescription());
        setStatus(tr("Download not started"));
        return;
    }

    // The item takes the current mode, browser, destination and AV1 setting as values, so changing
    // them later does not change queued items.
    QueueItem item(url, url, QString(), std::nullopt, std::nullopt, m_mode, m_browser, m_destination,
                   keepAV1Setting());
    std::optional<qint64> playlistCount;
    const std::optional<VideoMetadata>& metadata = m_preview->metadata();
    // Preview data is used only when the preview shows exactly this validated link.
    if (m_preview->source() == url && metadata) {
        item.title = metadata->title;
        // Without a creator, the site name takes its place.
        item.creator = metadata->creator.isEmpty() ? metadata->site : metadata->creator;
        item.duration = metadata->duration;
        item.hasInfo = true;
        if (const std::optional<QImage>& image = m_preview->image()) {
            // Copied and set back through setThumbnails so thumbnailsChanged fires.
            QHash<QUuid, QImage> thumbnails = m_thumbnails;
            thumbnails.insert(item.id(), queueThumbnail(*image));
            setThumbnails(thumbnails);
        }
        playlistCount = metadata->playlistCount;
    }

    // Only field submissions empty the field, and without moving the preview.
    if (fromField)
        changeLink(QString(), false);

    // Example: a link with a "list" query item is read as a playlist; a plain link whose preview
    // reported playlistCount 2 is too; a count of 1 or none queues the single item.
    if (mightBePlaylist(url) || (playlistCount && *playlistCount >= 2))
        readPlaylist(item);
    else
        enqueue({item});
}

void DownloadStore::enqueue(const QList<QueueItem>& items) {
    if (items.isEmpty())
        return;
    // True when no item is waiting or active, which includes an empty queue.
    const bool runOut = std::none_of(m_items.cbegin(), m_items.cend(), [](const QueueItem& item) {
        return item.state == QueueItem::State::waiting || item.state == QueueItem::State::active;
    });
    QList<QueueItem> queue = m_items;
    // Example: idle with three finished items, a new item makes the queue just that item; with one
    // still waiting, the new one is appended.
    if (!busy() && runOut) {
        // A finished queue gives way to the new one; only the new items' pictures stay.
        queue.clear();
        // Keeps only the new items' pictures, such as the preview picture submit stored for the
        // item just built.
        QHash<QUuid, QImage> kept;
        for (const QueueItem& item : items) {
            if (const auto found = m_thumbnails.constFind(item.id()); found != m_thumbnails.cend())
                kept.insert(item.id(), *found);
        }
        setThumbnails(kept);
    }
    queue.append(items);
    setItems(queue);
    // Adding items unpauses the queue.
    setPaused(false);
    loadMissingInfo();
    loadThumbnails();
    runNext();
}
