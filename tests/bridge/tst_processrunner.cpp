/*
 * Runs child processes through ProcessRunner and checks what it reports. That covers output split
 * into lines, exit statuses, what the child inherits, stopping by signal, and failures to start.
 * Each run gets a shared Capture, which the runner's callbacks fill from its worker thread while
 * the test polls it. Most runs start a fixture script through TestSupport::python(). The script
 * performs the actions given as arguments, such as writing hex-encoded bytes to stdout or stderr,
 * sleeping, exiting or raising a signal. Every run must end with exactly one completion, after its
 * last line. HostileSignals wraps only the run() call, so the worker starts with an ignored and
 * blocked signal state, which must not reach the child.
 */
#include "bridge/ProcessRunner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <TestMain.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <signal.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Sixty seconds in milliseconds: an upper bound for any wait, so a hung run fails instead of
// blocking the suite.
constexpr int finishTimeout = 60000;

// What one run reported. The callbacks come on the runner's worker thread, the
// test reads on its own.
class Capture {
public:
    void line(const QString& text) {
        const std::lock_guard guard(m_lock);
        m_lines.push_back(text);
        // Set once any line comes after a completion; wellFormed then fails for good.
        m_lineAfterCompletion = m_lineAfterCompletion || m_completions > 0;
        // Records whether any callback ran on the thread that built the Capture. The test's own
        // thread builds it, in start().
        m_onTestThread = m_onTestThread || std::this_thread::get_id() == m_testThread;
    }
    void complete(int status) {
        const std::lock_guard guard(m_lock);
        m_status = status;
        ++m_completions;
        m_onTestThread = m_onTestThread || std::this_thread::get_id() == m_testThread;
    }

    [[nodiscard]] QStringList lines() const {
        const std::lock_guard guard(m_lock);
        return QStringList(m_lines.cbegin(), m_lines.cend());
    }
    [[nodiscard]] bool hasLine(const QString& text) const { return lines().contains(text); }
    [[nodiscard]] std::optional<int> status() const {
        const std::lock_guard guard(m_lock);
        return m_status;
    }
    [[nodiscard]] bool finished() const { return status().has_value(); }
    // One completion, after the last line, never on the test's thread.
    [[nodiscard]] bool wellFormed() const {
        const std::lock_guard guard(m_lock);
        return m_completions == 1 && !m_lineAfterCompletion && !m_onTestThread;
    }

private:
    mutable std::mutex m_lock;
    // Taken when the Capture is built, which happens on the test thread in start(), before run()
    // is called.
    const std::thread::id m_testThread = std::this_thread::get_id();
    // Not a QStringList: appending to a list whose copy another thread has
    // just dropped looks like a race to ThreadSanitizer (Qt is not instrumented).
    std::vector<QString> m_lines;
    std::optional<int> m_status;
    int m_completions = 0;
    bool m_lineAfterCompletion = false;
    bool m_onTestThread = false;
};

QMap<QString, QString> childEnvironment() {
    return {{u"PATH"_s, u"/usr/bin:/bin"_s}};
}

std::shared_ptr<Capture> start(ProcessRunner& runner, const QString& executable, const QStringList& arguments,
                               const QMap<QString, QString>& environment = childEnvironment()) {
    // A shared_ptr captured by both callbacks keeps the Capture alive for as long as the runner
    // holds them, even after the runner itself is dropped.
    auto capture = std::make_shared<Capture>();
    runner.run(
        executable, arguments, environment, [capture](const QString& text) { capture->line(text); },
        [capture](int status) { capture->complete(status); });
    return capture;
}

std::shared_ptr<Capture> startFixture(ProcessRunner& runner, const QString& fixture,
                                      const QStringList& arguments = {}) {
    // The fixture script comes first, followed by its actions, all run through the test's Python
    // interpreter.
    return start(runner, TestSupport::python(), QStringList{TestSupport::fixture(fixture)} + arguments);
}

bool waitForLine(const Capture& capture, const QString& text) {
    // Stops waiting early when the run finishes without the line. The final hasLine then returns
    // false rather than spending the whole timeout.
    return QTest::qWaitFor([&] { return capture.hasLine(text) || capture.finished(); }, finishTimeout) &&
           capture.hasLine(text);
}

bool waitForFinish(const Capture& capture) {
    return QTest::qWaitFor([&] { return capture.finished(); }, finishTimeout);
}

// runner_output.py actions.
QString out(const QByteArray& bytes) {
    // The bytes are hex-encoded, so any bytes, including invalid UTF-8 and line feeds, pass
    // through the command line as one plain argument.
    return u"out:"_s + QString::fromLatin1(bytes.toHex());
}
QString err(const QByteArray& bytes) {
    return u"err:"_s + QString::fromLatin1(bytes.toHex());
}

// For a while, the test process ignores SIGINT and SIGTERM and this thread
// blocks them and SIGPIPE; a worker started meanwhile inherits the mask.
class HostileSignals {
public:
    explicit HostileSignals(bool active)
        : m_active(active) {
        if (!m_active)
            return;
        // Old dispositions and the old mask are saved so the destructor can put back exactly what
        // was there.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGINT, &ignore, &m_oldInt);
        sigaction(SIGTERM, &ignore, &m_oldTerm);
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGINT);
        sigaddset(&blocked, SIGTERM);
        sigaddset(&blocked, SIGPIPE);
        // pthread_sigmask changes only the calling thread's mask, so a worker thread created by
        // run() inside this scope starts with these three signals blocked.
        pthread_sigmask(SIG_BLOCK, &blocked, &m_oldMask);
    }
    ~HostileSignals() {
        if (!m_active)
            return;
        // The mask is restored before the handlers, so a SIGINT or SIGTERM that arrived while
        // blocked is delivered while still ignored.
        pthread_sigmask(SIG_SETMASK, &m_oldMask, nullptr);
        sigaction(SIGINT, &m_oldInt, nullptr);
        sigaction(SIGTERM, &m_oldTerm, nullptr);
    }
    HostileSignals(const HostileSignals&) = delete;
    HostileSignals& operator=(const HostileSignals&) = delete;

private:
    bool m_active;
    struct sigaction m_oldInt {};
    struct sigaction m_oldTerm {};
    sigset_t m_oldMask{};
};

// A process that has gone, or is only waiting to be reaped by someone else.
bool processGone(qint64 pid) {
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    // With no /proc entry, the process no longer exists.
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // The command name in parentheses may itself contain ')', so the last one is searched for. The
    // state letter follows it after one space, hence close + 2.
    const qsizetype close = text.lastIndexOf(')');
    // "Z" is a zombie: it has exited and waits only for its own parent to reap it.
    return close < 0 || text.mid(close + 2, 1) == "Z";
}

} // namespace

class TestProcessRunner : public QObject {
    Q_OBJECT

private slots:
    void output_data();
    void output();
    void concurrentRuns();
    void inheritance_data();
    void inheritance();
    void stop_data();
    void stop();
    void cancelBeforeChildExists_data();
    void cancelBeforeChildExists();
    void stubbornChildIsKilled();
    void grandchildIsStopped();
    void cancelAfterCompletion();
    void droppedRunnerKeepsRunning();
    void startFailure_data();
    void startFailure();
    void pipeFailure();
};

void TestProcessRunner::output_data() {
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("status");

    QStringList many;
    QByteArray manyBytes;
    // 2000 short lines written at once check that the split into lines keeps up with a large burst
    // of output.
    for (int i = 0; i < 2000; ++i) {
        many << u"line %1"_s.arg(i);
        manyBytes += "line " + QByteArray::number(i) + '\n';
    }
    // The two bytes of "é" straddle the first chunk's end.
    const QByteArray longLine = QByteArray(8191, 'a') + "\xc3\xa9";

    QTest::newRow("lines in order") << QStringList{out("first\nsecond\n")}
                                    << QStringList{u"first"_s, u"second"_s} << 0;
    QTest::newRow("last line without line feed")
        << QStringList{out("one\ntwo")} << QStringList{u"one"_s, u"two"_s} << 0;
    QTest::newRow("carriage returns kept")
        << QStringList{out("100%\r\n"), out("a\rb\n")} << QStringList{u"100%\r"_s, u"a\rb"_s} << 0;
    QTest::newRow("empty lines kept")
        << QStringList{out("a\n\n\nb\n")} << QStringList{u"a"_s, QString(), QString(), u"b"_s} << 0;
    QTest::newRow("invalid UTF-8 replaced") << QStringList{out("bad \xff end\n"), out("cut \xc3")}
                                            << QStringList{u"bad \uFFFD end"_s, u"cut \uFFFD"_s} << 0;
    QTest::newRow("line longer than a chunk")
        << QStringList{out(longLine + '\n')} << QStringList{QString::fromUtf8(longLine)} << 0;
    QTest::newRow("many lines in one write") << QStringList{out(manyBytes)} << many << 0;
    QTest::newRow("stdout and stderr merged in order")
        << QStringList{out("out 1\n"), err("err 1\n"), out("out 2\n")}
        << QStringList{u"out 1"_s, u"err 1"_s, u"out 2"_s} << 0;
    QTest::newRow("no output") << QStringList{} << QStringList{} << 0;
    QTest::newRow("exit code") << QStringList{out("x\n"), u"exit:3"_s} << QStringList{u"x"_s} << 3;
    QTest::newRow("exit code 255") << QStringList{u"exit:255"_s} << QStringList{} << 255;
    QTest::newRow("killed by SIGTERM")
        << QStringList{out("x\n"), u"signal:15"_s} << QStringList{u"x"_s} << 128 + SIGTERM;
    QTest::newRow("killed by SIGKILL") << QStringList{u"signal:9"_s} << QStringList{} << 128 + SIGKILL;
}

void TestProcessRunner::output() {
    QFETCH(QStringList, actions);
    QFETCH(QStringList, lines);
    QFETCH(int, status);

    ProcessRunner runner;
    const auto capture = startFixture(runner, u"runner_output.py"_s, actions);
    QVERIFY(waitForFinish(*capture));
    QCOMPARE(capture->lines(), lines);
    QCOMPARE(capture->status(), status);
    QVERIFY(capture->wellFormed());
}

// Runs at the same time keep their output and statuses apart, and no run's
// pipe leaks into another's child (which would hold its end of file back).
void TestProcessRunner::concurrentRuns() {
    constexpr int runs = 4;
    std::vector<std::unique_ptr<ProcessRunner>> runners;
    std::vector<std::shared_ptr<Capture>> captures;
    for (int run = 0; run < runs; ++run) {
        QStringList actions;
        for (int line = 0; line < 50; ++line)
            actions << out("run " + QByteArray::number(run) + " line " + QByteArray::number(line) + '\n');
        actions << u"exit:%1"_s.arg(run);
        runners.push_back(std::make_unique<ProcessRunner>());
        captures.push_back(startFixture(*runners.back(), u"runner_output.py"_s, actions));
    }
    for (int run = 0; run < runs; ++run) {
        QVERIFY(waitForFinish(*captures[run]));
        QStringList expected;
        for (int line = 0; line < 50; ++line)
            expected << u"run %1 line %2"_s.arg(run).arg(line);
        // Captures are checked in start order, but each is waited on separately, so the order in
        // which runs finish does not matter.
        QCOMPARE(captures[run]->lines(), expected);
        QCOMPARE(captures[run]->status(), run);
        QVERIFY(captures[run]->wellFormed());
    }
}

void TestProcessRunner::inheritance_data() {
    QTest::addColumn<bool>("hostileParent");
    QTest::newRow("plain parent") << false;
    QTest::newRow("parent ignores and blocks signals") << true;
}

// The child gets its arguments and environment as given, /dev/null as stdin,
// its own group, default signal handling and no descriptor beyond 0, 1 and 2,
// whatever the application has open, ignores or blocks.
void TestProcessRunner::inheritance() {
    QFETCH(bool, hostileParent);

    const int leaked = ::open("/dev/null", O_RDONLY); // deliberately without O_CLOEXEC
    // A descriptor above 2 proves that the child's "fds 0 1 2" comes from closing it, not from it
    // never having existed.
    QVERIFY(leaked > STDERR_FILENO);
    const auto closeLeaked = qScopeGuard([leaked] { ::close(leaked); });

    ProcessRunner runner;
    std::shared_ptr<Capture> capture;
    {
        // The braces end the hostile state right after run(), so only the worker started inside
        // them inherits it.
        const HostileSignals hostile(hostileParent);
        capture = start(
            runner, TestSupport::python(),
            {TestSupport::fixture(u"runner_inherit.py"_s), u"two words"_s, u"$HOME; 'é' *"_s, QString()},
            {{u"PATH"_s, u"/usr/bin:/bin"_s}, {u"TAPEWELL_PROBE"_s, u"a b=c"_s}});
    }
    QVERIFY(waitForFinish(*capture));
    QCOMPARE(capture->lines(), (QStringList{
                                   u"fds 0 1 2"_s,
                                   u"stdin /dev/null"_s,
                                   u"own group True"_s,
                                   u"blocked 0000000000000000"_s,
                                   u"SIGINT default"_s,
                                   u"SIGTERM default"_s,
                                   u"arg two words"_s,
                                   u"arg $HOME; 'é' *"_s,
                                   u"arg "_s,
                                   u"environment PATH=/usr/bin:/bin TAPEWELL_PROBE=a b=c"_s,
                               }));
    QCOMPARE(capture->status(), 0);
}

void TestProcessRunner::stop_data() {
    QTest::addColumn<bool>("hostileParent");
    QTest::newRow("plain parent") << false;
    QTest::newRow("parent ignores and blocks SIGINT") << true;
}

// A stop interrupts the child with SIGINT (it says so), and the status is 130
// whatever the child exits with.
void TestProcessRunner::stop() {
    QFETCH(bool, hostileParent);

    ProcessRunner runner;
    std::shared_ptr<Capture> capture;
    {
        const HostileSignals hostile(hostileParent);
        capture = startFixture(runner, u"runner_wait.py"_s);
    }
    // Waiting for "ready" ensures the child has set up its handler before the stop, so its
    // "interrupted" line can appear.
    QVERIFY(waitForLine(*capture, u"ready"_s));
    runner.cancel();
    QVERIFY(waitForFinish(*capture));
    QCOMPARE(capture->lines(), (QStringList{u"ready"_s, u"interrupted"_s}));
    // 130 is 128 plus SIGINT's number, 2.
    QCOMPARE(capture->status(), 130);
    QVERIFY(capture->wellFormed());
}

void TestProcessRunner::cancelBeforeChildExists_data() {
    QTest::addColumn<bool>("beforeRun");
    QTest::newRow("before run") << true;
    QTest::newRow("right after run") << false;
}

// The stop is kept and sent once the child exists: the child, which would
// otherwise wait a minute, ends at once with 130.
void TestProcessRunner::cancelBeforeChildExists() {
    QFETCH(bool, beforeRun);

    ProcessRunner runner;
    if (beforeRun) {
        // Two stops before any run must act as one and must not keep the run from starting.
        runner.cancel();
        runner.cancel();
    }
    const auto capture = startFixture(runner, u"runner_wait.py"_s);
    if (!beforeRun)
        runner.cancel();
    QVERIFY(waitForFinish(*capture));
    QCOMPARE(capture->status(), 130);
    for (const QString& line : capture->lines())
        QVERIFY2(!line.startsWith(u"Could not start"_s), qPrintable(line));
    QVERIFY(capture->wellFormed());
}

// SIGINT, then SIGTERM, then SIGKILL (about 5 s after the request).
void TestProcessRunner::stubbornChildIsKilled() {
    ProcessRunner runner;
    const auto capture = startFixture(runner, u"runner_stubborn.py"_s);
    QVERIFY(waitForLine(*capture, u"ready"_s));
    runner.cancel();
    QVERIFY(waitForFinish(*capture));
    // The script catches SIGINT and SIGTERM and says so, and only SIGKILL ends it. It prints
    // nothing for that, and the status is still 130.
    QCOMPARE(capture->lines(), (QStringList{u"ready"_s, u"caught SIGINT"_s, u"caught SIGTERM"_s}));
    QCOMPARE(capture->status(), 130);
    QVERIFY(capture->wellFormed());
}

// The grandchild holds the pipe too, so the run can only end once it is gone.
void TestProcessRunner::grandchildIsStopped() {
    ProcessRunner runner;
    const auto capture = startFixture(runner, u"runner_family.py"_s);
    QVERIFY(
        QTest::qWaitFor([&] { return !capture->lines().isEmpty() || capture->finished(); }, finishTimeout));
    // The script's first line is "grandchild " followed by a pid.
    const QString first = capture->lines().value(0);
    QVERIFY2(first.startsWith(u"grandchild "_s), qPrintable(first));
    bool ok = false;
    // Skips the 11 characters of "grandchild " to parse the pid.
    const qint64 grandchild = first.mid(11).toLongLong(&ok);
    QVERIFY(ok && grandchild > 0);

    runner.cancel();
    QVERIFY(waitForFinish(*capture));
    QCOMPARE(capture->status(), 130);
    // The grandchild is reaped by someone other than this test, so a zombie also counts as gone.
    QTRY_VERIFY_WITH_TIMEOUT(processGone(grandchild), finishTimeout);
}

// The completion is the run's last act, so once it has come nothing can
// arrive later: the checks need no waiting after the stop requests.
void TestProcessRunner::cancelAfterCompletion() {
    ProcessRunner runner;
    const auto capture = startFixture(runner, u"runner_output.py"_s, {out("done\n"), u"exit:4"_s});
    QVERIFY(waitForFinish(*capture));
    // Stops after the run has ended must change neither the lines nor the status, 4.
    runner.cancel();
    runner.cancel();
    QCOMPARE(capture->lines(), QStringList{u"done"_s});
    QCOMPARE(capture->status(), 4);
    QVERIFY(capture->wellFormed());
}

// Dropping the runner neither waits for the run nor stops it.
void TestProcessRunner::droppedRunnerKeepsRunning() {
    auto runner = std::make_unique<ProcessRunner>();
    const auto capture =
        startFixture(*runner, u"runner_output.py"_s, {out("before\n"), u"sleep:0.3"_s, out("after\n")});
    runner.reset();
    QVERIFY(waitForFinish(*capture));
    QCOMPARE(capture->lines(), (QStringList{u"before"_s, u"after"_s}));
    QCOMPARE(capture->status(), 0);
    QVERIFY(capture->wellFormed());
}

void TestProcessRunner::startFailure_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");

    QTest::newRow("missing") << u"missing"_s << ENOENT << u"No such file or directory"_s;
    // QFile creates plain.sh without execute permission, so starting it fails with EACCES.
    QTest::newRow("not executable") << u"plain.sh"_s << EACCES << u"Permission denied"_s;
    QTest::newRow("a folder") << u"folder"_s << EACCES << u"Permission denied"_s;
}

void TestProcessRunner::startFailure() {
    QFETCH(QString, name);
    QFETCH(int, error);
    QFETCH(QString, text);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir(folder.path()).mkdir(u"folder"_s));
    QFile plain(folder.filePath(u"plain.sh"_s));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.write("#!/bin/sh\necho never\n");
    plain.close();
    const QString executable = folder.filePath(name);

    ProcessRunner runner;
    const auto capture = start(runner, executable, {});
    QVERIFY(waitForFinish(*capture));
    // The line carries the system's error text, and the status is the errno value itself: ENOENT
    // or EACCES.
    QCOMPARE(capture->lines(), QStringList{u"Could not start the download tool: "_s + text});
    QCOMPARE(capture->status(), error);
    QVERIFY(capture->wellFormed());
}

// With no descriptor left for the pipe, the run ends with 1 and no line.
void TestProcessRunner::pipeFailure() {
    rlimit original{};
    QVERIFY(::getrlimit(RLIMIT_NOFILE, &original) == 0);
    rlimit low = original;
    // At most 256 descriptors, so the filling loop below stays short.
    low.rlim_cur = std::min<rlim_t>(original.rlim_cur, 256);
    QVERIFY(::setrlimit(RLIMIT_NOFILE, &low) == 0);
    std::vector<int> filler;
    // The filler descriptors are closed and the limit restored however the test leaves, so later
    // tests can open files again.
    const auto restore = qScopeGuard([&] {
        for (int fd : filler)
            ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &original);
    });
    // Opens /dev/null until open fails, which leaves no free descriptor for the runner's pipe.
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        filler.push_back(fd);
    // The loop must have stopped on the descriptor limit, not on some other error.
    QCOMPARE(errno, EMFILE);

    ProcessRunner runner;
    const auto capture = startFixture(runner, u"runner_output.py"_s, {out("never\n")});
    QVERIFY(waitForFinish(*capture));
    QCOMPARE(capture->lines(), QStringList{});
    QCOMPARE(capture->status(), 1);
    QVERIFY(capture->wellFormed());
}

TAPEWELL_TEST_MAIN(TestProcessRunner)

#include "tst_processrunner.moc"
