#include "platform/TerminationSignals.h"

#include "platform/PlatformLog.h"

#include <QList>
#include <QPointer>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};

// Written by the handler, so plain globals: nothing else is async-signal-safe.
int g_pipe[2] = {-1, -1};
std::array<struct sigaction, kSignals.size()> g_previous{};

void onSignal(int signal) {
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal);
    // A full pipe already holds a wake-up; losing this byte loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent) {
    if (g_pipe[0] >= 0) {
        qCWarning(lcPlatform) << "Termination signals are already caught elsewhere";
        return;
    }
    if (::pipe(g_pipe) != 0) {
        qCWarning(lcPlatform) << "No pipe for termination signals:" << qt_error_string(errno);
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    // Close-on-exec, so no child process inherits the pipe; never blocking,
    // so neither the handler nor the reader can hang on it.
    for (const int end : g_pipe) {
        ::fcntl(end, F_SETFD, ::fcntl(end, F_GETFD) | FD_CLOEXEC);
        ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::drain);

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume, as they would without a handler of ours.
    action.sa_flags = SA_RESTART;
    for (std::size_t index = 0; index < kSignals.size(); ++index)
        ::sigaction(kSignals[index], &action, &g_previous[index]);
}

TerminationSignals::~TerminationSignals() {
    if (!m_notifier)
        return;
    for (std::size_t index = 0; index < kSignals.size(); ++index)
        ::sigaction(kSignals[index], &g_previous[index], nullptr);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void TerminationSignals::drain() {
    QList<int> caught;
    std::array<unsigned char, 16> bytes{};
    ssize_t count = 0;
    while ((count = ::read(g_pipe[0], bytes.data(), bytes.size())) > 0)
        caught.append(QList<int>(bytes.cbegin(), bytes.cbegin() + count));
    // A receiver may end this object's life.
    const QPointer<TerminationSignals> self(this);
    for (const int signal : caught) {
        if (!self)
            return;
        Q_EMIT received(signal);
    }
}
