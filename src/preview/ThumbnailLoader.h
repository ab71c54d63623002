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

// Fetches one thumbnail image: plain http(s) links only, no cache, no
// cookies, short time limits, image content only, at most 8 MiB. The
// network work happens on the network manager's side, and decoding (plus the
// caller's shaping, such as a crop) on the thread pool, so the main thread
// only ever receives the finished picture. Each fetch has its own network
// manager, so fetches share nothing.
//
//     ThumbnailLoader::fetch(link, this, [this](const ThumbnailLoader::Result& r) {
//         if (!r.image.isNull())
//             show(r.image);
//     }, [](const QImage& decoded) { return decoded.scaledToWidth(320, Qt::SmoothTransformation); });
class ThumbnailLoader final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ThumbnailLoader)

public:
    // Exactly one of: bytes (success, with their picture when they are one), a
    // refusal, a network error, or cancelled.
    struct Result {
        QByteArray bytes{};
        // The bytes decoded and shaped; null when they are not a readable image.
        QImage image{};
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
    // Turns the decoded picture into the one the caller keeps. Runs on a
    // pool thread: it must not touch anything but its argument.
    using Shape = std::function<QImage(const QImage& decoded)>;

    static constexpr qint64 sizeLimit = 8 * 1024 * 1024;
    static constexpr std::chrono::milliseconds idleLimit{12000};     // without any data arriving
    static constexpr std::chrono::milliseconds transferLimit{18000}; // for the whole transfer
    // Decoding refuses images that would need more memory than this (in MiB).
    static constexpr int decodeAllocationLimit = 128;

    // Starts fetching `link` at once. The fetch is a child of `context` and
    // calls `completion` exactly once, on the main thread and never before
    // fetch() returns (a refused link reports on the next event loop turn).
    // It deletes itself after reporting; deleting it (or its context) earlier
    // aborts it without a report. `context` must not be null. The picture
    // in the result has gone through `shape` when one is given.
    static QPointer<ThumbnailLoader> fetch(const QString& link, QObject* context, Completion completion,
                                           Shape shape = {});

    // The link as a fetchable URL: parses, scheme http or https (any case),
    // a host, no user name or password. Nothing otherwise.
    static std::optional<QUrl> acceptedURL(const QString& link);

    // Whether a redirect from `from` to `to` may be followed: the target must
    // be acceptable itself, and a secure address never hands over to a plain one.
    static bool redirectAccepted(const QUrl& from, const QUrl& to);

    // Decodes image bytes (any format Qt's plugins read, WebP included) with an
    // allocation limit. A null image when decoding fails or the size is empty.
    static QImage decodeImage(const QByteArray& bytes);

    ~ThumbnailLoader() override;

    // Aborts the transfer and reports `cancelled` (asynchronously). No effect once finished.
    void cancel();
    [[nodiscard]] bool isFinished() const { return m_finished; }

private:
    ThumbnailLoader(QObject* context, Completion completion, Shape shape);
    void start(const QString& link);
    void checkHeaders();
    void readBody();
    void replyFinished();
    void decode(QByteArray bytes);
    void releaseNetwork();
    void finish(Result result);

    Completion m_completion;
    Shape m_shape;
    QString m_link;
    // Where the last hop went: a redirect is judged against it, not against the reply's own address.
    QUrl m_address;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QTimer* m_idleTimer = nullptr;
    QTimer* m_transferTimer = nullptr;
    QByteArray m_bytes;
    bool m_headersChecked = false;
    bool m_finished = false;
};
