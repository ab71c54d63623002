#pragma once

#include "TestMain.h"
#include "bridge/BackendRun.h"
#include "bridge/Desktop.h"
#include "queue/DownloadStore.h"
#include "queue/PlaylistQuestion.h"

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
        // No desktop by default: playlists queue the submitted link alone.
        store = std::make_unique<DownloadStore>(std::nullopt, settings.get(), automaticPreview, root,
                                                std::move(detector));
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
        if (!scenario.contains(QStringLiteral("log")))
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

    // Runs the fake backend once, from start to end, as the store runs it (its
    // record goes to a log of its own). A run the store began earlier has had
    // at least as long to show itself: a check that something did not start
    // comes after this, never after a sleep.
    [[nodiscard]] bool settle() {
        const QString url = link({{QStringLiteral("preview"), QJsonObject{{QStringLiteral("status"), 0}}},
                                  {QStringLiteral("log"), dir.filePath(QStringLiteral("settle.log"))}});
        std::unique_ptr<BackendRun> run = BackendRun::create(
            toolchain(TestSupport::fixture(QStringLiteral("queue_backend.py"))),
            {url, DownloadMode::maxQuality, BrowserSession::none, false, BackendRun::Kind::preview},
            destination, root);
        bool ended = false;
        QObject::connect(run.get(), &BackendRun::finished, run.get(), [&ended](int) { ended = true; });
        run->start();
        return QTest::qWaitFor([&ended] { return ended; }, 60000);
    }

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

// The offer a playlist question was made from, read back from its texts; nothing
// when the texts are not exactly those PlaylistQuestion makes for that offer.
inline std::optional<PlaylistOffer> offerOf(const Desktop::Question& question) {
    if (question.buttons.isEmpty())
        return std::nullopt;
    PlaylistOffer offer;
    offer.videoInList = question.buttons.size() == 3;
    QString digits = question.buttons.first();
    digits.removeIf([](QChar character) { return !character.isDigit(); });
    offer.count = digits.toLongLong();
    const QString opening = QStringLiteral("“");
    const QString closing = QStringLiteral("” has ") + digits;
    if (question.informative.startsWith(opening))
        offer.title = question.informative.mid(1, question.informative.lastIndexOf(closing) - 1);
    if (PlaylistQuestion::forOffer(offer).question() != question)
        return std::nullopt;
    return offer;
}

// A desktop that answers the playlist question at once with `choose`'s choice.
inline std::function<void(const Desktop::Question&, Desktop::Answer)>
answersPlaylists(std::function<PlaylistChoice(const PlaylistOffer&)> choose) {
    return [choose](const Desktop::Question& question, const Desktop::Answer& answer) {
        const std::optional<PlaylistOffer> offer = offerOf(question);
        if (!QTest::qVerify(offer.has_value(), "offerOf(question)", "not the playlist question", __FILE__,
                            __LINE__)) {
            answer(question.cancelButton);
            return;
        }
        const PlaylistChoice choice = choose(*offer);
        const QList<PlaylistQuestion::Button> buttons = PlaylistQuestion::forOffer(*offer).buttons;
        for (qsizetype index = 0; index < buttons.size(); ++index) {
            if (buttons.at(index).choice == choice) {
                answer(int(index));
                return;
            }
        }
        // "Only This Video" is offered only for a link that names one video.
        QTest::qVerify(false, "choice", "no button of this question gives that choice", __FILE__, __LINE__);
        answer(question.cancelButton);
    };
}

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
