#include "queue/DownloadStore.h"

#include "bridge/AppFolders.h"
#include "bridge/DownloadFiles.h"
#include "bridge/LinkError.h"
#include "bridge/ProcessRunner.h"
#include "preview/PreviewStore.h"
#include "preview/ThumbnailLoader.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QSettings>
#include <QThread>

using namespace Qt::StringLiterals;

const QString DownloadStore::folderChooserTitle = u"Where would you like to save the download?"_s;
const QString DownloadStore::folderChooserConfirm = u"Choose this folder"_s;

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
    , m_status(u"Ready for your link"_s)
    , m_detectToolchain(std::move(detectToolchain))
    , m_backend(std::move(backend))
    , m_defaults(defaults)
    , m_temporaryRoot(temporaryRoot.value_or(DownloadFiles::temporaryRoot())) {
    if (!m_defaults) {
        m_ownDefaults = std::make_unique<QSettings>(u"Tapewell"_s, u"Tapewell"_s);
        m_defaults = m_ownDefaults.get();
    }
    if (!m_detectToolchain)
        m_detectToolchain = [](const std::optional<QString>& script) { return Toolchain::detect(script); };

    clipboardText = []() -> std::optional<QString> {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return std::nullopt;
        const QString text = QGuiApplication::clipboard()->text();
        return text.isEmpty() ? std::nullopt : std::optional(text);
    };
    beep = [] {};
    confirmPlaylist = [](const PlaylistOffer&) { return PlaylistChoice::single; };
    replyToQuit = [](bool proceed) {
        if (proceed && QCoreApplication::instance())
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                      Qt::QueuedConnection);
    };

    m_preview = new PreviewStore(m_backend, automaticPreview, std::nullopt, this);
    m_preview->detectToolchain = m_detectToolchain;

    const QVariant savedFolder = m_defaults->value(destinationKey);
    if (savedFolder.typeId() == QMetaType::QString && !savedFolder.toString().isEmpty())
        m_destination = savedFolder.toString();
    else
        m_destination = AppFolders::downloads();

    const QVariant savedMode = m_defaults->value(modeKey);
    m_mode = DownloadMode::restored(
        savedMode.typeId() == QMetaType::QString ? std::optional(savedMode.toString()) : std::nullopt);
    m_defaults->setValue(modeKey, m_mode.rawValue());

    m_tools = detect();
    refreshDerived();

    // Old work folders go in the background; the store never waits for it.
    const QString root = m_temporaryRoot;
    QThread* cleanup =
        QThread::create([root] { DownloadFiles::cleanTemporary(root, DownloadFiles::keepOriginals); });
    connect(cleanup, &QThread::finished, cleanup, &QObject::deleteLater);
    cleanup->start(QThread::LowestPriority);
}

DownloadStore::~DownloadStore() {
    // Children must not outlive the model that would have handled their end.
    for (const auto* runner : {&m_runner, &m_listRunner, &m_infoRunner}) {
        if (*runner)
            (*runner)->cancel();
    }
}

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
    if (m_stopping || !m_tools)
        return false;
    return !trimmed(m_link).isEmpty() || (!m_busy && waiting() > 0);
}

bool DownloadStore::showsQueue() const {
    return m_items.size() >= 2 && (m_busy || m_reading || trimmed(m_link).isEmpty());
}

void DownloadStore::refreshDerived() {
    Derived now{waiting(), activeItem(), toolsAvailable(), canStart(), showsQueue(), queueSummary()};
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
    if (m_link == link)
        return;
    m_link = link;
    Q_EMIT linkChanged();
    refreshDerived();
    if (!m_busy && !m_holdPreview)
        m_preview->schedule(m_link, m_browser, false);
}

void DownloadStore::setBrowser(BrowserSession browser) {
    if (m_browser == browser)
        return;
    m_browser = browser;
    Q_EMIT browserChanged();
    if (!m_busy)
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

void DownloadStore::setBusy(bool busy) {
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
    refreshDerived();
}

void DownloadStore::setStopping(bool stopping) {
    if (m_stopping == stopping)
        return;
    m_stopping = stopping;
    Q_EMIT stoppingChanged();
    refreshDerived();
}

void DownloadStore::setReading(bool reading) {
    if (m_reading == reading)
        return;
    m_reading = reading;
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
    refreshDerived();
}

void DownloadStore::setThumbnails(const QHash<QUuid, QImage>& thumbnails) {
    if (m_thumbnails == thumbnails)
        return;
    m_thumbnails = thumbnails;
    Q_EMIT thumbnailsChanged();
}

void DownloadStore::setTools(const std::optional<Toolchain>& tools) {
    m_tools = tools;
    refreshDerived();
}

// MARK: operations for the window

void DownloadStore::paste() {
    const std::optional<QString> text = clipboardText ? clipboardText() : std::nullopt;
    if (!text || text->isEmpty())
        return;
    setLink(trimmed(*text));
}

void DownloadStore::add(const QString& text) {
    submit(text, false);
}

void DownloadStore::chooseFolder() {
    if (!folderChooser)
        return;
    const QPointer<DownloadStore> self(this);
    folderChooser(FolderRequest{folderChooserTitle, folderChooserConfirm, m_destination},
                  [self](const std::optional<QString>& folder) {
                      if (!self || !folder || folder->isEmpty())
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
        url = DownloadFiles::validatedURL(text);
    } catch (const LinkError& error) {
        if (!m_busy && !m_reading) {
            setErrorMessage(error.errorDescription());
            setStatus(u"Download not started"_s);
        } else {
            appendDetail(u"Not added to the queue (not a link): "_s + text);
            if (beep)
                beep();
        }
        return;
    }

    setTools(detect());
    if (!m_tools) {
        setErrorMessage(LinkError(LinkError::missingTools).errorDescription());
        setStatus(u"Download not started"_s);
        return;
    }

    QueueItem item(url, url, QString(), std::nullopt, std::nullopt, m_mode, m_browser, m_destination,
                   keepAV1Setting());
    std::optional<qint64> playlistCount;
    const std::optional<VideoMetadata>& metadata = m_preview->metadata();
    if (m_preview->source() == url && metadata) {
        item.title = metadata->title;
        item.creator = metadata->creator.isEmpty() ? metadata->site : metadata->creator;
        item.duration = metadata->duration;
        item.hasInfo = true;
        if (const std::optional<QImage>& image = m_preview->image()) {
            QHash<QUuid, QImage> thumbnails = m_thumbnails;
            thumbnails.insert(item.id(), queueThumbnail(*image));
            setThumbnails(thumbnails);
        }
        playlistCount = metadata->playlistCount;
    }

    if (fromField) {
        m_holdPreview = true;
        setLink(QString());
        m_holdPreview = false;
    }

    if (mightBePlaylist(url) || (playlistCount && *playlistCount >= 2))
        readPlaylist(item);
    else
        enqueue({item});
}

void DownloadStore::enqueue(const QList<QueueItem>& items) {
    if (items.isEmpty())
        return;
    const bool runOut = std::none_of(m_items.cbegin(), m_items.cend(), [](const QueueItem& item) {
        return item.state == QueueItem::State::waiting || item.state == QueueItem::State::active;
    });
    QList<QueueItem> queue = m_items;
    if (!m_busy && runOut) {
        // A finished queue gives way to the new one; only the new items' pictures stay.
        queue.clear();
        QHash<QUuid, QImage> kept;
        for (const QueueItem& item : items) {
            if (const auto found = m_thumbnails.constFind(item.id()); found != m_thumbnails.cend())
                kept.insert(item.id(), *found);
        }
        setThumbnails(kept);
    }
    queue.append(items);
    setItems(queue);
    setPaused(false);
    loadMissingInfo();
    loadThumbnails();
    runNext();
}
