#include "app/QuitConfirmation.h"

#include "app/AppLog.h"
#include "engine/EngineUpdateStore.h"
#include "preview/PreviewStore.h"
#include "queue/DownloadStore.h"

#include <QCoreApplication>
#include <QLoggingCategory>

namespace {

// exit(), not quit(): Qt turns quit() into a close of every window, which a
// window that answers its close with a quit request would refuse.
void leaveEventLoop() {
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

} // namespace

QuitConfirmation::QuitConfirmation(QObject* parent)
    : QObject(parent)
    , quit(leaveEventLoop) {}

void QuitConfirmation::setStores(DownloadStore* store, EngineUpdateStore* updates) {
    m_store = store;
    m_updates = updates;
    // However the application ends, the preview's child goes with it.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &QuitConfirmation::cancelPreview,
                Qt::UniqueConnection);
}

void QuitConfirmation::requestQuit() {
    if (m_phase != Phase::idle) {
        qCInfo(lcApp) << "A quit request while one is under way changes nothing";
        return;
    }
    if (m_updates && m_updates->busy()) {
        ask({tr("An engine update is still running"),
             tr("Wait, or stop and quit. Existing engines are retained."),
             {tr("Wait"), tr("Stop and quit")},
             0,
             0,
             Desktop::Question::Tone::warning});
        return;
    }
    if (m_store && m_store->busy()) {
        QString informative = tr("Stop the download and quit Tapewell? The partial file will be retained.");
        if (const int waiting = m_store->waiting(); waiting >= 1)
            informative += tr(" The %1 links still waiting in the queue are not downloaded.").arg(waiting);
        ask({tr("A download is still running"),
             informative,
             {tr("Continue downloading"), tr("Stop and quit")},
             0,
             0,
             Desktop::Question::Tone::warning});
        return;
    }
    finish();
}

void QuitConfirmation::quitWithoutAsking() {
    if (m_phase == Phase::ended)
        return;
    // An alert still open has lost its say.
    ++m_question;
    stopAndQuit();
}

void QuitConfirmation::ask(const Desktop::Question& question) {
    if (!desktop.ask) {
        qCWarning(lcApp) << "No desktop to ask whether to stop the running work; not quitting";
        return;
    }
    m_phase = Phase::asking;
    const quint64 asked = ++m_question;
    const QPointer<QuitConfirmation> self(this);
    desktop.ask(question, [self, asked](int button) {
        if (self)
            self->answered(asked, button);
    });
}

void QuitConfirmation::answered(quint64 question, int button) {
    if (question != m_question || m_phase != Phase::asking)
        return;
    if (button == 1)
        stopAndQuit();
    else
        m_phase = Phase::idle;
}

// Stops whatever runs now (the work may have changed while the alert was
// open) and quits once all of it has ended. Everything stops, not only the
// work the alert named: the application must not end under a running child.
void QuitConfirmation::stopAndQuit() {
    m_phase = Phase::stopping;
    const bool stopEngine = m_updates && m_updates->busy() && !m_awaitingEngine;
    const bool stopDownload = m_store && m_store->busy() && !m_awaitingDownload;
    // Both are marked before either is stopped: a model may answer at once.
    m_awaitingEngine = m_awaitingEngine || stopEngine;
    m_awaitingDownload = m_awaitingDownload || stopDownload;

    const QPointer<QuitConfirmation> self(this);
    if (stopEngine) {
        m_updates->desktop.replyToQuit = [self](bool) {
            if (self)
                self->stopped(Work::engineUpdate);
        };
        m_updates->setQuitAfterStop(true);
        m_updates->cancel();
    }
    if (stopDownload) {
        m_store->desktop.replyToQuit = [self](bool) {
            if (self)
                self->stopped(Work::download);
        };
        m_store->setQuitAfterStop(true);
        m_store->cancel();
    }
    if (!m_awaitingEngine && !m_awaitingDownload)
        finish();
}

void QuitConfirmation::stopped(Work work) {
    (work == Work::engineUpdate ? m_awaitingEngine : m_awaitingDownload) = false;
    // Looks again rather than quitting outright: a link handed over by
    // another launch may have started a download in the meantime.
    if (m_phase == Phase::stopping && !m_awaitingEngine && !m_awaitingDownload)
        stopAndQuit();
}

void QuitConfirmation::finish() {
    if (m_phase == Phase::ended)
        return;
    m_phase = Phase::ended;
    cancelPreview();
    if (quit)
        quit();
}

void QuitConfirmation::cancelPreview() {
    if (m_store)
        m_store->preview()->cancel();
}
