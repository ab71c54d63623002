/*
 * Paints PNG stills on demand and serves them through a minimal HTTP responder bound to the
 * loopback address, on a port the system picks. The connection handler reads only the request line
 * and takes its path. A .png path has its leading number turned into a hue and answered with a
 * picture; anything else gets an empty 404. Every response closes the connection, and each socket
 * deletes itself once disconnected. Callers check listening() and build addresses with url().
 */
#pragma once

// Made-up video stills served from 127.0.0.1, for the developer tools that
// show the window with pictures: GET /<hue>.png gives a still in that hue's
// palette; any other path is not found.

#include <QBuffer>
#include <QByteArray>
#include <QHostAddress>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

// Sky, sun and water in one palette per hue.
inline QByteArray stillPicture(int hue) {
    QImage image(640, 360, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 220);
    sky.setColorAt(0, QColor::fromHsv(hue, 120, 90));
    // The % 360 wraps hue offsets, so fromHsv always receives a hue within 0–359.
    sky.setColorAt(1, QColor::fromHsv((hue + 30) % 360, 160, 240));
    painter.fillRect(image.rect(), sky);
    QRadialGradient sun(420, 200, 70);
    sun.setColorAt(0, QColor(255, 240, 200));
    sun.setColorAt(1, QColor(255, 200, 120, 0));
    painter.setBrush(sun);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(420, 200), 70, 70);
    QLinearGradient water(0, 220, 0, 360);
    water.setColorAt(0, QColor::fromHsv((hue + 200) % 360, 140, 120));
    water.setColorAt(1, QColor::fromHsv((hue + 210) % 360, 160, 40));
    painter.fillRect(QRect(0, 220, 640, 140), water);
    painter.setBrush(QColor(20, 20, 30));
    painter.drawPolygon(QPolygonF({{60, 230}, {200, 230}, {180, 250}, {80, 250}}));
    painter.fillRect(QRectF(125, 150, 4, 80), QColor(20, 20, 30));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

class StillServer final : public QObject {
public:
    StillServer() {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Drains every pending connection in one signal, since several may queue up before it
            // fires.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    // Waits until a whole request line has arrived; a later readyRead tries again.
                    // Nothing after that line is read.
                    if (!socket->canReadLine())
                        return;
                    // For "GET /20.png HTTP/1.1" the second field is "/20.png". mid(1,
                    // indexOf('.') - 1) then gives "20", so the hue is 20. A non-numeric name
                    // gives 0.
                    const QByteArray path = socket->readLine().split(' ').value(1);
                    if (path.endsWith(".png")) {
                        const QByteArray body =
                            stillPicture(path.mid(1, path.indexOf('.') - 1).toInt() % 360);
                        socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n"
                                      "Content-Length: " +
                                      QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    } else {
                        socket->write(
                            "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    }
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // No port is given, so the system picks one and url() asks serverPort() for it. A failed
        // listen leaves listening() false.
        m_listening = m_server.listen(QHostAddress::LocalHost);
    }

    [[nodiscard]] bool listening() const { return m_listening; }
    // The address of `path` on this server, e.g. "20.png".
    [[nodiscard]] QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()) + path;
    }
    [[nodiscard]] QString url(int hue) const { return url(QString::number(hue) + QStringLiteral(".png")); }

private:
    QTcpServer m_server;
    bool m_listening = false;
};
