/*
 * Starts the application in one of two ways. Arguments that only print text are served by a
 * console-only QCoreApplication, so no display is needed. Otherwise a QApplication is built, the
 * command line is parsed again, and a single-instance claim decides whether this process runs or
 * hands its links to one already running. The primary instance builds TapewellApp from the
 * settings, sends later activations and termination signals to it, shows its window and then opens
 * the links from its own command line.
 */
#include "app/CommandLine.h"
#include "app/FirstFrameMarker.h"
#include "app/TapewellApp.h"
#include "platform/AppId.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "skins/SkinStore.h"
#include "ui/DarkPalette.h"

#include <QApplication>
#include <QIcon>
#include <QSettings>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

// Both the print path and the GUI path call this, so both carry the same organisation, application
// name and version.
void name(QCoreApplication& app) {
    app.setOrganizationName(u"Tapewell"_s);
    app.setApplicationName(u"Tapewell"_s);
    app.setApplicationVersion(QStringLiteral(TAPEWELL_VERSION));
}

// --help, --version and --list-skins: text only, so no display is needed.
int print(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    name(app);
    const CommandLine line = CommandLine::parse(QCoreApplication::arguments());
    QTextStream out(stdout);
    switch (line.action) {
    case CommandLine::Action::help:
        out << line.text;
        return 0;
    case CommandLine::Action::version:
        out << CommandLine::versionText() << '\n';
        return 0;
    case CommandLine::Action::listSkins: {
        // Nothing remembered: listing is not choosing.
        const SkinStore skins(nullptr);
        out << CommandLine::skinList(skins);
        return 0;
    }
    case CommandLine::Action::run:
    case CommandLine::Action::error:
        break;
    }
    // Any action that is not a pure print, error included, ends here: its text goes to stderr and
    // the exit status is 1.
    QTextStream(stderr) << line.text << '\n';
    return 1;
}

} // namespace

int main(int argc, char* argv[]) {
    {
        // No application object exists yet to supply QCoreApplication::arguments(), so the raw
        // argv is decoded by hand; the block drops the list before the GUI starts.
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments.append(QString::fromLocal8Bit(argv[i]));
        if (CommandLine::printsOnly(arguments))
            return print(argc, argv);
    }

    QApplication app(argc, argv);
    name(app);
    QGuiApplication::setDesktopFileName(QLatin1String(AppId::id));
    // The installed icon theme has it; a build run from its folder goes without.
    QGuiApplication::setWindowIcon(QIcon::fromTheme(QLatin1String(AppId::id)));
    DarkPalette::applyToApplication();
    const CommandLine line = CommandLine::parse(QCoreApplication::arguments());
    // The parse is repeated now that QApplication has taken its own options from argv.
    if (line.action == CommandLine::Action::error) {
        QTextStream(stderr) << line.text << '\n';
        return 1;
    }

    SingleInstance instance;
    // handedOver means a running instance took the links, so this one exits with 0; noAnswer exits
    // with 1, and only primary carries on.
    switch (instance.claim(line.links)) {
    case SingleInstance::Claim::handedOver:
        return 0;
    case SingleInstance::Claim::noAnswer:
        QTextStream(stderr) << QCoreApplication::translate("main",
                                                           "Tapewell is already running but does not answer.")
                            << '\n';
        return 1;
    case SingleInstance::Claim::primary:
        break;
    }

    QSettings settings(u"Tapewell"_s, u"Tapewell"_s);
    TapewellApp tapewell(settings);
    // Links from a later launch arrive here: the window is raised first, then they are opened.
    QObject::connect(&instance, &SingleInstance::activated, &tapewell, [&tapewell](const QStringList& links) {
        tapewell.bringToFront();
        tapewell.openLinks(links);
    });
    // A termination signal is a quit nobody can answer: the running work stops first.
    TerminationSignals terminations;
    QObject::connect(&terminations, &TerminationSignals::received, &tapewell,
                     &TapewellApp::quitWithoutAsking);
    FirstFrameMarker::install(tapewell.window());
    tapewell.show();
    // The links open only after show(), so the window is already up when they load.
    tapewell.openLinks(line.links);
    return QApplication::exec();
}
