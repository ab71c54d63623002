#include "TestMain.h"
#include "bridge/ProcessRunner.h"
#include "bridge/Toolchain.h"
#include "catalogue/PlatformCatalog.h"
#include "engine/EnginePaths.h"
#include "engine/EngineUpdateStore.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// What one updater (or backend) run printed and how it ended.
struct Run {
    int status = -1;
    QList<QJsonObject> events;

    QList<QJsonObject> named(const QString& name) const {
        QList<QJsonObject> found;
        for (const QJsonObject& event : events) {
            if (event.value("event"_L1).toString() == name)
                found.append(event);
        }
        return found;
    }
    QString describe() const {
        QStringList lines;
        for (const QJsonObject& event : events)
            lines.append(QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact)));
        return u"status %1: "_s.arg(status) + lines.join(u" | "_s);
    }
};

Toolchain::Environment systemEnvironment() {
    Toolchain::Environment environment;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString& key : system.keys())
        environment.insert(key, system.value(key));
    return environment;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(bytes);
}

// Every file (with its bytes) and folder below `folder`.
QMap<QString, QByteArray> snapshot(const QString& folder) {
    QMap<QString, QByteArray> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        entries.insert(QDir(folder).relativeFilePath(path),
                       it.fileInfo().isDir() ? QByteArray("(folder)") : readAll(path));
    }
    return entries;
}

// Everything in an engines folder except the updater's lock file.
QStringList engineEntries(const QString& support) {
    QStringList entries =
        QDir(support + u"/engines"_s)
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    entries.removeAll(u".lock"_s);
    return entries;
}

} // namespace

// The real updater script against a package index on 127.0.0.1, with wheels
// built from the system's own yt_dlp.
class EngineUpdateTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_served;
    QTemporaryDir m_work;
    QTemporaryDir m_tls;
    QProcess m_server;
    QProcess m_tlsServer;
    QString m_base;
    QString m_tlsBase; // empty when no certificate could be made
    QString m_resources;
    QString m_bundledVersion;

    QString support(const QString& name) const { return m_work.filePath(u"support-"_s + name); }

    void buildWheel(const QString& kind, const QString& version, const QString& name) {
        QProcess builder;
        builder.setProcessChannelMode(QProcess::ForwardedChannels);
        builder.start(TestSupport::python(),
                      {TestSupport::fixture(u"engine_wheel.py"_s), u"--kind"_s, kind, u"--version"_s, version,
                       u"--out"_s, m_served.filePath(name), u"--target"_s, m_work.filePath(u"evil"_s)});
        QVERIFY(builder.waitForFinished(120000));
        QCOMPARE(builder.exitCode(), 0);
    }

    // An index document in the package index's JSON format. `wheelPath` may be
    // relative to the index's own address, as the updater resolves it.
    void writeIndex(const QString& name, const QString& version, const QString& wheel,
                    const QString& wheelPath = QString(), const QString& digest = QString()) {
        const QByteArray sha = digest.isEmpty() ? QCryptographicHash::hash(readAll(m_served.filePath(wheel)),
                                                                           QCryptographicHash::Sha256)
                                                      .toHex()
                                                : digest.toLatin1();
        const QJsonObject sdist{{u"packagetype"_s, u"sdist"_s},
                                {u"filename"_s, u"yt_dlp-%1.tar.gz"_s.arg(version)},
                                {u"url"_s, QString(m_base + u"missing.tar.gz"_s)},
                                {u"digests"_s, QJsonObject{{u"sha256"_s, QString::fromLatin1(sha)}}}};
        const QJsonObject wheelEntry{
            {u"packagetype"_s, u"bdist_wheel"_s},
            {u"filename"_s, u"yt_dlp-%1-py3-none-any.whl"_s.arg(version)},
            {u"url"_s, wheelPath.isEmpty() ? QString(m_base + wheel) : wheelPath},
            {u"digests"_s, QJsonObject{{u"sha256"_s, QString::fromLatin1(sha)}, {u"md5"_s, u"x"_s}}}};
        const QJsonObject document{
            {u"info"_s, QJsonObject{{u"name"_s, u"yt-dlp"_s}, {u"version"_s, version}}},
            {u"urls"_s, QJsonArray{sdist, wheelEntry}}};
        writeFile(m_served.filePath(name), QJsonDocument(document).toJson());
    }

    // Runs `executable arguments` through the product's ProcessRunner; `during`
    // may act on the runner while the child runs (to stop it).
    Run runProcess(const QString& executable, const QStringList& arguments,
                   const Toolchain::Environment& environment,
                   const std::function<void(ProcessRunner&)>& during = {}) {
        struct Shared {
            QMutex mutex;
            QStringList lines;
            std::optional<int> status;
        };
        auto shared = std::make_shared<Shared>();
        ProcessRunner runner;
        runner.run(
            executable, arguments, environment,
            [shared](const QString& line) {
                QMutexLocker lock(&shared->mutex);
                shared->lines.append(line);
            },
            [shared](int status) {
                QMutexLocker lock(&shared->mutex);
                shared->status = status;
            });
        if (during)
            during(runner);
        const bool finished = QTest::qWaitFor(
            [&] {
                QMutexLocker lock(&shared->mutex);
                return shared->status.has_value();
            },
            180000);
        Run run;
        QMutexLocker lock(&shared->mutex);
        if (!finished)
            return run;
        run.status = *shared->status;
        for (const QString& line : shared->lines) {
            const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8());
            if (document.isObject())
                run.events.append(document.object());
        }
        return run;
    }

    Run updater(const QString& action, const QString& supportFolder, const QString& index,
                const std::function<void(ProcessRunner&)>& during = {}) {
        Toolchain::Environment environment = systemEnvironment();
        environment.insert(u"TAPEWELL_ENGINE_INDEX"_s, m_base + index);
        return runProcess(TestSupport::python(),
                          {u"-I"_s, u"-B"_s, m_resources + u"/engine_update.py"_s, u"--action"_s, action,
                           u"--support"_s, supportFolder},
                          environment, during);
    }

    // A support folder whose current selection is the bundled engine, so that
    // "the selection did not move" means something.
    QByteArray startWithBundled(const QString& supportFolder) {
        const Run run = updater(u"bundled"_s, supportFolder, u"unused.json"_s);
        if (run.status != 0)
            qWarning("bundled run failed: %s", qPrintable(run.describe()));
        return readAll(supportFolder + u"/current.json"_s);
    }

    // No file that a bad wheel tried to place anywhere in the test's folders.
    void verifyNothingEscaped() {
        QDirIterator it(m_work.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            QVERIFY2(!it.fileName().startsWith(u"evil_"_s) && !it.fileName().startsWith(u"yt_dlp_evil"_s),
                     qPrintable(it.filePath()));
        }
    }

    // The same files over https, with a certificate made here and trusted by
    // the updater through SSL_CERT_FILE.
    void startTlsServer() {
        const QString openssl = QStandardPaths::findExecutable(u"openssl"_s);
        if (openssl.isEmpty() || !m_tls.isValid())
            return;
        const QString certificate = m_tls.filePath(u"cert.pem"_s);
        const QString key = m_tls.filePath(u"key.pem"_s);
        QProcess make;
        make.setProcessChannelMode(QProcess::MergedChannels);
        make.start(openssl, {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-days"_s,
                             u"2"_s, u"-subj"_s, u"/CN=127.0.0.1"_s, u"-addext"_s,
                             u"subjectAltName=IP:127.0.0.1"_s, u"-keyout"_s, key, u"-out"_s, certificate});
        if (!make.waitForFinished(60000) || make.exitCode() != 0) {
            qWarning("no test certificate: %s", make.readAll().constData());
            return;
        }
        m_tlsServer.setProcessChannelMode(QProcess::SeparateChannels);
        m_tlsServer.start(TestSupport::python(), {TestSupport::fixture(u"tls_index_server.py"_s),
                                                  m_served.path(), certificate, key, m_base});
        QVERIFY(m_tlsServer.waitForReadyRead(60000));
        const QByteArray first = m_tlsServer.readLine().trimmed();
        QVERIFY2(first.startsWith("PORT "), first.constData());
        m_tlsBase = u"https://127.0.0.1:%1/"_s.arg(QString::fromLatin1(first.mid(5)));
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_served.isValid() && m_work.isValid());
        m_resources = qEnvironmentVariable("TAPEWELL_RESOURCES");
        QVERIFY2(QFile::exists(m_resources + u"/engine_update.py"_s),
                 "TAPEWELL_RESOURCES must hold the updater");
        QVERIFY(QDir().mkpath(m_work.filePath(u"evil"_s)));
        m_bundledVersion = EnginePaths::version(m_resources);
        QVERIFY(m_bundledVersion != u"Unknown"_s);

        m_server.setProcessChannelMode(QProcess::SeparateChannels);
        m_server.start(TestSupport::python(),
                       {TestSupport::fixture(u"engine_index_server.py"_s), m_served.path()});
        QVERIFY(m_server.waitForReadyRead(60000));
        const QByteArray first = m_server.readLine().trimmed();
        QVERIFY2(first.startsWith("PORT "), first.constData());
        m_base = u"http://127.0.0.1:%1/"_s.arg(QString::fromLatin1(first.mid(5)));

        // The two real engines; every hostile wheel is tiny.
        buildWheel(u"full"_s, u"2099.01.01"_s, u"full1.whl"_s);
        buildWheel(u"tiny"_s, u"2099.01.01"_s, u"tiny1.whl"_s);
        buildWheel(u"tiny"_s, u"2099.02.02"_s, u"tiny2.whl"_s);
        for (const QString& kind :
             {u"badimport"_s, u"dotdot"_s, u"absolute"_s, u"symlink"_s, u"sibling"_s, u"duplicate"_s})
            buildWheel(kind, u"2099.01.01"_s, kind + u".whl"_s);

        QProcess ffmpeg;
        ffmpeg.start(u"/usr/bin/ffmpeg"_s, {u"-v"_s,
                                            u"error"_s,
                                            u"-y"_s,
                                            u"-f"_s,
                                            u"lavfi"_s,
                                            u"-i"_s,
                                            u"testsrc=size=160x120:rate=10"_s,
                                            u"-f"_s,
                                            u"lavfi"_s,
                                            u"-i"_s,
                                            u"sine=frequency=440"_s,
                                            u"-t"_s,
                                            u"1"_s,
                                            u"-c:v"_s,
                                            u"libx264"_s,
                                            u"-pix_fmt"_s,
                                            u"yuv420p"_s,
                                            u"-c:a"_s,
                                            u"aac"_s,
                                            u"-shortest"_s,
                                            m_served.filePath(u"clip.mp4"_s)});
        QVERIFY(ffmpeg.waitForFinished(60000));
        QCOMPARE(ffmpeg.exitCode(), 0);

        startTlsServer();
    }

    void cleanupTestCase() {
        m_server.kill();
        m_server.waitForFinished(5000);
        m_tlsServer.kill();
        m_tlsServer.waitForFinished(5000);
    }

    // Check, install through the store, and everything that reads the
    // selection follows the new engine.
    void goodRelease() {
        writeIndex(u"good.json"_s, u"2099.1.1"_s, u"full1.whl"_s);
        const QString home = EnginePaths::support();

        const Run check = updater(u"check"_s, home, u"good.json"_s);
        QCOMPARE(check.status, 0);
        QCOMPARE(check.named(u"checked"_s).size(), 1);
        const QJsonObject checked = check.named(u"checked"_s).first();
        QCOMPARE(checked.value("version"_L1).toString(), m_bundledVersion);
        QCOMPARE(checked.value("latest"_L1).toString(), u"2099.1.1"_s);
        QCOMPARE(checked.value("available"_L1).toBool(), true);

        Toolchain::Environment environment = systemEnvironment();
        environment.insert(u"TAPEWELL_ENGINE_INDEX"_s, m_base + u"good.json"_s);
        const Toolchain tools{TestSupport::python(), m_resources, u"/usr/bin/ffmpeg"_s,
                              m_resources + u"/download.py"_s, environment};
        EngineUpdateStore store(m_resources, std::nullopt, [tools](const std::optional<QString>&) {
            return std::optional<Toolchain>(tools);
        });
        int changes = 0;
        store.onEngineChanged = [&changes] { ++changes; };
        QCOMPARE(store.version(), m_bundledVersion);
        store.run(u"install"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!store.busy(), 180000);
        QVERIFY2(!store.errorMessage(), qPrintable(store.errorMessage().value_or(QString())));
        QCOMPARE(store.status(), u"Update installed. Ready for your next download."_s);
        QCOMPARE(store.version(), u"2099.01.01"_s);
        QCOMPARE(changes, 1);

        const auto selected = EnginePaths::pointer();
        QVERIFY(selected && selected->folder);
        QCOMPARE(selected->version, u"2099.01.01"_s);
        QVERIFY(EnginePaths::isReady(*selected->folder, selected->version, home));
        const auto root = EnginePaths::activeRoot();
        QVERIFY(root);
        QCOMPARE(EnginePaths::version(m_resources), u"2099.01.01"_s);
        QVERIFY(QFile::exists(home + u"/selections"_s));
        QCOMPARE(QDir(home + u"/selections"_s).entryList(QDir::Files).size(), 1);

        // Importable from its folder, as the new version.
        QProcess import;
        import.start(TestSupport::python(), {u"-I"_s, u"-B"_s, u"-c"_s,
                                             u"import sys; sys.path.insert(0, sys.argv[1]); import yt_dlp; "
                                             "print(yt_dlp.version.__version__); print(yt_dlp.__file__)"_s,
                                             *root});
        QVERIFY(import.waitForFinished(60000));
        const QStringList printed = QString::fromUtf8(import.readAllStandardOutput()).split(u'\n');
        QCOMPARE(printed.value(0), u"2099.01.01"_s);
        QVERIFY2(printed.value(1).startsWith(*root + u"/yt_dlp/"_s), qPrintable(printed.value(1)));

        // The catalogue reads the new engine's list.
        PlatformCatalog catalog;
        QVERIFY(!catalog.loadError());
        QCOMPARE(catalog.engineVersion(), u"2099.01.01"_s);
        QVERIFY(catalog.extractors().size() > 100);
        QVERIFY(std::any_of(catalog.extractors().begin(), catalog.extractors().end(),
                            [](const PlatformExtractor& extractor) { return extractor.id == u"Youtube"_s; }));

        // A real download by the backend imports the selected engine.
        const QString marker = m_work.filePath(u"engine-marker.txt"_s);
        const QString work = m_work.filePath(u"download-work"_s);
        QVERIFY(QDir().mkpath(work + u"/tmp"_s));
        Toolchain::Environment backendEnvironment = systemEnvironment();
        backendEnvironment.insert(u"TAPEWELL_SUPPORT_DIR"_s, home);
        backendEnvironment.insert(u"TAPEWELL_ENGINE_MARKER"_s, marker);
        backendEnvironment.insert(u"TMPDIR"_s, work + u"/tmp"_s);
        const Run download = runProcess(TestSupport::python(),
                                        tools.arguments(m_base + u"clip.mp4"_s, DownloadMode::maxQuality,
                                                        work, BrowserSession::none, false),
                                        backendEnvironment);
        QVERIFY2(download.status == 0, qPrintable(download.describe()));
        QCOMPARE(download.named(u"file"_s).size(), 1);
        QVERIFY(QFileInfo(download.named(u"file"_s).first().value("path"_L1).toString()).size() > 0);
        QCOMPARE(readAll(marker), QByteArray("2099.01.01\n"));

        store.run(u"check"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!store.busy(), 60000);
        QCOMPARE(store.status(), u"Your download engine is up to date."_s);
        QVERIFY(!store.available());
        QCOMPARE(store.latest().value_or(QString()), u"2099.1.1"_s);
    }

    void refusedWheels_data() {
        QTest::addColumn<QString>("wheel");
        QTest::addColumn<QString>("indexVersion");
        QTest::addColumn<QString>("digest");
        QTest::addColumn<bool>("installs");

        // The control: a small but sound engine is accepted.
        QTest::addRow("sound tiny engine") << u"tiny1.whl"_s << u"2099.1.1"_s << QString() << true;
        QTest::addRow("checksum mismatch") << u"tiny1.whl"_s << u"2099.1.1"_s << QString(64, u'0') << false;
        QTest::addRow("../ member") << u"dotdot.whl"_s << u"2099.1.1"_s << QString() << false;
        QTest::addRow("absolute path") << u"absolute.whl"_s << u"2099.1.1"_s << QString() << false;
        QTest::addRow("symbolic link") << u"symlink.whl"_s << u"2099.1.1"_s << QString() << false;
        QTest::addRow("look-alike sibling folder") << u"sibling.whl"_s << u"2099.1.1"_s << QString() << false;
        QTest::addRow("duplicate entries") << u"duplicate.whl"_s << u"2099.1.1"_s << QString() << false;
        QTest::addRow("package fails to import") << u"badimport.whl"_s << u"2099.1.1"_s << QString() << false;
        QTest::addRow("reports another version") << u"tiny2.whl"_s << u"2099.3.3"_s << QString() << false;
    }

    void refusedWheels() {
        QFETCH(QString, wheel);
        QFETCH(QString, indexVersion);
        QFETCH(QString, digest);
        QFETCH(bool, installs);

        const QString folder = support(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
        const QByteArray before = startWithBundled(folder);
        QVERIFY(!before.isEmpty());
        const QString index = u"refused-%1.json"_s.arg(wheel);
        writeIndex(index, indexVersion, wheel, QString(), digest);

        const Run run = updater(u"install"_s, folder, index);
        if (installs) {
            QVERIFY2(run.status == 0, qPrintable(run.describe()));
            QCOMPARE(run.named(u"installed"_s).size(), 1);
            QCOMPARE(engineEntries(folder).size(), 1);
            // One entry per extractor id, though the engine lists its extractor twice.
            PlatformCatalog catalog(std::nullopt, {m_resources, folder});
            QVERIFY(!catalog.loadError());
            QCOMPARE(catalog.extractors().size(), 1);
            return;
        }
        QVERIFY2(run.status == 1, qPrintable(run.describe()));
        QCOMPARE(run.named(u"error"_s).size(), 1);
        QVERIFY(!run.named(u"error"_s).first().value("message"_L1).toString().isEmpty());
        QVERIFY(run.named(u"installed"_s).isEmpty());
        // Nothing unpacked or left half-made, nothing written elsewhere, the selection as it was.
        QCOMPARE(engineEntries(folder), QStringList());
        QCOMPARE(readAll(folder + u"/current.json"_s), before);
        QCOMPARE(QDir(folder + u"/selections"_s).entryList(QDir::Files).size(), 1);
        verifyNothingEscaped();
    }

    void neverInstallsAnOlderRelease_data() {
        QTest::addColumn<bool>("staleBundledRecord");
        QTest::addColumn<QString>("olderIndex");
        QTest::addColumn<QString>("olderWheel");
        QTest::addRow("older than the installed engine") << false << u"2099.1.1"_s << u"tiny1.whl"_s;
        // The record of the bundled engine names a version older than the one
        // shipped now (an application update came in between); the shipped one counts.
        QTest::addRow("older than the shipped engine") << true << u"2001.1.1"_s << u"old.whl"_s;
    }

    void neverInstallsAnOlderRelease() {
        QFETCH(bool, staleBundledRecord);
        QFETCH(QString, olderIndex);
        QFETCH(QString, olderWheel);
        const QString folder = support(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
        if (staleBundledRecord) {
            QVERIFY(QDir().mkpath(folder));
            writeFile(folder + u"/current.json"_s, R"({"version": "2000.01.01"})");
            buildWheel(u"tiny"_s, u"2001.01.01"_s, olderWheel);
        } else {
            writeIndex(u"newer.json"_s, u"2099.2.2"_s, u"tiny2.whl"_s);
            QCOMPARE(updater(u"install"_s, folder, u"newer.json"_s).status, 0);
        }
        const QByteArray before = readAll(folder + u"/current.json"_s);
        const int engines = engineEntries(folder).size();

        const QString index = u"older-%1.json"_s.arg(olderWheel);
        writeIndex(index, olderIndex, olderWheel);
        const Run check = updater(u"check"_s, folder, index);
        QCOMPARE(check.named(u"checked"_s).value(0).value("available"_L1).toBool(true), false);
        const Run run = updater(u"install"_s, folder, index);
        QVERIFY2(run.status == 1, qPrintable(run.describe()));
        QCOMPARE(run.named(u"error"_s).size(), 1);
        QCOMPARE(readAll(folder + u"/current.json"_s), before);
        QCOMPARE(engineEntries(folder).size(), engines);
    }

    // Misuse is reported as an event too, not only as usage text.
    void badArguments() {
        const Run run = updater(u"upgrade"_s, support(u"arguments"_s), u"unused.json"_s);
        QCOMPARE(run.status, 2);
        QCOMPARE(run.named(u"error"_s).size(), 1);
    }

    void rollbackAndBundled() {
        const QString folder = support(u"rollback"_s);
        writeIndex(u"first.json"_s, u"2099.1.1"_s, u"tiny1.whl"_s);
        writeIndex(u"second.json"_s, u"2099.2.2"_s, u"tiny2.whl"_s);
        QCOMPARE(updater(u"install"_s, folder, u"first.json"_s).status, 0);
        const auto first = EnginePaths::readPointer(folder);
        QCOMPARE(updater(u"install"_s, folder, u"second.json"_s).status, 0);
        const auto second = EnginePaths::readPointer(folder);
        QVERIFY(first && second && first->folder && second->folder && first->folder != second->folder);
        QCOMPARE(second->version, u"2099.02.02"_s);

        struct Step {
            QString action;
            int status;
            std::optional<EnginePaths::Pointer> selected;
        };
        const EnginePaths::Pointer bundled{std::nullopt, m_bundledVersion};
        const QList<Step> steps{
            {u"rollback"_s, 0, first},
            // Nothing earlier than the first engine: the selection stays.
            {u"rollback"_s, 1, first},
            {u"bundled"_s, 0, bundled},
            // Back from the bundled engine goes to the newest engine before it.
            {u"rollback"_s, 0, second},
        };
        for (const Step& step : steps) {
            const Run run = updater(step.action, folder, u"unused.json"_s);
            QVERIFY2(run.status == step.status, qPrintable(step.action + u": "_s + run.describe()));
            if (step.status == 0)
                QCOMPARE(run.named(u"restored"_s).value(0).value("version"_L1).toString(),
                         step.selected->version);
            const auto selected = EnginePaths::readPointer(folder);
            QVERIFY(selected);
            QCOMPARE(selected->folder, step.selected->folder);
            QCOMPARE(selected->version, step.selected->version);
        }
        // Earlier engines stay.
        QCOMPARE(engineEntries(folder).size(), 2);
    }

    // An https index or wheel that redirects to plain http is refused: the
    // checksum would come from, or the wheel through, an answer anyone on the
    // way could have made. Within https, redirects are followed.
    void redirectsToPlainHttp_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("index"); // path on the https server
        QTest::addColumn<bool>("succeeds");

        QTest::addRow("index sent to http: check") << u"check"_s << u"to-http/tls-plain.json"_s << false;
        QTest::addRow("index sent to http: install") << u"install"_s << u"to-http/tls-plain.json"_s << false;
        QTest::addRow("wheel sent to http: install") << u"install"_s << u"tls-wheel-to-http.json"_s << false;
        QTest::addRow("within https: check") << u"check"_s << u"to-https/tls-direct.json"_s << true;
        QTest::addRow("within https: install") << u"install"_s << u"to-https/tls-direct.json"_s << true;
    }

    void redirectsToPlainHttp() {
        QFETCH(QString, action);
        QFETCH(QString, index);
        QFETCH(bool, succeeds);
        if (m_tlsBase.isEmpty())
            QSKIP("openssl could not make a test certificate");

        // The plain answer names the genuine https wheel with its true checksum:
        // only the refusal keeps the install from going ahead.
        writeIndex(u"tls-plain.json"_s, u"2099.1.1"_s, u"tiny1.whl"_s, m_tlsBase + u"tiny1.whl"_s);
        writeIndex(u"tls-wheel-to-http.json"_s, u"2099.1.1"_s, u"tiny1.whl"_s,
                   m_tlsBase + u"to-http/tiny1.whl"_s);
        writeIndex(u"tls-direct.json"_s, u"2099.1.1"_s, u"tiny1.whl"_s, m_tlsBase + u"to-https/tiny1.whl"_s);

        const QString folder =
            support(u"tls-"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
        QVERIFY(!startWithBundled(folder).isEmpty());
        const auto before = snapshot(folder);

        Toolchain::Environment environment = systemEnvironment();
        environment.insert(u"TAPEWELL_ENGINE_INDEX"_s, m_tlsBase + index);
        environment.insert(u"SSL_CERT_FILE"_s, m_tls.filePath(u"cert.pem"_s));
        const Run run = runProcess(TestSupport::python(),
                                   {u"-I"_s, u"-B"_s, m_resources + u"/engine_update.py"_s, u"--action"_s,
                                    action, u"--support"_s, folder},
                                   environment);
        if (succeeds) {
            QVERIFY2(run.status == 0, qPrintable(run.describe()));
            QCOMPARE(run.named(action == u"check"_s ? u"checked"_s : u"installed"_s).size(), 1);
            if (action == u"install"_s)
                QCOMPARE(engineEntries(folder).size(), 1);
            return;
        }
        QVERIFY2(run.status == 1, qPrintable(run.describe()));
        QVERIFY(run.named(u"checked"_s).isEmpty() && run.named(u"installed"_s).isEmpty());
        QCOMPARE(run.named(u"error"_s).size(), 1);
        QVERIFY2(run.named(u"error"_s).first().value("message"_L1).toString().contains(u"insecure"_s),
                 qPrintable(run.describe()));
        QCOMPARE(snapshot(folder), before);
    }

    void stopDuringDownload() {
        const QString folder = support(u"stop"_s);
        const QByteArray before = startWithBundled(folder);
        writeIndex(u"slow.json"_s, u"2099.5.5"_s, u"full1.whl"_s, u"/slow/full1.whl"_s);
        const QString started = m_served.filePath(u"slow-started"_s);
        QFile::remove(started);

        const Run run = updater(u"install"_s, folder, u"slow.json"_s, [&](ProcessRunner& runner) {
            QVERIFY(QTest::qWaitFor([&] { return QFile::exists(started); }, 60000));
            // Stop once the partial download is on disk.
            QVERIFY(QTest::qWaitFor([&] { return engineEntries(folder).size() == 1; }, 60000));
            runner.cancel();
        });
        QCOMPARE(run.status, 130);
        QVERIFY(run.named(u"error"_s).isEmpty());
        QCOMPARE(engineEntries(folder), QStringList());
        QCOMPARE(readAll(folder + u"/current.json"_s), before);
    }
};

TAPEWELL_TEST_MAIN(EngineUpdateTest)
#include "tst_engineupdate.moc"
