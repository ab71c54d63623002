/*
 * Tests EnginePaths on file names, on decoding records and on picking an engine from files laid
 * out on disk. Each row describes files as a map from a path relative to the support folder to
 * that file's content. writeFiles puts the map either under a temporary folder or under the
 * application's own support folder. init and cleanup empty the support folder around every row, so
 * no row sees another row's files. readPointer puts each layout to readPointer(path), pointer()
 * and activeRoot(). version also passes an optional resources folder to version().
 */
#include "engine/EnginePaths.h"

#include <QtTest>

#include <TestMain.h>

using namespace Qt::StringLiterals;

namespace {

using Files = QMap<QString, QByteArray>; // path relative to the support folder -> content

// Creates each file's parent folders before writing it. A QVERIFY failure here returns only from
// this helper, and the calling test function goes on afterwards.
void writeFiles(const QString& root, const Files& files) {
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = root + u'/' + it.key();
        // For a key such as "engines/e1/yt_dlp/__init__.py" this makes root/engines/e1/yt_dlp, so
        // keys can name files at any depth.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
        file.write(it.value());
    }
}

// QString::arg inserts the text as it is, with no JSON escaping. So only names that need no
// escaping are passed here; "../evil" gives {"folder":"../evil","version":"2025.01.01"}.
QByteArray pointerJson(const QString& folder, const QString& version) {
    return uR"({"folder":"%1","version":"%2"})"_s.arg(folder, version).toUtf8();
}

// A complete, validated engine at engines/<folder> (or any other place below the support folder).
Files engine(const QString& folder, const QString& version, const QString& under = u"engines/"_s) {
    const QString root = under + folder;
    return {{root + u"/yt_dlp/__init__.py"_s, ""},
            {root + u"/yt_dlp/version.py"_s, "__version__ = '" + version.toUtf8() + "'\n"},
            {root + u"/platforms.json"_s, "[]"},
            {root + u"/ready.json"_s, uR"({"version":"%1","validated":true})"_s.arg(version).toUtf8()}};
}

// QMap::insert(map) replaces the value of a key both maps hold, so on a collision the right
// operand's content wins. The rows rely on this when they add an engine to a layout that already
// names its files.
Files operator+(Files a, const Files& b) {
    a.insert(b);
    return a;
}

// The digits are passed as text so rows can give 19 or 20 of them. Per the names rows, only
// exactly 20 decimal digits, '-', 32 lower-case hex digits and ".json" count as a selection file.
QString selection(const char* number, const char* hex = "0123456789abcdef0123456789abcdef") {
    return u"selections/"_s + QLatin1StringView(number) + u'-' + QLatin1StringView(hex) + u".json"_s;
}

using MaybePointer = std::optional<EnginePaths::Pointer>;

// A folder of std::nullopt is the pointer that names no engine folder; for such a pointer
// activeRoot() is expected to be empty.
MaybePointer expect(std::optional<QString> folder, const QString& version) {
    return EnginePaths::Pointer{std::move(folder), version};
}

} // namespace

// QtTest prints values of a failed QCOMPARE through toString and frees the returned buffer, which
// is why it is copied with qstrdup. A missing folder is shown as "-".
char* toString(const EnginePaths::Pointer& pointer) {
    const QString text = u"folder="_s + pointer.folder.value_or(u"-"_s) + u" version="_s + pointer.version;
    return qstrdup(text.toUtf8().constData());
}

class TestEnginePaths : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void names_data();
    void names();
    void decode_data();
    void decode();
    void readPointer_data();
    void readPointer();
    void version_data();
    void version();

private:
    // readPointer and version also write into the application's support folder, so removing that
    // folder recursively lets every row start with no records or engines.
    void clearSupport() { QDir(EnginePaths::support()).removeRecursively(); }
};

void TestEnginePaths::init() {
    clearSupport();
}

void TestEnginePaths::cleanup() {
    clearSupport();
}

// A name here is either a selection-file name or a folder name, never both. A folder name may use
// ASCII letters, digits, '_' and '-' and must have at least one character. The rows refuse dots,
// slashes, blanks, non-ASCII letters and the empty name.
void TestEnginePaths::names_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("selectionFile");
    QTest::addColumn<bool>("folder");

    const QString hex = u"0123456789abcdef0123456789abcdef"_s;
    QTest::newRow("selection record") << u"00000000000000000042-"_s + hex + u".json"_s << true << false;
    QTest::newRow("19 digits") << u"0000000000000000042-"_s + hex + u".json"_s << false << false;
    QTest::newRow("21 digits") << u"000000000000000000042-"_s + hex + u".json"_s << false << false;
    QTest::newRow("upper-case hex") << u"00000000000000000042-"_s + hex.toUpper() + u".json"_s << false
                                    << false;
    QTest::newRow("31 hex digits") << u"00000000000000000042-"_s + hex.left(31) + u".json"_s << false
                                   << false;
    QTest::newRow("hex beyond f") << u"00000000000000000042-"_s + hex.left(31) + u"g.json"_s << false
                                  << false;
    QTest::newRow("underscore for hyphen") << u"00000000000000000042_"_s + hex + u".json"_s << false << false;
    QTest::newRow("upper-case extension") << u"00000000000000000042-"_s + hex + u".JSON"_s << false << false;
    QTest::newRow("extra suffix") << u"00000000000000000042-"_s + hex + u".json~"_s << false << false;
    // The dots make this fail the folder check even though it looks like an engine name.
    QTest::newRow("engine folder") << u"yt-dlp_2025.01.01"_s << false << false;
    QTest::newRow("letters, digits, _ and -") << u"Engine_2025-01-01"_s << false << true;
    QTest::newRow("one character") << u"e"_s << false << true;
    QTest::newRow("empty") << QString() << false << false;
    QTest::newRow("climbs out") << u"../e1"_s << false << false;
    QTest::newRow("slash") << u"a/b"_s << false << false;
    QTest::newRow("blank") << u"a b"_s << false << false;
    QTest::newRow("non-ASCII letter") << u"é"_s << false << false;
}

void TestEnginePaths::names() {
    QFETCH(QString, name);
    QFETCH(bool, selectionFile);
    QFETCH(bool, folder);

    QCOMPARE(EnginePaths::isSelectionFileName(name), selectionFile);
    QCOMPARE(EnginePaths::isFolderName(name), folder);
}

// The same bytes go to both decoders because both read a text "version". Pointer also accepts
// "folder" as text, null or absent. Ready also needs "validated" to be a JSON boolean. Members
// neither knows are ignored, and the top level must be an object.
void TestEnginePaths::decode_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<MaybePointer>("pointer");
    QTest::addColumn<std::optional<EnginePaths::Ready>>("ready");
    // Each document is decoded both ways: the records share "version".

    const std::optional<EnginePaths::Ready> noReady;
    QTest::newRow("pointer with folder") << QByteArray(R"({"folder":"e1","version":"2025.01.02","more":[1]})")
                                         << expect(u"e1"_s, u"2025.01.02"_s) << noReady;
    QTest::newRow("pointer, folder null")
        << QByteArray(R"({"folder":null,"version":"1"})") << expect(std::nullopt, u"1"_s) << noReady;
    QTest::newRow("folder not text") << QByteArray(R"({"folder":7,"version":"1"})") << MaybePointer()
                                     << noReady;
    QTest::newRow("version not text") << QByteArray(R"({"version":2025})") << MaybePointer() << noReady;
    // One document can be both records: a Ready marker decodes as a Pointer without a folder,
    // because it holds a text version and no folder.
    QTest::newRow("ready") << QByteArray(R"({"version":"1","validated":true})")
                           << expect(std::nullopt, u"1"_s) << std::optional(EnginePaths::Ready{u"1"_s, true});
    QTest::newRow("ready, not validated")
        << QByteArray(R"({"version":"1","validated":false,"at":"now"})") << expect(std::nullopt, u"1"_s)
        << std::optional(EnginePaths::Ready{u"1"_s, false});
    // Ready refuses "validated" given as text or as null, while Pointer still decodes the same
    // bytes because it looks only at version.
    QTest::newRow("validated as text")
        << QByteArray(R"({"version":"1","validated":"true"})") << expect(std::nullopt, u"1"_s) << noReady;
    QTest::newRow("validated null") << QByteArray(R"({"version":"1","validated":null})")
                                    << expect(std::nullopt, u"1"_s) << noReady;
    QTest::newRow("empty object") << QByteArray("{}") << MaybePointer() << noReady;
    QTest::newRow("array") << QByteArray(R"([{"version":"1","validated":true}])") << MaybePointer()
                           << noReady;
    QTest::newRow("not JSON") << QByteArray("version=1") << MaybePointer() << noReady;
}

void TestEnginePaths::decode() {
    QFETCH(QByteArray, json);
    QFETCH(MaybePointer, pointer);
    QFETCH(std::optional<EnginePaths::Ready>, ready);

    QCOMPARE(EnginePaths::Pointer::decode(json), pointer);
    QCOMPARE(EnginePaths::Ready::decode(json), ready);
}

// The expected order is current.json first, then the valid selection files with the larger number
// first. A candidate naming a folder is taken only if the name passes isFolderName and that engine
// is ready. A candidate with no folder is taken without looking at any engine.
void TestEnginePaths::readPointer_data() {
    QTest::addColumn<Files>("files");
    QTest::addColumn<MaybePointer>("expected");

    const QString v1 = u"2025.01.01"_s;
    const QString v2 = u"2025.02.02"_s;

    QTest::newRow("no files") << Files() << MaybePointer();
    // Nothing under engines exists, yet the record is taken, because a pointer with no folder
    // needs no engine.
    QTest::newRow("current without folder, no engines folder")
        << Files{{u"current.json"_s, R"({"version":"2025.01.01"})"}} << expect(std::nullopt, v1);
    QTest::newRow("current with a ready folder")
        << Files{{u"current.json"_s, pointerJson(u"e1"_s, v1)}} + engine(u"e1"_s, v1) << expect(u"e1"_s, v1);
    // "../evil" from engines/ would reach support/evil, where a ready engine is placed. The record
    // is therefore refused for its name alone, and selection 1 (e2) is used instead.
    QTest::newRow("folder climbing out is skipped, next selection used")
        << Files{{u"current.json"_s, pointerJson(u"../evil"_s, v1)},
                 {selection("00000000000000000001"), pointerJson(u"e2"_s, v2)}} +
               engine(u"evil"_s, v1, QString()) + engine(u"e2"_s, v2)
        << expect(u"e2"_s, v2);
    // A ready engine does exist at engines/e.1. With no selection to fall back on, refusing the
    // dotted name leaves no pointer at all.
    QTest::newRow("folder with a dot is skipped")
        << Files{{u"current.json"_s, pointerJson(u"e.1"_s, v1)}} + engine(u"e.1"_s, v1) << MaybePointer();
    // 00000000000000000010 outranks 00000000000000000009, so e2 is chosen.
    QTest::newRow("of two selections the larger number wins")
        << Files{{selection("00000000000000000009"), pointerJson(u"e1"_s, v1)},
                 {selection("00000000000000000010"), pointerJson(u"e2"_s, v2)}} +
               engine(u"e1"_s, v1) + engine(u"e2"_s, v2)
        << expect(u"e2"_s, v2);
    // The three files numbered with nines would outrank selection 1 if they counted. They are
    // refused for upper-case hex, 19 digits and a ".bak" suffix, so the only valid selection,
    // number 1, gives e1.
    QTest::newRow("upper-case hex and 19 digits ignored")
        << Files{{selection("99999999999999999999", "0123456789ABCDEF0123456789ABCDEF"),
                  pointerJson(u"e2"_s, v2)},
                 {selection("9999999999999999999"), pointerJson(u"e2"_s, v2)},
                 {u"selections/99999999999999999999-0123456789abcdef0123456789abcdef.json.bak"_s,
                  pointerJson(u"e2"_s, v2)},
                 {selection("00000000000000000001"), pointerJson(u"e1"_s, v1)}} +
               engine(u"e1"_s, v1) + engine(u"e2"_s, v2)
        << expect(u"e1"_s, v1);
    // The truncated current.json cannot be read. The selection without a folder is then taken as
    // it is, with no engine on disk.
    QTest::newRow("broken current falls back to a selection without folder")
        << Files{{u"current.json"_s, R"({"folder":"e1","version":)"},
                 {selection("00000000000000000001"), R"({"folder":null,"version":"2024.12.31"})"}}
        << expect(std::nullopt, u"2024.12.31"_s);

    const auto withCurrentE1 = [&](Files files) {
        files.insert(u"current.json"_s, pointerJson(u"e1"_s, v1));
        return files;
    };
    // Each variant spoils one part of a ready e1 under a current record that names it. With no
    // selection to fall back on, nothing may be chosen.
    Files notValidated = engine(u"e1"_s, v1);
    notValidated[u"engines/e1/ready.json"_s] = R"({"version":"2025.01.01","validated":false})";
    QTest::newRow("validated false is not ready") << withCurrentE1(notValidated) << MaybePointer();
    Files otherVersion = engine(u"e1"_s, v1);
    // "2025.01.01.1" differs from the pointer's "2025.01.01", so the marker must match the version
    // exactly.
    otherVersion[u"engines/e1/ready.json"_s] = R"({"version":"2025.01.01.1","validated":true})";
    QTest::newRow("ready for another version is not ready") << withCurrentE1(otherVersion) << MaybePointer();
    Files noPlatforms = engine(u"e1"_s, v1);
    noPlatforms.remove(u"engines/e1/platforms.json"_s);
    QTest::newRow("missing platforms.json is not ready") << withCurrentE1(noPlatforms) << MaybePointer();
    Files noPackage = engine(u"e1"_s, v1);
    noPackage.remove(u"engines/e1/yt_dlp/__init__.py"_s);
    QTest::newRow("package without __init__.py is not ready") << withCurrentE1(noPackage) << MaybePointer();
    Files noReady = engine(u"e1"_s, v1);
    // An empty ready.json cannot be decoded, so e1 is not ready and selection 1 (e2) takes over.
    noReady[u"engines/e1/ready.json"_s] = "";
    QTest::newRow("empty ready.json is not ready, next selection used")
        << withCurrentE1(noReady + Files{{selection("00000000000000000001"), pointerJson(u"e2"_s, v2)}} +
                         engine(u"e2"_s, v2))
        << expect(u"e2"_s, v2);
}

// The same layout is checked twice: under a temporary folder through readPointer(path), and under
// the support folder through pointer() and activeRoot(). For expect("e2", v2) activeRoot() must be
// support() + "/engines/e2". A pointer without a folder, or no pointer, must give no root.
void TestEnginePaths::readPointer() {
    QFETCH(Files, files);
    QFETCH(MaybePointer, expected);

    // The temporary folder and its files are removed when `support` goes out of scope.
    QTemporaryDir support;
    writeFiles(support.path(), files);
    QCOMPARE(EnginePaths::readPointer(support.path()), expected);

    // The same answers through the application's own support folder.
    writeFiles(EnginePaths::support(), files);
    QCOMPARE(EnginePaths::pointer(), expected);
    const std::optional<QString> root =
        expected && expected->folder
            ? std::optional(EnginePaths::support() + u"/engines/"_s + *expected->folder)
            : std::nullopt;
    QCOMPARE(EnginePaths::activeRoot(), root);
}

// engineVersions is the content of engine-versions.json in a resources folder. Nothing means no
// resources folder; an empty text means the folder exists without the file. When pointer() yields
// a pointer its version is the answer, otherwise yt-dlp's version from that file, otherwise
// "Unknown".
void TestEnginePaths::version_data() {
    QTest::addColumn<Files>("files");
    QTest::addColumn<std::optional<QByteArray>>("engineVersions"); // nothing: no resources folder
    QTest::addColumn<QString>("expected");

    const std::optional<QByteArray> shipped(R"({"yt-dlp":{"version":"2024.12.13","source":"debian"},
                                                "ffmpeg":{"version":"5.1"}})");
    QTest::newRow("no selection: the shipped engine") << Files() << shipped << u"2024.12.13"_s;
    QTest::newRow("selection without folder")
        << Files{{u"current.json"_s, R"({"version":"2025.03.03"})"}} << shipped << u"2025.03.03"_s;
    QTest::newRow("ready selection") << Files{{u"current.json"_s, pointerJson(u"e1"_s, u"2025.04.04"_s)}} +
                                            engine(u"e1"_s, u"2025.04.04"_s)
                                     << shipped << u"2025.04.04"_s;
    // e1 is not installed, so the pointer is refused and the shipped 2024.12.13 is reported.
    QTest::newRow("selection not ready")
        << Files{{u"current.json"_s, pointerJson(u"e1"_s, u"2025.04.04"_s)}} << shipped << u"2024.12.13"_s;
    QTest::newRow("no resources folder") << Files() << std::optional<QByteArray>() << u"Unknown"_s;
    QTest::newRow("no engine-versions.json") << Files() << std::optional<QByteArray>("") << u"Unknown"_s;
    QTest::newRow("yt-dlp is a number")
        << Files() << std::optional<QByteArray>(R"({"yt-dlp":2024})") << u"Unknown"_s;
    // yt-dlp itself is well formed here, yet the wrong type of ffmpeg's version makes the whole
    // file count as unusable.
    QTest::newRow("another member of the wrong shape")
        << Files() << std::optional<QByteArray>(R"({"yt-dlp":{"version":"1"},"ffmpeg":{"version":5}})")
        << u"Unknown"_s;
    QTest::newRow("no version member")
        << Files() << std::optional<QByteArray>(R"({"yt-dlp":{"tag":"1"}})") << u"Unknown"_s;
    QTest::newRow("not JSON") << Files() << std::optional<QByteArray>("2024.12.13") << u"Unknown"_s;
}

// The support folder was emptied by init, so only this row's files decide which pointer, if any,
// is found.
void TestEnginePaths::version() {
    QFETCH(Files, files);
    QFETCH(std::optional<QByteArray>, engineVersions);
    QFETCH(QString, expected);

    writeFiles(EnginePaths::support(), files);
    QTemporaryDir resources;
    // An empty text stands for a resources folder without the file.
    if (engineVersions && !engineVersions->isEmpty())
        writeFiles(resources.path(), {{u"engine-versions.json"_s, *engineVersions}});
    // The folder is passed whenever it exists, even when it holds no engine-versions.json.
    const std::optional<QString> folder = engineVersions ? std::optional(resources.path()) : std::nullopt;
    QCOMPARE(EnginePaths::version(folder), expected);
}

TAPEWELL_TEST_MAIN(TestEnginePaths)
#include "tst_enginepaths.moc"
