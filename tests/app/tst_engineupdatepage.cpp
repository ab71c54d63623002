// The tools page against the real updater: a package index on 127.0.0.1
// offers a newer engine, the user checks and updates from the page, and the
// catalogue of sites follows the engine now in use.
#include "TestMain.h"
#include "bridge/AppFolders.h"
#include "bridge/Toolchain.h"
#include "catalogue/PlatformCatalog.h"
#include "engine/EngineUpdateStore.h"
#include "queue/DownloadStore.h"
#include "skins/SkinStore.h"
#include "ui/ContentView.h"
#include "ui/ToolsUpdatesView.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Building, checking and validating an engine run Python children on a loaded machine.
constexpr int timeout = 180000;

// Gives an empty array when the file cannot be opened, so a missing wheel hashes as empty data.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class EngineUpdatePageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Starts a local package index, builds a small engine wheel into it and writes an index that
    // offers that wheel.
    void initTestCase() {
        QVERIFY(m_served.isValid() && m_work.isValid());
        m_resources = AppFolders::resources().value_or(QString());
        if (!QFileInfo::exists(m_resources + u"/engine_update.py"_s))
            QSKIP("engine_update.py is not in the resources folder");
        if (!Toolchain::detect())
            QSKIP("no Python with yt-dlp and ffmpeg on this machine");

        // Separate channels keep the server's stderr out of readLine, so the first stdout line is
        // its port announcement.
        m_server.setProcessChannelMode(QProcess::SeparateChannels);
        m_server.start(TestSupport::python(),
                       {TestSupport::fixture(u"engine_index_server.py"_s), m_served.path()});
        QVERIFY(m_server.waitForReadyRead(60000));
        const QByteArray first = m_server.readLine().trimmed();
        QVERIFY2(first.startsWith("PORT "), first.constData());
        const QString base = u"http://127.0.0.1:%1/"_s.arg(QString::fromLatin1(first.mid(5)));

        // A small engine that imports, reports its version and knows one extractor.
        QProcess builder;
        // The builder's output goes to the test log, since only its exit code is checked.
        builder.setProcessChannelMode(QProcess::ForwardedChannels);
        builder.start(TestSupport::python(),
                      {TestSupport::fixture(u"engine_wheel.py"_s), u"--kind"_s, u"tiny"_s, u"--version"_s,
                       u"2099.01.01"_s, u"--out"_s, m_served.filePath(u"engine.whl"_s), u"--target"_s,
                       m_work.filePath(u"unused"_s)});
        QVERIFY(builder.waitForFinished(timeout));
        QCOMPARE(builder.exitCode(), 0);

        // The SHA-256 of the built wheel, in hex, is recorded in the index so the updater can
        // check the download against it.
        const QByteArray sha =
            QCryptographicHash::hash(readAll(m_served.filePath(u"engine.whl"_s)), QCryptographicHash::Sha256)
                .toHex();
        // The index names version 2099.1.1 while the wheel's engine reports 2099.01.01; the page
        // shows the first as latest and the second as installed.
        const QJsonObject wheel{{u"packagetype"_s, u"bdist_wheel"_s},
                                {u"filename"_s, u"yt_dlp-2099.1.1-py3-none-any.whl"_s},
                                {u"url"_s, QString(base + u"engine.whl"_s)},
                                {u"digests"_s, QJsonObject{{u"sha256"_s, QString::fromLatin1(sha)}}}};
        // The index holds the package name and version under info and the downloadable files under
        // urls.
        const QJsonObject index{
            {u"info"_s, QJsonObject{{u"name"_s, u"yt-dlp"_s}, {u"version"_s, u"2099.1.1"_s}}},
            {u"urls"_s, QJsonArray{wheel}}};
        QFile file(m_served.filePath(u"index.json"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(index).toJson());
        m_index = base + u"index.json"_s;
    }

    void cleanupTestCase() {
        m_server.kill();
        m_server.waitForFinished(5000);
    }

    void checkAndUpdateFromThePage() {
        // The application's own wiring, with the engine index on 127.0.0.1.
        std::optional<Toolchain> tools = Toolchain::detect();
        QVERIFY(tools);
        // The local index address is added to the environment that the updater's children run
        // with.
        tools->environment.insert(u"TAPEWELL_ENGINE_INDEX"_s, m_index);
        // Whatever folder the updater asks about, it gets this same toolchain with the index
        // address.
        EngineUpdateStore updates(m_resources, std::nullopt,
                                  [tools](const std::optional<QString>&) { return tools; });
        PlatformCatalog catalog;
        // After each engine change the catalogue reloads, so its extractor list follows the engine
        // in use.
        updates.onEngineChanged = [&catalog] { catalog.reload(); };
        QSettings settings(m_work.filePath(u"settings.ini"_s), QSettings::IniFormat);
        DownloadStore store(std::nullopt, &settings, false, m_work.filePath(u"temporary"_s));
        SkinStore skins(&settings, SkinStore::defaultBuiltInFolder(), m_work.filePath(u"Skins"_s));
        ContentView view(store, catalog, updates, skins);
        view.resize(1040, 821);
        view.show();
        view.setPage(WorkspacePage::updates);

        const QString bundled = updates.version();
        // Before the update the catalogue reads the bundled engine, which knows more than 100
        // extractors.
        QCOMPARE(catalog.engineVersion(), bundled);
        QVERIFY(catalog.extractors().size() > 100);

        auto* page = view.findChild<ToolsUpdatesView*>();
        QVERIFY(page && page->isVisible());
        auto* check = page->findChild<QPushButton*>(u"checkUpdates"_s);
        auto* install = page->findChild<QPushButton*>(u"installEngine"_s);
        auto* installed = page->findChild<QLabel*>(u"installed"_s);
        QCOMPARE(installed->text(), u"Installed: "_s + bundled);

        QTest::mouseClick(check, Qt::LeftButton);
        // Checking runs in the background; the page is read only once the store is no longer busy.
        QTRY_VERIFY_WITH_TIMEOUT(!updates.busy(), timeout);
        QVERIFY2(!updates.errorMessage(), qPrintable(updates.errorMessage().value_or(QString())));
        QCOMPARE(page->findChild<QLabel*>(u"latest"_s)->text(), u"Latest version: 2099.1.1"_s);
        QCOMPARE(install->text(), u"Update yt-dlp"_s);

        QTest::mouseClick(install, Qt::LeftButton);
        // Installing is asynchronous: the store is busy right after the click.
        QVERIFY(updates.busy());
        QTRY_VERIFY_WITH_TIMEOUT(!updates.busy(), timeout);
        QVERIFY2(!updates.errorMessage(), qPrintable(updates.errorMessage().value_or(QString())));
        QCOMPARE(page->findChild<QLabel*>(u"status"_s)->text(),
                 u"Update installed. Ready for your next download."_s);
        // The installed label shows the version the new engine reports, 2099.01.01, not the
        // index's 2099.1.1.
        QCOMPARE(installed->text(), u"Installed: 2099.01.01"_s);
        QCOMPARE(install->text(), u"Reinstall"_s);
        QVERIFY(
            page->findChild<QLabel*>(u"portabilityText"_s)->text().contains(u"installed by the updater"_s));

        // The complete list is now the new engine's own.
        QVERIFY(!catalog.loadError());
        QCOMPARE(catalog.engineVersion(), u"2099.01.01"_s);
        // The tiny engine knows a single extractor, so the full list now comes from it alone.
        QCOMPARE(catalog.extractors().size(), 1);
        QCOMPARE(catalog.extractors().first().name, u"fake"_s);
    }

private:
    QTemporaryDir m_served;
    QTemporaryDir m_work;
    QProcess m_server;
    QString m_resources;
    QString m_index;
};

TAPEWELL_WIDGETS_TEST_MAIN(EngineUpdatePageTest)
#include "tst_engineupdatepage.moc"
