/*
 * Serves canned HTTP answers from a QTcpServer on the loopback interface, for tests that fetch
 * URLs. route() stores a Response per path. Each accepted socket collects bytes until the blank
 * line that ends the request head, records that head, and looks up the path. answer() then writes
 * the status line, headers and body and closes the connection, unless the Response asks it to
 * stall. A Range header turns a complete 200 answer into a 206 slice through ranged(), and
 * requests(), paths() and openConnections() let a test inspect what arrived.
 */
#pragma once

#include <QAnyStringView>
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>
#include <optional>
#include <utility>

// A tiny HTTP/1.1 server on 127.0.0.1 with canned answers per path (the query
// is ignored when matching). GET and HEAD, single byte ranges, one request per
// connection. Runs on the test's event loop.
class LoopbackServer final : public QObject {
public:
    // Canned answer. answer() and ranged() work on copies, so serving a range never changes the
    // value stored for the route.
    struct Response {
        int status = 200;
        QByteArray reason = "OK";
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        // Content-Length to declare; none means the body ends when the connection closes.
        std::optional<qint64> declaredLength;
        // Send nothing at all (or only the headers) and keep the connection open.
        bool stall = false;
        bool stallAfterHeaders = false;
    };

    LoopbackServer() {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                serve(socket);
        });
        // No port is given, so the system picks a free one and url() reads it back through
        // serverPort(). A failed listen fails the running test.
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
    }

    // A complete body of the given content type.
    static Response file(const QByteArray& type, const QByteArray& body) {
        Response response;
        response.headers = {{"Content-Type", type}};
        response.body = body;
        // Declaring exactly the body's size is what lets ranged() slice this answer.
        response.declaredLength = body.size();
        return response;
    }

    void route(QAnyStringView path, const Response& response) {
        // Keys are UTF-8 bytes matched against the request path before any '?'. Routing the same
        // path again replaces its answer.
        m_routes.insert(path.toString().toUtf8(), response);
    }

    QString url(QAnyStringView path) const {
        // The path is appended right after the port, so it should begin with '/'.
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()) + path.toString();
    }

    // Every request received so far, raw (request line and headers).
    const QList<QByteArray>& requests() const { return m_requests; }
    // The path (with query) of every request so far.
    QStringList paths() const {
        QStringList paths;
        // Token 1 of the head split on spaces is the request target: "GET /a?x=1 HTTP/1.1" gives
        // "/a?x=1".
        for (const QByteArray& head : m_requests)
            paths.append(QString::fromUtf8(head.split(' ').value(1)));
        return paths;
    }
    // Connections still open.
    int openConnections() const {
        int open = 0;
        // Each QPointer turns null once its socket is deleted after disconnecting, so closed
        // sockets add nothing.
        for (const QPointer<QTcpSocket>& socket : m_sockets)
            open += socket && socket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
        return open;
    }

private:
    void serve(QTcpSocket* socket) {
        // Parenting the socket to the server keeps a stalled socket alive until the server is
        // destroyed.
        socket->setParent(this);
        m_sockets.append(socket);
        // Each connection gets its own buffer, shared by every readyRead call, because a head may
        // arrive in several pieces.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = buffer->left(end);
            // Bytes after the head, such as a request body, are discarded.
            buffer->clear();
            m_requests.append(head);
            const QList<QByteArray> request = head.left(head.indexOf('\r')).split(' ');
            const QByteArray path = request.value(1).split('?').value(0);
            // An unrouted path gets the 404 answer from notFound().
            answer(socket, request.value(0), header(head, "range"), m_routes.value(path, notFound()));
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    static QByteArray header(const QByteArray& head, const QByteArray& name) {
        // The name is compared with the lowercased line, so callers pass it in lowercase. The
        // returned value drops the colon and the surrounding whitespace, including the '\r'.
        for (const QByteArray& line : head.split('\n')) {
            if (line.toLower().startsWith(QByteArray(name + ':')))
                return line.mid(name.size() + 1).trimmed();
        }
        return {};
    }

    static Response notFound() {
        Response response = file("text/plain", "missing");
        response.status = 404;
        response.reason = "Not Found";
        return response;
    }

    // A single "bytes=from-[to]" range of a complete body becomes a 206 answer.
    static Response ranged(Response response, const QByteArray& range) {
        if (response.status != 200 || !range.startsWith("bytes=") ||
            response.declaredLength != response.body.size())
            return response;
        // With a 10-byte body, "bytes=3-" gives from 3 and to 9, and "bytes=3-100" is clamped to 9
        // too. Either one yields the last 7 bytes and "Content-Range: bytes 3-9/10".
        const QList<QByteArray> bounds = range.mid(6).split('-');
        const qsizetype size = response.body.size();
        const qsizetype from = bounds.value(0).toLongLong();
        const qsizetype to =
            qMin(bounds.value(1).isEmpty() ? size - 1 : bounds.value(1).toLongLong(), size - 1);
        // A start past the end, such as "bytes=12-" on 10 bytes, leaves the whole 200 answer
        // unchanged.
        if (from >= size || to < from)
            return response;
        response.status = 206;
        response.reason = "Partial Content";
        response.headers.append({"Content-Range", "bytes " + QByteArray::number(from) + '-' +
                                                      QByteArray::number(to) + '/' +
                                                      QByteArray::number(size)});
        response.body = response.body.mid(from, to - from + 1);
        response.declaredLength = response.body.size();
        return response;
    }

    static void answer(QTcpSocket* socket, const QByteArray& method, const QByteArray& range,
                       const Response& canned) {
        // Nothing is written and the socket stays open, so the client waits.
        if (canned.stall)
            return;
        const Response response = ranged(canned, range);
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + response.reason + "\r\n";
        for (const auto& [name, value] : response.headers)
            head += name + ": " + value + "\r\n";
        // Without a declared length, the client can find the body's end only when the connection
        // closes.
        if (response.declaredLength)
            head += "Content-Length: " + QByteArray::number(*response.declaredLength) + "\r\n";
        head += "Accept-Ranges: bytes\r\nConnection: close\r\n\r\n";
        socket->write(head);
        // The headers go out, but the connection is never closed.
        if (response.stallAfterHeaders)
            return;
        // HEAD still announces Content-Length but gets no body.
        if (method != "HEAD")
            socket->write(response.body);
        // QAbstractSocket finishes writing the buffered data before it closes.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QByteArray, Response> m_routes;
    QList<QByteArray> m_requests;
    QList<QPointer<QTcpSocket>> m_sockets;
};
