#pragma once

#include "bridge/Desktop.h"

#include <QObject>
#include <QPointer>

#include <functional>

class DownloadStore;
class EngineUpdateStore;

// Keeps a quit from cutting an engine update or a download short unannounced.
// A person's quit request is answered by an alert while either model works;
// "Stop and quit" stops the work and the application ends once the child
// process has ended (the models answer through their desktop's replyToQuit,
// which this class takes over for that quit). A quit nobody can answer
// (session end, a termination signal) stops the work the same way without
// asking.
class QuitConfirmation final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuitConfirmation)

public:
    explicit QuitConfirmation(QObject* parent = nullptr);

    // Until they are set (the main window never appeared) both count as idle.
    void setStores(DownloadStore* store, EngineUpdateStore* updates);

    // Its ask shows the alerts.
    Desktop desktop;
    // Ends the application; by default it leaves the main event loop. Called
    // at most once.
    std::function<void()> quit;

    // A person asked: the close button, Ctrl+Q, the menu.
    void requestQuit();
    // Nobody can answer: the session ends, SIGTERM, SIGINT.
    void quitWithoutAsking();

    // The quit is decided: work is being stopped for it, or it has happened.
    // A close of the window from now on is part of the quit, not a new request.
    [[nodiscard]] bool quitting() const { return m_phase == Phase::stopping || m_phase == Phase::ended; }

private:
    enum class Phase {
        idle,
        asking,   // an alert is open
        stopping, // waiting for the stopped work to end
        ended,    // quit has been called
    };
    enum class Work { engineUpdate, download };

    void ask(const Desktop::Question& question);
    void answered(quint64 question, int button);
    void stopAndQuit();
    void stopped(Work work);
    void finish();
    void cancelPreview();

    QPointer<DownloadStore> m_store;
    QPointer<EngineUpdateStore> m_updates;
    Phase m_phase = Phase::idle;
    // Tells the open alert's answer from a stale one.
    quint64 m_question = 0;
    // The stopped work not yet ended.
    bool m_awaitingEngine = false;
    bool m_awaitingDownload = false;
};
