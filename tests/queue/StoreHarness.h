#pragma once

#include "TestMain.h"
#include "queue/DownloadStore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

// A download store on real temporary folders, run by the scriptable fake
// backend (tests/fixtures/queue_backend.py) unless another runtime is given.
class StoreHarness {
public:
    explicit StoreHarness(bool automaticPreview = false,
                          DownloadStore::ToolchainDetector detector = fakeBackend())
        : root(dir.filePath(QStringLiteral("root")))
        , destination(dir.filePath(QStringLiteral("destination")))
        , settings(std::make_unique<QSettings>(dir.filePath(QStringLiteral("settings.ini")),
                                               QSettings::IniFormat)) {
        QDir().mkpath(destination);
        settings->setValue(QStringLiteral("destination"), destination);
        store = std::make_unique<DownloadStore>(std::nullopt, settings.get(), automaticPreview, root,
                                                std::move(detector));
        // Headless answers by default; tests that ask replace these.
        store->confirmPlaylist = [](const PlaylistOffer&) { return PlaylistChoice::single; };
    }

    static Toolchain toolchain(const QString& backend) {
        Toolchain tools;
        tools.python = TestSupport::python();
        tools.backend = backend;
        tools.resources = QFileInfo(backend).path();
        tools.ffmpeg = QStringLiteral("/usr/bin/ffmpeg");
        const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
        for (const QString& name : system.keys())
            tools.environment.insert(name, system.value(name));
        return tools;
    }

    static DownloadStore::ToolchainDetector fakeBackend() {
        return [](const std::optional<QString>&) {
            return std::optional(toolchain(TestSupport::fixture(QStringLiteral("queue_backend.py"))));
        };
    }

    // A link whose runs follow `scenario`; `path` shapes the link itself.
    QString link(QJsonObject scenario, const QString& path = QStringLiteral("/video")) {
        scenario.insert(QStringLiteral("log"), log());
        const QString file = dir.filePath(QStringLiteral("scenario%1.json").arg(++m_count));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            qFatal("cannot write scenario");
        out.write(QJsonDocument(scenario).toJson(QJsonDocument::Compact));
        const QString separator = path.contains(QLatin1Char('?')) ? QStringLiteral("&") : QStringLiteral("?");
        return QStringLiteral("http://127.0.0.1:9") + path + separator + QStringLiteral("scenario=") + file;
    }

    // A path that a scenario waits for; open() releases it.
    QString gate(const QString& name) const { return dir.filePath(QStringLiteral("gate-") + name); }
    void open(const QString& name) const {
        QFile file(gate(name));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot open gate");
    }

    QString log() const { return dir.filePath(QStringLiteral("calls.log")); }

    // Every backend run so far: {"kind", "url", "args", "tmpdir", "pid"}.
    QList<QJsonObject> calls(const QString& kind = QString()) const {
        QList<QJsonObject> result;
        QFile file(log());
        if (!file.open(QIODevice::ReadOnly))
            return result;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QJsonObject call = QJsonDocument::fromJson(line).object();
            if (!call.isEmpty() && (kind.isEmpty() || call.value(QStringLiteral("kind")).toString() == kind))
                result.append(call);
        }
        return result;
    }
    QStringList urls(const QString& kind) const {
        QStringList result;
        for (const QJsonObject& call : calls(kind))
            result.append(call.value(QStringLiteral("url")).toString());
        return result;
    }

    const QueueItem* item(const QString& url) const {
        for (const QueueItem& entry : store->items()) {
            if (entry.url == url)
                return &entry;
        }
        return nullptr;
    }
    std::optional<QueueItem::State> state(const QString& url) const {
        const QueueItem* found = item(url);
        return found ? std::optional(found->state) : std::nullopt;
    }

    QTemporaryDir dir;
    QString root;
    QString destination;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<DownloadStore> store;

private:
    int m_count = 0;
};

// Scenario pieces.
inline QJsonObject eventLine(const QString& name, QJsonObject members = {}) {
    members.insert(QStringLiteral("event"), name);
    return members;
}

inline QJsonObject saves(const QString& name, QJsonArray lines = {}) {
    return QJsonObject{{QStringLiteral("download"),
                        QJsonObject{{QStringLiteral("lines"), lines},
                                    {QStringLiteral("write"), QJsonObject{{QStringLiteral("name"), name},
                                                                          {QStringLiteral("size"), 100}}},
                                    {QStringLiteral("status"), 0}}}};
}

inline QJsonObject holds(bool ignoreSignals = false) {
    return QJsonObject{
        {QStringLiteral("download"),
         QJsonObject{{QStringLiteral("hold"), true}, {QStringLiteral("ignoreSignals"), ignoreSignals}}}};
}
