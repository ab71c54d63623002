/*
 * Runs the updater script as a child Python process and maps what it reports onto the store's
 * properties. run() finds the toolchain, sets busy and starts a ProcessRunner. Each output line
 * and the exit status are posted back through QPointer-guarded callbacks, and receive() decodes
 * one JSON event per line while finish() settles the outcome. m_cancelled and m_succeeded are
 * reset for each run and decide in finish() whether it counts as stopped, failed or done. Each
 * setter emits its signal only when the value actually changes.
 */
#include "engine/EngineUpdateStore.h"

#include "bridge/AppFolders.h"
#include "bridge/JsonReader.h"
#include "bridge/MainThread.h"
#include "bridge/ProcessRunner.h"
#include "engine/EngineLog.h"
#include "engine/EnginePaths.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// The exit status that finish() treats as a stop, the same as a cancel from this side.
constexpr int stoppedStatusCode = 130;

} // namespace

// Updater lines skip the strict syntax check that the records get. Only "event" is required, and
// the other members stay empty when absent.
std::optional<EngineUpdateStore::Event> EngineUpdateStore::Event::decode(const QByteArray& json) {
    const auto object = JsonReader::parseObject(json);
    if (!object)
        return std::nullopt;
    JsonReader reader(*object);
    Event event;
    event.event = reader.requiredText("event"_L1);
    event.message = reader.text("message"_L1);
    event.version = reader.text("version"_L1);
    event.latest = reader.text("latest"_L1);
    event.available = reader.boolean("available"_L1);
    if (!reader.ok())
        return std::nullopt;
    return event;
}

EngineUpdateStore::EngineUpdateStore(std::optional<QString> resources, std::optional<QString> script,
                                     ToolchainDetector detectToolchain, QObject* parent)
    : QObject(parent)
    , m_resources(resources ? std::move(resources) : AppFolders::resources())
    , m_script(std::move(script))
    , m_detectToolchain(std::move(detectToolchain)) {
    if (!m_detectToolchain)
        m_detectToolchain = [](const std::optional<QString>& backend) { return Toolchain::detect(backend); };
    // Read at construction, so the version shows before any run.
    m_version = EnginePaths::version(m_resources);
}

EngineUpdateStore::~EngineUpdateStore() {
    // The updater cleans up after a stop; left running, it would finish for nobody.
    if (m_runner)
        m_runner->cancel();
}

void EngineUpdateStore::setQuitAfterStop(bool quitAfterStop) {
    if (m_quitAfterStop == quitAfterStop)
        return;
    m_quitAfterStop = quitAfterStop;
    Q_EMIT quitAfterStopChanged();
}

void EngineUpdateStore::run(const QString& action) {
    // A second request while a run is going is dropped, not queued.
    if (m_busy)
        return;
    if (!m_resources) {
        setErrorMessage(tr(missingTools));
        return;
    }
    // Without tools no process starts and busy stays false, so the page only shows the error.
    const auto tools = m_detectToolchain(*m_resources + u"/download.py"_s);
    if (!tools) {
        setErrorMessage(tr(missingTools));
        return;
    }

    setBusy(true);
    // Reset for each run; otherwise an earlier success could hide a failure in this run.
    m_cancelled = false;
    m_succeeded = false;
    setErrorMessage(std::nullopt);
    // Any action other than "check" gets the update wording.
    setStatus(action == u"check"_s ? tr("Checking for updates…") : tr("Updating download engine…"));

    const QString script = m_script.value_or(*m_resources + u"/engine_update.py"_s);
    // "-I" runs Python in isolated mode and "-B" stops it from writing bytecode files.
    const QStringList arguments{
        u"-I"_s, u"-B"_s, script, u"--action"_s, action, u"--support"_s, EnginePaths::support()};
    m_runner = std::make_unique<ProcessRunner>();
    // Captured as a QPointer, so it is null if the store is destroyed before a callback's work
    // runs.
    const QPointer<EngineUpdateStore> self(this);
    m_runner->run(
        tools->python, arguments, tools->environment,
        [self](const QString& line) {
            postToMain(self, [line](EngineUpdateStore* store) { store->receive(line); });
        },
        [self](int status) {
            postToMain(self, [status](EngineUpdateStore* store) { store->finish(status); });
        });
}

void EngineUpdateStore::cancel() {
    // Idle, there is nothing to stop; "Stopping update…" would stay up for good.
    // A quit that waits on us (the run ended while the question was open)
    // gets its answer now, or it would wait forever.
    if (!m_busy) {
        if (m_quitAfterStop && desktop.replyToQuit)
            desktop.replyToQuit(true);
        return;
    }
    // With this flag set, finish() reports "stopped" whatever exit status the process returns.
    m_cancelled = true;
    setStatus(tr("Stopping update…"));
    if (m_runner)
        m_runner->cancel();
}

void EngineUpdateStore::receive(const QString& line) {
    // Each line should be one JSON object; anything else, such as a stray print, is logged and
    // dropped.
    const auto event = Event::decode(line.toUtf8());
    if (!event) {
        qCInfo(lcEngine) << "ignored updater output:" << line;
        return;
    }
    if (event->event == u"status"_s) {
        // A status event without a message leaves the status line unchanged.
        if (event->message)
            setStatus(*event->message);
    } else if (event->event == u"checked"_s) {
        if (event->version)
            setVersion(*event->version);
        // Set even when absent, which clears a value from an older check; a missing "available"
        // counts as false.
        setLatest(event->latest);
        setAvailable(event->available.value_or(false));
        // Records that a result event arrived; a process that exits 0 without one is still
        // reported as failed.
        m_succeeded = true;
        setStatus(m_available ? tr("A new version of yt-dlp is available.")
                              : tr("Your download engine is up to date."));
    } else if (event->event == u"installed"_s || event->event == u"restored"_s) {
        if (event->version)
            setVersion(*event->version);
        setAvailable(false);
        m_succeeded = true;
        setStatus(event->event == u"installed"_s ? tr("Update installed. Ready for your next download.")
                                                 : tr("Previous download engine restored."));
    } else if (event->event == u"error"_s) {
        // Only stored here. finish() keeps this text instead of the generic one, and an error
        // event without a message clears it.
        setErrorMessage(event->message);
    } else {
        qCInfo(lcEngine) << "ignored updater event:" << event->event;
    }
}

void EngineUpdateStore::finish(int status) {
    setBusy(false);
    // Busy is cleared and the runner released first, so a handler reached from here can start a
    // new run.
    m_runner.reset();
    // The script may have moved the selection, whatever it reported.
    setVersion(EnginePaths::version(m_resources));
    if (onEngineChanged)
        onEngineChanged();

    // A stop wins over a failure: status 130 without a result shows the stopped text, not an
    // error. Exit 0 with a result keeps the last status that receive() set.
    if (m_cancelled || status == stoppedStatusCode)
        setStatus(tr(stoppedStatus));
    else if (status != 0 || !m_succeeded)
        setErrorMessage(m_errorMessage.value_or(tr(genericFailure)));

    // Answered after every run end, whatever the outcome.
    if (m_quitAfterStop && desktop.replyToQuit)
        desktop.replyToQuit(true);
}

void EngineUpdateStore::setVersion(const QString& version) {
    if (m_version == version)
        return;
    m_version = version;
    Q_EMIT versionChanged();
}

void EngineUpdateStore::setLatest(const std::optional<QString>& latest) {
    if (m_latest == latest)
        return;
    m_latest = latest;
    Q_EMIT latestChanged();
}

void EngineUpdateStore::setAvailable(bool available) {
    if (m_available == available)
        return;
    m_available = available;
    Q_EMIT availableChanged();
}

void EngineUpdateStore::setBusy(bool busy) {
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void EngineUpdateStore::setStatus(const QString& status) {
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

void EngineUpdateStore::setErrorMessage(const std::optional<QString>& message) {
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    Q_EMIT errorMessageChanged();
}
