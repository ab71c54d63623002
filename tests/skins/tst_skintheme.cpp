/*
 * Tests SkinTheme: colour text parsing, colour lookup through names and default colours,
 * materials, JSON encoding and decoding, and loading files whose "base" builds on other skins.
 * SkinFolder keeps skins as "<id>.json" in one temporary folder. Its load passes SkinTheme::load a
 * resolver that maps a base id to that path, or to nullopt when no such file exists. Load failures
 * arrive as FileError, and tests check the text of its message. The last test loads every shipped
 * skin from the "Skins" folder under the path in TAPEWELL_RESOURCES.
 */
#include "FifoUnblocker.h"
#include "TestMain.h"
#include "bridge/FileError.h"
#include "skins/SkinTheme.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Creates parent folders. A failed open fails the running test; QVERIFY returns only from this
// helper.
void writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

// Skins in one folder, each "<id>.json", bases resolved among them.
struct SkinFolder {
    QTemporaryDir dir;

    QString path(const QString& id) const { return dir.filePath(id + u".json"_s); }
    void write(const QString& id, const QByteArray& json) const { writeFile(path(id), json); }
    SkinTheme load(const QString& id) const {
        // A base whose file does not exist resolves to nullopt, which the chain tests use for
        // missing bases.
        return SkinTheme::load(path(id), [this](const QString& base) -> std::optional<QString> {
            if (!QFile::exists(path(base)))
                return std::nullopt;
            return path(base);
        });
    }
};

} // namespace

class TestSkinTheme : public QObject {
    Q_OBJECT

private slots:
    // Accepted: "#" followed by exactly 6 or 8 hex digits in either case, with surrounding
    // whitespace trimmed. With 8 digits the last pair is the opacity. Everything else is rejected.
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QColor>("expected");
        const QColor orange(0xFF, 0x5A, 0x12);
        QTest::addRow("upper") << u"#FF5A12"_s << true << orange;
        QTest::addRow("lower") << u"#ff5a12"_s << true << orange;
        QTest::addRow("spaces around") << u"  #Ff5A12 \t\n"_s << true << orange;
        QTest::addRow("opacity 80") << u"#FF5A1280"_s << true << QColor(0xFF, 0x5A, 0x12, 0x80);
        QTest::addRow("opacity 00") << u"#00000000"_s << true << QColor(0, 0, 0, 0);
        QTest::addRow("no hash") << u"FF5A12"_s << false << QColor();
        QTest::addRow("short form") << u"#F52"_s << false << QColor();
        QTest::addRow("beyond F") << u"#FF5G12"_s << false << QColor();
        QTest::addRow("seven digits") << u"#FF5A120"_s << false << QColor();
        QTest::addRow("space inside") << u"# FF5A12"_s << false << QColor();
        QTest::addRow("sign") << u"#+F5A12"_s << false << QColor();
        QTest::addRow("colour word") << u"orange"_s << false << QColor();
        QTest::addRow("empty") << QString() << false << QColor();
    }

    void parse() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QColor, expected);
        const auto parsed = SkinTheme::parse(text);
        QCOMPARE(parsed.has_value(), valid);
        if (valid) {
            QCOMPARE(parsed->rgba(), expected.rgba());
            // Equal to its own RGB conversion, so the colour is stored in the RGB model.
            QCOMPARE(*parsed, parsed->toRgb()); // plain RGB, no other colour model
        }
        // What does not parse draws pink.
        QCOMPARE(SkinTheme().color(text), valid ? *parsed : SkinTheme::pink());
    }

    // 0x80 is 128, giving 128/255, about 0.502, not 0.5.
    void opacityIsHexOver255() { QCOMPARE(SkinTheme::parse(u"#12345680"_s)->alphaF(), 128.0f / 255.0f); }

    void colorReferences() {
        SkinTheme theme;
        // A value naming another colour is not followed, so accent draws pink.
        theme.colors.insert(u"accent"_s, u"glow"_s); // a name, not a colour text
        theme.colors.insert(u"label"_s, u"#010203"_s);
        theme.colors.insert(u"mine"_s, u" #0A0B0C "_s);
        QCOMPARE(theme.color(u"accent"_s), SkinTheme::pink());
        QCOMPARE(theme.color(u"label"_s), QColor(1, 2, 3));
        QCOMPARE(theme.color(u"mine"_s), QColor(10, 11, 12));
        // "glow" is not in this theme's map and comes from the default colours.
        QCOMPARE(theme.color(u"glow"_s), QColor(0xFF, 0x5A, 0x10));
        // Colour text works directly wherever a name is expected.
        QCOMPARE(theme.color(u"#ABCDEF"_s), QColor(0xAB, 0xCD, 0xEF));
        QCOMPARE(theme.color(u"nowhere"_s), SkinTheme::pink());
        // Every one of the 39 default colours must itself parse.
        QCOMPARE(SkinTheme::defaultColors().size(), 39);
        for (const QString& name : SkinTheme::defaultColors().keys())
            QVERIFY2(SkinTheme::parse(SkinTheme::defaultColors().value(name)), qPrintable(name));
    }

    void materials() {
        SkinTheme theme;
        // metal and paint have built-in defaults; other names give nullopt until the theme defines
        // them.
        QCOMPARE(theme.material(u"metal"_s), (SkinTheme::Material{u"gunmetal"_s, 0.9, 1.0}));
        QCOMPARE(theme.material(u"paint"_s), (SkinTheme::Material{u"paint"_s, 0.55, 1.0}));
        QCOMPARE(theme.material(u"wood"_s), std::nullopt);
        theme.materials.insert(u"metal"_s, SkinTheme::Material{u"brushed"_s, 0.75, 2.0});
        QCOMPARE(theme.material(u"metal"_s)->texture, u"brushed"_s);
    }

    void encodingLeavesOutNone() {
        // Optional fields that are unset are left out of the JSON. Set references like
        // selected.glow and well.edgeBottom are written.
        const QJsonObject json = SkinTheme().toJson();
        QVERIFY(!json.contains("author"_L1));
        QVERIFY(!json.contains("base"_L1));
        QVERIFY(!json.value("chassis"_L1).toObject().contains("corner"_L1));
        QVERIFY(!json.value("button"_L1).toObject().contains("glow"_L1));
        QCOMPARE(json.value("selected"_L1).toObject().value("glow"_L1).toString(), u"glow"_s);
        QCOMPARE(json.value("well"_L1).toObject().value("edgeBottom"_L1).toString(), u"wellEdge"_s);
        QCOMPARE(SkinTheme::fromJson(json), SkinTheme());

        SkinTheme changed;
        changed.author = u"Me"_s;
        changed.base = u"other"_s;
        changed.plate.corner = 18;
        changed.plate.chamfer = false;
        changed.button.glow = u"accent"_s;
        changed.lamp.segments = 5;
        changed.colors.insert(u"accent"_s, u"#112233"_s);
        changed.materials.insert(u"wood"_s, SkinTheme::Material{u"grain.png"_s, 0.4, 2.0});
        // One value of each kind changed from the default, so each survives an encode and decode.
        QCOMPARE(SkinTheme::fromJson(changed.toJson()), changed);
    }

    // Inside a present object a missing key takes the record's own default.
    void decodingOnItsOwn() {
        const auto object =
            QJsonDocument::fromJson("{\"chassis\": {\"depth\": 0.9}, \"materials\": {\"x\": {}}}").object();
        const SkinTheme theme = SkinTheme::fromJson(object);
        // chassis keeps its own defaults for every key but depth. plate is absent and takes the
        // whole default, and "x": {} becomes a default Material.
        QCOMPARE(theme.chassis, (SkinTheme::Surface{u"metal"_s, u"metal"_s, u"metalLow"_s, u"edgeHigh"_s,
                                                    u"edgeLow"_s, std::nullopt, true, 0.9}));
        QCOMPARE(theme.plate, SkinTheme().plate);
        QCOMPARE(theme.materials.value(u"x"_s), SkinTheme::Material());
    }

    void emptyFileIsTheDefault() {
        SkinFolder folder;
        folder.write(u"empty"_s, "{}");
        // An empty object gives the default theme, whose name is "Untitled".
        QCOMPARE(folder.load(u"empty"_s), SkinTheme());
        QCOMPARE(folder.load(u"empty"_s).name, u"Untitled"_s);
        folder.write(u"list"_s, "[1, 2]");
        // A top-level array is not an error; it gives the default theme.
        QCOMPARE(folder.load(u"list"_s), SkinTheme());
    }

    void baseChains() {
        SkinFolder folder;
        folder.write(u"parent"_s,
                     "{\"name\": \"Parent\", \"colors\": {\"accent\": \"#111111\", \"label\": \"#222222\"}, "
                     "\"button\": {\"corner\": 20, \"ink\": \"#333333\"}, \"glow\": {\"speed\": 2}}");
        folder.write(u"child"_s, "{\"name\": \"Child\", \"base\": \"parent\", \"colors\": {\"label\": "
                                 "\"#444444\"}, \"button\": {\"corner\": 14}}");

        // The child overrides key by key: colours merge per name and button per field. glow comes
        // from the parent's speed 2 and the default strength 0.6.
        const SkinTheme child = folder.load(u"child"_s);
        QCOMPARE(child.name, u"Child"_s);
        QCOMPARE(child.base, u"parent"_s);
        QCOMPARE(child.colors.value(u"accent"_s), u"#111111"_s);
        QCOMPARE(child.colors.value(u"label"_s), u"#444444"_s);
        SkinTheme::Button button;
        button.corner = 14;
        button.ink = u"#333333"_s;
        QCOMPARE(child.button, button);
        QCOMPARE(child.glow, (SkinTheme::Glow{0.6, 2.0}));
        QCOMPARE(child.chassis, SkinTheme().chassis);

        // A missing base and a base that is the skin itself: only its own values.
        folder.write(u"orphan"_s, "{\"base\": \"gone\", \"button\": {\"corner\": 14}}");
        folder.write(u"self"_s, "{\"base\": \"self\", \"button\": {\"corner\": 14}}");
        SkinTheme::Button rounder;
        rounder.corner = 14;
        for (const QString& id : {u"orphan"_s, u"self"_s}) {
            const SkinTheme theme = folder.load(id);
            QCOMPARE(theme.button, rounder);
            // The colours map holds only what the files set, not the defaults.
            QVERIFY(theme.colors.isEmpty());
        }

        // A cycle through two skins is cut after eight bases, still loads.
        folder.write(u"ping"_s, "{\"base\": \"pong\", \"colors\": {\"a\": \"#000001\"}}");
        folder.write(u"pong"_s, "{\"base\": \"ping\", \"colors\": {\"b\": \"#000002\"}}");
        // ping and pong both contribute a colour. The cycle is cut after eight bases, and base
        // still reads "pong".
        const SkinTheme ping = folder.load(u"ping"_s);
        QCOMPARE(ping.colors.value(u"a"_s), u"#000001"_s);
        QCOMPARE(ping.colors.value(u"b"_s), u"#000002"_s);
        QCOMPARE(ping.base, u"pong"_s);
    }

    void atMostEightBases() {
        SkinFolder folder;
        // s0 to s10 each add c<i> and name s<i+1> as base.
        for (int i = 0; i <= 10; ++i) {
            folder.write(
                u"s%1"_s.arg(i),
                u"{\"base\": \"s%1\", \"colors\": {\"c%2\": \"#000000\"}}"_s.arg(i + 1).arg(i).toUtf8());
        }
        const SkinTheme theme = folder.load(u"s0"_s);
        QStringList expected;
        // s0 plus eight bases is s0 to s8, so only c0 to c8 appear; s9 and s10 are never read.
        for (int i = 0; i <= 8; ++i)
            expected << u"c%1"_s.arg(i);
        QCOMPARE(theme.colors.keys(), expected);
    }

    void errors_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("mentions");
        // A wrong type names the dotted key path; the first row also checks the curly quotes
        // around it.
        QTest::addRow("segments as text")
            << QByteArray("{\"lamp\": {\"segments\": \"3\"}}") << u"“lamp.segments”"_s;
        QTest::addRow("segments with fraction")
            << QByteArray("{\"lamp\": {\"segments\": 2.5}}") << u"lamp.segments"_s;
        QTest::addRow("colour as number")
            << QByteArray("{\"colors\": {\"accent\": 5}}") << u"colors.accent"_s;
        QTest::addRow("surface as text") << QByteArray("{\"chassis\": \"shiny\"}") << u"chassis"_s;
        QTest::addRow("material strength")
            << QByteArray("{\"materials\": {\"m\": {\"strength\": \"x\"}}}") << u"materials.m.strength"_s;
        QTest::addRow("chamfer as number")
            << QByteArray("{\"plate\": {\"chamfer\": 1}}") << u"plate.chamfer"_s;
        QTest::addRow("invalid JSON") << QByteArray("{\"name\": ") << u"not valid JSON"_s;
        // An empty file is invalid JSON, not the default theme.
        QTest::addRow("empty file") << QByteArray() << u"not valid JSON"_s;
    }

    void errors() {
        QFETCH(QByteArray, json);
        QFETCH(QString, mentions);
        SkinFolder folder;
        folder.write(u"bad"_s, json);
        try {
            (void)folder.load(u"bad"_s);
            // Reached only if load did not throw.
            QFAIL("loaded");
        } catch (const FileError& error) {
            QVERIFY2(error.message().contains(mentions), qPrintable(error.message()));
        }
    }

    // What a hostile skin folder may hold instead of a skin file: nothing of
    // it is read, and the load fails as for an unreadable file.
    void hostileFiles_data() {
        QTest::addColumn<QString>("kind");
        QTest::addRow("FIFO") << u"fifo"_s;
        QTest::addRow("link to an endless device") << u"zero"_s;
        QTest::addRow("folder") << u"folder"_s;
        // Adds a folder at the file's path.
        QTest::addRow("larger than 1 MiB") << u"large"_s;
    }

    void hostileFiles() {
        QFETCH(QString, kind);
        SkinFolder folder;
        const QString path = folder.path(u"evil"_s);
        if (kind == u"fifo")
            QVERIFY(TestSupport::makeFifo(path));
        else if (kind == u"zero")
            QVERIFY(QFile::link(u"/dev/zero"_s, path));
        else if (kind == u"folder")
            QVERIFY(QDir().mkpath(path));
        else
            writeFile(path, "{\"name\": \"Big\"}" + QByteArray(1024 * 1024, ' '));
        // Also as the base of an ordinary skin.
        folder.write(u"child"_s, "{\"base\": \"evil\"}");

        // Created before either load, so both loads run with it in place.
        const TestSupport::FifoUnblocker unblocker(path);
        for (const QString& id : {u"evil"_s, u"child"_s}) {
            try {
                (void)folder.load(id);
                QFAIL(qPrintable(id + u" loaded"_s));
            } catch (const FileError& error) {
                QVERIFY2(error.message().startsWith(u"Could not read “evil.json”: "_s),
                         qPrintable(error.message()));
            }
        }
        QVERIFY(!unblocker.wasNeeded());
    }

    // A base that fails to load fails the skin built on it.
    void errorInBaseIsReported() {
        SkinFolder folder;
        folder.write(u"bad"_s, "{\"lamp\": {\"segments\": \"3\"}}");
        folder.write(u"child"_s, "{\"base\": \"bad\"}");
        QVERIFY_THROWS_EXCEPTION(FileError, (void)folder.load(u"child"_s));
        // A skin whose own file is missing throws too.
        QVERIFY_THROWS_EXCEPTION(FileError, (void)folder.load(u"missing"_s));
    }

    void builtInSkinsLoad() {
        // The shipped skins live under the path in TAPEWELL_RESOURCES.
        const QDir skins(qEnvironmentVariable("TAPEWELL_RESOURCES") + u"/Skins"_s);
        const QStringList folders = skins.entryList({u"*.twskin"_s}, QDir::Dirs);
        QVERIFY(folders.contains(u"rir-uveruro.twskin"_s));
        QVERIFY(folders.size() >= 5);
        // Maps an id to "<id>.twskin/skin.json" in the shipped layout, or nullopt when that file
        // is absent.
        const auto resolve = [&skins](const QString& id) -> std::optional<QString> {
            const QString path = skins.filePath(id + u".twskin/skin.json"_s);
            return QFile::exists(path) ? std::optional(path) : std::nullopt;
        };
        for (const QString& name : folders) {
            SkinTheme theme;
            try {
                theme = SkinTheme::load(skins.filePath(name + u"/skin.json"_s), resolve);
            } catch (const FileError& error) {
                QFAIL(qPrintable(name + u": "_s + error.message()));
            }
            // Every shipped skin must set its own name.
            QVERIFY(theme.name != u"Untitled"_s);
            if (theme.base)
                QVERIFY2(resolve(*theme.base), qPrintable(name));
            for (const QString& key : theme.colors.keys())
                QVERIFY2(theme.color(key) != SkinTheme::pink(), qPrintable(name + u' ' + key));
            const auto materialNames = {theme.chassis.material,  theme.plate.material,
                                        theme.well.material,     theme.button.material,
                                        theme.selected.material, theme.action.material};
            // Each of the six surfaces must name a material the theme knows.
            for (const QString& material : materialNames)
                QVERIFY2(theme.material(material), qPrintable(name + u' ' + material));
        }

        SkinTheme builtIn = SkinTheme::load(skins.filePath(u"rir-uveruro.twskin/skin.json"_s), resolve);
        QCOMPARE(builtIn.name, u"RIR Uveruro"_s);
        builtIn.name = SkinTheme().name;
        builtIn.author.reset();
        // Apart from name and author, the default shipped skin equals SkinTheme(), so the built-in
        // defaults match that file.
        QCOMPARE(builtIn, SkinTheme());
    }
};

TAPEWELL_TEST_MAIN(TestSkinTheme)
#include "tst_skintheme.moc"
