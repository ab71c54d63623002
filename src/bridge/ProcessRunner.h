#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Runs one child process in its own process group, hands every output line
// (stdout and stderr merged) to `onLine` and the exit status to `completion`,
// both on a worker thread. One runner serves one run; the run keeps its own
// state alive, so dropping the runner never cuts a run short.
class ProcessRunner {
public:
    using LineHandler = std::function<void(const QString& line)>;
    using Completion = std::function<void(int status)>;

    ProcessRunner();
    ~ProcessRunner();
    ProcessRunner(const ProcessRunner&) = delete;
    ProcessRunner& operator=(const ProcessRunner&) = delete;

    // Returns at once. `environment` is the child's whole environment.
    void run(const QString& executable, const QStringList& arguments,
             const QMap<QString, QString>& environment, LineHandler onLine, Completion completion);

    // Stops the child and its group: SIGINT now, SIGTERM after 2 s, SIGKILL
    // after 5 s. Safe at any time and any number of times; the status is then 130.
    void cancel();

    struct State;

private:
    std::shared_ptr<State> m_state;
};
