/*
 * Serves canned HTTP responses on a loopback port so that tests can exercise network fetches and
 * count their connections. route() maps a request path to a Response. When a connection arrives,
 * serve() buffers its bytes until the blank line that ends the headers, records the head, and
 * picks the route from the second word of the request line. answer() then writes the status,
 * headers and body. A path with no route gets a 404, and the two stall flags keep a socket open so
 * that a test can watch the client close it.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>
#include <optional>

// A tiny HTTP/1.1 server on 127.0.0.1 with canned answers per path. Each
// connection serves one request and then closes.
class LoopbackServer final : public QObject {
public:
    struct Response {
        int status = 200;
        QByteArray reason = "OK";
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        // Content-Length to declare; none means the body ends when the connection closes.
        std::optional<qint64> declaredLength;
        // Send nothing at all (or only the headers) and keep the connection open.
        bool stall = false;
        // Either stall flag skips disconnectFromHost, so such a socket stays open until the client
        // closes it.
        bool stallAfterHeaders = false;
    };

    LoopbackServer() {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Drains every pending connection, since a single newConnection signal can stand for
            // several connections.
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                serve(socket);
        });
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
    }

    static Response image(const QByteArray& type, const QByteArray& body) {
        Response response;
        response.headers = {{"Content-Type", type}};
        response.body = body;
        // Declaring the length, e.g. 4 for a four-byte body, lets the client finish the body
        // without waiting for the close.
        response.declaredLength = body.size();
        return response;
    }

    // Inserting again for the same path replaces the earlier response.
    void route(const QByteArray& path, const Response& response) { m_routes.insert(path, response); }

    QString url(const QByteArray& path) const {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()) + QString::fromLatin1(path);
    }

    // Every request received so far, raw (request line and headers).
    const QList<QByteArray>& requests() const { return m_requests; }
    // Connections still open.
    int openConnections() const {
        int open = 0;
        for (const QPointer<QTcpSocket>& socket : m_sockets)
            open += socket && socket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
        return open;
    }

private:
    void serve(QTcpSocket* socket) {
        // Parenting to the server deletes any socket still open along with it. The QPointer list
        // only observes the sockets.
        socket->setParent(this);
        m_sockets.append(socket);
        // Shared so that the buffer lives as long as the readyRead connection that captures it.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            // A head split over several reads waits here until the blank line arrives.
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0 || buffer->isEmpty())
                return;
            const QByteArray head = buffer->left(end);
            // Anything after the blank line, such as a request body, is thrown away.
            buffer->clear();
            m_requests.append(head);
            // "GET /good.png HTTP/1.1" gives "/good.png". A query string stays part of the path,
            // and a line without a second word gives an empty path, which falls to notFound.
            const QByteArray path = head.split(' ').value(1);
            answer(socket, m_routes.value(path, notFound()));
        });
        // Deleting on disconnect turns the socket's QPointer in m_sockets to null.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    static Response notFound() {
        Response response;
        response.status = 404;
        response.reason = "Not Found";
        response.headers = {{"Content-Type", "text/plain"}};
        response.body = "missing";
        response.declaredLength = response.body.size();
        return response;
    }

    static void answer(QTcpSocket* socket, const Response& response) {
        if (response.stall)
            return;
        // For example, notFound gives "HTTP/1.1 404 Not Found".
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + response.reason + "\r\n";
        for (const auto& [name, value] : response.headers)
            head += name + ": " + value + "\r\n";
        if (response.declaredLength)
            head += "Content-Length: " + QByteArray::number(*response.declaredLength) + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head);
        if (response.stallAfterHeaders)
            return;
        socket->write(response.body);
        // disconnectFromHost first flushes the bytes still waiting to be written, so the body is
        // sent in full before the socket closes.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QByteArray, Response> m_routes;
    QList<QByteArray> m_requests;
    QList<QPointer<QTcpSocket>> m_sockets;
};
