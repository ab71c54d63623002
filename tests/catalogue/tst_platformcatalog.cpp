/*
 * Tests PlatformCatalog: how it loads the extractor list from a platforms.json file, which file it
 * chooses, how it keeps the last good list when a load fails, and how it searches both the loaded
 * extractors and the built-in featured sites. Each test function gets its own resources and
 * support folders under one shared temporary root. init writes a resources catalogue with two
 * extractors, and installEngine adds a selected engine in the support folder. The catalogue is
 * read at construction and again on each reload, which takes an optional explicit file.
 */
#include "TestMain.h"
#include "catalogue/PlatformCatalog.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Creates the parent folders and replaces any earlier content; the file is closed when it goes out
// of scope. A failed QVERIFY2 returns only from this helper.
void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(bytes);
}

// The result holds two extractors: a fixed YouTube entry marked working, and a second one built
// from name. That second entry is marked not working and carries an extra key the loader must
// ignore. For example, payload("2023.03.04", "Vimeo") gives the id "Vimeo" and the name "vimeo".
QByteArray payload(const QByteArray& version, const QByteArray& name) {
    return R"({"engineVersion": ")" + version + R"(", "extractors": [
        {"id": "Youtube", "name": "youtube", "description": "YouTube", "working": true},
        {"id": ")" +
           name + R"(", "name": ")" + name.toLower() +
           R"(", "description": "Vimeo videos", "working": false, "extra": 1}
    ]})";
}

} // namespace

class PlatformCatalogTest : public QObject {
    Q_OBJECT

private:
    // Shared by all test functions and removed when the test object is destroyed.
    QTemporaryDir m_root;
    QString m_resources;
    QString m_support;

    // An installed engine folder that EnginePaths accepts as ready.
    void installEngine(const QString& folder, const QString& version, const QByteArray& catalogue) {
        const QString root = m_support + u"/engines/"_s + folder;
        write(root + u"/yt_dlp/__init__.py"_s, "");
        write(root + u"/platforms.json"_s, catalogue);
        // ready.json must exist beside the installed files; choosesTheFile removes it to show that
        // a selection without it is skipped.
        write(root + u"/ready.json"_s, R"({"version": ")" + version.toUtf8() + R"(", "validated": true})");
        write(m_support + u"/current.json"_s,
              R"({"folder": ")" + folder.toUtf8() + R"(", "version": ")" + version.toUtf8() + R"("})");
    }

private Q_SLOTS:
    // init runs before each test function and each data row. The folder names come from the
    // function, not the row, so rows share folders; write truncates, so the resources catalogue is
    // rewritten each time.
    void init() {
        m_resources = m_root.filePath(u"resources-%1"_s.arg(QLatin1StringView(QTest::currentTestFunction())));
        m_support = m_root.filePath(u"support-%1"_s.arg(QLatin1StringView(QTest::currentTestFunction())));
        write(m_resources + u"/platforms.json"_s, payload("2023.03.04", "Vimeo"));
    }

    void choosesTheFile() {
        PlatformCatalog catalog(std::nullopt, {m_resources, m_support});
        QVERIFY(!catalog.loadError());
        QCOMPARE(catalog.engineVersion(), u"2023.03.04"_s);
        QCOMPARE(catalog.extractors().size(), 2);
        QCOMPARE(catalog.extractors().at(1),
                 (PlatformExtractor{u"Vimeo"_s, u"vimeo"_s, u"Vimeo videos"_s, false}));

        // A selected installed engine wins over the resources.
        installEngine(u"yt-dlp-2099_01_01"_s, u"2099.01.01"_s, payload("2099.01.01", "NewSite"));
        // The spy starts after construction, so it counts only this reload, which must emit
        // exactly one change.
        QSignalSpy changed(&catalog, &PlatformCatalog::extractorsChanged);
        catalog.reload();
        QCOMPARE(catalog.engineVersion(), u"2099.01.01"_s);
        QCOMPARE(catalog.extractors().at(1).id, u"NewSite"_s);
        QCOMPARE(changed.count(), 1);

        // A selection that is not ready is skipped, back to the resources.
        QFile::remove(m_support + u"/engines/yt-dlp-2099_01_01/ready.json"_s);
        catalog.reload();
        QCOMPARE(catalog.engineVersion(), u"2023.03.04"_s);

        // An explicit source beats both.
        const QString source = m_root.filePath(u"explicit.json"_s);
        write(source, payload("1.0", "Explicit"));
        // An explicit path is read in place of both the support and the resources catalogues, and
        // loadError stays empty.
        catalog.reload(source);
        QCOMPARE(catalog.engineVersion(), u"1.0"_s);
        QVERIFY(!catalog.loadError());
    }

    void failureKeepsTheOldList_data() {
        QTest::addColumn<QByteArray>("contents");
        // Empty contents means no file is written, so the path does not exist.
        QTest::addRow("missing file") << QByteArray();
        QTest::addRow("not JSON") << QByteArray("{\"engineVersion\": ");
        QTest::addRow("extractor without working") << QByteArray(
            R"({"engineVersion": "2", "extractors": [{"id": "a", "name": "a", "description": "a"}]})");
        QTest::addRow("working as text") << QByteArray(
            R"({"engineVersion": "2", "extractors": [{"id": "a", "name": "a", "description": "a", "working": "yes"}]})");
        QTest::addRow("null name") << QByteArray(
            R"({"engineVersion": "2", "extractors": [{"id": "a", "name": null, "description": "a", "working": true}]})");
        QTest::addRow("no extractors") << QByteArray(R"({"engineVersion": "2"})");
        QTest::addRow("version as number") << QByteArray(R"({"engineVersion": 2, "extractors": []})");
        QTest::addRow("extractor not an object")
            << QByteArray(R"({"engineVersion": "2", "extractors": ["a"]})");
        // Read on the main thread: a pipe would block it for good.
        QTest::addRow("a pipe") << QByteArray("(pipe)");
        QTest::addRow("a folder") << QByteArray("(folder)");
    }

    void failureKeepsTheOldList() {
        QFETCH(QByteArray, contents);
        PlatformCatalog catalog(std::nullopt, {m_resources, m_support});
        const auto before = catalog.extractors();
        QCOMPARE(before.size(), 2);

        // The data tag is part of the file name, so each row gets its own path.
        const QString bad = m_root.filePath(u"bad-%1.json"_s.arg(QLatin1StringView(QTest::currentDataTag())));
        // mkfifo with mode 0600 creates a named pipe and returns 0 on success.
        if (contents == "(pipe)")
            QCOMPARE(::mkfifo(QFile::encodeName(bad).constData(), 0600), 0);
        else if (contents == "(folder)")
            QVERIFY(QDir().mkpath(bad));
        else if (!contents.isEmpty())
            write(bad, contents);
        QSignalSpy error(&catalog, &PlatformCatalog::loadErrorChanged);
        catalog.reload(bad);
        // Every failure kind gives the same fixed message and exactly one loadErrorChanged, while
        // the extractors and version stay as they were.
        QCOMPARE(catalog.loadError().value_or(QString()),
                 u"The source catalogue could not be loaded. Rebuild Tapewell."_s);
        QCOMPARE(error.count(), 1);
        QCOMPARE(catalog.extractors(), before);
        QCOMPARE(catalog.engineVersion(), u"2023.03.04"_s);

        // The next good load clears the message.
        catalog.reload();
        QVERIFY(!catalog.loadError());
    }

    void missingCatalogueAtStart() {
        // At start there is no earlier list to keep, so a failure sets the error and leaves the
        // list and version empty.
        PlatformCatalog catalog(std::nullopt, {m_root.filePath(u"nowhere"_s), m_support});
        QVERIFY(catalog.loadError());
        QVERIFY(catalog.extractors().isEmpty());
        QVERIFY(catalog.engineVersion().isEmpty());
    }

    void featuredSites() {
        const auto& sites = PlatformCatalog::featured();
        QStringList ids;
        for (const FeaturedSite& site : sites) {
            ids.append(site.id);
            const QUrl home(site.home);
            QVERIFY2(home.isValid() && home.scheme() == u"https"_s && !home.host().isEmpty(),
                     qPrintable(site.home));
            // The direct entry's example is a sentence, so the shape rules below do not apply to
            // it.
            if (site.id == u"direct"_s)
                continue;
            // Every other example holds one to three shapes split by " · ", each with an ellipsis
            // and no space.
            const QStringList shapes = site.example.split(u" · "_s);
            QVERIFY2(shapes.size() >= 1 && shapes.size() <= 3, qPrintable(site.example));
            for (const QString& shape : shapes)
                QVERIFY2(shape.contains(u'…') && !shape.contains(u' '), qPrintable(shape));
        }
        // The order is fixed, so indices 5 and 6 below refer to twitter and twitch.
        QCOMPARE(ids, QStringList({u"youtube"_s, u"vimeo"_s, u"tiktok"_s, u"instagram"_s, u"facebook"_s,
                                   u"twitter"_s, u"twitch"_s, u"dailymotion"_s, u"soundcloud"_s,
                                   u"bandcamp"_s, u"reddit"_s, u"direct"_s}));
        QCOMPARE(sites.at(5).name, u"X / Twitter"_s);
        QCOMPARE(sites.at(6).symbol, u"dot.radiowaves.left.and.right"_s);
        QCOMPARE(sites.last().example, u"A direct .mp4, .webm, .mp3 or .m3u8 link"_s);
    }

    void searchFeatured_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("ids");
        // An empty search returns every featured site, and "__none__" marks rows that expect no
        // match.
        QTest::addRow("empty") << QString() << QStringList();
        QTest::addRow("part of a name") << u"tube"_s << QStringList{u"youtube"_s};
        QTest::addRow("example text") << u"mp3"_s << QStringList{u"direct"_s};
        QTest::addRow("capitals") << u"VIMEO"_s << QStringList{u"vimeo"_s};
        // The search text runs from the site's name into its example, so neither field alone
        // contains it.
        QTest::addRow("across name and example") << u"Reddit reddit.com"_s << QStringList{u"reddit"_s};
        // Trailing spaces are not trimmed, so they stop a match that "mp3" alone finds.
        QTest::addRow("not trimmed") << u"mp3  "_s << QStringList{u"__none__"_s};
        QTest::addRow("no match") << u"nowhere.example"_s << QStringList{u"__none__"_s};
    }

    void searchFeatured() {
        QFETCH(QString, search);
        QFETCH(QStringList, ids);
        QStringList found;
        for (const FeaturedSite& site : PlatformCatalog::searchFeatured(search))
            found.append(site.id);
        if (ids.isEmpty())
            QCOMPARE(found.size(), 12);
        else if (ids == QStringList{u"__none__"_s})
            QVERIFY(found.isEmpty());
        else
            QCOMPARE(found, ids);
    }

    void searchExtractorsKeepsOrder() {
        PlatformCatalog catalog(std::nullopt, {m_resources, m_support});
        // An empty search returns both extractors.
        QCOMPARE(catalog.searchExtractors(QString()).size(), 2);
        const auto byDescription = catalog.searchExtractors(u"VIMEO VIDEOS"_s);
        QCOMPARE(byDescription.size(), 1);
        QCOMPARE(byDescription.first().id, u"Vimeo"_s);
        // "youtube youtube" spans two fields of the YouTube entry, and the single match shows the
        // search runs across its fields without regard to case.
        QCOMPARE(catalog.searchExtractors(u"youtube youtube"_s).size(), 1);
    }

    void searchUsesTheLocale() {
        const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
        // Turkish pairs dotted capital İ with i, which plain case folding does not.
        QVERIFY(PlatformCatalog::matches(u"istanbul tv"_s, u"İSTANBUL"_s, turkish));
        QVERIFY(PlatformCatalog::matches(u"Instagram"_s, u"instagram"_s, turkish));
        QVERIFY(PlatformCatalog::matches(u"Instagram"_s, u"INSTAGRAM"_s, QLocale::c()));
        // A different letter never matches, whatever the locale.
        QVERIFY(!PlatformCatalog::matches(u"Instagram"_s, u"instagrim"_s, turkish));
    }
};

TAPEWELL_TEST_MAIN(PlatformCatalogTest)
#include "tst_platformcatalog.moc"
