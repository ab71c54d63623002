/*
 * Tests SkinStore against three temporary places built by Fixture: a built-in skin folder, a
 * personal skin folder and an INI settings file. Each test writes skin.json files under
 * "<id>.twskin" folders and builds a store over them. It then checks the listing order, which skin
 * is current and which id is remembered under the "skin" key, previews, copies and saves into the
 * personal folder, and reloads when a personal file changes on disk. Tests that wait on file
 * watching poll for up to 30 seconds. A FifoUnblocker is created before any read of a FIFO or
 * endless device, and those tests require that it never had to act.
 */
#include "FifoUnblocker.h"
#include "TestMain.h"
#include "bridge/FileError.h"
#include "skins/SkinStore.h"

#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Creates the parent folders first, so a nested skin path can be written in one call. Returns
// false when the open fails or fewer bytes than given were written.
bool writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(data) == data.size();
}

// A file that cannot be opened reads as an empty array, so a missing file compares equal to
// QByteArray().
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A built-in folder, a personal folder and a settings file, all temporary.
struct Fixture {
    QTemporaryDir dir;
    // Members are initialised in declaration order, so dir exists before these paths and the
    // settings file are derived from it.
    QString builtIn = dir.filePath(u"builtin"_s);
    QString user = dir.filePath(u"user"_s);
    // Stores get only the raw pointer. Each test declares its stores after the fixture, so they
    // are destroyed first.
    std::unique_ptr<QSettings> settings =
        std::make_unique<QSettings>(dir.filePath(u"settings.ini"_s), QSettings::IniFormat);

    Fixture() {
        QDir().mkpath(builtIn);
        QDir().mkpath(user);
    }

    // Writes "<folder>/<name>.twskin/skin.json". QVERIFY here returns only from this helper, so a
    // failed write is recorded but the calling test goes on.
    void skin(const QString& folder, const QString& name, const QByteArray& json) const {
        QVERIFY(writeFile(folder + u'/' + name + u".twskin/skin.json"_s, json));
    }

    // An initial id is used as the current skin without being written to settings;
    // fallbackAndRemembering checks this.
    std::unique_ptr<SkinStore> store(std::optional<QString> initial = std::nullopt) const {
        return std::make_unique<SkinStore>(settings.get(), builtIn, user, initial);
    }

    // Empty when the store has never written the key.
    QString remembered() const { return settings->value(u"skin"_s).toString(); }
};

// Entry ids in the order the store lists them.
QStringList ids(const SkinStore& store) {
    QStringList result;
    for (const SkinEntry& entry : store.entries())
        result << entry.id;
    return result;
}

} // namespace

class TestSkinStore : public QObject {
    Q_OBJECT

private slots:
    // Only folders ending in the lower-case ".twskin" that hold a skin.json with a JSON object are
    // listed. The default is listed first, then the other built-ins, then the personal skins.
    void scanOrderAndSuffixes() {
        Fixture f;
        f.skin(f.builtIn, u"zeta"_s, "{\"name\": \"zeta\"}");
        f.skin(f.builtIn, u"ten"_s, "{\"name\": \"Skin 10\"}");
        f.skin(f.builtIn, u"nine"_s, "{\"name\": \"skin 9\"}");
        f.skin(f.builtIn, u"rir-uveruro"_s, "{\"name\": \"RIR Uveruro\"}");
        f.skin(f.builtIn, u"nameless"_s, "{\"name\": 5}");
        f.skin(f.builtIn, u"broken"_s, "{\"name\": ");
        f.skin(f.builtIn, u"list"_s, "[]");
        f.skin(f.builtIn, u"upper"_s, "{}");
        // "upper.TWSKIN" must not appear in the listing below.
        QVERIFY(QDir(f.builtIn).rename(u"upper.twskin"_s, u"upper.TWSKIN"_s));
        QVERIFY(writeFile(f.builtIn + u"/plain/skin.json"_s, "{}"));
        QVERIFY(QDir().mkpath(f.builtIn + u"/empty.twskin"_s));
        f.skin(f.user, u"zeta"_s, "{\"name\": \"Zeta Mine\"}");
        f.skin(f.user, u"alpha"_s, "{}");

        const auto store = f.store();
        // Built-ins: the default first, then the rest by display name. "nameless" sorts as its id,
        // and "skin 9" comes before "Skin 10", so the sort ignores case and reads numbers by
        // value. "broken", "list", "upper", "plain" and "empty" are absent. Personal: "alpha",
        // then the personal zeta.
        QCOMPARE(ids(*store), (QStringList{u"rir-uveruro"_s, u"nameless"_s, u"nine"_s, u"ten"_s, u"zeta"_s,
                                           u"alpha"_s, u"zeta-personal"_s}));
        // A personal skin whose id clashes with a built-in gets "-personal" appended to its id. It
        // keeps its folder "zeta.twskin" and has builtIn false.
        const SkinEntry personal = store->entries().last();
        QCOMPARE(personal,
                 (SkinEntry{u"zeta-personal"_s, u"Zeta Mine"_s, f.user + u"/zeta.twskin"_s, false}));
        // A "name" that is not a string, here 5, falls back to the folder id.
        QCOMPARE(store->entries().at(1).name, u"nameless"_s);
        // A skin.json with no name also shows its id.
        QCOMPARE(store->entries().at(5).name, u"alpha"_s);
        QVERIFY(store->entries().first().builtIn);
    }

    void fallbackAndRemembering() {
        Fixture f;
        f.skin(f.builtIn, u"rir-uveruro"_s, "{\"name\": \"RIR Uveruro\"}");
        f.skin(f.builtIn, u"ocean"_s, "{\"name\": \"Ocean\", \"colors\": {\"accent\": \"#0000FF\"}}");
        f.skin(f.builtIn, u"bad"_s, "{\"name\": \"Bad\", \"lamp\": {\"segments\": \"3\"}}");

        // Nothing remembered: the default, remembered.
        QCOMPARE(f.store()->currentID(), u"rir-uveruro"_s);
        // The temporary store on the previous line wrote the default when settings held nothing.
        QCOMPARE(f.remembered(), u"rir-uveruro"_s);

        f.settings->setValue(u"skin"_s, u"ocean"_s);
        auto store = f.store();
        QCOMPARE(store->current().name, u"Ocean"_s);
        QCOMPARE(store->current().theme.colors.value(u"accent"_s), u"#0000FF"_s);
        // A loaded skin's texture folder is its own ".twskin" folder.
        QCOMPARE(store->current().theme.textureFolder, std::optional(f.builtIn + u"/ocean.twskin"_s));
        // The texture folder is already the new skin's when the change is announced.
        std::optional<QString> folderAtChange;
        // Captures store by reference, so the handler reads the live store at the moment the
        // signal fires.
        connect(store.get(), &SkinStore::currentChanged, this,
                [&folderAtChange, &store] { folderAtChange = store->current().theme.textureFolder; });
        store->select(u"rir-uveruro"_s, false);
        QCOMPARE(folderAtChange, std::optional(f.builtIn + u"/rir-uveruro.twskin"_s));

        // A remembered skin that is gone falls back, and the fallback is remembered.
        f.settings->setValue(u"skin"_s, u"gone"_s);
        // "gone" has no folder, so the default is used and written back over the stale id.
        QCOMPARE(f.store()->currentID(), u"rir-uveruro"_s);
        QCOMPARE(f.remembered(), u"rir-uveruro"_s);

        // An initial id is used but not remembered.
        QCOMPARE(f.store(u"ocean"_s)->currentID(), u"ocean"_s);
        // Still the value written at the previous step; the "ocean" initial id left it alone.
        QCOMPARE(f.remembered(), u"rir-uveruro"_s);

        // A skin that fails to load falls back; the default's load clears the problem.
        store->select(u"bad"_s, false);
        // "bad" fails because lamp.segments is text, not an integer. The store falls back to the
        // default, and that successful load clears the problem.
        QCOMPARE(store->currentID(), u"rir-uveruro"_s);
        QCOMPARE(store->problem(), std::nullopt);

        // Without the default on disk: the built-in look, and the problem stays.
        QVERIFY(QDir(f.builtIn + u"/rir-uveruro.twskin"_s).removeRecursively());
        // Rescans so the deleted default is no longer known to the store.
        store->reload();
        store->select(u"bad"_s, true);
        // With no default to fall back to, the store uses LoadedSkin::fallback().
        QCOMPARE(store->current(), LoadedSkin::fallback());
        // A problem is "<skin name>: <error>". "Bad" comes from the skin's name field, and the
        // error names the offending key path.
        QVERIFY(store->problem()->startsWith(u"Bad: "_s));
        QVERIFY(store->problem()->contains(u"lamp.segments"_s));
        // Neither the failed skin nor the fallback look replaces the remembered id.
        QCOMPARE(f.remembered(), u"rir-uveruro"_s);
        QCOMPARE(store->current().theme.textureFolder, std::nullopt);
    }

    // A remembered personal skin whose skin.json is no readable file must not
    // hang or kill the start: it is not listed and the default takes its place.
    void hostileSkinAtStart_data() {
        // FIFO, symlink to /dev/zero, and a file just over 1 MiB.
        QTest::addColumn<QString>("kind");
        QTest::addRow("FIFO") << u"fifo"_s;
        QTest::addRow("link to an endless device") << u"zero"_s;
        QTest::addRow("larger than 1 MiB") << u"large"_s;
    }

    void hostileSkinAtStart() {
        QFETCH(QString, kind);
        Fixture f;
        f.skin(f.builtIn, u"rir-uveruro"_s, "{}");
        f.skin(f.user, u"fine"_s, "{}");
        // The folder is made by hand because skin.json itself is made below as a special file.
        const QString file = f.user + u"/evil.twskin/skin.json"_s;
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        if (kind == u"fifo")
            QVERIFY(TestSupport::makeFifo(file));
        else if (kind == u"zero")
            QVERIFY(QFile::link(u"/dev/zero"_s, file));
        else
            QVERIFY(writeFile(file, "{\"name\": \"Evil\"}" + QByteArray(1024 * 1024, ' ')));
        // Remembering the hostile skin makes the store try it during construction.
        f.settings->setValue(u"skin"_s, u"evil"_s);

        // Created before the store, so it is in place for the whole scan and first load.
        const TestSupport::FifoUnblocker unblocker(file);
        const auto store = f.store();
        QVERIFY(!unblocker.wasNeeded());
        // The hostile skin is not listed, while the ordinary personal skin next to it is.
        QCOMPARE(ids(*store), (QStringList{u"rir-uveruro"_s, u"fine"_s}));
        QCOMPARE(store->currentID(), u"rir-uveruro"_s);
        // The default replaces the remembered hostile id in settings.
        QCOMPARE(f.remembered(), u"rir-uveruro"_s);
    }

    // Order is rir-uveruro, b (built-in), c (personal). Three steps over three entries come back
    // to the first.
    void nextWraps() {
        Fixture f;
        f.skin(f.builtIn, u"rir-uveruro"_s, "{}");
        f.skin(f.builtIn, u"b"_s, "{}");
        f.skin(f.user, u"c"_s, "{}");
        const auto store = f.store();
        store->next();
        QCOMPARE(store->currentID(), u"b"_s);
        store->next();
        QCOMPARE(store->currentID(), u"c"_s);
        store->next();
        QCOMPARE(store->currentID(), u"rir-uveruro"_s);
        // The default was remembered at construction because nothing was stored before.
        QCOMPARE(f.remembered(), u"rir-uveruro"_s);
    }

    void previewAndRevert() {
        Fixture f;
        f.skin(f.builtIn, u"rir-uveruro"_s, "{\"name\": \"RIR Uveruro\"}");
        const auto store = f.store();
        const LoadedSkin before = store->current();
        SkinTheme edited = before.theme;
        edited.colors.insert(u"accent"_s, u"#00FF00"_s);
        // Counts one signal for preview and one for revert.
        QSignalSpy changed(store.get(), &SkinStore::currentChanged);
        store->preview(edited);
        QCOMPARE(store->current().theme, edited);
        // A preview replaces only the theme; the folder stays the selected skin's.
        QCOMPARE(store->current().folder, before.folder);
        store->revert();
        // Revert restores the whole LoadedSkin as it was before the preview.
        QCOMPARE(store->current(), before);
        QCOMPARE(changed.size(), 2);

        // A previewed look draws with the skin's own textures, whatever it carried.
        edited.textureFolder.reset();
        store->preview(edited);
        QCOMPARE(store->current().theme.textureFolder, std::optional(f.builtIn + u"/rir-uveruro.twskin"_s));
    }

    void makeOwnCopyTwice() {
        Fixture f;
        f.skin(f.builtIn, u"rir-uveruro"_s, "{\"name\": \"RIR Uveruro\"}");
        f.skin(f.builtIn, u"ocean"_s,
               "{\"name\": \"Ocean\", \"colors\": {\"accent\": \"#0A84FF\"}, \"glow\": {\"speed\": 2}}");
        const auto store = f.store(u"ocean"_s);

        // Writes "my-skin" to the personal folder with format 2, name "My Skin" and base set to
        // the current id. Colours are copied, and glow is written whole on one line with the
        // default strength 0.6, though ocean sets only its speed.
        store->makeOwnCopy();
        QCOMPARE(store->problem(), std::nullopt);
        QCOMPARE(readFile(f.user + u"/my-skin.twskin/skin.json"_s),
                 QByteArray("{\n"
                            "  \"format\": 2,\n"
                            "  \"name\": \"My Skin\",\n"
                            "  \"base\": \"ocean\",\n"
                            "  \"colors\": {\n"
                            "    \"accent\": \"#0A84FF\"\n"
                            "  },\n"
                            "  \"glow\": { \"strength\": 0.6, \"speed\": 2.0 }\n"
                            "}\n"));
        // The copy becomes current and is remembered.
        QCOMPARE(store->currentID(), u"my-skin"_s);
        QCOMPARE(store->current().name, u"My Skin"_s);
        QCOMPARE(store->current().theme.glow.speed, 2.0);
        QCOMPARE(f.remembered(), u"my-skin"_s);
        // The guide text is written next to the personal skins as SkinStore::guideFileName.
        QCOMPARE(QString::fromUtf8(readFile(f.user + u'/' + SkinStore::guideFileName)), SkinStore::guide());

        store->makeOwnCopy();
        // "my-skin" is taken, so the next free id is "my-skin-2", with the matching name "My Skin
        // 2".
        QCOMPARE(store->currentID(), u"my-skin-2"_s);
        QCOMPARE(store->current().name, u"My Skin 2"_s);
        const QByteArray second = readFile(f.user + u"/my-skin-2.twskin/skin.json"_s);
        // The second copy is based on the first copy, which was current when it was made.
        QVERIFY(second.contains("  \"name\": \"My Skin 2\",\n  \"base\": \"my-skin\",\n"));
        QVERIFY(second.contains("\"glow\": { \"strength\": 0.6, \"speed\": 2.0 }\n}\n"));
    }

    void makeOwnCopyFailure() {
        Fixture f;
        f.skin(f.builtIn, u"rir-uveruro"_s, "{}");
        QVERIFY(QDir(f.user).removeRecursively());
        // A plain file where the personal folder should be makes creating the copy's folder fail.
        QVERIFY(writeFile(f.user, "not a folder"));
        const auto store = f.store();
        store->makeOwnCopy();
        // makeOwnCopy reports through problem() and leaves the current skin as it was.
        QVERIFY(store->problem()->startsWith(u"Could not create the skin: "_s));
        QCOMPARE(store->currentID(), u"rir-uveruro"_s);
        // save reports the same kind of failure by throwing FileError.
        QVERIFY_THROWS_EXCEPTION(FileError, store->save(SkinTheme()));
    }

    void saveWritesOnlyDifferences() {
        Fixture f;
        f.skin(f.builtIn, u"rir-uveruro"_s, "{\"name\": \"RIR Uveruro\"}");
        f.skin(f.builtIn, u"ocean"_s,
               "{\"name\": \"Ocean\", \"base\": \"rir-uveruro\", \"colors\": {\"accent\": \"#0A84FF\", "
               "\"label\": \"#EEEEEE\"}, \"button\": {\"corner\": 12}, \"lamp\": {\"segments\": 5}}");
        // ocean is based on the default and sets two colours, a corner and a segment count.
        const auto store = f.store(u"ocean"_s);

        SkinTheme edited = store->current().theme;
        edited.name = u"Ocean Mine"_s;
        edited.colors.insert(u"accent"_s, u"#112233"_s);
        edited.button.corner = 14;
        // Saving a built-in skin creates "my-skin" based on it. The file holds only what differs
        // from ocean: name, accent and corner. label and segments are not written.
        store->save(edited);

        const QString file = f.user + u"/my-skin.twskin/skin.json"_s;
        const QJsonObject written = QJsonDocument::fromJson(readFile(file)).object();
        const QJsonObject expected = QJsonDocument::fromJson("{\"format\": 2, \"name\": \"Ocean Mine\", "
                                                             "\"base\": \"ocean\", \"colors\": {\"accent\": "
                                                             "\"#112233\"}, \"button\": {\"corner\": 14}}")
                                         .object();
        // Compared as parsed objects, so key order and formatting do not matter.
        QCOMPARE(written, expected);
        QCOMPARE(store->currentID(), u"my-skin"_s);
        // Values left out of the file still arrive through the base.
        QCOMPARE(store->current().theme.lamp.segments, 5);
        QCOMPARE(store->current().theme.colors.value(u"label"_s), u"#EEEEEE"_s);
        QCOMPARE(f.remembered(), u"my-skin"_s);

        // Saving the personal skin again rewrites it in place, keeping its base.
        edited = store->current().theme;
        edited.lamp.segments = 2;
        store->save(edited);
        QCOMPARE(store->currentID(), u"my-skin"_s);
        QVERIFY(!QFile::exists(f.user + u"/my-skin-2.twskin"_s));
        const QJsonObject again = QJsonDocument::fromJson(readFile(file)).object();
        QCOMPARE(again.value("base"_L1).toString(), u"ocean"_s);
        QCOMPARE(again.value("lamp"_L1).toObject(), (QJsonObject{{u"segments"_s, 2}}));
        // corner 14 stays in the file although it was not edited this time, because it still
        // differs from the base ocean.
        QCOMPARE(again.value("button"_L1).toObject(), (QJsonObject{{u"corner"_s, 14}}));

        // A personal skin based on itself is saved over the default, keeping its look.
        f.skin(f.user, u"selfish"_s,
               "{\"name\": \"Selfish\", \"base\": \"selfish\", \"colors\": {\"accent\": \"#445566\"}}");
        // Rescans so the newly written "selfish" folder is listed.
        store->reload();
        store->select(u"selfish"_s, false);
        edited = store->current().theme;
        edited.lamp.segments = 4;
        // A base equal to the skin's own id cannot supply values, so the file is rewritten against
        // the default. Its accent stays and its base becomes "rir-uveruro".
        store->save(edited);
        QCOMPARE(store->currentID(), u"selfish"_s);
        QCOMPARE(store->current().theme.colors.value(u"accent"_s), u"#445566"_s);
        QCOMPARE(store->current().theme.lamp.segments, 4);
        QCOMPARE(store->current().theme.base, u"rir-uveruro"_s);

        // Two personal skins based on each other: saving one keeps all of its own values.
        f.skin(f.user, u"ping"_s,
               "{\"name\": \"Ping\", \"base\": \"pong\", \"colors\": {\"accent\": \"#101010\"}, "
               "\"lamp\": {\"segments\": 6}}");
        f.skin(f.user, u"pong"_s,
               "{\"name\": \"Pong\", \"base\": \"ping\", \"colors\": {\"label\": \"#202020\"}}");
        // Picks up ping and pong, which name each other as base.
        store->reload();
        store->select(u"ping"_s, false);
        edited = store->current().theme;
        edited.button.corner = 11;
        store->save(edited);
        // Reads the saved file back from disk, so the checks below see what was written, not what
        // was held in memory.
        store->reload();
        QCOMPARE(store->currentID(), u"ping"_s);
        QCOMPARE(store->current().theme.colors.value(u"accent"_s), u"#101010"_s);
        QCOMPARE(store->current().theme.lamp.segments, 6);
        // ping's accent and segment count survive next to the new corner.
        QCOMPARE(store->current().theme.button.corner, 11.0);
    }

    void difference() {
        // The result keeps each key of the first object whose value differs from the second, and
        // goes into nested objects key by key.
        const auto parse = [](const char* json) { return QJsonDocument::fromJson(json).object(); };
        QCOMPARE(
            SkinStore::difference(parse("{\"a\": 1, \"b\": {\"c\": [1], \"d\": null}, \"e\": {\"f\": 1}, "
                                        "\"g\": \"x\", \"h\": true}"),
                                  parse("{\"a\": 1.0, \"b\": {\"c\": [1], \"d\": 0}, \"e\": {\"f\": 1}, "
                                        "\"g\": \"y\", \"only\": 3}")),
            parse("{\"b\": {\"d\": null}, \"g\": \"x\", \"h\": true}"));
    }

    void openFolderAndReveal() {
        Fixture f;
        f.skin(f.builtIn, u"rir-uveruro"_s, "{}");
        // The personal folder and its parent do not exist yet.
        const QString user = f.dir.filePath(u"deeper/Skins"_s);
        SkinStore store(f.settings.get(), f.builtIn, user);
        // Without a desktop nothing is opened, and nothing breaks.
        store.openFolder();
        store.revealCurrentFile();

        QList<QUrl> opened;
        QStringList revealed;
        // Replaced by lambdas that record their arguments instead of reaching a desktop.
        store.desktop.open = [&opened](const QUrl& url) { opened << url; };
        store.desktop.reveal = [&revealed](const QStringList& files) { revealed << files; };
        // The guide is ours: a link in its place is replaced, not written through.
        writeFile(f.dir.filePath(u"precious.txt"_s), "precious");
        // The guide already exists from the calls above, so removing it succeeds before it is
        // replaced by a link.
        QVERIFY(QFile::remove(user + u"/How to make a skin.txt"_s));
        QVERIFY(QFile::link(f.dir.filePath(u"precious.txt"_s), user + u"/How to make a skin.txt"_s));

        store.openFolder();
        // Opening the folder rewrites the guide without touching the file the link pointed at.
        QCOMPARE(readFile(f.dir.filePath(u"precious.txt"_s)), QByteArray("precious"));
        QVERIFY(!QFileInfo(user + u"/How to make a skin.txt"_s).isSymLink());
        // open gets the personal folder as one local file URL.
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(user)});
        const QByteArray guide = readFile(user + u"/How to make a skin.txt"_s);
        QVERIFY(guide.startsWith(
            "Tapewell skins\n\nThe easiest way: Skins \xE2\x86\x92 Edit Skin Colours\xE2\x80\xA6"));

        store.revealCurrentFile();
        // reveal gets a one-item list: the current skin's skin.json.
        QCOMPARE(revealed, QStringList{f.builtIn + u"/rir-uveruro.twskin/skin.json"_s});
    }

    void builtInSkinIsNotWatched() {
        Fixture f;
        f.skin(f.builtIn, u"rir-uveruro"_s, "{}");
        f.skin(f.builtIn, u"ocean"_s, "{\"colors\": {\"accent\": \"#000001\"}}");
        const auto store = f.store(u"ocean"_s);
        const QString file = f.builtIn + u"/ocean.twskin/skin.json"_s;
        // A separate watcher on the same file, used only to learn when the change has been
        // reported.
        QFileSystemWatcher probe({file});
        QSignalSpy seen(&probe, &QFileSystemWatcher::fileChanged);
        QSignalSpy changed(store.get(), &SkinStore::currentChanged);

        QVERIFY(writeFile(file, "{\"colors\": {\"accent\": \"#000002\"}}"));
        // The edit has been reported to a watcher; one that the store held
        // would have had its report delivered by the next pass of the loop.
        QVERIFY(seen.wait(30000));
        // Delivers any report that reached a watcher held by the store, before checking that none
        // arrived.
        QCoreApplication::processEvents();
        QCOMPARE(changed.size(), 0);
        QCOMPARE(store->current().theme.colors.value(u"accent"_s), u"#000001"_s);
    }

    void watchingPersonalSkin() {
        Fixture f;
        f.skin(f.builtIn, u"rir-uveruro"_s, "{}");
        f.skin(f.user, u"mine"_s, "{\"name\": \"Mine\", \"colors\": {\"accent\": \"#000001\"}}");
        const auto store = f.store(u"mine"_s);
        const QString file = f.user + u"/mine.twskin/skin.json"_s;
        const auto accent = [&store] { return store->current().theme.colors.value(u"accent"_s); };
        QCOMPARE(accent(), u"#000001"_s);

        // An editor that writes the file in place.
        QVERIFY(writeFile(file, "{\"name\": \"Mine\", \"colors\": {\"accent\": \"#000002\"}}"));
        // QTRY_ polls while spinning the event loop, so the store's watcher can deliver its
        // report.
        QTRY_COMPARE_WITH_TIMEOUT(accent(), u"#000002"_s, 30000);

        // An editor that writes a new file and renames it over the old one.
        {
            // commit() writes a temporary file and renames it over skin.json, so the watched path
            // points at a new file.
            QSaveFile save(file);
            QVERIFY(save.open(QIODevice::WriteOnly));
            save.write("{\"name\": \"Mine\", \"colors\": {\"accent\": \"#000003\"}}");
            QVERIFY(save.commit());
        }
        QTRY_COMPARE_WITH_TIMEOUT(accent(), u"#000003"_s, 30000);
        // The replaced file is still watched.
        QVERIFY(writeFile(file, "{\"name\": \"Mine\", \"colors\": {\"accent\": \"#000004\"}}"));
        QTRY_COMPARE_WITH_TIMEOUT(accent(), u"#000004"_s, 30000);
        QCOMPARE(store->problem(), std::nullopt);

        // Invalid JSON keeps the last good look and says what is wrong.
        QVERIFY(writeFile(file, "{\"name\": \"Mine\", \"colors\": {\"accent\": "));
        // The file failed to parse, so the last good theme stays and the problem starts with the
        // last good name.
        QTRY_VERIFY_WITH_TIMEOUT(store->problem().has_value(), 30000);
        QVERIFY(store->problem()->startsWith(u"Mine: "_s));
        QCOMPARE(accent(), u"#000004"_s);
        QVERIFY(writeFile(file, "{\"name\": \"Mine\", \"colors\": {\"accent\": \"#000005\"}}"));
        QTRY_COMPARE_WITH_TIMEOUT(accent(), u"#000005"_s, 30000);
        // A good write clears the problem.
        QCOMPARE(store->problem(), std::nullopt);
        // Reloads from watching never write the remembered id.
        QCOMPARE(f.remembered(), QString());

        // A FIFO put in the file's place is refused like any unreadable file.
        {
            // Made in the same folder, so the rename below replaces skin.json in one step.
            const QString fifo = f.user + u"/mine.twskin/pipe"_s;
            QVERIFY(TestSupport::makeFifo(fifo));
            // Guards the new FIFO at the skin.json path while the store reacts to the rename.
            const TestSupport::FifoUnblocker unblocker(file);
            QCOMPARE(std::rename(QFile::encodeName(fifo).constData(), QFile::encodeName(file).constData()),
                     0);
            QTRY_VERIFY_WITH_TIMEOUT(store->problem().has_value(), 30000);
            QVERIFY(!unblocker.wasNeeded());
            // An exact message: skin name, quoted file name, and the reason.
            QCOMPARE(*store->problem(), u"Mine: Could not read “skin.json”: Not a regular file"_s);
            QCOMPARE(accent(), u"#000005"_s);
            // Removed before the next write, which would otherwise open the FIFO.
            QVERIFY(QFile::remove(file));
        }
        QVERIFY(writeFile(file, "{\"name\": \"Mine\", \"colors\": {\"accent\": \"#000005\"}}"));
        QTRY_COMPARE_WITH_TIMEOUT(store->problem(), std::nullopt, 30000);

        // A change handler may choose another skin while the watcher reports.
        connect(store.get(), &SkinStore::currentChanged, this, [&store] {
            // Acts only on the change to "mine", so the select's own change does not start it
            // again.
            if (store->currentID() == u"mine"_s)
                store->select(u"rir-uveruro"_s, false);
        });
        QVERIFY(writeFile(file, "{\"name\": \"Mine\", \"colors\": {\"accent\": \"#000006\"}}"));
        QTRY_COMPARE_WITH_TIMEOUT(store->currentID(), u"rir-uveruro"_s, 30000);
    }
};

TAPEWELL_GUI_TEST_MAIN(TestSkinStore)
#include "tst_skinstore.moc"
