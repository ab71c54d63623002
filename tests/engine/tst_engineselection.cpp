// The application (EnginePaths, and the catalogue through it) and the updater
// scripts (engine_selection.py, run by the same "python3 -I" the application
// uses) must pick the same installed engine from the same support folder.
// Every case is built on disk and put to both.

#include "catalogue/PlatformCatalog.h"
#include "engine/EnginePaths.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <TestMain.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// One thing on disk, by path relative to the test's root folder. The support
// folder is "support"; "outside" is a sibling of it.
struct Entry {
    // file writes its data and folder makes an empty folder. link makes a symbolic link to data,
    // and pipe makes a FIFO. The last two let rows show how both sides treat paths that are
    // neither regular files nor folders.
    enum class Kind { file, folder, link, pipe };
    Kind kind = Kind::file;
    QString path;
    QByteArray data; // file content, or link target ("@/" stands for the root folder)
};
using Layout = QList<Entry>;
using MaybePointer = std::optional<EnginePaths::Pointer>;

// Each helper returns a one-entry Layout so rows can join pieces with +. build creates the entries
// in list order, so a later file at the same path overwrites an earlier one.
Layout file(const QString& path, const QByteArray& data) {
    return {{Entry::Kind::file, path, data}};
}
Layout folder(const QString& path) {
    return {{Entry::Kind::folder, path, {}}};
}
Layout link(const QString& path, const QByteArray& target) {
    return {{Entry::Kind::link, path, target}};
}
Layout pipe(const QString& path) {
    return {{Entry::Kind::pipe, path, {}}};
}

// The text goes in without JSON escaping, which is why the line-feed row writes its record out by
// hand.
QByteArray record(const QString& folder, const QString& version) {
    return uR"({"folder":"%1","version":"%2"})"_s.arg(folder, version).toUtf8();
}
QByteArray readyMarker(const QString& version) {
    return uR"({"version":"%1","validated":true})"_s.arg(version).toUtf8();
}

// A complete, validated engine in `at` (a folder below the root), marker as given.
Layout engineAt(const QString& at, const QByteArray& marker) {
    return file(at + u"/yt_dlp/__init__.py"_s, "") + file(at + u"/platforms.json"_s, R"({"extractors":[]})") +
           file(at + u"/ready.json"_s, marker);
}
Layout engine(const QString& name, const QString& version) {
    return engineAt(u"support/engines/"_s + name, readyMarker(version));
}

// The number is zero-padded to 20 digits: 9 becomes "00000000000000000009", and the path starts
// with "support/".
QString selection(int number, const char* hex = "0123456789abcdef0123456789abcdef") {
    return u"support/selections/%1-%2.json"_s.arg(number, 20, 10, QLatin1Char('0'))
        .arg(QLatin1StringView(hex));
}

const QString v1 = u"2025.01.01"_s;
const QString v2 = u"2025.02.02"_s;

// The fallback most cases share: an older selection of a ready engine "e1".
Layout fallback() {
    return file(selection(1), record(u"e1"_s, v1)) + engine(u"e1"_s, v1);
}
// A current record naming the ready engine "e2"; taken only if it is read as one.
Layout currentE2(const QByteArray& json) {
    return file(u"support/current.json"_s, json) + engine(u"e2"_s, v2) + fallback();
}
// "e2" is current, but something about it is wrong.
Layout brokenE2(const Layout& changes) {
    Layout layout = file(u"support/current.json"_s, record(u"e2"_s, v2)) + fallback();
    for (const Entry& entry : engine(u"e2"_s, v2)) {
        const bool replaced = std::any_of(changes.begin(), changes.end(), [&](const Entry& change) {
            // The '/' keeps a change at ".../yt" from also removing ".../yt_dlp".
            return entry.path == change.path || entry.path.startsWith(change.path + u'/');
        });
        if (!replaced)
            layout.append(entry);
    }
    return layout + changes;
}

// Removes every entry whose path matches exactly, for instance e2's ready.json, leaving the rest
// of the engine in place.
Layout without(Layout layout, const QString& path) {
    layout.removeIf([&](const Entry& entry) { return entry.path == path; });
    return layout;
}

MaybePointer expect(std::optional<QString> folder, const QString& version) {
    return EnginePaths::Pointer{std::move(folder), version};
}
const MaybePointer e1 = expect(u"e1"_s, v1);
const MaybePointer e2 = expect(u"e2"_s, v2);

// Used only in failure messages. A pointer without a folder shows as "(resources)" because the
// catalogue then comes from the resources folder.
QString describe(const MaybePointer& pointer) {
    if (!pointer)
        return u"none"_s;
    return u"folder=%1 version=%2"_s.arg(pointer->folder.value_or(u"(resources)"_s), pointer->version);
}

// Makes every parent folder first and stops at the first failure, so the caller's QVERIFY fails
// before anything is asked. In link targets "@/" becomes root + '/', giving an absolute path. A
// target without it, such as "real-e2", stays relative to the link's own folder.
bool build(const QString& root, const Layout& layout) {
    for (const Entry& entry : layout) {
        const QString path = root + u'/' + entry.path;
        if (!QDir().mkpath(QFileInfo(path).path()))
            return false;
        switch (entry.kind) {
        case Entry::Kind::file: {
            QFile file(path);
            // A short write counts as failure too, so a row never runs against a partly written
            // record.
            if (!file.open(QIODevice::WriteOnly) || file.write(entry.data) != entry.data.size())
                return false;
            break;
        }
        case Entry::Kind::folder:
            if (!QDir().mkpath(path))
                return false;
            break;
        case Entry::Kind::link: {
            const QString target = QString::fromUtf8(entry.data).replace(u"@/"_s, root + u'/');
            if (!QFile::link(target, path))
                return false;
            break;
        }
        case Entry::Kind::pipe:
            // The FIFO gets owner read and write permission and no data: nothing in the test opens
            // its write end.
            if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
                return false;
            break;
        }
    }
    return true;
}

// The updater scripts' answer: the selected record and the engine folder they import.
struct ScriptAnswer {
    bool ran = false;
    MaybePointer pointer;
    std::optional<QString> root;
    QString output;
};

// Runs the driver fixture under Python's -I (isolated: no PYTHON* variables, no user site) and -B
// (no .pyc files). The resources folder goes first, then the subcommand and its arguments. A crash
// or a non-zero exit gives an empty object. Only stdout is parsed, and output that is not a JSON
// object also gives an empty object.
QJsonObject runDriver(const QStringList& arguments, const QProcessEnvironment& environment, QString* output) {
    QProcess driver;
    driver.setProcessEnvironment(environment);
    driver.start(TestSupport::python(),
                 QStringList{u"-I"_s, u"-B"_s, TestSupport::fixture(u"engine_selection_driver.py"_s),
                             qEnvironmentVariable("TAPEWELL_RESOURCES")} +
                     arguments);
    driver.waitForFinished(60000);
    const QByteArray out = driver.readAllStandardOutput();
    *output = QString::fromUtf8(out + driver.readAllStandardError());
    if (driver.exitStatus() != QProcess::NormalExit || driver.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(out).object();
}

// A pointer object gives a folder only when "folder" is text; null or absent means no folder. A
// missing version turns into an empty string through toString().
ScriptAnswer askScripts(const QString& support) {
    ScriptAnswer answer;
    const QJsonObject result =
        runDriver({u"select"_s, support}, QProcessEnvironment::systemEnvironment(), &answer.output);
    if (!result.contains(u"pointer"_s))
        return answer;
    answer.ran = true;
    const QJsonValue pointer = result.value(u"pointer"_s);
    if (pointer.isObject()) {
        const QJsonValue folder = pointer[u"folder"_s];
        answer.pointer =
            EnginePaths::Pointer{folder.isString() ? std::optional(folder.toString()) : std::nullopt,
                                 pointer[u"version"_s].toString()};
    }
    if (result.value(u"root"_s).isString())
        answer.root = result.value(u"root"_s).toString();
    return answer;
}

} // namespace

class EngineSelectionTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void bothPickTheSameEngine_data();
    void bothPickTheSameEngine();
    void bothUseTheSameSupportFolder_data();
    void bothUseTheSameSupportFolder();

private:
    // Read from TAPEWELL_RESOURCES. It is also passed to the driver and used as the catalogue's
    // resources folder.
    QString m_resources;
};

// Fails the whole test at once if the scripts cannot be found, instead of failing every row on a
// driver that never answers.
void EngineSelectionTest::initTestCase() {
    m_resources = qEnvironmentVariable("TAPEWELL_RESOURCES");
    QVERIFY2(QFileInfo::exists(m_resources + u"/engine_selection.py"_s),
             "TAPEWELL_RESOURCES must hold engine_selection.py");
}

// Every row states which engine, if any, both sides must pick. supportThroughLink makes them reach
// the support folder through a symbolic link.
void EngineSelectionTest::bothPickTheSameEngine_data() {
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<bool>("supportThroughLink");
    QTest::addColumn<MaybePointer>("expected");

    const QString current = u"support/current.json"_s;
    const auto row = [](const char* name, const Layout& layout, const MaybePointer& expected,
                        bool supportThroughLink = false) {
        QTest::newRow(name) << layout << supportThroughLink << expected;
    };

    // Records present and missing.
    row("nothing there", {}, std::nullopt);
    row("current names the shipped engine", file(current, R"({"version":"2025.01.01"})"),
        expect(std::nullopt, v1));
    row("current with folder null", file(current, R"({"folder":null,"version":"2025.01.01"})"),
        expect(std::nullopt, v1));
    row("current names a ready engine", file(current, record(u"e2"_s, v2)) + engine(u"e2"_s, v2), e2);
    row("no current: the newest selection",
        file(selection(2), record(u"e2"_s, v2)) + engine(u"e2"_s, v2) + fallback(), e2);
    // e9 has no folder under engines, so the current record is refused and selection 1 gives e1.
    row("current not installed: the next selection", file(current, record(u"e9"_s, v2)) + fallback(), e1);
    row("back to a selection of the shipped engine",
        file(current, record(u"e9"_s, v2)) + file(selection(1), R"({"version":"2024.12.31"})"),
        expect(std::nullopt, u"2024.12.31"_s));
    row("nothing qualifies", file(current, record(u"e9"_s, v2)) + file(selection(1), record(u"e8"_s, v1)),
        std::nullopt);
    // Each of these four names would outrank selection 1 and names a ready e2. So only the name
    // checks can refuse them: upper-case hex, 19 digits, a ".bak" suffix and full-width digits.
    row("names against the pattern are ignored",
        fallback() + engine(u"e2"_s, v2) +
            file(selection(9, "0123456789ABCDEF0123456789ABCDEF"), record(u"e2"_s, v2)) +
            file(u"support/selections/0000000000000000009-0123456789abcdef0123456789abcdef.json"_s,
                 record(u"e2"_s, v2)) +
            file(selection(9) + u".bak"_s, record(u"e2"_s, v2)) +
            file(
                u"support/selections/０００００００００００００００００００9-0123456789abcdef0123456789abcdef.json"_s,
                record(u"e2"_s, v2)),
        e1);
    row("a selection name that is a folder", folder(selection(9)) + fallback(), e1);
    // With "selections" a file and no current.json, nothing qualifies, even though e2 is ready.
    row("selections is a file", file(u"support/selections"_s, record(u"e2"_s, v2)) + engine(u"e2"_s, v2),
        std::nullopt);
    row("current is a folder", folder(current) + fallback(), e1);
    row("current is a pipe", pipe(current) + fallback(), e1);
    // Trailing spaces are valid JSON whitespace, as "whitespace around" shows. Padding the record
    // with recordLimit spaces therefore makes it refused for its size alone.
    row("current is larger than a record may be",
        currentE2(record(u"e2"_s, v2) + QByteArray(EnginePaths::recordLimit, ' ')), e1);
    // A current.json that links outside the support folder is still followed: e2 is chosen. Only
    // engine paths must stay inside.
    row("current is a link to a record elsewhere",
        link(current, "@/outside/record.json") + file(u"outside/record.json"_s, record(u"e2"_s, v2)) +
            engine(u"e2"_s, v2) + fallback(),
        e2);
    row("current is a broken link", link(current, "@/outside/gone.json") + fallback(), e1);
    row("the support folder is reached through a link",
        file(current, record(u"e2"_s, v2)) + engine(u"e2"_s, v2), e2, true);

    // What counts as JSON: RFC 8259 exactly, in UTF-8, nested at most 512 deep,
    // numbers a double can hold. Each of these names the ready "e2" if read.
    const QByteArray start = R"({"folder":"e2","version":"2025.02.02","note":)";
    const auto noted = [&](const QByteArray& note) { return currentE2(start + note + '}'); };
    row("truncated", currentE2(R"({"folder":"e2","version":)"), e1);
    row("empty file", currentE2(""), e1);
    row("an array", currentE2(R"([{"folder":"e2","version":"2025.02.02"}])"), e1);
    row("plain text", currentE2("folder=e2"), e1);
    row("byte order mark", currentE2("\xEF\xBB\xBF" + record(u"e2"_s, v2)), e1);
    row("NaN", noted("NaN"), e1);
    row("Infinity", noted("-Infinity"), e1);
    row("number beyond a double", noted("1e999"), e1);
    // 1e-400 rounds to zero and is refused, while the subnormal 5e-324 and the exact zero 0e-99999
    // below are read.
    row("non-zero number that underflows", noted("1e-400"), e1);
    row("fraction without digits before the point", noted(".5"), e1);
    row("fraction without digits after the point", noted("1."), e1);
    row("leading zero", noted("01"), e1);
    row("raw tab in a string", noted("\"a\tb\""), e1);
    // The explicit length 5 keeps the NUL byte, which a C string would end at.
    row("raw NUL in a string", noted(QByteArray("\"a\0b\"", 5)), e1);
    row("unknown escape", noted(R"("\x")"), e1);
    row("short unicode escape", noted(R"("\u12")"), e1);
    row("invalid UTF-8", noted("\"\xFF\""), e1);
    row("UTF-8 beyond U+10FFFF", noted("\"\xF4\x90\x80\x80\""), e1);
    row("UTF-8 surrogate", noted("\"\xED\xA0\x80\""), e1);
    row("single quotes", currentE2("{'folder':'e2','version':'2025.02.02'}"), e1);
    row("trailing comma", currentE2(R"({"folder":"e2","version":"2025.02.02",})"), e1);
    row("a comment", currentE2(record(u"e2"_s, v2) + " // selected"), e1);
    row("two documents", currentE2(record(u"e2"_s, v2) + record(u"e2"_s, v2)), e1);
    row("form feed around the document", currentE2('\f' + record(u"e2"_s, v2)), e1);
    // The record object is level 1, so 511 arrays inside it make 512 levels and are read. The next
    // row's 512 arrays make 513 levels and are refused.
    row("nested 512 deep is read", noted(QByteArray(511, '[') + QByteArray(511, ']')), e2);
    row("nested 513 deep is refused", noted(QByteArray(512, '[') + QByteArray(512, ']')), e1);
    // 100000 levels must be refused by both sides as well, giving e1 rather than a failed run.
    row("nested far too deep", noted(QByteArray(100000, '[') + QByteArray(100000, ']')), e1);
    row("whitespace around", currentE2(" \t\r\n" + record(u"e2"_s, v2) + "\n\n"), e2);
    row("escaped member name", currentE2(R"({"\u0066older":"e2","version":"2025.02.02"})"), e2);
    row("duplicate member: the last counts",
        currentE2(R"({"folder":"e9","folder":"e2","version":"2025.02.02"})"), e2);
    // The last duplicate decides even when it has the wrong type: version 2 makes the record
    // refused rather than falling back to the earlier text.
    row("duplicate member: the last has the wrong type",
        currentE2(R"({"folder":"e2","version":"2025.02.02","version":2})"), e1);
    row("subnormal number", noted("5e-324"), e2);
    row("largest double", noted("1.7976931348623157e308"), e2);
    row("zero with a huge exponent", noted("0e-99999"), e2);
    row("big integer", noted("123456789012345678901234567890"), e2);
    row("negative zero and exponent signs", noted("[-0, 1E+2, 1e-2]"), e2);
    // An escaped lone surrogate is accepted, unlike the raw UTF-8 surrogate bytes above, which are
    // refused.
    row("lone surrogate escape", noted(R"("\ud800")"), e2);
    row("UTF-8 noncharacter", noted("\"\xEF\xBF\xBE\""), e2);
    row("control characters escaped", noted(R"("\t\u0000\/")"), e2);

    // Members of the wrong type.
    row("version is a number", currentE2(R"({"folder":"e2","version":2025})"), e1);
    row("version is null", currentE2(R"({"folder":"e2","version":null})"), e1);
    row("version missing", currentE2(R"({"folder":"e2"})"), e1);
    row("folder is a number", currentE2(R"({"folder":2,"version":"2025.02.02"})"), e1);
    row("folder is an array", currentE2(R"({"folder":["e2"],"version":"2025.02.02"})"), e1);
    row("folder is false", currentE2(R"({"folder":false,"version":"2025.02.02"})"), e1);
    // An empty folder text is refused, unlike null, which means the record names no engine folder.
    row("folder is empty", currentE2(R"({"folder":"","version":"2025.02.02"})"), e1);

    // Not ready.
    const QString engineE2 = u"support/engines/e2"_s;
    // Swaps only e2's ready.json, so the marker's content alone decides whether e2 is ready.
    const auto marker = [&](const QByteArray& json) {
        return brokenE2(file(engineE2 + u"/ready.json"_s, json));
    };
    row("validated as text", marker(R"({"version":"2025.02.02","validated":"true"})"), e1);
    row("validated as a number", marker(R"({"version":"2025.02.02","validated":1})"), e1);
    row("validated null", marker(R"({"version":"2025.02.02","validated":null})"), e1);
    row("validated false", marker(R"({"version":"2025.02.02","validated":false})"), e1);
    row("marker version is a number", marker(R"({"version":2025.0202,"validated":true})"), e1);
    // Versions are compared as text: "2025.2.2" is not "2025.02.02".
    row("marker for another spelling of the version", marker(readyMarker(u"2025.2.2"_s)), e1);
    // The change at current.json comes after brokenE2's own current record, so build overwrites
    // it. The two spellings of é are equal only after normalisation, and e2 is refused.
    row("versions differ in Unicode normalisation",
        brokenE2(file(current, record(u"e2"_s, u"2025-\u00e9"_s)) +
                 file(engineE2 + u"/ready.json"_s, readyMarker(u"2025-e\u0301"_s))),
        e1);
    row("marker with NaN", marker(R"({"version":"2025.02.02","validated":true,"at":NaN})"), e1);
    row("marker broken", marker(R"({"version":"2025.02.02",)"), e1);
    row("marker missing", without(brokenE2({}), engineE2 + u"/ready.json"_s), e1);
    row("marker is a folder", brokenE2(folder(engineE2 + u"/ready.json"_s)), e1);
    row("marker is a pipe", brokenE2(pipe(engineE2 + u"/ready.json"_s)), e1);
    row("package is a file", brokenE2(file(engineE2 + u"/yt_dlp"_s, "")), e1);
    row("package without __init__.py", brokenE2(folder(engineE2 + u"/yt_dlp"_s)), e1);
    row("no platforms.json", without(brokenE2({}), engineE2 + u"/platforms.json"_s), e1);
    // A folder in place of platforms.json still passes, since only its existence is checked.
    row("platforms.json is a folder (it exists)", brokenE2(folder(engineE2 + u"/platforms.json"_s)), e2);

    // Pointing outside the support folder's engines.
    const Layout outsideEngine = engineAt(u"outside/e2"_s, readyMarker(v2));
    // From support/engines, "../../outside/e2" reaches root/outside/e2, where a ready engine
    // exists.
    row("folder climbs out", currentE2(record(u"../../outside/e2"_s, v2)) + outsideEngine, e1);
    row("absolute folder", currentE2(record(u"/tmp"_s, v2)), e1);
    row("folder is a dot", currentE2(record(u"."_s, v2)), e1);
    row("folder with a trailing slash", currentE2(record(u"e2/"_s, v2)), e1);
    row("folder with a line feed", currentE2(R"({"folder":"e2\n","version":"2025.02.02"})"), e1);
    // A ready engine does exist under that name, so only the non-ASCII letter causes the refusal.
    row("folder with a non-ASCII letter", currentE2(record(u"\u00e92"_s, v2)) + engine(u"\u00e92"_s, v2), e1);
    row("engine folder is a link out of the engines folder",
        file(current, record(u"e2"_s, v2)) + link(engineE2, "@/outside/e2") + outsideEngine + fallback(), e1);
    row("package is a link out",
        brokenE2(link(engineE2 + u"/yt_dlp"_s, "@/outside/e2/yt_dlp")) + outsideEngine, e1);
    row("__init__.py is a link out",
        brokenE2(link(engineE2 + u"/yt_dlp/__init__.py"_s, "@/outside/e2/yt_dlp/__init__.py")) +
            outsideEngine,
        e1);
    row("platforms.json is a link out",
        brokenE2(link(engineE2 + u"/platforms.json"_s, "@/outside/e2/platforms.json")) + outsideEngine, e1);
    row("marker is a link out",
        brokenE2(link(engineE2 + u"/ready.json"_s, "@/outside/e2/ready.json")) + outsideEngine, e1);
    // The relative target "real-e2" resolves beside the link inside engines. e2 is accepted,
    // unlike the link to outside above.
    row("engine folder is a link within the engines folder",
        file(current, record(u"e2"_s, v2)) + link(engineE2, "real-e2") + engine(u"real-e2"_s, v2) +
            fallback(),
        e2);
    row("marker is a link within the engine",
        brokenE2(link(engineE2 + u"/ready.json"_s, "marker.json") +
                 file(engineE2 + u"/marker.json"_s, readyMarker(v2))),
        e2);
    // The engines folder itself may be a link to somewhere else; e2 below it is accepted.
    row("the engines folder itself is kept elsewhere",
        file(current, record(u"e2"_s, v2)) + link(u"support/engines"_s, "@/outside/engines") +
            engineAt(u"outside/engines/e2"_s, readyMarker(v2)),
        e2);
}

// Builds the layout and asks both sides. They are compared with each other first, so a
// disagreement is reported as one before the expected answer is checked. Then the engine root the
// scripts import and the catalogue file the application lists are checked.
void EngineSelectionTest::bothPickTheSameEngine() {
    QFETCH(Layout, layout);
    QFETCH(bool, supportThroughLink);
    QFETCH(MaybePointer, expected);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    // "outside" is created even for rows that do not use it, so every "@/outside" link has a
    // folder to point into.
    QVERIFY(QDir(root.path()).mkpath(u"support"_s) && QDir(root.path()).mkpath(u"outside"_s));
    QVERIFY(build(root.path(), layout));
    QString support = root.filePath(u"support"_s);
    if (supportThroughLink) {
        QVERIFY(QFile::link(support, root.filePath(u"through-link"_s)));
        support = root.filePath(u"through-link"_s);
    }

    const MaybePointer application = EnginePaths::readPointer(support);
    const ScriptAnswer scripts = askScripts(support);
    QVERIFY2(scripts.ran, qPrintable(scripts.output));
    QVERIFY2(application == scripts.pointer, qPrintable(u"application: %1, scripts: %2"_s.arg(
                                                 describe(application), describe(scripts.pointer))));
    QVERIFY2(application == expected,
             qPrintable(u"chose %1, expected %2"_s.arg(describe(application), describe(expected))));

    // The folder the scripts import and the catalogue the application lists are that engine's.
    const std::optional<QString> engineRoot =
        expected && expected->folder ? std::optional(support + u"/engines/"_s + *expected->folder)
                                     : std::nullopt;
    QCOMPARE(scripts.root, engineRoot);
    // The catalogue file must be the chosen engine's platforms.json, or the resources folder's
    // when there is no engine folder or no pointer.
    const PlatformCatalog catalog(std::nullopt, {m_resources, support});
    QCOMPARE(catalog.catalogueFile(),
             std::optional((engineRoot ? *engineRoot : m_resources) + u"/platforms.json"_s));
}

// Without TAPEWELL_SUPPORT_DIR (the system tools' environment) the backend
// finds the support folder itself; it must be the application's.
void EngineSelectionTest::bothUseTheSameSupportFolder_data() {
    // The empty and relative values check only that both sides agree on them, whatever location
    // that turns out to be.
    QTest::addColumn<std::optional<QString>>("dataHome"); // XDG_DATA_HOME; nothing: unset

    QTest::newRow("XDG_DATA_HOME unset") << std::optional<QString>();
    QTest::newRow("XDG_DATA_HOME empty") << std::optional(QString());
    QTest::newRow("XDG_DATA_HOME absolute") << std::optional(u"/srv/data"_s);
    QTest::newRow("XDG_DATA_HOME with a trailing slash") << std::optional(u"/srv/data/"_s);
    QTest::newRow("XDG_DATA_HOME relative") << std::optional(u"relative/data"_s);
}

// Points HOME at an empty temporary folder and sets or unsets XDG_DATA_HOME. It then computes the
// application's support path with QStandardPaths test mode off and asks the driver for its own.
// Both are made absolute and cleaned before they are compared.
void EngineSelectionTest::bothUseTheSameSupportFolder() {
    QFETCH(std::optional<QString>, dataHome);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QByteArray savedHome = qgetenv("HOME");
    const std::optional<QByteArray> savedDataHome =
        qEnvironmentVariableIsSet("XDG_DATA_HOME") ? std::optional(qgetenv("XDG_DATA_HOME")) : std::nullopt;
    // Runs even when a QVERIFY returns early, so later tests keep the original HOME and
    // XDG_DATA_HOME. Test mode is switched back on in every case.
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", savedHome);
        if (savedDataHome)
            qputenv("XDG_DATA_HOME", *savedDataHome);
        else
            qunsetenv("XDG_DATA_HOME");
        QStandardPaths::setTestModeEnabled(true);
    });

    // Only a path is computed; nothing is read or written there.
    qputenv("HOME", home.path().toUtf8());
    if (dataHome)
        qputenv("XDG_DATA_HOME", dataHome->toUtf8());
    else
        qunsetenv("XDG_DATA_HOME");
    // With test mode on, QStandardPaths answers with its own test locations. Turning it off makes
    // EnginePaths::support() follow HOME and XDG_DATA_HOME as the system tools would see them.
    QStandardPaths::setTestModeEnabled(false);
    const QString application = EnginePaths::support();

    // Copied after the qputenv calls, so the driver sees the same HOME and XDG_DATA_HOME, minus
    // the override.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"TAPEWELL_SUPPORT_DIR"_s);
    QString output;
    const QJsonObject answer = runDriver({u"support"_s}, environment, &output);
    QVERIFY2(answer.value(u"support"_s).isString(), qPrintable(output));
    const QString scripts = answer.value(u"support"_s).toString();

    // Relative paths are taken against the test's current folder, and cleanPath drops any trailing
    // slash. "/srv/data/" and "/srv/data" therefore give the same result.
    const auto absolute = [](const QString& path) {
        return QDir::cleanPath(QDir::current().absoluteFilePath(path));
    };
    QCOMPARE(absolute(scripts), absolute(application));
    QVERIFY(absolute(application).endsWith(u"/Tapewell"_s));
}

TAPEWELL_TEST_MAIN(EngineSelectionTest)
#include "tst_engineselection.moc"
