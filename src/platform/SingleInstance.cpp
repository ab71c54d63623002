/*
 * Lets only one instance per user run, passing later starts' links to it. claim() runs once at
 * start: holding a lock file next to the socket, it first asks whoever listens at the path
 * (blocking, with timeouts), and only when nobody connects removes what lies there and listens.
 * The listening instance collects each connection's bytes until a newline, parses them as
 * {"links":[...]}, answers "ok\n" and emits activated. One compact JSON object per line is the
 * whole protocol, written by message() and read by linksOf().
 */
#include "platform/SingleInstance.h"

#include "platform/AppId.h"
#include "platform/PlatformLog.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Connecting to a live socket is immediate; only a full backlog makes it wait.
constexpr int connectWait = 2000;
// Two starts at once: the first listens before the second looks.
constexpr int lockWait = 5000;

// The whole reply line; ask() only checks that the reply starts with it.
const QByteArray answer = "ok\n"_ba;

QByteArray message(const QStringList& links) {
    QJsonObject object;
    object.insert(u"links"_s, QJsonArray::fromStringList(links));
    // Compact JSON holds no raw newline (strings escape theirs), so the appended newline can only
    // be the end of the message.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// One bad element rejects the whole message, e.g. {"links":["a",1]} gives nullopt, not ["a"]; an
// empty array gives an empty list.
std::optional<QStringList> linksOf(const QByteArray& line) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue value = document.object().value("links"_L1);
    if (!value.isArray())
        return std::nullopt;
    QStringList links;
    for (const QJsonValue& link : value.toArray()) {
        if (!link.isString())
            return std::nullopt;
        links.append(link.toString());
    }
    return links;
}

} // namespace

QString SingleInstance::defaultSocketPath() {
    // Never a shared folder such as /tmp: another user could answer in our place.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // An empty path makes claim() return primary without any socket.
    return folder.isEmpty() ? QString() : folder + u'/' + QLatin1String(AppId::id);
}

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent)
    , m_path(std::move(socketPath)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::listening() const {
    return m_server && m_server->isListening();
}

SingleInstance::Claim SingleInstance::claim(const QStringList& links) {
    if (m_path.isEmpty()) {
        qCWarning(lcPlatform) << "No private runtime folder: running without a single-instance socket";
        return Claim::primary;
    }
    // The folder for the lock and the socket; its result is not checked, a failure shows up in the
    // lock or listen() instead.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QLockFile lock(m_path + u".lock"_s);
    // Not getting the lock within lockWait is only logged: the start goes on, ask() and listen()
    // then run unguarded.
    if (!lock.tryLock(lockWait))
        qCInfo(lcPlatform) << "Starting without the start lock" << lock.error();
    // The lock is released only when `lock` goes out of scope on return, so it covers both the
    // asking and the listening.
    if (const std::optional<Claim> answered = ask(links))
        return *answered;
    listen();
    return Claim::primary;
}

std::optional<SingleInstance::Claim> SingleInstance::ask(const QStringList& links) const {
    QLocalSocket socket;
    socket.connectToServer(m_path);
    // nullopt only when nobody accepts the connection; an instance that accepts but never answers
    // gives noAnswer below and its socket is left alone.
    if (!socket.waitForConnected(connectWait))
        return std::nullopt;
    socket.write(message(links));
    QByteArray reply;
    // Each round flushes what is still unwritten, then waits up to answerWait for more data; any
    // timeout ends the loop with whatever arrived.
    while (!reply.contains('\n')) {
        if (socket.bytesToWrite() > 0 && !socket.waitForBytesWritten(answerWait))
            break;
        if (!socket.waitForReadyRead(answerWait))
            break;
        reply += socket.readAll();
    }
    // Bytes after "ok\n" are ignored.
    if (reply.startsWith(answer))
        return Claim::handedOver;
    qCWarning(lcPlatform) << "The running instance did not answer at" << m_path;
    return Claim::noAnswer;
}

void SingleInstance::listen() {
    // Nobody answered, so whatever lies at the path is left from a run that ended.
    QLocalServer::removeServer(m_path);
    auto* server = new QLocalServer(this);
    // Only the same user may connect.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_path)) {
        qCWarning(lcPlatform) << "Running without a single-instance socket:" << server->errorString();
        // On failure m_server stays null, so listening() is false, but claim() still returns
        // primary.
        delete server;
        return;
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

void SingleInstance::accept() {
    // One newConnection may stand for several waiting clients, so all of them are taken here.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        // Read at once: data may already have arrived before the readyRead connection existed.
        read(socket);
    }
}

void SingleInstance::read(QLocalSocket* socket) {
    // Partial data lives in a dynamic property on the socket itself, so each connection keeps its
    // own buffer and nothing is left when the socket is deleted.
    QByteArray buffer = socket->property("received").toByteArray() + socket->readAll();
    const qsizetype end = buffer.indexOf('\n');
    if (end < 0) {
        // The limit only applies while no newline has come, e.g. 2 MiB with no newline aborts the
        // connection.
        if (buffer.size() > messageLimit) {
            qCWarning(lcPlatform) << "Dropped an oversized message from another start";
            socket->abort();
            socket->deleteLater();
            return;
        }
        socket->setProperty("received", buffer);
        return;
    }
    socket->setProperty("received", QVariant());
    // Drops the readyRead handler, so later bytes from this client are ignored; the deleteLater on
    // disconnected stays, its receiver being the socket.
    socket->disconnect(this);
    // Only the first line counts; anything after the newline is discarded.
    const std::optional<QStringList> links = linksOf(buffer.first(end));
    if (!links) {
        qCWarning(lcPlatform) << "Dropped an unreadable message from another start";
        socket->abort();
        socket->deleteLater();
        return;
    }
    // The other start gets its "ok" before activated is emitted; disconnected then deletes the
    // socket.
    socket->write(answer);
    socket->disconnectFromServer();
    Q_EMIT activated(*links);
}
