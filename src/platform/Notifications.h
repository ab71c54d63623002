#pragma once

#include <QDBusConnection>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// Desktop notifications through the org.freedesktop.Notifications service.
// Every call is asynchronous: without a service (or a bus) nothing blocks and
// nothing fails, the notification is simply not shown.
class Notifications final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Notifications)

public:
    struct Message {
        QString summary;
        // Plain text; escaped for servers that read markup in the body.
        QString body;
        // A standard category such as "transfer.complete".
        QString category;
        // The label of the notification's default action; none when empty.
        QString action;
        // Handed back by `invoked` when the user takes the action.
        QStringList files;
    };

    explicit Notifications(const QDBusConnection& bus, QObject* parent = nullptr);

    void show(const Message& message);

Q_SIGNALS:
    // The user took the action of a notification that carried these files.
    void invoked(const QStringList& files);

private Q_SLOTS:
    void actionInvoked(uint id, const QString& action);
    void notificationClosed(uint id, uint reason);

private:
    void askCapabilities();
    void send(const Message& message);

    QDBusConnection m_bus;
    // What the server supports, once it has said so.
    std::optional<QStringList> m_capabilities;
    // Shown once the capabilities are known.
    QList<Message> m_waiting;
    // The files of each notification still on screen that has an action.
    QMap<uint, QStringList> m_files;
};
