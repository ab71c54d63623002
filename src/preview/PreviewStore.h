#pragma once

#include "bridge/BrowserSession.h"
#include "bridge/Toolchain.h"
#include "preview/ThumbnailLoader.h"
#include "preview/VideoMetadata.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ProcessRunner;
class QTimer;

// Metadata and a thumbnail for the link in the link field. Waits until the
// link has been stable for a moment, runs the backend once with "--preview",
// then fetches the first usable thumbnail. Every new link cancels the work
// under way; late results of older work carry an old generation token and
// are dropped. Main thread only.
class PreviewStore final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreviewStore)
    Q_PROPERTY(std::optional<VideoMetadata> metadata READ metadata NOTIFY metadataChanged)
    Q_PROPERTY(std::optional<QImage> image READ image NOTIFY imageChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool imageLoading READ imageLoading NOTIFY imageLoadingChanged)
    Q_PROPERTY(std::optional<QString> errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(QString source READ source NOTIFY sourceChanged)
    Q_PROPERTY(bool hasLink READ hasLink NOTIFY sourceChanged)

public:
    using ToolchainDetector = std::function<std::optional<Toolchain>(const std::optional<QString>& backend)>;

    static constexpr std::chrono::milliseconds debounceDelay{750};

    // `archive` holds one work folder per run; by default the support folder's "Previews".
    explicit PreviewStore(std::optional<QString> backend = std::nullopt, bool enabled = true,
                          std::optional<QString> archive = std::nullopt, QObject* parent = nullptr);
    ~PreviewStore() override;

    [[nodiscard]] const std::optional<VideoMetadata>& metadata() const { return m_metadata; }
    [[nodiscard]] const std::optional<QImage>& image() const { return m_image; }
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool imageLoading() const { return m_imageLoading; }
    [[nodiscard]] const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    [[nodiscard]] const QString& source() const { return m_source; }
    [[nodiscard]] bool hasLink() const { return !m_source.isEmpty(); }

    [[nodiscard]] const std::optional<QString>& backend() const { return m_backend; }
    [[nodiscard]] bool enabled() const { return m_enabled; }
    [[nodiscard]] const QString& archive() const { return m_archive; }
    [[nodiscard]] BrowserSession browser() const { return m_browser; }
    [[nodiscard]] const QUuid& generation() const { return m_generation; }
    // A preview process runs whose end has not been handled yet.
    [[nodiscard]] bool running() const { return m_runner != nullptr; }

    // Starts over for `link`: clears what is shown and, for a valid link,
    // starts a preview after debounceDelay (at once when `immediately`).
    void schedule(const QString& link, BrowserSession browser, bool immediately);
    // The same link again, at once.
    void retry();
    // Stops the pending start, the preview process and the thumbnail fetch.
    void cancel();

    // Finds the runtime for each run; Toolchain::detect by default (tests inject fixtures).
    ToolchainDetector detectToolchain;

    // Removes the run folders in `archive` last modified more than `olderThan`
    // seconds ago; nothing else there is touched. Never throws. The store
    // does this for its archive in the background when it is made.
    static void cleanArchive(const QString& archive, double olderThan);

Q_SIGNALS:
    void metadataChanged();
    void imageChanged();
    void loadingChanged();
    void imageLoadingChanged();
    void errorMessageChanged();
    void sourceChanged();

private:
    void load(const QUuid& token);
    void receive(const QString& line, const QUuid& token);
    void finished(int status, const QUuid& token);
    void fetchImage(const QStringList& thumbnails, const QUuid& token);
    void fetchNextImage(const QStringList& thumbnails, qsizetype index, const QUuid& token);
    void stopWork();

    void setMetadata(const std::optional<VideoMetadata>& metadata);
    void setImage(const std::optional<QImage>& image);
    void setLoading(bool loading);
    void setImageLoading(bool imageLoading);
    void setErrorMessage(const std::optional<QString>& errorMessage);
    void setSource(const QString& source);

    std::optional<VideoMetadata> m_metadata;
    std::optional<QImage> m_image;
    bool m_loading = false;
    bool m_imageLoading = false;
    std::optional<QString> m_errorMessage;
    QString m_source;
    std::optional<QString> m_backend;
    bool m_enabled = true;
    QString m_archive;
    QUuid m_generation = QUuid::createUuid();
    BrowserSession m_browser = BrowserSession::none;
    QTimer* m_debounce = nullptr;
    QPointer<ThumbnailLoader> m_imageTask;
    std::unique_ptr<ProcessRunner> m_runner;
    std::optional<QString> m_lastError;
};
