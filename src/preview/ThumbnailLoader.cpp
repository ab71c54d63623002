#include "preview/ThumbnailLoader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>

#include <utility>

namespace {

constexpr int maximumRedirects = 10;
// Bounds what the network layer buffers ahead of our own size check.
constexpr qint64 readBufferSize = 512 * 1024;

} // namespace

QPointer<ThumbnailLoader> ThumbnailLoader::fetch(const QString& link, QObject* context,
                                                 Completion completion) {
    Q_ASSERT(context);
    auto* loader = new ThumbnailLoader(context, std::move(completion));
    loader->start(link);
    return loader;
}

std::optional<QUrl> ThumbnailLoader::acceptedURL(const QString& link) {
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        return std::nullopt;
    // An empty user part ("http://@host") counts as credentials too.
    if (url.host().isEmpty() || !url.userName().isEmpty() || !url.password().isEmpty() ||
        url.authority(QUrl::FullyEncoded).contains(u'@'))
        return std::nullopt;
    return url;
}

QImage ThumbnailLoader::decodeImage(const QByteArray& bytes) {
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(decodeAllocationLimit);
    QImage image = reader.read();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return {};
    return image;
}

ThumbnailLoader::ThumbnailLoader(QObject* context, Completion completion)
    : QObject(context)
    , m_completion(std::move(completion)) {}

ThumbnailLoader::~ThumbnailLoader() {
    // Deleting the manager aborts its reply; nothing is reported any more.
    m_finished = true;
    if (m_reply)
        m_reply->disconnect(this);
}

void ThumbnailLoader::start(const QString& link) {
    const std::optional<QUrl> url = acceptedURL(link);
    if (!url) {
        finish({.error = ThumbnailError::invalidResponse});
        return;
    }

    // A manager of its own: nothing cached, no cookie jar shared with anyone.
    m_network = new QNetworkAccessManager(this);
    m_network->setCache(nullptr);
    m_network->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);

    QNetworkRequest request(*url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setMaximumRedirectsAllowed(maximumRedirects);

    m_idleTimer = new QTimer(this);
    m_idleTimer->setSingleShot(true);
    m_idleTimer->setInterval(idleLimit);
    m_transferTimer = new QTimer(this);
    m_transferTimer->setSingleShot(true);
    m_transferTimer->setInterval(transferLimit);
    const auto timedOut = [this] { finish({.networkError = QNetworkReply::TimeoutError}); };
    connect(m_idleTimer, &QTimer::timeout, this, timedOut);
    connect(m_transferTimer, &QTimer::timeout, this, timedOut);

    m_reply = m_network->get(request);
    m_reply->setReadBufferSize(readBufferSize);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        m_idleTimer->start();
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A redirect that will be followed is not the answer yet.
        if (status >= 300 && status < 400 && m_reply->hasRawHeader("Location"))
            return;
        checkHeaders();
    });
    connect(m_reply, &QNetworkReply::redirected, this, [this](const QUrl& target) {
        m_idleTimer->start();
        const bool downgrade = m_reply->url().scheme().compare(u"https", Qt::CaseInsensitive) == 0 &&
                               target.scheme().compare(u"https", Qt::CaseInsensitive) != 0;
        if (downgrade || !acceptedURL(target.toString(QUrl::FullyEncoded))) {
            finish({.error = ThumbnailError::invalidResponse});
            return;
        }
        Q_EMIT m_reply->redirectAllowed();
    });
    connect(m_reply, &QNetworkReply::readyRead, this, [this] {
        m_idleTimer->start();
        readBody();
    });
    connect(m_reply, &QNetworkReply::finished, this, [this] { replyFinished(); });
    m_idleTimer->start();
    m_transferTimer->start();
}

void ThumbnailLoader::checkHeaders() {
    if (m_headersChecked || m_finished)
        return;
    m_headersChecked = true;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || status.toInt() < 200 || status.toInt() > 299) {
        finish({.error = ThumbnailError::invalidResponse});
        return;
    }
    if (!m_reply->rawHeader("Content-Type").toLower().startsWith("image/")) {
        finish({.error = ThumbnailError::invalidResponse});
        return;
    }
    const QVariant declared = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (declared.isValid() && declared.toLongLong() > sizeLimit)
        finish({.error = ThumbnailError::tooLarge});
}

void ThumbnailLoader::readBody() {
    checkHeaders();
    if (m_finished)
        return;
    while (m_reply->bytesAvailable() > 0) {
        // Read at most one byte past the limit: that byte alone decides.
        const QByteArray chunk = m_reply->read(sizeLimit + 1 - m_bytes.size());
        if (chunk.isEmpty())
            break;
        if (m_bytes.size() + chunk.size() > sizeLimit) {
            finish({.error = ThumbnailError::tooLarge});
            return;
        }
        m_bytes.append(chunk);
    }
}

void ThumbnailLoader::replyFinished() {
    if (m_finished)
        return;
    if (m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        checkHeaders();
    if (m_finished)
        return;
    if (m_reply->error() != QNetworkReply::NoError) {
        finish({.networkError = m_reply->error()});
        return;
    }
    readBody();
    if (m_finished)
        return;
    if (!m_headersChecked) {
        finish({.error = ThumbnailError::invalidResponse});
        return;
    }
    finish({.bytes = std::exchange(m_bytes, {})});
}

void ThumbnailLoader::cancel() {
    finish({.cancelled = true});
}

void ThumbnailLoader::finish(Result result) {
    if (m_finished)
        return;
    m_finished = true;
    if (m_idleTimer)
        m_idleTimer->stop();
    if (m_transferTimer)
        m_transferTimer->stop();
    if (m_reply) {
        m_reply->disconnect(this);
        // Deleting the reply drops its connection quietly; abort() would race
        // with the error that the network thread may already have queued.
        m_reply->deleteLater();
    }
    m_bytes.clear();
    // Always report from the event loop, through the application object: the
    // caller may be inside fetch() or a network signal, and may delete this
    // fetch or its context in the completion.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self = QPointer<ThumbnailLoader>(this), result = std::move(result)] {
            if (!self)
                return;
            Completion completion = std::exchange(self->m_completion, nullptr);
            self->deleteLater();
            if (completion)
                completion(result);
        },
        Qt::QueuedConnection);
}
