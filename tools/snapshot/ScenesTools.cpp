// The tools page in its states, and the two sheets.

#include "World.h"

using namespace Qt::StringLiterals;

namespace {

// A package index on 127.0.0.1 for the real updater's check: every request
// gets one small document naming a newer engine, except under /hold/, which
// is never answered, so that a check stays busy for as long as the picture takes.
class IndexServer final : public QObject {
public:
    // Listens on a loopback port the system picks; if listening fails, only a line on stderr says
    // so, and url() then carries port 0.
    explicit IndexServer(QObject* parent)
        : QObject(parent) {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Drains every pending connection, since one newConnection signal may stand for
            // several sockets.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // Each socket deletes itself once it disconnects; the server keeps no list of
                // them.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    // Waits for a whole request line, as readyRead may fire again before it has
                    // arrived.
                    if (!socket->canReadLine())
                        return;
                    // The second space-separated field of the request line is the path: "GET
                    // /hold/yt-dlp/json HTTP/1.1" gives "/hold/yt-dlp/json".
                    const QByteArray path = socket->readLine().split(' ').value(1);
                    // A held socket stays open and is never written to, so the check that sent it
                    // stays busy.
                    if (path.startsWith("/hold/"))
                        return;
                    const QByteArray body = R"({"info": {"name": "yt-dlp", "version": "2099.1.1"}})";
                    // Content-Length is the body's byte count, and Connection: close marks the end
                    // of the reply at the end of the connection.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
                                  "Content-Length: " +
                                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
            }
        });
        if (!m_server.listen(QHostAddress::LocalHost))
            err() << "snapshot: no loopback port for the engine index\n";
    }

    // The path goes after a slash, so callers pass it without a leading one, as in "yt-dlp/json".
    [[nodiscard]] QString url(const QString& path) const {
        return u"http://127.0.0.1:%1/%2"_s.arg(m_server.serverPort()).arg(path);
    }

private:
    QTcpServer m_server;
};

const IndexServer& index() {
    // Lives as long as the application, so a held request outlasts its scene.
    static const IndexServer* server = new IndexServer(qApp);
    return *server;
}

// Starts the real updater's check against `address`.
bool startCheck(World& world, const QString& address) {
    // Set before run() so the check started next sees this address; each call replaces the one
    // before.
    qputenv("TAPEWELL_ENGINE_INDEX", address.toUtf8());
    world.content->setPage(WorkspacePage::updates);
    world.updates->run(u"check"_s);
    // False means no check is running, and the scene counts as not reached.
    return world.updates->busy();
}

bool checked(World& world, const QString& address) {
    // Waits up to 60 s for the check to end in success or failure alike; callers then test
    // available() or errorMessage().
    return startCheck(world, address) && waitUntil([&world] { return !world.updates->busy(); }, 60000);
}

QList<Scene> toolsScenes() {
    return {
        {u"updates-available"_s,
         [](World& world, const StillServer&) {
             return checked(world, index().url(u"yt-dlp/json"_s)) && world.updates->available();
         }},
        {u"updates-busy"_s,
         [](World& world, const StillServer&) {
             // The held path keeps the request open, so the wait can catch the status while it is
             // still contacting the index.
             return startCheck(world, index().url(u"hold/yt-dlp/json"_s)) && waitUntil([&world] {
                        return world.updates->status() == u"Contacting the package index…"_s;
                    });
         }},
        {u"updates-error"_s,
         [](World& world, const StillServer&) {
             // Nothing listens on the discard port.
             return checked(world, u"http://127.0.0.1:9/yt-dlp/json"_s) && world.updates->errorMessage();
         }},
        {u"updates-downloading"_s,
         [](World& world, const StillServer& stills) {
             // The "progress" run keeps the download busy, so the tools page is drawn beside a
             // running download.
             world.store->add(link(stills, u"progress"_s, u"Harbour at dawn"_s, 20));
             world.content->setPage(WorkspacePage::updates);
             return waitUntil([&world] { return world.store->busy(); });
         }},
        {u"updates-smallest"_s,
         [](World& world, const StillServer&) {
             // Resized before the page is set and the layout settles, so the page is drawn at the
             // smallest size.
             world.window->resize(760, 600);
             world.content->setPage(WorkspacePage::updates);
             settle(200);
             return true;
         }},
        {u"sheet-login"_s,
         [](World& world, const StillServer&) {
             world.content->setShowOptions(true);
             return true;
         }},
        {u"sheet-login-downloading"_s,
         [](World& world, const StillServer& stills) {
             world.store->setBrowser(BrowserSession::firefox);
             world.store->add(link(stills, u"progress"_s, u"Harbour at dawn"_s, 20));
             world.content->setShowOptions(true);
             return waitUntil([&world] { return world.store->busy(); });
         }},
        {u"sheet-details-empty"_s,
         [](World& world, const StillServer&) {
             world.content->setShowDetails(true);
             return true;
         }},
        {u"sheet-details"_s,
         [](World& world, const StillServer& stills) {
             // The "fail" run ends in an error, which the wait below looks for before the details
             // sheet opens.
             world.store->setLink(link(stills, u"fail"_s, u"Harbour at dawn"_s, 20));
             world.store->start();
             const bool failed =
                 waitUntil([&world] { return !world.store->busy() && world.store->errorMessage(); });
             world.content->setShowDetails(true);
             // The sheet opens even if the wait timed out; false only marks the scene as
             // unreached, and it is drawn as it stands.
             return failed;
         }},
    };
}

} // namespace

// Order 50 runs these lists after the sites scenes at 40 and before the shell scenes at 95.
TAPEWELL_SCENES(50, toolsScenes)
