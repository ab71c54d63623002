// Renders named scenes of the real console window into PNGs, offscreen, for
// every built-in skin or one:
//
//   snapshot <output folder> [--skin ID]
//
// Each scene is reached through the stores' own operations, with a stand-in
// backend (snapshot/backend.py) whose links say what each run does, and
// thumbnails served from 127.0.0.1. HOME, the XDG folders and the settings
// live in a temporary folder, so the user's files are never touched. Files
// are named <skin>-<scene>.png; the idle scene is also drawn at device pixel
// ratio 2 (<skin>-idle@2x.png) by a second run of the tool with
// QT_SCALE_FACTOR=2.
//
// Scenes live in snapshot/Scenes*.cpp, one file per area of the window.

#include "World.h"
#include "ui/DarkPalette.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>
#include <map>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

std::multimap<int, QList<Scene> (*)()>& registry() {
    static std::multimap<int, QList<Scene> (*)()> lists;
    return lists;
}

// Private HOME and XDG folders, before anything reads them.
void isolate(const QString& root) {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                             "XDG_RUNTIME_DIR"}) {
        const QString folder = root + u'/' + QLatin1String(name);
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(name, folder.toUtf8());
    }
    qputenv("TAPEWELL_REDUCE_MOTION", "1");
    if (qEnvironmentVariableIsEmpty("TAPEWELL_RESOURCES"))
        qputenv("TAPEWELL_RESOURCES", TAPEWELL_RESOURCES_DIR);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace

bool registerScenes(int order, QList<Scene> (*make)()) {
    registry().emplace(order, make);
    return true;
}

QList<Scene> allScenes() {
    QList<Scene> scenes;
    for (const auto& [order, make] : registry())
        scenes += make();
    return scenes;
}

QImage World::shot() {
    settle(150);
    QImage image = window->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    QPainter painter(&image);
    const QPoint origin = window->geometry().topLeft();
    for (QWidget* floating : QApplication::topLevelWidgets()) {
        if (floating == window.get() || !floating->isVisible() || floating->windowType() == Qt::Desktop)
            continue;
        // Only what belongs to the console: sheets, alerts and its menus.
        if (floating->parentWidget() != window.get() && !floating->inherits("QMenu"))
            continue;
        painter.drawPixmap(floating->geometry().topLeft() - origin, floating->grab());
    }
    painter.end();
    image.setDevicePixelRatio(ratio);
    return image;
}

int main(int argc, char* argv[]) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    const auto value = [&args](const QString& name) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? std::optional(args.at(at + 1)) : std::nullopt;
    };
    if (args.isEmpty() || args.first().startsWith(u'-')) {
        std::fputs("usage: snapshot <output folder> [--skin ID]\n", stderr);
        return 2;
    }
    const QString output = QDir(args.first()).absolutePath();
    const std::optional<QString> onlySkin = value(u"--skin"_s);
    // The second run: one scene, one suffix, at whatever scale the environment gives.
    const std::optional<QString> onlyScene = value(u"--scene"_s);
    const QString suffix = value(u"--suffix"_s).value_or(QString());

    QTemporaryDir root;
    if (!root.isValid()) {
        std::fputs("snapshot: no temporary folder\n", stderr);
        return 1;
    }
    isolate(root.path());

    QApplication app(argc, argv);
    QApplication::setOrganizationName(u"Tapewell"_s);
    QApplication::setApplicationName(u"Tapewell"_s);
    DarkPalette::applyToApplication();
    if (!QDir().mkpath(output)) {
        err() << "snapshot: cannot create " << output << "\n";
        return 1;
    }

    QStringList skinIDs;
    {
        QSettings probe(root.filePath(u"probe.ini"_s), QSettings::IniFormat);
        const SkinStore skins(&probe, SkinStore::defaultBuiltInFolder(), root.filePath(u"probe-skins"_s));
        for (const SkinEntry& entry : skins.entries()) {
            if (!onlySkin || entry.id == *onlySkin)
                skinIDs.append(entry.id);
        }
    }
    if (skinIDs.isEmpty()) {
        err() << "snapshot: no such skin" << (onlySkin ? u" "_s + *onlySkin : QString()) << "\n";
        return 1;
    }

    StillServer stills;
    if (!stills.listening())
        err() << "snapshot: no loopback port for thumbnails\n";
    int failures = 0;
    for (const Scene& scene : allScenes()) {
        if (onlyScene && scene.name != *onlyScene)
            continue;
        World world(root.path(), skinIDs.first());
        if (!scene.reach(world, stills)) {
            err() << "snapshot: scene " << scene.name << " was not reached; drawn as it stands\n";
            ++failures;
        }
        for (const QString& id : skinIDs) {
            world.skins->select(id, false);
            const QString file = QDir(output).filePath(id + u'-' + scene.name + suffix + u".png"_s);
            if (!(scene.shot ? scene.shot(world) : world.shot()).save(file)) {
                err() << "snapshot: cannot write " << file << "\n";
                ++failures;
                continue;
            }
            std::printf("%s\n", qPrintable(file));
        }
    }

    if (!onlyScene) {
        // Device pixel ratio 2 needs a process whose screen has it from the start.
        QProcess twice;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_SCALE_FACTOR"_s, u"2"_s);
        twice.setProcessEnvironment(environment);
        twice.setProcessChannelMode(QProcess::ForwardedChannels);
        QStringList again{output, u"--scene"_s, u"idle"_s, u"--suffix"_s, u"@2x"_s};
        if (onlySkin)
            again << u"--skin"_s << *onlySkin;
        twice.start(QCoreApplication::applicationFilePath(), again);
        if (!twice.waitForFinished(300000) || twice.exitStatus() != QProcess::NormalExit ||
            twice.exitCode() != 0)
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}
