// The quit alerts over the console (an engine update and a download with two
// links waiting) and the settings window, on a computer that plays AV1 and on
// one that does not.

#include "World.h"
#include "app/QuitConfirmation.h"
#include "app/SettingsView.h"
#include "platform/PlatformDesktop.h"

#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace {

// Asks as the application does, over the console; the snapshot never quits.
bool askToQuit(World& world, EngineUpdateStore* updates) {
    auto* quit = new QuitConfirmation(world.window.get());
    quit->desktop = platformDesktop(world.window.get());
    quit->quit = [] {};
    quit->setStores(world.store.get(), updates);
    quit->requestQuit();
    return waitUntil([&world] {
        auto* box = world.window->findChild<QMessageBox*>();
        return box && box->isVisible();
    });
}

// A download at 45 % with `waiting` links behind it.
bool downloading(World& world, const StillServer& stills, int waiting) {
    world.store->add(link(stills, u"progress"_s, u"Harbour at dawn"_s, 20));
    const QStringList titles{u"Night ferry to the islands"_s, u"Market morning"_s};
    for (int index = 0; index < waiting; ++index)
        world.store->add(link(stills, u"wait"_s, titles.value(index), 220 + 40 * index));
    return waitUntil([&world, waiting] { return world.store->busy() && world.store->waiting() == waiting; });
}

// An engine update that runs until it is stopped: the stand-in backend holds
// when run as the updater.
EngineUpdateStore* updating(World& world) {
    const QString backend = QStringLiteral(TAPEWELL_SNAPSHOT_DIR "/backend.py");
    Toolchain tools;
    tools.python = u"/usr/bin/python3"_s;
    tools.backend = backend;
    tools.resources = QFileInfo(backend).path();
    tools.ffmpeg = u"/usr/bin/ffmpeg"_s;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString& name : system.keys())
        tools.environment.insert(name, system.value(name));
    auto* updates = new EngineUpdateStore(
        tools.resources, backend, [tools](const std::optional<QString>&) { return tools; },
        world.window.get());
    updates->run(u"check"_s);
    return updates;
}

SettingsView* openSettings(World& world, bool plays) {
    // Settings of its own: the toggle starts off, as on a first run.
    auto* stored = new QSettings(QDir::home().filePath(u"settings-window.ini"_s), QSettings::IniFormat,
                                 world.window.get());
    auto* settings = new SettingsView(*stored, world.window.get(),
                                      [plays](QObject*, const AV1Setting::Answer& answer) { answer(plays); });
    // Beside the console, as the application places it, so the console's shots stay clear.
    settings->move(world.window->geometry().right() + 40, world.window->geometry().top());
    settings->show();
    settle(150);
    return settings;
}

QImage settingsShot(World& world) {
    settle(150);
    auto* settings = world.window->findChild<SettingsView*>();
    return settings ? settings->grab().toImage() : world.shot();
}

QList<Scene> settingsScenes() {
    return {
        {u"quit-engine"_s,
         [](World& world, const StillServer& stills) {
             EngineUpdateStore* updates = updating(world);
             return downloading(world, stills, 0) && waitUntil([updates] { return updates->busy(); }) &&
                    askToQuit(world, updates);
         }},
        {u"quit-download"_s,
         [](World& world, const StillServer& stills) {
             return downloading(world, stills, 2) && askToQuit(world, world.updates.get());
         }},
        {u"settings-av1"_s,
         [](World& world, const StillServer&) { return openSettings(world, true) != nullptr; }, settingsShot},
        {u"settings-no-av1"_s,
         [](World& world, const StillServer&) { return openSettings(world, false) != nullptr; },
         settingsShot},
    };
}

} // namespace

TAPEWELL_SCENES(97, settingsScenes)
