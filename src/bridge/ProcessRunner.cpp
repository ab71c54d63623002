#include "bridge/ProcessRunner.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

// Shared by the runner, its worker and the delayed signals; the last of them
// to finish frees it.
struct ProcessRunner::State {
    std::mutex lock;
    // Wakes the delayed signals as soon as the child is gone.
    std::condition_variable pidChanged;
    pid_t pid = 0;
    bool stopping = false;
};

namespace {

using State = ProcessRunner::State;
using namespace std::chrono_literals;

constexpr std::size_t chunkSize = 8192;

// What a run needs, converted once on the caller's thread.
struct Job {
    QByteArray executable;
    std::vector<QByteArray> arguments; // the program's path first
    std::vector<QByteArray> environment;
    ProcessRunner::LineHandler onLine;
    ProcessRunner::Completion completion;
};

// A null-terminated vector of C strings pointing into `storage`.
std::vector<char*> cStrings(std::vector<QByteArray>& storage) {
    std::vector<char*> pointers;
    pointers.reserve(storage.size() + 1);
    for (QByteArray& text : storage)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

QString startFailure(int error) {
    return QCoreApplication::translate("ProcessRunner", "Could not start the download tool: %1")
        .arg(qt_error_string(error));
}

// The staged stop: SIGINT now, SIGTERM after 2 s, SIGKILL after 5 s. Each
// signal goes out under the lock and only while `id` is still the child's:
// the worker clears `pid` under the lock before it reaps, so the id (and the
// group) cannot have passed to another process by then.
void signalStop(const std::shared_ptr<State>& state, pid_t id) {
    const auto requested = std::chrono::steady_clock::now();
    {
        const std::lock_guard guard(state->lock);
        if (state->pid != id)
            return;
        ::kill(-id, SIGINT);
    }
    try {
        std::thread([state, id, requested] {
            std::unique_lock guard(state->lock);
            for (const auto& [delay, signal] : {std::pair{2s, SIGTERM}, std::pair{5s, SIGKILL}}) {
                if (state->pidChanged.wait_until(guard, requested + delay, [&] { return state->pid != id; }))
                    return;
                ::kill(-id, signal);
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread for the follow-ups: the interrupt has gone out, which is
        // all that can be done now.
    }
}

// A close-on-exec pipe whose ends both lie above the standard descriptors, so
// the child's dup2 and close actions never touch its own 0, 1 or 2.
bool openPipe(int (&fds)[2]) {
#if defined(__APPLE__)
    if (::pipe(fds) != 0)
        return false;
    for (int fd : fds)
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
#else
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
#endif
    for (int& fd : fds) {
        if (fd > STDERR_FILENO)
            continue;
        const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        ::close(fd);
        fd = moved;
    }
    if (fds[0] >= 0 && fds[1] >= 0)
        return true;
    for (int fd : fds) {
        if (fd >= 0)
            ::close(fd);
    }
    return false;
}

// Spawns the child with the pipe's write end as its stdout and stderr; returns
// 0 or the error number.
int spawn(Job& job, const int (&fds)[2], pid_t& child) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (const int error = ::posix_spawn_file_actions_init(&actions))
        return error;
    if (const int error = ::posix_spawnattr_init(&attributes)) {
        ::posix_spawn_file_actions_destroy(&actions);
        return error;
    }

    // Default dispositions and an empty mask, whatever the application
    // ignores or blocks, so that a stop always reaches the child.
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    short flags = POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
#if defined(__APPLE__)
    flags |= POSIX_SPAWN_CLOEXEC_DEFAULT;
#endif

    int error = ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!error)
        error = ::posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    if (!error)
        error = ::posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    if (!error)
        error = ::posix_spawn_file_actions_addclose(&actions, fds[0]);
    if (!error)
        error = ::posix_spawn_file_actions_addclose(&actions, fds[1]);
#if !defined(__APPLE__)
    // Descriptors that other threads open without close-on-exec must not leak.
    if (!error)
        error = ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
    if (!error)
        error = ::posix_spawnattr_setpgroup(&attributes, 0);
    if (!error)
        error = ::posix_spawnattr_setsigdefault(&attributes, &all);
    if (!error)
        error = ::posix_spawnattr_setsigmask(&attributes, &none);
    if (!error)
        error = ::posix_spawnattr_setflags(&attributes, flags);
    if (!error) {
        std::vector<char*> argv = cStrings(job.arguments);
        std::vector<char*> envp = cStrings(job.environment);
        error = ::posix_spawn(&child, job.executable.constData(), &actions, &attributes, argv.data(),
                              envp.data());
    }

    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    return error;
}

// Reads the merged output until end of file and hands it on line by line.
void readLines(int fd, const ProcessRunner::LineHandler& onLine) {
    const auto deliver = [&](const char* data, qsizetype size) {
        if (onLine)
            onLine(QString::fromUtf8(data, size));
    };

    std::vector<char> chunk(chunkSize);
    QByteArray pending;
    for (;;) {
        const ssize_t count = ::read(fd, chunk.data(), chunk.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        // Earlier bytes hold no line feed, so the search starts at the new ones.
        qsizetype end = pending.size();
        pending.append(chunk.data(), count);
        qsizetype start = 0;
        while ((end = pending.indexOf('\n', end)) >= 0) {
            deliver(pending.constData() + start, end - start);
            start = ++end;
        }
        pending.remove(0, start);
    }
    if (!pending.isEmpty())
        deliver(pending.constData(), pending.size());
}

int statusOf(const std::shared_ptr<State>& state, pid_t child) {
    // Wait without reaping, clear the id, and only then reap: while the id is
    // set, the child (a zombie at worst) still owns it and its group, so the
    // delayed signals cannot hit a process that later took the same id.
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }

    bool stopping = false;
    {
        const std::lock_guard guard(state->lock);
        state->pid = 0;
        stopping = state->stopping;
    }
    state->pidChanged.notify_all();

    int raw = 0;
    pid_t reaped = 0;
    do {
        reaped = ::waitpid(child, &raw, 0);
    } while (reaped < 0 && errno == EINTR);

    if (stopping)
        return 130;
    if (reaped != child)
        return 1;
    if (WIFEXITED(raw))
        return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw))
        return 128 + WTERMSIG(raw);
    return 1;
}

void work(const std::shared_ptr<State>& state, Job& job) {
    const auto complete = [&](int status) {
        if (job.completion)
            job.completion(status);
    };

    int fds[2] = {-1, -1};
    if (!openPipe(fds)) {
        complete(1);
        return;
    }

    pid_t child = 0;
    const int error = spawn(job, fds, child);
    ::close(fds[1]);
    if (error) {
        ::close(fds[0]);
        if (job.onLine)
            job.onLine(startFailure(error));
        complete(error);
        return;
    }

    bool stopping = false;
    {
        const std::lock_guard guard(state->lock);
        state->pid = child;
        stopping = state->stopping;
    }
    // A stop that came before the child existed.
    if (stopping)
        signalStop(state, child);

    readLines(fds[0], job.onLine);
    ::close(fds[0]);
    complete(statusOf(state, child));
}

} // namespace

ProcessRunner::ProcessRunner()
    : m_state(std::make_shared<State>()) {}

// The worker and the delayed signals hold the state themselves, so the run
// goes on without the runner.
ProcessRunner::~ProcessRunner() = default;

void ProcessRunner::run(const QString& executable, const QStringList& arguments,
                        const QMap<QString, QString>& environment, LineHandler onLine,
                        Completion completion) {
    Job job;
    job.executable = QFile::encodeName(executable);
    job.arguments.reserve(arguments.size() + 1);
    job.arguments.push_back(job.executable);
    for (const QString& argument : arguments)
        job.arguments.push_back(argument.toUtf8());
    job.environment.reserve(environment.size());
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        job.environment.push_back(it.key().toUtf8() + '=' + it.value().toUtf8());
    job.onLine = std::move(onLine);
    job.completion = std::move(completion);

    auto shared = std::make_shared<Job>(std::move(job));
    try {
        std::thread([state = m_state, shared] { work(state, *shared); }).detach();
    } catch (const std::system_error& failure) {
        // Without a worker the run cannot start; report it like a failed spawn.
        const int error = failure.code().value();
        if (shared->onLine)
            shared->onLine(startFailure(error));
        if (shared->completion)
            shared->completion(error);
    }
}

void ProcessRunner::cancel() {
    pid_t id = 0;
    {
        const std::lock_guard guard(m_state->lock);
        m_state->stopping = true;
        id = m_state->pid;
    }
    if (id > 0)
        signalStop(m_state, id);
}
