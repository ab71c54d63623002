/*
 * Tests ThumbnailLoader from the outside: which links it takes, how it judges a reply by status,
 * content type, size and redirect chain, and how cancelling, losing the context, stalling,
 * cookies, decoding and shaping behave. Plain HTTP cases run against LoopbackServer. HTTPS chains
 * use the local SecureServer, whose certificate initTestCase makes with openssl and adds to the
 * process's default TLS setup; those cases skip when that fails. Helpers build PNG bytes by hand
 * so decoding cases can pick exact pixel sizes cheaply. Most fetches are driven through the event
 * loop by fetchNow until the callback fires.
 */
#include "LoopbackServer.h"
#include "TestMain.h"
#include "preview/ThumbnailLoader.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtEndian>

#include <atomic>

using namespace Qt::StringLiterals;

// Registers Response as a metatype so QTest data tables can carry it through addColumn and QFETCH.
Q_DECLARE_METATYPE(LoopbackServer::Response)

namespace {

// The loader's own size limit, so the boundary rows follow it whatever its value.
constexpr qint64 limit = ThumbnailLoader::sizeLimit;

// Returns an empty array when Qt has no writer for the format, which decodeImage turns into an
// "encoder missing" failure rather than a confusing decode result.
QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    return writer.write(image) ? bytes : QByteArray();
}

QByteArray smallPng() {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    return encoded(image, "png");
}

// Bitwise CRC-32 with the reflected polynomial, all-ones start and final inversion, as PNG chunks
// require. The term 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
// polynomial is XORed in without a branch.
quint32 crc32(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        crc ^= static_cast<quint8>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG chunk is a big-endian data length, the type, the data, then a CRC over type and data only
// (the length is not covered).
QByteArray chunk(const QByteArray& type, const QByteArray& data) {
    QByteArray out(4, Qt::Uninitialized);
    qToBigEndian(static_cast<quint32>(data.size()), out.data());
    out += type + data;
    QByteArray crc(4, Qt::Uninitialized);
    qToBigEndian(crc32(type + data), crc.data());
    return out + crc;
}

// A black 8-bit grey PNG of side × side pixels; tiny on the wire, side² bytes decoded.
QByteArray greyPng(int side) {
    // IHDR holds width, height, bit depth, colour type, compression, filter and interlace; leaving
    // the last four zero gives grey, deflate, standard filtering and no interlace.
    QByteArray header(13, '\0');
    qToBigEndian(static_cast<quint32>(side), header.data());
    qToBigEndian(static_cast<quint32>(side), header.data() + 4);
    header[8] = 8; // bit depth; colour type 0 (grey), no interlace
    // Each scanline is one filter-type byte followed by side pixel bytes, all zero here (filter
    // none, black). Side 4000 gives 16,004,000 bytes, which compress to very little; the product
    // is taken in qsizetype rather than int.
    const QByteArray rows(static_cast<qsizetype>(side) * (side + 1), '\0');
    // IDAT wants the bare zlib stream, so the 4-byte big-endian length qCompress puts in front is
    // dropped.
    const QByteArray zlib = qCompress(rows, 9).mid(4); // qCompress prefixes the length
    // PNG signature, then header, pixel data and the empty end chunk, in the order the format
    // requires.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", zlib) +
           chunk("IEND", {});
}

// declaredLength is set to the body's real size; rows that need a missing or false length change
// it afterwards. The reason phrase is a fixed placeholder.
LoopbackServer::Response withHeaders(int status, QList<std::pair<QByteArray, QByteArray>> headers,
                                     const QByteArray& body = {}) {
    LoopbackServer::Response response;
    response.status = status;
    response.reason = "Status";
    response.headers = std::move(headers);
    response.body = body;
    response.declaredLength = body.size();
    return response;
}

// An HTTPS server on 127.0.0.1 with canned answers per path. Its certificate
// is trusted through the process's default TLS configuration, which the
// loader's own network managers start from.
class SecureServer final : public QObject {
public:
    // Listens on loopback with a port picked by the system. Each signal may cover several ready
    // connections, so the loop drains them all.
    explicit SecureServer(const QSslConfiguration& configuration) {
        m_server.setSslConfiguration(configuration);
        connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                serve(socket);
        });
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
    }

    // A second route for the same path replaces the first.
    void route(const QByteArray& path, const LoopbackServer::Response& response) {
        m_routes.insert(path, response);
    }
    // Built from the port actually bound, so it is only meaningful once listen has succeeded.
    QString url(const QString& path) const {
        return u"https://127.0.0.1:%1"_s.arg(m_server.serverPort()) + path;
    }

private:
    // head is shared so bytes gathered over several readyRead calls persist until the blank line
    // ending the headers arrives; any request body is ignored. The path is the second
    // space-separated token of the request line. Unknown paths get a bare 404. Only status,
    // headers and body are used: Content-Length is always the real body size, and the stall and
    // declared-length fields have no effect here.
    void serve(QTcpSocket* socket) {
        auto head = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, head] {
            head->append(socket->readAll());
            if (!head->contains("\r\n\r\n"))
                return;
            const QByteArray path = head->split(' ').value(1);
            const LoopbackServer::Response response = m_routes.value(path, withHeaders(404, {}));
            QByteArray answer = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
            for (const auto& [name, value] : response.headers)
                answer += name + ": " + value + "\r\n";
            answer += "Content-Length: " + QByteArray::number(response.body.size()) +
                      "\r\nConnection: close\r\n\r\n" + response.body;
            // Closing after every answer means each request, redirect hops included, needs a new
            // connection.
            socket->write(answer);
            socket->disconnectFromHost();
        });
        // The socket deletes itself once closed, which also drops the readyRead lambda and the
        // shared head buffer.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QSslServer m_server;
    QHash<QByteArray, LoopbackServer::Response> m_routes;
};

} // namespace

// QtTest runs the private slots in order, initTestCase first, so m_secure is settled before any
// test reads it.
class TestThumbnailLoader final : public QObject {
    Q_OBJECT

    QTemporaryDir m_keys;
    // The TLS setup of the secure server; empty when TLS is not available here.
    std::optional<QSslConfiguration> m_secure;

    // Runs one fetch to its end.
    static std::optional<ThumbnailLoader::Result> fetchNow(const QString& link, int timeout = 60000) {
        // The context lives only for this call: if the wait times out, destroying it ends the
        // fetch, and the empty result makes the caller's QVERIFY fail.
        QObject context;
        std::optional<ThumbnailLoader::Result> result;
        ThumbnailLoader::fetch(link, &context, [&result](const ThumbnailLoader::Result& r) { result = r; });
        (void)QTest::qWaitFor([&result] { return result.has_value(); }, timeout);
        return result;
    }

private Q_SLOTS:
    // Returns early with m_secure still empty when there is no TLS backend, or when openssl is
    // missing, fails or runs past the wait; redirectChains then skips.
    void initTestCase() {
        if (!QSslSocket::supportsSsl())
            return;
        // A fresh self-signed certificate for 127.0.0.1, made by the system's openssl.
        QProcess openssl;
        openssl.setWorkingDirectory(m_keys.path());
        openssl.start(u"openssl"_s,
                      {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-keyout"_s,
                       u"key.pem"_s, u"-out"_s, u"cert.pem"_s, u"-days"_s, u"2"_s, u"-subj"_s,
                       u"/CN=127.0.0.1"_s, u"-addext"_s, u"subjectAltName=IP:127.0.0.1"_s});
        // A failed start also makes waitForFinished return false, so a missing openssl ends here.
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
            return;
        QFile certificateFile(m_keys.filePath(u"cert.pem"_s));
        QFile keyFile(m_keys.filePath(u"key.pem"_s));
        QVERIFY(certificateFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
        const QSslCertificate certificate(certificateFile.readAll());
        const QSslKey key(keyFile.readAll(), QSsl::Rsa);
        QVERIFY(!certificate.isNull() && !key.isNull());

        // Order matters: the certificate is trusted in the default configuration before the
        // serving configuration is copied from that default and given the certificate and key.
        // Changing the default affects every socket the process creates afterwards.
        QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
        trusting.addCaCertificate(certificate);
        QSslConfiguration::setDefaultConfiguration(trusting);
        QSslConfiguration serving = QSslConfiguration::defaultConfiguration();
        serving.setLocalCertificate(certificate);
        serving.setPrivateKey(key);
        m_secure = serving;
    }

    // Only http and https are taken, in any letter case; a host is required, and any user part is
    // refused, even an empty one before '@' or a password alone.
    void acceptedURL_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https") << u"https://i.ytimg.com/vi/x/hq.jpg"_s << true;
        QTest::newRow("http with port") << u"http://127.0.0.1:8080/a.png"_s << true;
        QTest::newRow("capitalised scheme") << u"HTTPS://Example.com/a.jpg"_s << true;
        QTest::newRow("ftp") << u"ftp://example.com/a.jpg"_s << false;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("no scheme") << u"example.com/a.jpg"_s << false;
        QTest::newRow("no host") << u"https:///a.jpg"_s << false;
        QTest::newRow("user name") << u"https://user@example.com/a.jpg"_s << false;
        QTest::newRow("empty user part") << u"https://@example.com/a.jpg"_s << false;
        QTest::newRow("password only") << u"https://:secret@example.com/a.jpg"_s << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("not a url") << u"http://exa mple.com/"_s << false;
    }

    void acceptedURL() {
        QFETCH(QString, link);
        QFETCH(bool, accepted);
        QCOMPARE(ThumbnailLoader::acceptedURL(link).has_value(), accepted);
    }

    // The size column is the expected byte count on success and zero for errors, where bytes must
    // be empty.
    void fetch_data() {
        QTest::addColumn<LoopbackServer::Response>("response");
        QTest::addColumn<std::optional<ThumbnailError>>("error");
        QTest::addColumn<qint64>("size");

        using R = LoopbackServer;
        const auto none = std::optional<ThumbnailError>();
        const auto invalid = std::optional(ThumbnailError::invalidResponse);
        const auto tooLarge = std::optional(ThumbnailError::tooLarge);
        const QByteArray png = smallPng();

        QTest::newRow("png") << R::file("image/png", png) << none << qint64(png.size());
        // The type is compared without regard to case and is not checked against the bytes: a PNG
        // labelled as JPEG still passes.
        QTest::newRow("type in capitals") << R::file("IMAGE/JPEG", png) << none << qint64(png.size());
        QTest::newRow("html") << R::file("text/html", png) << invalid << qint64(0);
        // A missing Content-Type is refused, just like a non-image type.
        QTest::newRow("no type") << withHeaders(200, {}, png) << invalid << qint64(0);
        // An image type does not rescue a non-success status.
        QTest::newRow("404 with an image")
            << withHeaders(404, {{"Content-Type", "image/png"}}, png) << invalid << qint64(0);
        QTest::newRow("304") << withHeaders(304, {{"Content-Type", "image/png"}}) << invalid << qint64(0);
        QTest::newRow("500") << withHeaders(500, {{"Content-Type", "image/png"}}, png) << invalid
                             << qint64(0);

        // A body of exactly the limit is accepted even though it is no picture; decoding does not
        // decide success.
        R::Response exact = R::file("image/jpeg", QByteArray(limit, 'x'));
        QTest::newRow("exactly 8 MiB declared") << exact << none << limit;
        // With no declared length the reply is streamed, so the limit can only be enforced by
        // counting bytes as they arrive.
        exact.declaredLength.reset();
        QTest::newRow("exactly 8 MiB streamed") << exact << none << limit;
        R::Response over = R::file("image/jpeg", QByteArray(limit + 1, 'x'));
        over.declaredLength.reset();
        QTest::newRow("one byte more streamed") << over << tooLarge << qint64(0);
        R::Response declaredOver = R::file("image/jpeg", {});
        declaredOver.declaredLength = limit + 1;
        declaredOver.stallAfterHeaders = true; // decided before any of the body arrives
        QTest::newRow("one byte more declared") << declaredOver << tooLarge << qint64(0);

        // The relative Location is resolved against the test server, so the result is the small
        // PNG.
        QTest::newRow("redirect") << withHeaders(302, {{"Location", "/small.png"}}) << none
                                  << qint64(png.size());
        // Servers often explain a redirect in a small page; only the final answer is judged.
        QTest::newRow("redirect with a page")
            << withHeaders(302, {{"Location", "/small.png"}, {"Content-Type", "text/html"}}, "<a>moved</a>")
            << none << qint64(png.size());
        // The target's port 1 has no server here, so this row cannot succeed by following the
        // redirect; the expected result is invalidResponse, the loader's own refusal.
        QTest::newRow("redirect to a link with a password")
            << withHeaders(302, {{"Location", "http://user:pw@127.0.0.1:1/small.png"}}) << invalid
            << qint64(0);
        QTest::newRow("redirect to ftp")
            << withHeaders(302, {{"Location", "ftp://127.0.0.1/small.png"}}) << invalid << qint64(0);
    }

    // /small.png is routed in every row so the redirect rows have a target.
    void fetch() {
        QFETCH(LoopbackServer::Response, response);
        QFETCH(std::optional<ThumbnailError>, error);
        QFETCH(qint64, size);

        LoopbackServer server;
        server.route("/thumb", response);
        server.route("/small.png", LoopbackServer::file("image/png", smallPng()));
        // Success is also checked through bytes.size() against the size column.
        const std::optional<ThumbnailLoader::Result> result = fetchNow(server.url("/thumb"));
        QVERIFY(result);
        QCOMPARE(result->error, error);
        QCOMPARE(result->cancelled, false);
        if (!error) {
            QCOMPARE(result->networkError, QNetworkReply::NoError);
            QCOMPARE(result->bytes.size(), size);
            QVERIFY(result->succeeded());
        } else {
            QVERIFY(result->bytes.isEmpty());
            QVERIFY(!result->succeeded());
        }
        // Nothing keeps a connection open after the fetch has reported.
        QTRY_COMPARE(server.openConnections(), 0);
    }

    // Turning the scheme into ftp keeps a live server's host and port, so any request the loader
    // did send would show up in requests().
    void refusedLinkReportsLaterWithoutRequest() {
        LoopbackServer server;
        QObject context;
        std::optional<ThumbnailLoader::Result> result;
        const QPointer<ThumbnailLoader> loader =
            ThumbnailLoader::fetch(server.url("/x").replace(u"http:"_s, u"ftp:"_s), &context,
                                   [&result](const ThumbnailLoader::Result& r) { result = r; });
        // Even a refusal is reported from the event loop, never during fetch(); QTRY_VERIFY below
        // spins the loop until it arrives.
        QVERIFY(!result); // never from inside fetch()
        QTRY_VERIFY(result);
        QCOMPARE(result->error, std::optional(ThumbnailError::invalidResponse));
        // The QPointer becomes null once the loader has deleted itself after reporting.
        QTRY_VERIFY(!loader); // gone after reporting
        QVERIFY(server.requests().isEmpty());
    }

    void cookiesAreNeitherStoredNorSent() {
        LoopbackServer server;
        server.route("/login",
                     withHeaders(302, {{"Set-Cookie", "session=secret; Path=/"}, {"Location", "/a.png"}}));
        server.route("/a.png", LoopbackServer::file("image/png", smallPng()));
        const std::optional<ThumbnailLoader::Result> result = fetchNow(server.url("/login"));
        QVERIFY(result && result->succeeded());
        // Exactly two requests: /login and the redirected /a.png.
        QCOMPARE(server.requests().size(), 2);
        // Lowercased so a header of any capitalisation counts; this checks that the cookie from
        // the redirect was not sent on the next hop.
        QVERIFY(!server.requests().at(1).toLower().contains("cookie:"));
    }

    void cancelWhileStreaming() {
        LoopbackServer server;
        // The declared body is never sent, so the reply stays in progress until it is cancelled.
        LoopbackServer::Response slow = LoopbackServer::file("image/jpeg", {});
        slow.declaredLength = 4'000'000;
        slow.stallAfterHeaders = true;
        server.route("/slow", slow);

        QObject context;
        std::optional<ThumbnailLoader::Result> result;
        const QPointer<ThumbnailLoader> loader =
            ThumbnailLoader::fetch(server.url("/slow"), &context, [&result](const auto& r) { result = r; });
        // Waiting for both the connection and the request makes sure cancel happens mid-reply, not
        // before the request is out.
        QTRY_COMPARE(server.openConnections(), 1);
        QTRY_COMPARE(server.requests().size(), 1);
        // The loader is still alive here because nothing has been reported yet.
        loader->cancel();
        loader->cancel(); // harmless twice
        QTRY_VERIFY(result);
        QVERIFY(result->cancelled);
        QVERIFY(!result->succeeded());
        // Cancelling also closes the connection on the server side.
        QTRY_COMPARE(server.openConnections(), 0);
    }

    void deletingTheContextAbortsSilently() {
        LoopbackServer server;
        // The route answers nothing, so the fetch can only end through the context.
        LoopbackServer::Response stall;
        stall.stall = true;
        server.route("/stall", stall);
        bool reported = false;
        {
            QObject context;
            ThumbnailLoader::fetch(server.url("/stall"), &context,
                                   [&reported](const auto&) { reported = true; });
            // The request must be seen before the block ends, so the context is deleted while the
            // fetch is in flight.
            QTRY_COMPARE(server.requests().size(), 1);
        }
        QTRY_COMPARE(server.openConnections(), 0);
        // A short extra turn of the event loop gives any queued report time to arrive; none must.
        QTest::qWait(50);
        QVERIFY(!reported);
    }

    // Slow by nature: waits for the 12-second limit without data.
    void stalledServerTimesOut() {
        LoopbackServer server;
        LoopbackServer::Response stall;
        stall.stall = true;
        server.route("/stall", stall);
        // The 60-second wait is well beyond the loader's own limit, so the loader's timeout
        // decides the outcome.
        const std::optional<ThumbnailLoader::Result> result = fetchNow(server.url("/stall"), 60000);
        QVERIFY(result);
        // The stall shows up as a network timeout, not a ThumbnailError.
        QCOMPARE(result->networkError, QNetworkReply::TimeoutError);
        QVERIFY(!result->succeeded());
        QTRY_COMPARE(server.openConnections(), 0);
    }

    // Going from https down to http is refused whatever the letter case; upgrades and same-scheme
    // hops pass, and the target must still be a valid link.
    void redirectAccepted_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("http to http") << u"http://a.test/x.jpg"_s << u"http://b.test/y.jpg"_s << true;
        QTest::newRow("http to https") << u"http://a.test/x.jpg"_s << u"https://b.test/y.jpg"_s << true;
        QTest::newRow("https to https") << u"https://a.test/x.jpg"_s << u"https://b.test/y.jpg"_s << true;
        QTest::newRow("https to http") << u"https://a.test/x.jpg"_s << u"http://a.test/x.jpg"_s << false;
        QTest::newRow("HTTPS to http, any case")
            << u"HTTPS://a.test/x.jpg"_s << u"Http://a.test/x.jpg"_s << false;
        QTest::newRow("https to HTTPS") << u"https://a.test/x.jpg"_s << u"HTTPS://a.test/y.jpg"_s << true;
        QTest::newRow("to ftp") << u"http://a.test/x.jpg"_s << u"ftp://a.test/x.jpg"_s << false;
        QTest::newRow("to a password") << u"http://a.test/x.jpg"_s << u"http://u:p@a.test/x.jpg"_s << false;
        QTest::newRow("to no host") << u"https://a.test/x.jpg"_s << u"https:///x.jpg"_s << false;
    }

    void redirectAccepted() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, accepted);
        QCOMPARE(ThumbnailLoader::redirectAccepted(QUrl(from), QUrl(to)), accepted);
    }

    // Each hop is judged against the one before it, not against the reply's current address.
    void redirectChains_data() {
        QTest::addColumn<bool>("secureStart");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("accepted");
        // /up-down goes plain to secure /hop and back to plain; the second hop is a downgrade, so
        // it is refused even though the chain began on http.
        QTest::newRow("https to http") << true << u"/down"_s << false;
        QTest::newRow("http to https to http") << false << u"/up-down"_s << false;
        QTest::newRow("https to https") << true << u"/same"_s << true;
        QTest::newRow("http to https") << false << u"/up"_s << true;
    }

    // Each row starts on one server and follows Location headers between the two; the image size
    // tells whether the final /small.png was reached.
    void redirectChains() {
        QFETCH(bool, secureStart);
        QFETCH(QString, path);
        QFETCH(bool, accepted);
        if (!m_secure)
            QSKIP("TLS or openssl is not available here");

        LoopbackServer plain;
        SecureServer secure(*m_secure);
        // Builds a 302 pointing at an absolute URL on either server.
        const auto to = [](const QString& url) { return withHeaders(302, {{"Location", url.toUtf8()}}); };
        plain.route("/small.png", LoopbackServer::file("image/png", smallPng()));
        secure.route("/small.png", LoopbackServer::file("image/png", smallPng()));
        secure.route("/down", to(plain.url("/small.png")));
        secure.route("/same", to(secure.url(u"/small.png"_s)));
        // Same target as /down, but reached only after an upgrade.
        secure.route("/hop", to(plain.url("/small.png")));
        plain.route("/up-down", to(secure.url(u"/hop"_s)));
        plain.route("/up", to(secure.url(u"/small.png"_s)));

        const std::optional<ThumbnailLoader::Result> result =
            fetchNow(secureStart ? secure.url(path) : plain.url(path));
        QVERIFY(result);
        // A refused hop is the loader's own verdict, so the transport itself reports no error.
        QCOMPARE(result->networkError, QNetworkReply::NoError);
        QCOMPARE(result->succeeded(), accepted);
        QCOMPARE(result->error, accepted ? std::nullopt : std::optional(ThumbnailError::invalidResponse));
        QCOMPARE(result->image.isNull(), !accepted);
        if (accepted)
            QCOMPARE(result->image.size(), QSize(4, 3));
        // A refused hop is never requested.
        QVERIFY(!plain.paths().contains(u"/small.png"_s));
    }

    void picturesArriveDecodedAndShaped_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("shaped");
        QTest::addColumn<QSize>("size");
        QImage picture(64, 36, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QTest::newRow("png as it is") << encoded(picture, "png") << false << QSize(64, 36);
        // The shape callback scales the decoded picture to 16×9.
        QTest::newRow("jpeg, shaped") << encoded(picture, "jpeg") << true << QSize(16, 9);
        // A body that is no picture still arrives; only its picture is missing.
        QTest::newRow("not a picture") << QByteArray("<html>no</html>") << true << QSize();
    }

    void picturesArriveDecodedAndShaped() {
        QFETCH(QByteArray, body);
        QFETCH(bool, shaped);
        QFETCH(QSize, size);
        LoopbackServer server;
        server.route("/picture", LoopbackServer::file("image/png", body));

        QObject context;
        std::optional<ThumbnailLoader::Result> result;
        QThread* reportedOn = nullptr;
        // Atomic because the shape callback writes it on a pool thread while this thread reads it.
        std::atomic<QThread*> shapedOn = nullptr;
        // Stays default-constructed when the row asks for no shaping.
        ThumbnailLoader::Shape shape;
        if (shaped) {
            shape = [&shapedOn](const QImage& decoded) {
                shapedOn = QThread::currentThread();
                return decoded.scaled(16, 9);
            };
        }
        ThumbnailLoader::fetch(
            server.url("/picture"), &context,
            [&](const ThumbnailLoader::Result& r) {
                result = r;
                reportedOn = QThread::currentThread();
            },
            shape);
        QTRY_VERIFY_WITH_TIMEOUT(result, 60000);
        QVERIFY(result->succeeded());
        // bytes keep the received body unchanged even when the picture was shaped.
        QCOMPARE(result->bytes, body);
        QCOMPARE(result->image.isNull(), !size.isValid());
        if (size.isValid())
            QCOMPARE(result->image.size(), size);
        // The callback runs on the main thread even though decoding does not.
        QCOMPARE(reportedOn, QCoreApplication::instance()->thread());
        // Decoding and shaping happen on the pool; an undecodable body is never shaped.
        if (shaped && size.isValid())
            QVERIFY(shapedOn.load() && shapedOn.load() != QCoreApplication::instance()->thread());
        else
            QCOMPARE(shapedOn.load(), nullptr);
    }

    // A fetch that is cancelled or loses its context while its picture is
    // being made reports at most once, and never the picture.
    void endedWhileShaping_data() {
        QTest::addColumn<bool>("deleteContext");
        QTest::newRow("cancelled") << false;
        QTest::newRow("context deleted") << true;
    }

    // The shape callback blocks on the semaphore, so the fetch is ended while a pool thread is
    // inside it.
    void endedWhileShaping() {
        QFETCH(bool, deleteContext);
        LoopbackServer server;
        server.route("/picture", LoopbackServer::file("image/png", smallPng()));

        std::atomic<bool> shaping = false;
        QSemaphore release;
        auto context = std::make_unique<QObject>();
        QList<ThumbnailLoader::Result> reports;
        const QPointer<ThumbnailLoader> loader = ThumbnailLoader::fetch(
            server.url("/picture"), context.get(), [&reports](const auto& r) { reports.append(r); },
            [&](const QImage& decoded) {
                shaping = true;
                release.acquire();
                return decoded;
            });
        // Decoding has finished and shaping has begun before the fetch is ended.
        QTRY_VERIFY_WITH_TIMEOUT(shaping.load(), 60000);
        if (deleteContext)
            context.reset();
        else
            loader->cancel();
        // Lets the shape callback return, so the pool hands its picture to the now-ended fetch.
        release.release();
        // The pool has handed its picture over and the main loop has seen it.
        QThreadPool::globalInstance()->waitForDone();
        // A cancelled loader must still delete itself after its single report.
        if (!deleteContext)
            QTRY_VERIFY(!loader);
        // A few rounds of posted events flush anything the pool queued for the main thread.
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::sendPostedEvents();
        // Cancelling yields exactly one report with no picture; a deleted context yields none.
        QCOMPARE(reports.size(), deleteContext ? 0 : 1);
        if (!deleteContext) {
            QVERIFY(reports.first().cancelled);
            QVERIFY(reports.first().image.isNull());
        }
    }

    void decodeImage_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        QImage picture(64, 36, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QTest::newRow("png") << encoded(picture, "png") << QSize(64, 36);
        QTest::newRow("jpeg") << encoded(picture, "jpeg") << QSize(64, 36);
        // WebP needs an image plugin; without one the row fails through the "encoder missing"
        // check.
        QTest::newRow("webp") << encoded(picture, "webp") << QSize(64, 36);
        QTest::newRow("garbage") << QByteArray("<html>not an image</html>") << QSize();
        QTest::newRow("empty") << QByteArray() << QSize();
        // Decoded, these are 16,000,000 and 144,000,000 bytes, on either side of the allocation
        // limit the decoder applies, while both files stay small.
        QTest::newRow("large grey, within the allocation limit") << greyPng(4000) << QSize(4000, 4000);
        QTest::newRow("grey beyond the allocation limit") << greyPng(12000) << QSize();
    }

    void decodeImage() {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        // QtTest fails the row if the expected allocation-limit warning is not printed, so this
        // also checks that the limit was hit.
        if (QByteArray(QTest::currentDataTag()).contains("beyond"))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"allocation limit"_s));
        // Only the "empty" row may have no bytes; anywhere else an empty array means encoded() had
        // no writer.
        QVERIFY2(!bytes.isEmpty() || QByteArray(QTest::currentDataTag()) == "empty", "encoder missing");
        const QImage image = ThumbnailLoader::decodeImage(bytes);
        QCOMPARE(image.isNull(), !size.isValid());
        if (size.isValid())
            QCOMPARE(image.size(), size);
    }
};

// Supplies the test program's entry point for this class; the moc include follows because the
// Q_OBJECT class is declared in this .cpp file.
TAPEWELL_GUI_TEST_MAIN(TestThumbnailLoader)
#include "tst_thumbnailloader.moc"
