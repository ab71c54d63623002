// One running instance per user, and the command line: a second start hands
// its links to the first over the local socket; a socket left by a crashed
// run does not block a start, a live one is never taken over. The real
// tapewell binary is run for what only a whole start can show.
#include "TestMain.h"
#include "app/CommandLine.h"
#include "bridge/Toolchain.h"
#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <future>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A second start, on its own thread: it blocks on the socket while this thread's loop answers.
std::future<SingleInstance::Claim> secondStart(const QString& path, const QStringList& links) {
    return std::async(std::launch::async, [path, links] {
        SingleInstance second(path);
        return second.claim(links);
    });
}

bool ready(const std::future<SingleInstance::Claim>& claim) {
    return claim.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// What a crashed run leaves: a socket file nobody listens on.
bool leaveStaleSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (name.size() >= qsizetype(sizeof(address.sun_path))) {
        ::close(fd);
        return false;
    }
    std::copy(name.begin(), name.end(), address.sun_path);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound && QFileInfo::exists(path);
}

QString tapewell() {
    const QDir here(QCoreApplication::applicationDirPath());
    for (const QString& candidate : {here.filePath(u"../tapewell"_s), here.filePath(u"tapewell"_s)}) {
        if (QFileInfo(candidate).isExecutable())
            return QFileInfo(candidate).absoluteFilePath();
    }
    return {};
}

// A user of their own for a real start: home, XDG folders and runtime folder.
class User {
public:
    User() {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                 "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
            const QString folder = m_home.filePath(QLatin1String(name));
            QDir().mkpath(folder);
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            environment.insert(QLatin1String(name), folder);
        }
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        environment.insert(u"QT_LOGGING_RULES"_s, u"tapewell.app.info=true"_s);
    }

    [[nodiscard]] QString socket() const {
        return environment.value(u"XDG_RUNTIME_DIR"_s) + u"/io.tapewell.Tapewell"_s;
    }

    void start(QProcess& process, const QStringList& arguments) const {
        process.setProcessEnvironment(environment);
        process.start(tapewell(), arguments);
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

private:
    QTemporaryDir m_home;
};

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void handsLinksToTheRunningInstance();
    void staleSocketDoesNotBlock();
    void liveInstanceIsNeverTakenOver();
    void parse_data();
    void parse();
    void printsWithoutADisplay_data();
    void printsWithoutADisplay();
    void secondStartQueuesInTheFirst();
};

void TestSingleInstance::handsLinksToTheRunningInstance() {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"instance"_s);
    SingleInstance first(path);
    QCOMPARE(first.claim({}), SingleInstance::Claim::primary);
    QVERIFY(first.listening());
    QSignalSpy activated(&first, &SingleInstance::activated);

    const QStringList links{u"https://video.example/watch?v=1&list=2"_s, u"https://例え.jp/ビデオ"_s};
    std::future<SingleInstance::Claim> second = secondStart(path, links);
    QTRY_VERIFY_WITH_TIMEOUT(ready(second), 20000);
    QCOMPARE(second.get(), SingleInstance::Claim::handedOver);
    QCOMPARE(activated.size(), 1);
    QCOMPARE(activated.first().first().toStringList(), links);

    // A start without links still asks for the window.
    std::future<SingleInstance::Claim> third = secondStart(path, {});
    QTRY_VERIFY_WITH_TIMEOUT(ready(third), 20000);
    QCOMPARE(third.get(), SingleInstance::Claim::handedOver);
    QCOMPARE(activated.size(), 2);
    QCOMPARE(activated.last().first().toStringList(), QStringList());
}

void TestSingleInstance::staleSocketDoesNotBlock() {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"instance"_s);
    QVERIFY(leaveStaleSocket(path));

    SingleInstance first(path);
    QCOMPARE(first.claim({}), SingleInstance::Claim::primary);
    QVERIFY(first.listening());
    QSignalSpy activated(&first, &SingleInstance::activated);
    std::future<SingleInstance::Claim> second = secondStart(path, {u"https://video.example/a"_s});
    QTRY_VERIFY_WITH_TIMEOUT(ready(second), 20000);
    QCOMPARE(second.get(), SingleInstance::Claim::handedOver);
    QCOMPARE(activated.size(), 1);
}

void TestSingleInstance::liveInstanceIsNeverTakenOver() {
    // An instance that is busy and does not answer in time.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"instance"_s);
    QLocalServer silent;
    QVERIFY(silent.listen(path));

    std::future<SingleInstance::Claim> second = secondStart(path, {u"https://video.example/a"_s});
    QTRY_VERIFY_WITH_TIMEOUT(ready(second), SingleInstance::answerWait * 4);
    QCOMPARE(second.get(), SingleInstance::Claim::noAnswer);
    // Its socket is still its own.
    QLocalSocket client;
    client.connectToServer(path);
    QVERIFY(client.waitForConnected(5000));
    QTRY_VERIFY(silent.hasPendingConnections());
}

void TestSingleInstance::parse_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<QStringList>("links");
    const auto line = [](const QStringList& rest) { return QStringList{u"tapewell"_s} + rest; };
    QTest::addRow("links") << line({u"https://a.example/1"_s, u"https://b.example/2"_s})
                           << int(CommandLine::Action::run)
                           << QStringList{u"https://a.example/1"_s, u"https://b.example/2"_s};
    QTest::addRow("after --, a link that looks like an option")
        << line({u"--"_s, u"--version"_s}) << int(CommandLine::Action::run) << QStringList{u"--version"_s};
    QTest::addRow("a request for text wins") << line({u"https://a.example/1"_s, u"--list-skins"_s})
                                             << int(CommandLine::Action::listSkins) << QStringList();
    QTest::addRow("unknown option") << line({u"--bogus"_s}) << int(CommandLine::Action::error)
                                    << QStringList();
}

void TestSingleInstance::parse() {
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QStringList, links);
    const CommandLine line = CommandLine::parse(arguments);
    QCOMPARE(int(line.action), action);
    QCOMPARE(line.links, links);
    // Only what parses as a text request starts without a window.
    QCOMPARE(CommandLine::printsOnly(arguments), action == int(CommandLine::Action::listSkins));
}

void TestSingleInstance::printsWithoutADisplay_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("expected");
    QTest::addRow("version") << u"--version"_s << u"Tapewell 1.10.0\n"_s;
    QTest::addRow("skins") << u"--list-skins"_s << u"rir-uveruro\tRIR Uveruro\n"_s;
    QTest::addRow("help") << u"--help"_s << u"--list-skins"_s;
}

void TestSingleInstance::printsWithoutADisplay() {
    QFETCH(QString, option);
    QFETCH(QString, expected);
    if (tapewell().isEmpty())
        QSKIP("the tapewell program is not built");
    User user;
    // An X11 platform with no X server: any window at all would end the run.
    user.environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    user.environment.remove(u"DISPLAY"_s);
    user.environment.remove(u"WAYLAND_DISPLAY"_s);
    QProcess run;
    user.start(run, {option});
    QVERIFY(run.waitForFinished(30000));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
    const QString out = QString::fromUtf8(run.readAllStandardOutput());
    QVERIFY2(out.startsWith(expected) || (option == u"--help"_s && out.contains(expected)), qPrintable(out));
    if (option == u"--list-skins"_s) {
        // From the resources: every built-in skin, one "id<TAB>name" line each.
        const QStringList lines = out.trimmed().split(u'\n');
        QVERIFY(lines.size() >= 2);
        for (const QString& line : lines)
            QCOMPARE(line.count(u'\t'), 1);
    }
}

void TestSingleInstance::secondStartQueuesInTheFirst() {
    if (tapewell().isEmpty())
        QSKIP("the tapewell program is not built");
    if (!Toolchain::detect())
        QSKIP("no Python with yt-dlp and ffmpeg on this machine: nothing would be queued");
    User user;
    QProcess first;
    user.start(first, {});
    QVERIFY(first.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(user.socket()), 30000);

    // Nothing answers on port 9: the download fails, but the link is queued first.
    const QString link = u"http://127.0.0.1:9/x"_s;
    QProcess second;
    user.start(second, {link});
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);

    const QByteArray queued = "Queued " + link.toUtf8();
    QByteArray log;
    QTRY_VERIFY_WITH_TIMEOUT((log += first.readAllStandardError()).contains(queued), 30000);

    // A termination signal ends the first cleanly, and its socket goes with it.
    first.terminate();
    QVERIFY(first.waitForFinished(30000));
    QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.exitCode(), 0);
    QVERIFY(!QFileInfo::exists(user.socket()));
}

TAPEWELL_TEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
