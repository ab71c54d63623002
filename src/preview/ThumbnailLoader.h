#pragma once

#include <QByteArray>
#include <QImage>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QTimer;

// Why a thumbnail was refused. Never shown to the user: callers try the next link.
enum class ThumbnailError {
    invalidResponse, // the link, or the server's answer, is not acceptable
    tooLarge,        // the image is larger than ThumbnailLoader::sizeLimit
};

// Fetches the bytes of one thumbnail image: plain http(s) links only, no
// cache, no cookies, short time limits, image content only, at most 8 MiB.
// Each fetch has its own network manager, so fetches share nothing.
//
//     ThumbnailLoader::fetch(link, this, [](const ThumbnailLoader::Result& r) {
//         if (r.succeeded())
//             use(ThumbnailLoader::decodeImage(r.bytes));
//     });
class ThumbnailLoader final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ThumbnailLoader)

public:
    // Exactly one of: bytes (success), a refusal, a network error, or cancelled.
    struct Result {
        QByteArray bytes{};
        std::optional<ThumbnailError> error{};
        // The network layer's error, passed through (time limits give TimeoutError).
        QNetworkReply::NetworkError networkError = QNetworkReply::NoError;
        bool cancelled = false;

        [[nodiscard]] bool succeeded() const {
            return !error && networkError == QNetworkReply::NoError && !cancelled;
        }
        bool operator==(const Result&) const = default;
    };
    using Completion = std::function<void(const Result& result)>;

    static constexpr qint64 sizeLimit = 8 * 1024 * 1024;
    static constexpr std::chrono::milliseconds idleLimit{12000};     // without any data arriving
    static constexpr std::chrono::milliseconds transferLimit{18000}; // for the whole transfer
    // Decoding refuses images that would need more memory than this (in MiB).
    static constexpr int decodeAllocationLimit = 128;

    // Starts fetching `link` at once. The fetch is a child of `context` and
    // calls `completion` exactly once, on the main thread and never before
    // fetch() returns (a refused link reports on the next event loop turn).
    // It deletes itself after reporting; deleting it (or its context) earlier
    // aborts it without a report. `context` must not be null.
    static QPointer<ThumbnailLoader> fetch(const QString& link, QObject* context, Completion completion);

    // The link as a fetchable URL: parses, scheme http or https (any case),
    // a host, no user name or password. Nothing otherwise.
    static std::optional<QUrl> acceptedURL(const QString& link);

    // Decodes image bytes (any format Qt's plugins read, WebP included) with an
    // allocation limit. A null image when decoding fails or the size is empty.
    static QImage decodeImage(const QByteArray& bytes);

    ~ThumbnailLoader() override;

    // Aborts the transfer and reports `cancelled` (asynchronously). No effect once finished.
    void cancel();
    [[nodiscard]] bool isFinished() const { return m_finished; }

private:
    ThumbnailLoader(QObject* context, Completion completion);
    void start(const QString& link);
    void checkHeaders();
    void readBody();
    void replyFinished();
    void finish(Result result);

    Completion m_completion;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QTimer* m_idleTimer = nullptr;
    QTimer* m_transferTimer = nullptr;
    QByteArray m_bytes;
    bool m_headersChecked = false;
    bool m_finished = false;
};
