// The application shell's scenes: the About panel over the console, and the
// window's context menu with the application's menus, the Skins menu open.

#include "World.h"
#include "app/AboutPanel.h"
#include "app/AppMenus.h"
#include "platform/PlatformDesktop.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace {

// The menus as the application wires them: into every context menu of the console.
AppMenus* menusOf(World& world) {
    if (auto* menus = world.window->findChild<AppMenus*>())
        return menus;
    auto* menus = new AppMenus(*world.skins, world.window.get(), world.window.get());
    QObject::connect(world.content, &ContentView::contextMenuAboutToShow, menus, &AppMenus::addTo);
    return menus;
}

void press(QWidget* widget, Qt::Key key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &up);
}

// Opened afresh for every skin: the console's own picker is made when its menu opens.
QImage menusShot(World& world) {
    AppMenus* menus = menusOf(world);
    if (auto* open = world.content->findChild<QMenu*>(u"skinMenu"_s))
        open->close();
    settle(50);
    world.content->openContextMenu(world.content->mapToGlobal(QPoint(world.content->width() / 3, 90)));
    auto* menu = world.content->findChild<QMenu*>(u"skinMenu"_s);
    if (!menu || !waitUntil([menu] { return menu->isVisible(); }, 2000)) {
        err() << "snapshot: the context menu did not open\n";
        return world.shot();
    }
    // As a person does it with the keyboard: down to "Skins", then into it.
    for (int i = 0; i < 3; ++i)
        press(menu, Qt::Key_Down);
    press(menu, Qt::Key_Right);
    if (!waitUntil([menus] { return menus->skinsMenu()->isVisible(); }, 2000))
        err() << "snapshot: the Skins menu did not open\n";
    return world.shot();
}

QList<Scene> shellScenes() {
    return {
        {u"about"_s,
         [](World& world, const StillServer&) {
             AboutPanel::show(platformDesktop(world.window.get()), world.updates->version());
             return waitUntil([&world] {
                 auto* box = world.window->findChild<QMessageBox*>();
                 return box && box->isVisible();
             });
         }},
        {u"menus"_s, [](World& world, const StillServer&) { return menusOf(world) != nullptr; }, menusShot},
    };
}

} // namespace

TAPEWELL_SCENES(95, shellScenes)
