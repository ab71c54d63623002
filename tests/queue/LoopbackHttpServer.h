/*
 * Serves canned responses by path. serve() stores a Response under a path, and url() builds an
 * address from the port picked when listening. requests() lists every request path as it arrived,
 * query included. A connection's bytes gather in m_buffers until the header ends. read() then
 * answers once and closes the connection, so each request needs its own connection.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

// A tiny HTTP/1.1 server on 127.0.0.1 for thumbnails and media: GET and HEAD
// of fixed bodies, single byte ranges, one request per connection. Runs on the
// test's event loop.
class LoopbackHttpServer final : public QObject {
public:
    // type becomes Content-Type. Only a status of 200 lets a Range header cut the body.
    struct Response {
        QByteArray type;
        QByteArray body;
        int status = 200;
    };

    LoopbackHttpServer() {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
        // Port 0 lets the system choose a free port, and url() reads it back through serverPort().
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    // Serving the same path again replaces its earlier response.
    void serve(const QString& path, Response response) { m_routes.insert(path, std::move(response)); }
    [[nodiscard]] QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    [[nodiscard]] const QList<QString>& requests() const { return m_requests; }

private:
    void accept() {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            // A socket is deleted once its peer disconnects, which includes after the
            // disconnectFromHost in read().
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
        }
    }

    void read(QTcpSocket* socket) {
        // readyRead may deliver the header in pieces, so bytes are kept per socket until the blank
        // line arrives. Anything after that line is not read.
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // Splitting on '\n' leaves '\r' at the end of each line. The request line and the Range
        // value are trimmed to remove it.
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        m_buffers.remove(socket);
        const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
        const QByteArray method = request.value(0);
        QString path = QString::fromUtf8(request.value(1));
        // The path is recorded before the query is cut off, so tests see the full request path.
        // Route lookup uses only the part before '?'.
        m_requests.append(path);
        path = path.section(QLatin1Char('?'), 0, 0);

        QByteArray range;
        for (const QByteArray& line : lines) {
            // The header name is matched without regard to case. If several Range lines are sent,
            // the last one wins.
            if (line.toLower().startsWith("range:"))
                range = line.mid(6).trimmed();
        }

        const auto found = m_routes.constFind(path);
        // An unknown path gets a 404 with the body "not found".
        Response response = found == m_routes.cend() ? Response{"text/plain", "not found", 404} : *found;
        QByteArray body = response.body;
        QByteArray head;
        int status = response.status;
        qsizetype from = 0;
        // Example: a 100-byte body and "bytes=90-" give from 90 and to 99, the header "bytes
        // 90-99/100", a 10-byte body and status 206. An end past the body is clamped to the last
        // byte. A start at or past the end leaves a full 200 reply.
        if (status == 200 && range.startsWith("bytes=")) {
            const QList<QByteArray> bounds = range.mid(6).split('-');
            from = bounds.value(0).toLongLong();
            qsizetype to = bounds.value(1).isEmpty() ? body.size() - 1 : bounds.value(1).toLongLong();
            to = qMin(to, body.size() - 1);
            if (from < body.size()) {
                head += "Content-Range: bytes " + QByteArray::number(from) + '-' + QByteArray::number(to) +
                        '/' + QByteArray::number(body.size()) + "\r\n";
                body = body.mid(from, to - from + 1);
                status = 206;
            }
        }
        // The reason phrase is " OK" below 300 and " Not Found" otherwise. Content-Length is the
        // size of the selected body, for HEAD as well.
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + (status < 300 ? " OK" : " Not Found") +
                           "\r\nContent-Type: " + response.type +
                           "\r\nContent-Length: " + QByteArray::number(body.size()) +
                           "\r\nAccept-Ranges: bytes\r\n" + head + "Connection: close\r\n\r\n";
        // HEAD gets the same headers as GET but no body.
        if (method != "HEAD")
            reply += body;
        socket->write(reply);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QString, Response> m_routes;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<QString> m_requests;
};
