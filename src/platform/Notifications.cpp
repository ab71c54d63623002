/*
 * Posts desktop notifications over D-Bus in stages: the first show() asks the server for its
 * capabilities, and messages queue until the reply arrives. Each queued message is then sent, with
 * its body escaped if the server reads markup. The server answers Notify with an id, under which
 * the files of a notification with an action are kept. Its ActionInvoked and NotificationClosed
 * signals look up that id and forget it, and only ActionInvoked emits invoked with the files.
 */
#include "platform/Notifications.h"

#include "platform/AppId.h"
#include "platform/PlatformLog.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString service = u"org.freedesktop.Notifications"_s;
const QString path = u"/org/freedesktop/Notifications"_s;
const QString interface = u"org.freedesktop.Notifications"_s;
const QString defaultAction = u"default"_s;

// A server that is never told to close its notifications keeps them all; so
// would we, without a bound.
constexpr qsizetype rememberedLimit = 64;

} // namespace

Notifications::Notifications(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
    , m_bus(bus) {
    // Without a connection no signal is subscribed, and show() returns before doing anything.
    if (!m_bus.isConnected())
        return;
    // From any sender: the server may start (or restart) after us, under a new unique name.
    m_bus.connect(QString(), path, interface, u"ActionInvoked"_s, this, SLOT(actionInvoked(uint, QString)));
    m_bus.connect(QString(), path, interface, u"NotificationClosed"_s, this,
                  SLOT(notificationClosed(uint, uint)));
}

void Notifications::show(const Message& message) {
    if (!m_bus.isConnected()) {
        qCDebug(lcPlatform) << "No session bus for the notification" << message.summary;
        return;
    }
    if (m_capabilities) {
        send(message);
        return;
    }
    m_waiting.append(message);
    // Only the message that starts the queue asks, so one GetCapabilities call is outstanding at a
    // time and later messages simply wait with it.
    if (m_waiting.size() == 1)
        askCapabilities();
}

// Whether the body is read as markup decides how a website's title must be written.
void Notifications::askCapabilities() {
    const QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, u"GetCapabilities"_s);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        const QDBusPendingReply<QStringList> reply = *done;
        const QList<Message> waiting = std::exchange(m_waiting, {});
        // On failure the queued messages are dropped and the capabilities stay unknown, so the
        // next show() starts over.
        if (reply.isError()) {
            // Asked again next time: a service may have started by then.
            qCDebug(lcPlatform) << "No notification service:" << reply.error().message();
            return;
        }
        m_capabilities = reply.value();
        for (const Message& message : waiting)
            send(message);
    });
}

void Notifications::send(const Message& message) {
    const bool markup = m_capabilities->contains(u"body-markup"_s);
    QStringList actions;
    if (!message.action.isEmpty())
        actions << defaultAction << message.action;
    const QVariantMap hints{{u"desktop-entry"_s, QString::fromLatin1(AppId::id)},
                            {u"category"_s, message.category}};

    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, u"Notify"_s);
    // A replaces-id of 0 asks for a new notification, and an expiry of -1 leaves the timeout to
    // the server. The action list alternates key and label.
    call << u"Tapewell"_s << uint(0) << QString::fromLatin1(AppId::id) << message.summary
         << (markup ? message.body.toHtmlEscaped() : message.body) << actions << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    const QStringList files = message.action.isEmpty() ? QStringList() : message.files;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, files](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        const QDBusPendingReply<uint> reply = *done;
        if (reply.isError()) {
            qCDebug(lcPlatform) << "The notification was not shown:" << reply.error().message();
            return;
        }
        if (files.isEmpty())
            return;
        m_files.insert(reply.value(), files);
        // Erasing from the start of the map drops the smallest ids first, until at most 64 remain.
        while (m_files.size() > rememberedLimit)
            m_files.erase(m_files.begin());
    });
}

void Notifications::actionInvoked(uint id, const QString& action) {
    if (action != defaultAction)
        return;
    // take() removes the entry, so a repeated invocation of the same id emits nothing. The same
    // goes for an id that was never kept here.
    const QStringList files = m_files.take(id);
    if (!files.isEmpty())
        Q_EMIT invoked(files);
}

void Notifications::notificationClosed(uint id, uint) {
    m_files.remove(id);
}
