#pragma once

#include "platform/LauncherEntry.h"
#include "platform/Notifications.h"
#include "queue/QueueItem.h"

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <chrono>
#include <optional>

class DownloadStore;
class QWidget;

// What the desktop shows of the download queue outside the window: a
// notification when a download, or a queue of several, has ended while the
// window was not active (its action shows the saved files in the file
// manager), and the running job's progress and the number of waiting items on
// the application's launcher entry. One per main window.
class DesktopSession final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSession)

public:
    // On the session bus.
    DesktopSession(DownloadStore& store, QWidget* window, QObject* parent = nullptr);
    DesktopSession(DownloadStore& store, QWidget* window, const QDBusConnection& bus,
                   std::chrono::milliseconds launcherInterval = LauncherEntry::defaultInterval,
                   QObject* parent = nullptr);

private:
    // A job that ended since the queue last came to rest.
    struct Ended {
        QueueItem::State state;
        QString title;
        std::optional<QString> file;
        std::optional<QString> message;
    };

    void followActiveItem();
    void scheduleStep();
    void step();
    void notify(const QList<Ended>& ended);

    QPointer<DownloadStore> m_store;
    QPointer<QWidget> m_window;
    Notifications m_notifications;
    LauncherEntry m_launcher;
    std::optional<QUuid> m_active;
    QList<Ended> m_ended;
    bool m_stepScheduled = false;
};
