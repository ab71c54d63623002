#include "bridge/BackendRun.h"

#include "bridge/DownloadFiles.h"
#include "bridge/MainThread.h"
#include "bridge/ProcessRunner.h"

#include <QDir>
#include <QPointer>

using namespace Qt::StringLiterals;

std::unique_ptr<BackendRun> BackendRun::create(const Toolchain& tools, const Request& request,
                                               const QString& destination, const QString& root) {
    QString work = DownloadFiles::createWork(destination, root);
    return std::unique_ptr<BackendRun>(new BackendRun(tools, request, std::move(work)));
}

BackendRun::BackendRun(const Toolchain& tools, const Request& request, QString work)
    : m_python(tools.python)
    , m_arguments(tools.arguments(request.url, request.mode, work, request.browser, request.keepAV1))
    , m_environment(tools.environment)
    , m_work(std::move(work)) {
    switch (request.kind) {
    case Kind::download:
        break;
    case Kind::list:
        m_arguments << u"--list"_s;
        break;
    case Kind::preview:
        m_arguments << u"--preview"_s;
        break;
    }
    // Lookups write nothing worth keeping; downloads and listings keep their
    // temporary files inside the work folder, where the cleanup finds them.
    if (request.kind != Kind::preview)
        m_environment.insert(u"TMPDIR"_s, QDir(m_work).filePath(u"tmp"_s));
}

BackendRun::~BackendRun() {
    // A child nobody listens to any more must not go on downloading.
    if (m_runner && !m_finished)
        m_runner->cancel();
}

void BackendRun::start() {
    if (m_started)
        return;
    m_started = true;
    m_runner = std::make_unique<ProcessRunner>();
    if (m_stopRequested)
        m_runner->cancel();
    const QPointer<BackendRun> self(this);
    m_runner->run(
        m_python, m_arguments, m_environment,
        [self](const QString& line) {
            // Decoded on the worker: the main thread only hands it on.
            std::optional<BackendEvent> event = BackendEvent::decode(line);
            postToMain(self, [line, event = std::move(event)](BackendRun* run) {
                Q_EMIT run->lineReceived(line, event);
            });
        },
        [self](int status) {
            postToMain(self, [status](BackendRun* run) {
                run->m_finished = true;
                Q_EMIT run->finished(status);
            });
        });
}

void BackendRun::stop() {
    m_stopRequested = true;
    if (m_runner)
        m_runner->cancel();
}
