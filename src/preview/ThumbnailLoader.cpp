/*
 * Fetches one thumbnail over plain HTTP(S) within size and time limits and decodes it off the main
 * thread. fetch() makes a loader owned by the context and starts it; start() checks the link,
 * makes a private network manager without cache or cookies, and arms an idle timer, restarted on
 * each network event, and an overall transfer timer. Network signals drive checkHeaders() once,
 * readBody() into a size-capped buffer and replyFinished(), which hands the bytes to decode() on
 * the thread pool. Every outcome goes through finish(), which reports only the first, from the
 * event loop, then deletes the loader.
 */
#include "preview/ThumbnailLoader.h"

#include "bridge/MainThread.h"
#include "preview/PreviewLog.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QThreadPool>
#include <QTimer>

#include <utility>

namespace {

constexpr int maximumRedirects = 10;
// Bounds what the network layer buffers ahead of our own size check.
constexpr qint64 readBufferSize = 512 * 1024;

} // namespace

QPointer<ThumbnailLoader> ThumbnailLoader::fetch(const QString& link, QObject* context, Completion completion,
                                                 Shape shape) {
    // The context is the loader's parent, so deleting the context also deletes a loader still at
    // work.
    Q_ASSERT(context);
    auto* loader = new ThumbnailLoader(context, std::move(completion), std::move(shape));
    loader->start(link);
    // The pointer becomes null once the loader has reported and deleted itself.
    return loader;
}

std::optional<QUrl> ThumbnailLoader::acceptedURL(const QString& link) {
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    // Only http and https, in any letter case.
    if (scheme != u"http" && scheme != u"https")
        return std::nullopt;
    // An empty user part ("http://@host") counts as credentials too.
    if (url.host().isEmpty() || !url.userName().isEmpty() || !url.password().isEmpty() ||
        url.authority(QUrl::FullyEncoded).contains(u'@'))
        return std::nullopt;
    return url;
}

bool ThumbnailLoader::redirectAccepted(const QUrl& from, const QUrl& to) {
    // A redirect target must pass the same checks as the first link.
    if (!acceptedURL(to.toString(QUrl::FullyEncoded)))
        return false;
    const bool secure = from.scheme().compare(u"https", Qt::CaseInsensitive) == 0;
    // https to http is refused; http to https and http to http pass. `from` is the last accepted
    // address, so in a chain http, https, http the last step is refused.
    return !secure || to.scheme().compare(u"https", Qt::CaseInsensitive) == 0;
}

QImage ThumbnailLoader::decodeImage(const QByteArray& bytes) {
    // A copy, because QBuffer needs a non-const array to wrap.
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // Applies the orientation stored in the image, so a rotated photo comes out upright.
    reader.setAutoTransform(true);
    // A picture needing more memory than the limit fails to read and comes back null.
    reader.setAllocationLimit(decodeAllocationLimit);
    QImage image = reader.read();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return {};
    return image;
}

ThumbnailLoader::ThumbnailLoader(QObject* context, Completion completion, Shape shape)
    : QObject(context)
    , m_completion(std::move(completion))
    , m_shape(std::move(shape)) {}

ThumbnailLoader::~ThumbnailLoader() {
    // Deleting the manager aborts its reply; nothing is reported any more.
    m_finished = true;
    if (m_reply)
        m_reply->disconnect(this);
}

void ThumbnailLoader::start(const QString& link) {
    m_link = link;
    const std::optional<QUrl> url = acceptedURL(link);
    if (!url) {
        qCInfo(lcPreview) << "Refused thumbnail" << link << "- not a plain web link";
        // Refused before any network work; finish() still reports later from the event loop, after
        // fetch() has returned.
        finish({.error = ThumbnailError::invalidResponse});
        return;
    }
    m_address = *url;

    // A manager of its own: nothing cached, no cookie jar shared with anyone.
    m_network = new QNetworkAccessManager(this);
    m_network->setCache(nullptr);
    // Each redirect waits until the redirected handler below emits redirectAllowed.
    m_network->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);

    QNetworkRequest request(*url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Cookies and stored credentials are neither sent nor kept.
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
    // One handler for both limits: no network event for idleLimit, or the whole transfer taking
    // more than transferLimit.
    const auto timedOut = [this] {
        qCInfo(lcPreview) << "Refused thumbnail" << m_link << "- timed out";
        finish({.networkError = QNetworkReply::TimeoutError});
    };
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
        // By now the reply's own url() already is the target.
        if (!redirectAccepted(m_address, target)) {
            qCInfo(lcPreview) << "Refused thumbnail" << m_link << "- redirect from" << m_address << "to"
                              << target;
            finish({.error = ThumbnailError::invalidResponse});
            return;
        }
        m_address = target;
        // Lets the reply follow the redirect it is holding back.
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
    // The flag is set before the checks, so a refused answer is never checked again.
    if (m_headersChecked || m_finished)
        return;
    m_headersChecked = true;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // E.g. 204 passes here, 404 or a missing status is refused.
    if (!status.isValid() || status.toInt() < 200 || status.toInt() > 299) {
        qCInfo(lcPreview) << "Refused thumbnail" << m_link << "- status" << status.toInt();
        finish({.error = ThumbnailError::invalidResponse});
        return;
    }
    const QByteArray type = m_reply->rawHeader("Content-Type");
    // Compared in lower case; a missing Content-Type is refused.
    if (!type.toLower().startsWith("image/")) {
        qCInfo(lcPreview) << "Refused thumbnail" << m_link << "- content type" << type;
        finish({.error = ThumbnailError::invalidResponse});
        return;
    }
    const QVariant declared = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // Only the declared length; without one, readBody() counts the bytes.
    if (declared.isValid() && declared.toLongLong() > sizeLimit) {
        qCInfo(lcPreview) << "Refused thumbnail" << m_link << "- declares" << declared.toLongLong()
                          << "bytes";
        finish({.error = ThumbnailError::tooLarge});
    }
}

void ThumbnailLoader::readBody() {
    // Ensures headers are checked before any body byte is kept.
    checkHeaders();
    if (m_finished)
        return;
    while (m_reply->bytesAvailable() > 0) {
        // Read at most one byte past the limit: that byte alone decides.
        const QByteArray chunk = m_reply->read(sizeLimit + 1 - m_bytes.size());
        // Nothing more to read now; the next readyRead continues.
        if (chunk.isEmpty())
            break;
        if (m_bytes.size() + chunk.size() > sizeLimit) {
            qCInfo(lcPreview) << "Refused thumbnail" << m_link << "- more than" << sizeLimit << "bytes";
            finish({.error = ThumbnailError::tooLarge});
            return;
        }
        m_bytes.append(chunk);
    }
}

void ThumbnailLoader::replyFinished() {
    if (m_finished)
        return;
    // Only HTTP answers have a status; others keep m_headersChecked false and are refused below.
    if (m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        checkHeaders();
    if (m_finished)
        return;
    if (m_reply->error() != QNetworkReply::NoError) {
        qCInfo(lcPreview) << "Refused thumbnail" << m_link << "-" << m_reply->errorString();
        finish({.networkError = m_reply->error()});
        return;
    }
    // Collects what arrived after the last readyRead.
    readBody();
    if (m_finished)
        return;
    if (!m_headersChecked) {
        qCInfo(lcPreview) << "Refused thumbnail" << m_link << "- not an HTTP answer";
        finish({.error = ThumbnailError::invalidResponse});
        return;
    }
    // Moves the bytes out, leaving m_bytes empty.
    decode(std::exchange(m_bytes, {}));
}

void ThumbnailLoader::decode(QByteArray bytes) {
    // The transfer is over; only the picture is left to make.
    releaseNetwork();
    const QPointer<ThumbnailLoader> self(this);
    // Shape and link are captured by value, so the pool thread touches nothing of the loader but
    // the QPointer passed on to postToMain.
    QThreadPool::globalInstance()->start([self, bytes = std::move(bytes), shape = m_shape, link = m_link] {
        QImage image = decodeImage(bytes);
        if (image.isNull())
            qCInfo(lcPreview) << "Refused thumbnail" << link << "- not a readable image";
        else if (shape)
            image = shape(image);
        postToMain(self, [bytes, image](ThumbnailLoader* loader) {
            // A cancel while decoding has reported already; finish() ignores this.
            loader->finish({.bytes = bytes, .image = image});
        });
    });
}

void ThumbnailLoader::cancel() {
    // Goes through finish(), so a cancel after any other outcome does nothing.
    finish({.cancelled = true});
}

void ThumbnailLoader::releaseNetwork() {
    if (m_idleTimer)
        m_idleTimer->stop();
    if (m_transferTimer)
        m_transferTimer->stop();
    if (m_reply) {
        // Disconnected before deletion, so no signal of the dying reply reaches the handlers.
        m_reply->disconnect(this);
        // Deleting the reply drops its connection quietly; abort() would race
        // with the error that the network thread may already have queued.
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    m_bytes.clear();
}

void ThumbnailLoader::finish(Result result) {
    // The first outcome wins; every later one returns here.
    if (m_finished)
        return;
    m_finished = true;
    releaseNetwork();
    // Always report from the event loop, through the application object: the
    // caller may be inside fetch() or a network signal, and may delete this
    // fetch or its context in the completion.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self = QPointer<ThumbnailLoader>(this), result = std::move(result)] {
            if (!self)
                return;
            // Moved out first, so the completion runs at most once and can run even if it deletes
            // this loader or its context.
            Completion completion = std::exchange(self->m_completion, nullptr);
            self->deleteLater();
            if (completion)
                completion(result);
        },
        Qt::QueuedConnection);
}
