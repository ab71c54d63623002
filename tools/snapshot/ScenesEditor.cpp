// The skin editor's scenes: its window over a built-in skin and over a
// personal one, its list of all colours, its colour dialog, and the console
// previewing a red light colour.

#include "World.h"

#include "ui/ColorSwatch.h"
#include "ui/SkinEditorView.h"

#include <QColorDialog>
#include <QScrollArea>

using namespace Qt::StringLiterals;

namespace {

// The editor beside the console, as the application places it: off the
// console, so the console's own shots stay clear of it.
SkinEditorView* openEditor(World& world) {
    if (auto* open = world.window->findChild<SkinEditorView*>())
        return open;
    auto* editor = new SkinEditorView(*world.skins, world.window.get());
    editor->move(world.window->geometry().right() + 40, world.window->geometry().top());
    editor->show();
    settle(150);
    return editor;
}

QImage editorShot(World& world) {
    SkinEditorView* editor = openEditor(world);
    settle(150);
    return editor->grab().toImage();
}

QList<Scene> editorScenes() {
    return {
        {u"editor"_s, [](World& world, const StillServer&) { return openEditor(world) != nullptr; }, editorShot},
        {u"editor-personal"_s, [](World& world, const StillServer&) { return openEditor(world) != nullptr; },
         [](World& world) {
             // The user's own copy of the skin in view, which the editor then edits.
             const QString before = world.skins->currentID();
             world.skins->makeOwnCopy();
             if (world.skins->currentID() == before)
                 err() << "snapshot: no personal copy of " << before << "\n";
             return editorShot(world);
         }},
        {u"editor-all-colours"_s, [](World& world, const StillServer&) { return openEditor(world) != nullptr; },
         [](World& world) {
             SkinEditorView* editor = openEditor(world);
             editor->setShowAll(true);
             settle(100);
             auto* form = editor->findChild<QScrollArea*>(u"form"_s);
             form->ensureWidgetVisible(editor->findChild<QWidget*>(u"all-wordmark"_s));
             return editorShot(world);
         }},
        {u"editor-colour-dialog"_s, [](World& world, const StillServer&) { return openEditor(world) != nullptr; },
         [](World& world) {
             SkinEditorView* editor = openEditor(world);
             editor->findChild<ColorSwatch*>(u"family-chassisTop"_s)->click();
             auto* dialog = editor->findChild<QColorDialog*>(u"colourDialog"_s);
             if (!dialog)
                 return editorShot(world);
             settle(150);
             const QImage image = dialog->grab().toImage();
             dialog->reject();
             return image;
         }},
        {u"editor-red-light"_s, [](World& world, const StillServer&) { return openEditor(world) != nullptr; },
         [](World& world) {
             SkinEditorView* editor = openEditor(world);
             editor->findChild<ColorSwatch*>(u"family-accent"_s)->click();
             if (auto* dialog = editor->findChild<QColorDialog*>(u"colourDialog"_s)) {
                 dialog->setCurrentColor(Qt::red);
                 dialog->accept();
             }
             if (!waitUntil([&world] {
                     return world.skins->current().theme.colors.value(u"accent"_s) == u"#FF0000"_s;
                 }, 2000))
                 err() << "snapshot: the red light was not previewed\n";
             return world.shot();
         }},
    };
}

} // namespace

TAPEWELL_SCENES(90, editorScenes)
