#pragma once

#include "bridge/Desktop.h"
#include "bridge/Toolchain.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ProcessRunner;

// The model behind the engine section of the tools page: runs the updater
// script ("engine_update.py" in the resources) and turns its event lines into
// a status line, the version in use and the result of the last check.
class EngineUpdateStore final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EngineUpdateStore)
    Q_PROPERTY(QString version READ version NOTIFY versionChanged)
    Q_PROPERTY(std::optional<QString> latest READ latest NOTIFY latestChanged)
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(std::optional<QString> errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(bool quitAfterStop READ quitAfterStop WRITE setQuitAfterStop NOTIFY quitAfterStopChanged)

public:
    using ToolchainDetector = std::function<std::optional<Toolchain>(const std::optional<QString>& backend)>;

    // One decoded updater line.
    struct Event {
        QString event;
        std::optional<QString> message;
        std::optional<QString> version;
        std::optional<QString> latest;
        std::optional<bool> available;

        static std::optional<Event> decode(const QByteArray& json);
        bool operator==(const Event&) const = default;
    };

    // Source texts; shown through tr().
    static constexpr const char* idleStatus =
        QT_TR_NOOP("The download engine updates independently from the app.");
    static constexpr const char* missingTools =
        QT_TR_NOOP("The bundled download tools are missing. Reinstall a complete copy of Tapewell.");
    static constexpr const char* genericFailure =
        QT_TR_NOOP("Update failed. The current engine remains available.");
    static constexpr const char* stoppedStatus =
        QT_TR_NOOP("Update stopped. Existing versions are retained.");

    // Without `resources` the application's resources folder is used. The
    // updater is "engine_update.py" there unless `script` names another one
    // (tests); `detectToolchain` replaces Toolchain::detect.
    explicit EngineUpdateStore(std::optional<QString> resources = std::nullopt,
                               std::optional<QString> script = std::nullopt,
                               ToolchainDetector detectToolchain = {}, QObject* parent = nullptr);
    ~EngineUpdateStore() override;

    [[nodiscard]] const QString& version() const { return m_version; }
    [[nodiscard]] const std::optional<QString>& latest() const { return m_latest; }
    [[nodiscard]] bool available() const { return m_available; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] const QString& status() const { return m_status; }
    [[nodiscard]] const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    [[nodiscard]] bool quitAfterStop() const { return m_quitAfterStop; }

    void setQuitAfterStop(bool quitAfterStop);

    // "check", "install", "rollback" or "bundled". Ignored while busy.
    void run(const QString& action);
    void cancel();

    // Called after every updater run, whatever its result (the app reloads the catalogue).
    std::function<void()> onEngineChanged;
    // The app's desktop; only `replyToQuit` is used: it answers the postponed
    // quit once a run ends with quitAfterStop set. Empty, there is no quit to answer.
    Desktop desktop;

Q_SIGNALS:
    void versionChanged();
    void latestChanged();
    void availableChanged();
    void busyChanged();
    void statusChanged();
    void errorMessageChanged();
    void quitAfterStopChanged();

private:
    void receive(const QString& line);
    void finish(int status);

    void setVersion(const QString& version);
    void setLatest(const std::optional<QString>& latest);
    void setAvailable(bool available);
    void setBusy(bool busy);
    void setStatus(const QString& status);
    void setErrorMessage(const std::optional<QString>& message);

    std::optional<QString> m_resources;
    std::optional<QString> m_script;
    ToolchainDetector m_detectToolchain;

    QString m_version;
    std::optional<QString> m_latest;
    bool m_available = false;
    bool m_busy = false;
    QString m_status = tr(idleStatus);
    std::optional<QString> m_errorMessage;
    bool m_quitAfterStop = false;

    std::unique_ptr<ProcessRunner> m_runner;
    bool m_cancelled = false;
    bool m_succeeded = false;
};
