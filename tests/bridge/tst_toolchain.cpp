/*
 * Tests how Toolchain::detect picks a Python interpreter, ffmpeg and a backend script, and how
 * Toolchain::arguments builds the child's command line. Each detection test builds a throwaway
 * tree in a QTemporaryDir: bundled tools below a Resources folder, engine and ffmpeg files in
 * three program folders, and a download.py script. It then checks the chosen paths and the child
 * environment. The bundled runtime is chosen only when all four runtimeTools exist and are
 * executable. Otherwise the tests expect a yt-dlp script whose shebang names an existing
 * interpreter, plus an executable ffmpeg, found in the program folders. Several rows rely on
 * /usr/bin/python3 existing on the test machine.
 */
#include "bridge/AppFolders.h"
#include "bridge/Toolchain.h"

#include <QtTest>

#include <TestMain.h>

using namespace Qt::StringLiterals;

namespace {

// Mode 0755, which is read and execute for everyone and write for the owner; plain below is 0644
// with no execute bit, which is how the tests make a tool that is present but not runnable.
constexpr auto executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                            QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
constexpr auto plain = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;

// Creates the parent folders, replaces any earlier content and sets the permissions only after the
// file is closed. A failed QVERIFY here returns from this helper, not from the calling test, so
// the caller keeps running after the failure is recorded.
void writeFile(const QString& path, const QByteArray& content, QFile::Permissions permissions = executable) {
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(content);
    file.close();
    QVERIFY(file.setPermissions(permissions));
}

// These paths sit below the resources folder and make up the bundled runtime. resourceRuntime
// shows that dropping any one of them, or clearing its execute bit, makes detection fall back to
// system tools.
const QStringList runtimeTools{u"runtime/python/bin/python3"_s, u"tools/ffmpeg"_s, u"tools/ffprobe"_s,
                               u"tools/qjs"_s};

} // namespace

class TestToolchain : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void resourceRuntime_data();
    void resourceRuntime();
    void systemTools_data();
    void systemTools();
    void systemEnvironment();
    void defaultScript();
    void debianTools();
    void arguments_data();
    void arguments();

private:
    // Three program folders in search order, created fresh for each test.
    QStringList programFolders(const QTemporaryDir& root) const {
        QStringList folders;
        for (const QString& name : {u"homebrew"_s, u"local"_s, u"user"_s}) {
            folders.append(root.filePath(name));
            QDir().mkpath(folders.last());
        }
        return folders;
    }
};

void TestToolchain::initTestCase() {
    // Inherited variables must reach the child's environment.
    qputenv("TAPEWELL_TEST_INHERITED", "kept");
}

// Each row leaves out some runtime tools or writes them without the execute bit, and usesRuntime
// says whether the bundled runtime must still be chosen. Only the complete row keeps it: one
// missing or non-runnable tool is enough to lose it.
void TestToolchain::resourceRuntime_data() {
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<QStringList>("notExecutable");
    QTest::addColumn<bool>("usesRuntime");

    // The certificate bundle is never written, yet this row still expects SSL_CERT_FILE to point
    // at it, so whether that file exists plays no part in detection.
    QTest::newRow("complete, no certificate file") << QStringList() << QStringList() << true;
    QTest::newRow("without qjs") << QStringList{u"tools/qjs"_s} << QStringList() << false;
    QTest::newRow("without python") << QStringList{u"runtime/python/bin/python3"_s} << QStringList() << false;
    QTest::newRow("ffprobe not executable") << QStringList() << QStringList{u"tools/ffprobe"_s} << false;
}

void TestToolchain::resourceRuntime() {
    QFETCH(QStringList, missing);
    QFETCH(QStringList, notExecutable);
    QFETCH(bool, usesRuntime);

    QTemporaryDir root;
    const QString resources = root.filePath(u"Resources"_s);
    // Missing tools are not written at all; tools listed in notExecutable are written with plain
    // permissions.
    for (const QString& tool : runtimeTools) {
        if (!missing.contains(tool))
            writeFile(resources + u'/' + tool, "#!/bin/sh\n",
                      notExecutable.contains(tool) ? plain : executable);
    }
    // In every test that checks it, toolchain->resources equals the folder that holds the script.
    const QString script = resources + u"/download.py"_s;
    writeFile(script, "print()\n", plain);

    // System tools are available too, so a fallback is visible as such.
    const QStringList folders = programFolders(root);
    // The engine and ffmpeg in folder 1 form a complete system toolchain. Rows that lose the
    // runtime therefore expect /usr/bin/python3, taken from this shebang, and folders[1]/ffmpeg
    // instead of a failed detection.
    writeFile(folders[1] + u"/yt-dlp"_s, "#!/usr/bin/python3\nimport yt_dlp\n");
    writeFile(folders[1] + u"/ffmpeg"_s, "");

    const auto toolchain = Toolchain::detect(script, folders);
    QVERIFY(toolchain);
    QCOMPARE(toolchain->backend, script);
    QCOMPARE(toolchain->resources, resources);
    const Toolchain::Environment& environment = toolchain->environment;
    // These two Python variables and the inherited test variable are expected whether the runtime
    // or the system tools are chosen.
    QCOMPARE(environment.value(u"PYTHONUNBUFFERED"_s), u"1"_s);
    QCOMPARE(environment.value(u"PYTHONDONTWRITEBYTECODE"_s), u"1"_s);
    QCOMPARE(environment.value(u"TAPEWELL_TEST_INHERITED"_s), u"kept"_s);
    // With the runtime, PATH is resources/tools followed by the fixed folders
    // /usr/bin:/bin:/usr/sbin:/sbin, and the program folders are left out.
    if (usesRuntime) {
        QCOMPARE(toolchain->python, resources + u"/runtime/python/bin/python3"_s);
        QCOMPARE(toolchain->ffmpeg, resources + u"/tools/ffmpeg"_s);
        QCOMPARE(environment.value(u"PATH"_s), resources + u"/tools:/usr/bin:/bin:/usr/sbin:/sbin"_s);
        QVERIFY(!QFile::exists(resources + u"/vendor/certifi/cacert.pem"_s));
        QCOMPARE(environment.value(u"SSL_CERT_FILE"_s), resources + u"/vendor/certifi/cacert.pem"_s);
        // The support folder is exported only when the bundled runtime is used; the else branch
        // checks it is absent.
        QCOMPARE(environment.value(u"TAPEWELL_SUPPORT_DIR"_s), AppFolders::support());
    } else {
        QCOMPARE(toolchain->python, u"/usr/bin/python3"_s);
        QCOMPARE(toolchain->ffmpeg, folders[1] + u"/ffmpeg"_s);
        QVERIFY(!environment.contains(u"TAPEWELL_SUPPORT_DIR"_s));
    }
}

void TestToolchain::systemTools_data() {
    // Files per program folder index (0, 1, 2): name -> content; "!" before a
    // name writes it without the executable bit.
    using Layout = QList<QPair<int, QPair<QString, QByteArray>>>;
    // An empty python means detect must return nothing. ffmpegFolder is then -1 and is never used
    // as an index.
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<bool>("withScript");
    QTest::addColumn<QString>("python");
    QTest::addColumn<int>("ffmpegFolder");

    const QByteArray engine = "#!/usr/bin/python3\nimport yt_dlp\n";
    // The engine and ffmpeg are looked up separately, so an engine from folder 1 and ffmpeg from
    // folder 0 combine into one toolchain.
    QTest::newRow("engine and ffmpeg in different folders")
        << Layout{{1, {u"yt-dlp"_s, engine}}, {0, {u"ffmpeg"_s, ""}}} << true << u"/usr/bin/python3"_s << 0;
    // Folder 1 is searched before folder 2, so its valid engine and its ffmpeg are taken and the
    // bad shebang in folder 2 is never reached.
    QTest::newRow("first folder wins") << Layout{{2, {u"yt-dlp"_s, "#!/usr/bin/nope\n"}},
                                                 {1, {u"yt-dlp"_s, engine}},
                                                 {2, {u"ffmpeg"_s, ""}},
                                                 {1, {u"ffmpeg"_s, ""}}}
                                       << true << u"/usr/bin/python3"_s << 1;
    // The non-runnable engine in folder 0 is passed over and the search goes on to folder 2 for
    // both files.
    QTest::newRow("engine not executable is skipped")
        << Layout{{0, {u"!yt-dlp"_s, engine}}, {2, {u"yt-dlp"_s, engine}}, {2, {u"ffmpeg"_s, ""}}} << true
        << u"/usr/bin/python3"_s << 2;
    // Leading blank lines are skipped, and the space and tab after the interpreter path are
    // trimmed, so the result is still /usr/bin/python3.
    QTest::newRow("blank lines and blanks around the interpreter")
        << Layout{{0, {u"yt-dlp"_s, "\n\n#!/usr/bin/python3 \t\nimport yt_dlp\n"}}, {0, {u"ffmpeg"_s, ""}}}
        << true << u"/usr/bin/python3"_s << 0;
    // This row and every row below it expect no toolchain. The causes are a shebang argument, an
    // env lookup, no shebang, an interpreter that does not exist, content that is not valid UTF-8,
    // an ffmpeg without the execute bit, no engine, and a missing backend script even when both
    // tools are fine.
    QTest::newRow("shebang with an argument")
        << Layout{{0, {u"yt-dlp"_s, "#!/usr/bin/python3 -s\n"}}, {0, {u"ffmpeg"_s, ""}}} << true << QString()
        << -1;
    QTest::newRow("env shebang") << Layout{{0, {u"yt-dlp"_s, "#!/usr/bin/env python3\n"}},
                                           {0, {u"ffmpeg"_s, ""}}}
                                 << true << QString() << -1;
    QTest::newRow("no shebang") << Layout{{0, {u"yt-dlp"_s, "import yt_dlp\n"}}, {0, {u"ffmpeg"_s, ""}}}
                                << true << QString() << -1;
    QTest::newRow("interpreter missing")
        << Layout{{0, {u"yt-dlp"_s, "#!/nonexistent/python3\n"}}, {0, {u"ffmpeg"_s, ""}}} << true << QString()
        << -1;
    QTest::newRow("engine not UTF-8")
        << Layout{{0, {u"yt-dlp"_s, "#!/usr/bin/python3\n\xff\xfe\n"}}, {0, {u"ffmpeg"_s, ""}}} << true
        << QString() << -1;
    QTest::newRow("no ffmpeg") << Layout{{0, {u"yt-dlp"_s, engine}}, {1, {u"!ffmpeg"_s, ""}}} << true
                               << QString() << -1;
    QTest::newRow("no engine") << Layout{{0, {u"ffmpeg"_s, ""}}} << true << QString() << -1;
    QTest::newRow("missing script") << Layout{{0, {u"yt-dlp"_s, engine}}, {0, {u"ffmpeg"_s, ""}}} << false
                                    << QString() << -1;
}

void TestToolchain::systemTools() {
    using Layout = QList<QPair<int, QPair<QString, QByteArray>>>;
    QFETCH(Layout, layout);
    QFETCH(bool, withScript);
    QFETCH(QString, python);
    QFETCH(int, ffmpegFolder);

    QTemporaryDir root;
    const QStringList folders = programFolders(root);
    for (const auto& [index, file] : layout) {
        QString name = file.first;
        // The leading "!" only selects plain permissions and is stripped from the file name before
        // writing.
        const bool isPlain = name.startsWith(u'!');
        if (isPlain)
            name.remove(0, 1);
        writeFile(folders[index] + u'/' + name, file.second, isPlain ? plain : executable);
    }
    const QString resources = root.filePath(u"Resources"_s);
    const QString script = resources + u"/download.py"_s;
    if (withScript)
        writeFile(script, "print()\n", plain);

    const auto toolchain = Toolchain::detect(script, folders);
    // An empty expected python ends the row early, so ffmpegFolder -1 is never used to index
    // folders.
    if (python.isEmpty()) {
        QVERIFY(!toolchain);
        return;
    }
    QVERIFY(toolchain);
    QCOMPARE(toolchain->python, python);
    QCOMPARE(toolchain->ffmpeg, folders[ffmpegFolder] + u"/ffmpeg"_s);
    QCOMPARE(toolchain->backend, script);
    QCOMPARE(toolchain->resources, resources);
}

void TestToolchain::systemEnvironment() {
    QTemporaryDir root;
    const QStringList folders = programFolders(root);
    // The engine holds only a shebang line, which is enough for detection to accept it.
    writeFile(folders[2] + u"/yt-dlp"_s, "#!/usr/bin/python3\n");
    writeFile(folders[2] + u"/ffmpeg"_s, "");
    const QString script = root.filePath(u"download.py"_s);
    writeFile(script, "print()\n", plain);

    // SSL_CERT_FILE is set just for the detect call and removed right after. The value checked
    // below must therefore have been copied into the toolchain's environment during detect.
    qputenv("SSL_CERT_FILE", "/etc/inherited.pem");
    const auto toolchain = Toolchain::detect(script, folders);
    qunsetenv("SSL_CERT_FILE");
    QVERIFY(toolchain);
    const Toolchain::Environment& environment = toolchain->environment;
    // In the system case, PATH lists all three program folders in search order, then the fixed
    // system folders.
    QCOMPARE(environment.value(u"PATH"_s), folders.join(u':') + u":/usr/bin:/bin:/usr/sbin:/sbin"_s);
    QCOMPARE(environment.value(u"PYTHONUNBUFFERED"_s), u"1"_s);
    QCOMPARE(environment.value(u"PYTHONDONTWRITEBYTECODE"_s), u"1"_s);
    // Without the bundled runtime, an inherited SSL_CERT_FILE is kept rather than replaced.
    QCOMPARE(environment.value(u"SSL_CERT_FILE"_s), u"/etc/inherited.pem"_s);
    QCOMPARE(environment.value(u"TAPEWELL_TEST_INHERITED"_s), u"kept"_s);
    QVERIFY(!environment.contains(u"TAPEWELL_SUPPORT_DIR"_s));

    // These are the default search folders in order; the third is built from the home folder at
    // run time.
    QCOMPARE(Toolchain::defaultProgramFolders(),
             QStringList({u"/opt/homebrew/bin"_s, u"/usr/local/bin"_s, QDir::homePath() + u"/.local/bin"_s,
                          u"/usr/bin"_s}));
}

void TestToolchain::defaultScript() {
    // Without a script, the resources folder's download.py is the backend.
    QTemporaryDir root;
    for (const QString& tool : runtimeTools)
        writeFile(root.filePath(tool), "#!/bin/sh\n");
    // The variable is restored before any check. A failed QVERIFY returns from the test at once
    // and would otherwise leave it pointing at a temporary folder that no longer exists.
    const QByteArray saved = qgetenv("TAPEWELL_RESOURCES");
    qputenv("TAPEWELL_RESOURCES", root.path().toUtf8());
    // With no script and no program folders, detect relies only on TAPEWELL_RESOURCES. All four
    // tools exist but download.py does not yet, so this first call must fail.
    const auto withoutScript = Toolchain::detect(std::nullopt, {});
    writeFile(root.filePath(u"download.py"_s), "print()\n", plain);
    const auto withScript = Toolchain::detect(std::nullopt, {});
    qputenv("TAPEWELL_RESOURCES", saved);

    QVERIFY(!withoutScript);
    QVERIFY(withScript);
    QCOMPARE(withScript->backend, root.filePath(u"download.py"_s));
    QCOMPARE(withScript->python, root.filePath(u"runtime/python/bin/python3"_s));
}

void TestToolchain::debianTools() {
    // The real system tools of this machine, found through the default folders.
    if (!QFileInfo(u"/usr/bin/yt-dlp"_s).isExecutable() || !QFileInfo(u"/usr/bin/ffmpeg"_s).isExecutable())
        QSKIP("needs Debian's yt-dlp and ffmpeg");
    QTemporaryDir root;
    const QString script = root.filePath(u"download.py"_s);
    writeFile(script, "print()\n", plain);

    // The one-argument detect searches the default program folders.
    const auto toolchain = Toolchain::detect(script);
    QVERIFY(toolchain);
    QVERIFY(QFileInfo(toolchain->python).isExecutable());
    QVERIFY(toolchain->ffmpeg.endsWith(u"/ffmpeg"_s));
    // /usr/bin is both among the defaults and in the fixed suffix, so it appears twice in the
    // expected PATH.
    QCOMPARE(toolchain->environment.value(u"PATH"_s),
             Toolchain::defaultProgramFolders().join(u':') + u":/usr/bin:/bin:/usr/sbin:/sbin"_s);
}

void TestToolchain::arguments_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<DownloadMode>("mode");
    QTest::addColumn<BrowserSession>("browser");
    QTest::addColumn<bool>("keepAV1");
    QTest::addColumn<QStringList>("tail");

    const QString url = u"https://example.com/watch?v=1"_s;
    // The tail shows how modes become text: m4a gives m4a, balanced gives balanced, compact gives
    // small and maxQuality gives max. Here keepAV1 adds no flag because m4a is an audio mode.
    QTest::newRow("m4a with keepAV1: no flag")
        << url << DownloadMode(DownloadMode::m4a) << BrowserSession(BrowserSession::none) << true
        << QStringList{u"--mode"_s,   u"m4a"_s,       u"--work"_s,    u"/w/ork"_s,
                       u"--ffmpeg"_s, u"/x/ffmpeg"_s, u"--browser"_s, u"none"_s};
    QTest::newRow("balanced with keepAV1")
        << url << DownloadMode(DownloadMode::balanced) << BrowserSession(BrowserSession::firefox) << true
        << QStringList{u"--mode"_s,    u"balanced"_s,  u"--work"_s,  u"/w/ork"_s,    u"--ffmpeg"_s,
                       u"/x/ffmpeg"_s, u"--browser"_s, u"firefox"_s, u"--keep-av1"_s};
    QTest::newRow("compact without keepAV1")
        << url << DownloadMode(DownloadMode::compact) << BrowserSession(BrowserSession::safari) << false
        << QStringList{u"--mode"_s,   u"small"_s,     u"--work"_s,    u"/w/ork"_s,
                       u"--ffmpeg"_s, u"/x/ffmpeg"_s, u"--browser"_s, u"safari"_s};
    // The link with spaces, quotes and a semicolon comes through unchanged as one list entry,
    // because the arguments are a list and not a shell string.
    QTest::newRow("link with spaces and quotes")
        << u"https://example.com/a b?q=\"x y\"; rm -rf ~"_s << DownloadMode(DownloadMode::maxQuality)
        << BrowserSession(BrowserSession::chrome) << false
        << QStringList{u"--mode"_s,   u"max"_s,       u"--work"_s,    u"/w/ork"_s,
                       u"--ffmpeg"_s, u"/x/ffmpeg"_s, u"--browser"_s, u"chrome"_s};
}

void TestToolchain::arguments() {
    QFETCH(QString, url);
    QFETCH(DownloadMode, mode);
    QFETCH(BrowserSession, browser);
    QFETCH(bool, keepAV1);
    QFETCH(QStringList, tail);

    // The fields in order are python, resources, ffmpeg, backend and environment, as the expected
    // list shows. Detection is bypassed, so none of these paths need to exist.
    const Toolchain toolchain{u"/x/python3"_s, u"/x"_s, u"/x/ffmpeg"_s, u"/x/download.py"_s, {}};
    const QStringList arguments = toolchain.arguments(url, mode, u"/w/ork"_s, browser, keepAV1);
    // Python gets -I and -B before the backend script, then --url and the link, then the row's
    // tail.
    QCOMPARE(arguments, QStringList({u"-I"_s, u"-B"_s, u"/x/download.py"_s, u"--url"_s, url}) + tail);
    // Trace: 5 leading entries plus 8 in the tail make 13, and --keep-av1 adds one only for a
    // non-audio mode.
    QCOMPARE(arguments.size(), keepAV1 && !mode.isAudio() ? 14 : 13);
}

TAPEWELL_TEST_MAIN(TestToolchain)
#include "tst_toolchain.moc"
