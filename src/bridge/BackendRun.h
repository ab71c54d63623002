#pragma once

#include "bridge/BackendEvent.h"
#include "bridge/BrowserSession.h"
#include "bridge/DownloadMode.h"
#include "bridge/Toolchain.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ProcessRunner;

// One run of the backend script for one link: the toolchain's Python with the
// backend's arguments, in a work folder of its own. Output comes back on the
// main thread one whole line at a time, decoded as an event when it is one,
// and `finished` comes once after the last line. Deleting an unfinished run
// stops its child; what a deleted run's child still says is dropped.
class BackendRun final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BackendRun)

public:
    // What the backend is asked to do with the link.
    enum class Kind {
        download, // fetch the media into the work folder
        list,     // list a playlist's entries ("--list")
        preview,  // report the link's metadata ("--preview")
    };

    struct Request {
        QString url;
        DownloadMode mode;
        BrowserSession browser;
        bool keepAV1 = false;
        Kind kind = Kind::download;
    };

    // The status of a run that was asked to stop, whatever the child returned;
    // the backend also exits with it when interrupted from elsewhere.
    static constexpr int stoppedStatus = 130;

    // Makes a fresh work folder under `root` for a run whose result belongs in
    // `destination`. Throws LinkError or FileError as DownloadFiles::createWork does.
    static std::unique_ptr<BackendRun> create(const Toolchain& tools, const Request& request,
                                              const QString& destination, const QString& root);
    ~BackendRun() override;

    [[nodiscard]] const QString& work() const { return m_work; }
    [[nodiscard]] const QStringList& arguments() const { return m_arguments; }
    [[nodiscard]] bool stopRequested() const { return m_stopRequested; }

    // Starts the child; connect first. A run starts once.
    void start();
    // Stops the child and everything it started; the run then finishes with stoppedStatus.
    void stop();

Q_SIGNALS:
    // One whole output line (standard output and error merged), with its event when it is one.
    void lineReceived(const QString& line, const std::optional<BackendEvent>& event);
    // Once, after the last line.
    void finished(int status);

private:
    BackendRun(const Toolchain& tools, const Request& request, QString work);

    QString m_python;
    QStringList m_arguments;
    Toolchain::Environment m_environment;
    QString m_work;
    std::unique_ptr<ProcessRunner> m_runner;
    bool m_started = false;
    bool m_finished = false;
    bool m_stopRequested = false;
};
