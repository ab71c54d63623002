/*
 * Produces the preview for the link field. schedule() clears what is shown and, for a valid link,
 * arms the single-shot debounce timer, whose timeout calls load() with the generation token
 * current at that moment. load() starts the backend in a fresh UUID-named folder under the
 * archive; its output lines and exit status reach receive() and finished() through postToMain,
 * tagged with that token. receive() turns a "preview" event into metadata and starts fetchImage(),
 * which tries the thumbnails in order until one decodes. stopWork() replaces the generation, so
 * anything still carrying the old token is dropped when it arrives.
 */
#include "preview/PreviewStore.h"

#include "bridge/AppFolders.h"
#include "bridge/BackendEvent.h"
#include "bridge/DownloadFiles.h"
#include "bridge/LinkError.h"
#include "bridge/MainThread.h"
#include "bridge/ProcessRunner.h"
#include "preview/PreviewLog.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Status the runner reports for a run that was asked to stop.
constexpr int stoppedStatus = 130;

// Run folders are named by an upper-case UUID; nothing else in the archive is ours to remove.
const QRegularExpression& runFolderPattern() {
    // Upper-case hex in 8-4-4-4-12 groups, exactly as load() names its folders; lower-case names
    // never match and are left alone.
    static const QRegularExpression pattern(u"^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"_s);
    return pattern;
}

} // namespace

PreviewStore::PreviewStore(std::optional<QString> backend, bool enabled, std::optional<QString> archive,
                           QObject* parent)
    : QObject(parent)
    , detectToolchain([](const std::optional<QString>& script) { return Toolchain::detect(script); })
    , m_backend(std::move(backend))
    , m_enabled(enabled)
    , m_archive(archive ? *archive : AppFolders::support() + u"/Previews"_s)
    , m_debounce(new QTimer(this)) {
    m_debounce->setSingleShot(true);
    // m_generation is read when the timer fires, not when it was armed.
    connect(m_debounce, &QTimer::timeout, this, [this] { load(m_generation); });

    // Old run folders go in the background, like the download's work folders; nobody waits for it.
    QThread* cleanup =
        QThread::create([archive = m_archive] { cleanArchive(archive, DownloadFiles::keepOriginals); });
    connect(cleanup, &QThread::finished, cleanup, &QObject::deleteLater);
    cleanup->start(QThread::LowestPriority);
}

void PreviewStore::cleanArchive(const QString& archive, double olderThan) {
    // In doubles: any age (also an infinite one) compares without an overflowing cast.
    const double cutoff = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) - olderThan * 1000.0;
    const QFileInfoList entries =
        QDir(archive).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        // A link is never a run folder, and removing it recursively would reach its target.
        if (entry.isSymLink() || !entry.isDir() || !runFolderPattern().match(entry.fileName()).hasMatch())
            continue;
        const QDateTime modified = entry.lastModified();
        // Written as !(a < cutoff) so a NaN cutoff also removes nothing.
        if (!modified.isValid() || !(static_cast<double>(modified.toMSecsSinceEpoch()) < cutoff))
            continue;
        // A failed removal is logged and the loop goes on with the next folder.
        if (!QDir(entry.absoluteFilePath()).removeRecursively())
            qCInfo(lcPreview) << "Could not remove the old preview folder" << entry.absoluteFilePath();
    }
}

PreviewStore::~PreviewStore() {
    // Quietly: views may already be going away, so no change is announced.
    stopWork();
}

void PreviewStore::stopWork() {
    // A new generation first, so every result already queued for the old one is dropped on
    // arrival.
    m_generation = QUuid::createUuid();
    m_debounce->stop();
    if (m_imageTask)
        m_imageTask->cancel();
    // The loader deletes itself after reporting; the pointer is cleared now so a later cancel has
    // nothing to reach.
    m_imageTask = nullptr;
    if (m_runner)
        m_runner->cancel();
    // Destroying the runner makes running() false.
    m_runner.reset();
}

void PreviewStore::cancel() {
    stopWork();
    // Unlike stopWork(), also clears both loading flags, with their change signals.
    setLoading(false);
    setImageLoading(false);
}

void PreviewStore::schedule(const QString& link, BrowserSession browser, bool immediately) {
    cancel();
    setMetadata(std::nullopt);
    setImage(std::nullopt);
    setErrorMessage(std::nullopt);
    m_lastError.reset();

    QString source;
    try {
        // validatedURL throws LinkError for a bad link; source then stays empty.
        source = DownloadFiles::validatedURL(link);
    } catch (const LinkError&) {
        // An invalid link simply has no preview; the field shows no error for it.
    }
    setSource(source);
    m_browser = browser;
    // A disabled store or an invalid link ends here: the fields are cleared and the source is set,
    // but nothing loads.
    if (!m_enabled || m_source.isEmpty())
        return;

    // loading is already true during the debounce wait, not just while the process runs.
    setLoading(true);
    // The timer runs on the main loop; cancel() stops it and starts a new
    // generation, so a start that fires always belongs to the current one.
    m_debounce->start(immediately ? std::chrono::milliseconds(0) : debounceDelay);
}

void PreviewStore::retry() {
    // Uses the validated source, not the typed text; an empty source just clears and stops in
    // schedule().
    schedule(m_source, m_browser, true);
}

void PreviewStore::load(const QUuid& token) {
    if (token != m_generation)
        return;
    // Falls back to Toolchain::detect when detectToolchain has been set to an empty function.
    const std::optional<Toolchain> tools =
        detectToolchain ? detectToolchain(m_backend) : Toolchain::detect(m_backend);
    if (!tools) {
        setLoading(false);
        setErrorMessage(tr("The download engine is missing."));
        return;
    }
    // An upper-case UUID, matching runFolderPattern, so cleanArchive() may remove this folder
    // later.
    const QString work = m_archive + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (!QDir().mkpath(work)) {
        setLoading(false);
        setErrorMessage(tr("The video preview could not be fetched. Try again."));
        return;
    }

    QStringList arguments = tools->arguments(m_source, DownloadMode::maxQuality, work, m_browser, false);
    arguments.append(u"--preview"_s);
    // The callbacks capture a QPointer to the store plus the token; each posts its work through
    // postToMain instead of calling the store directly.
    const QPointer<PreviewStore> self(this);
    m_runner = std::make_unique<ProcessRunner>();
    m_runner->run(
        tools->python, arguments, tools->environment,
        [self, token](const QString& line) {
            postToMain(self, [line, token](PreviewStore* store) { store->receive(line, token); });
        },
        [self, token](int status) {
            postToMain(self, [status, token](PreviewStore* store) { store->finished(status, token); });
        });
}

void PreviewStore::receive(const QString& line, const QUuid& token) {
    if (token != m_generation) {
        qCInfo(lcPreview) << "Dropped a line of an overtaken preview run:" << line;
        return;
    }
    const std::optional<BackendEvent> event = BackendEvent::decode(line);
    if (!event) {
        qCInfo(lcPreview) << "Unexpected preview output:" << line;
        return;
    }
    // Only the last error line is kept; finished() reads it when no metadata came.
    if (event->event == u"error") {
        m_lastError = event->message;
        return;
    }
    // Other events are ignored.
    if (event->event != u"preview")
        return;
    // The same line is decoded a second time, now as the full preview record.
    const std::optional<VideoMetadata> metadata = VideoMetadata::decode(line);
    if (!metadata) {
        qCInfo(lcPreview) << "Unexpected preview output, not a preview record:" << line;
        return;
    }
    setMetadata(metadata);
    // loading turns off as soon as metadata is shown, while the process may still be running.
    setLoading(false);
    fetchImage(metadata->thumbnails, token);
}

void PreviewStore::finished(int status, const QUuid& token) {
    if (token != m_generation) {
        qCInfo(lcPreview) << "Dropped the end of an overtaken preview run, status" << status;
        return;
    }
    // The run is over: running() becomes false.
    m_runner.reset();
    setLoading(false);
    // Shown metadata, or a run stopped on request (status 130), needs no error message.
    if (m_metadata || status == stoppedStatus)
        return;
    // A keyword check on the lower-cased last error, e.g. "ERROR: Private video" contains
    // "private" and gives the login hint; no error line at all gives the general message.
    const QString text = m_lastError.value_or(QString()).toLower();
    if (text.contains(u"login") || text.contains(u"sign in") || text.contains(u"private"))
        setErrorMessage(tr("This video may require a browser login. Choose it in More options."));
    else
        setErrorMessage(
            tr("No preview available. You can still try downloading or fetch the preview again."));
}

void PreviewStore::fetchImage(const QStringList& thumbnails, const QUuid& token) {
    // A second "preview" event of the same run replaces the first one's fetch.
    if (m_imageTask)
        m_imageTask->cancel();
    m_imageTask = nullptr;
    // No thumbnails: imageLoading goes off and the image stays empty.
    if (thumbnails.isEmpty()) {
        setImageLoading(false);
        return;
    }
    setImageLoading(true);
    fetchNextImage(thumbnails, 0, token);
}

void PreviewStore::fetchNextImage(const QStringList& thumbnails, qsizetype index, const QUuid& token) {
    // Every thumbnail failed: no image, and imageLoading goes off.
    if (index >= thumbnails.size()) {
        m_imageTask = nullptr;
        setImageLoading(false);
        return;
    }
    m_imageTask = ThumbnailLoader::fetch(
        thumbnails.at(index), this, [this, thumbnails, index, token](const ThumbnailLoader::Result& result) {
            // Cancelled or overtaken: whoever did that has already reset the fields.
            if (result.cancelled || token != m_generation) {
                qCInfo(lcPreview) << "Dropped the picture of an overtaken preview" << thumbnails.at(index);
                return;
            }
            // A null image counts as a failure, so the next thumbnail is tried.
            if (result.succeeded() && !result.image.isNull()) {
                m_imageTask = nullptr;
                setImage(result.image);
                setImageLoading(false);
                return;
            }
            // E.g. three thumbnails where the first answers 404: the fetch moves on to index 1
            // with the same token.
            fetchNextImage(thumbnails, index + 1, token);
        });
}

void PreviewStore::setMetadata(const std::optional<VideoMetadata>& metadata) {
    // Each setter emits only on a real change, so repeated clears in schedule() send no signals.
    if (m_metadata == metadata)
        return;
    m_metadata = metadata;
    Q_EMIT metadataChanged();
}

void PreviewStore::setImage(const std::optional<QImage>& image) {
    if (m_image == image)
        return;
    m_image = image;
    Q_EMIT imageChanged();
}

void PreviewStore::setLoading(bool loading) {
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

void PreviewStore::setImageLoading(bool imageLoading) {
    if (m_imageLoading == imageLoading)
        return;
    m_imageLoading = imageLoading;
    Q_EMIT imageLoadingChanged();
}

void PreviewStore::setErrorMessage(const std::optional<QString>& errorMessage) {
    if (m_errorMessage == errorMessage)
        return;
    m_errorMessage = errorMessage;
    Q_EMIT errorMessageChanged();
}

void PreviewStore::setSource(const QString& source) {
    if (m_source == source)
        return;
    m_source = source;
    Q_EMIT sourceChanged();
}
