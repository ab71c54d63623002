/*
 * Builds the three application menus once, in the constructor, and keeps the Skins menu in step
 * with the SkinStore afterwards. Each entry either emits one of the class's signals for the shell
 * or calls the store directly. Entries with a shortcut are also added to the window, so their keys
 * work with no menu open. The same three QMenu objects are shared by the F10 popup, any context
 * menu given to addTo, and on macOS the global menu bar. Skin entries sit before the m_pickerEnd
 * separator and are rebuilt whenever the store's entries change, while the problem line goes at
 * the menu's end.
 */
#include "app/AppMenus.h"

#include "skins/SkinStore.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QWidget>

#ifdef Q_OS_MACOS
#include <QMenuBar>
#endif

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// A skin's name or a problem text is not ours: no mnemonics in it.
QString literal(QString text) {
    // Doubling each ampersand makes Qt show a literal '&' instead of taking the next letter as a
    // mnemonic: "R&B" becomes "R&&B" and is shown as R&B.
    return text.replace(u'&', u"&&"_s);
}

} // namespace

AppMenus::AppMenus(SkinStore& skins, QWidget* window, QObject* parent)
    : QObject(parent)
    , m_skins(skins)
    , m_window(window) {
    // The menus are parented to the window, not to this object, so Qt deletes them with the
    // window.
    m_application = new QMenu(tr("Tapewell"), window);
    m_download = new QMenu(tr("Download"), window);
    m_skinsMenu = new QMenu(tr("Skins"), window);
    for (QMenu* menu : {m_application, m_download, m_skinsMenu})
        menu->setAccessibleName(menu->title());
    // buildSkinsMenu also connects to the store's signals, so store changes reach the menu from
    // here on.
    buildApplicationMenu();
    buildDownloadMenu();
    buildSkinsMenu();

    // The popup holds the same three QMenu objects as submenus, not copies, so entries, checks and
    // the problem line added later show there too.
    m_popup = new QMenu(window);
    m_popup->setObjectName(u"appMenus"_s);
    m_popup->setAccessibleName(tr("Application menus"));
    addTo(m_popup);

    // The Menu key is the desktop's: it opens the context menu of the focused
    // control, the console's with these three at its top.
    auto* menus = new QAction(tr("Menus"), window);
    // Because the action is added to the window, the default window shortcut context lets F10 work
    // wherever focus is inside that window.
    menus->setShortcut(QKeySequence(Qt::Key_F10));
    connect(menus, &QAction::triggered, this, &AppMenus::popup);
    addShortcut(menus);

#ifdef Q_OS_MACOS
    // Parentless: the global menu bar of every window.
    m_menuBar = std::make_unique<QMenuBar>(nullptr);
    // Adding the window-owned menus to the bar does not transfer them; m_menuBar deletes only the
    // bar when this object is destroyed.
    for (QMenu* menu : {m_application, m_download, m_skinsMenu})
        m_menuBar->addMenu(menu);
#endif
}

// Defined here, where QMenuBar is a complete type, so the unique_ptr can delete it; the header
// only forward-declares QMenuBar.
AppMenus::~AppMenus() = default;

QAction* AppMenus::addShortcut(QAction* action) {
    // m_window is a QPointer: once the window is gone the action is not registered, and its
    // shortcut never fires.
    if (m_window)
        m_window->addAction(action);
    return action;
}

void AppMenus::addTo(QMenu* menu) const {
    for (QMenu* each : {m_application, m_download, m_skinsMenu})
        menu->addMenu(each);
}

void AppMenus::popup() {
    if (!m_window)
        return;
    QPoint at(0, 0);
    QWidget* focus = QApplication::focusWidget();
    // With focus in another top-level window, or nowhere, the popup opens at the window's corner
    // (0,0).
    if (focus && m_window->isAncestorOf(focus)) {
        // Clipping to the window's rect handles a control partly out of view: a control at
        // (20,700) sized 200×200 in a 1040×821 window clips to 200×121, so the popup opens at
        // bottom-left (20,820).
        const QRect control =
            QRect(focus->mapTo(m_window.data(), QPoint(0, 0)), focus->size()) & m_window->rect();
        if (!control.isEmpty())
            at = control.bottomLeft();
    }
    m_popup->popup(m_window->mapToGlobal(at));
    // As a menu bar opened by F10 does: the first menu is selected, arrows go on from there.
    m_popup->setActiveAction(m_popup->actions().value(0));
}

// Menu roles matter only to a native menu bar such as macOS's, which moves About, Preferences and
// Quit into its own application menu.
void AppMenus::buildApplicationMenu() {
    QAction* about = m_application->addAction(tr("About Tapewell"));
    about->setMenuRole(QAction::AboutRole);
    connect(about, &QAction::triggered, this, &AppMenus::aboutRequested);

    QAction* updates = m_application->addAction(tr("Check for Updates…"));
    updates->setMenuRole(QAction::ApplicationSpecificRole);
    connect(updates, &QAction::triggered, this, &AppMenus::checkForUpdatesRequested);

    QAction* settings = m_application->addAction(tr("Settings…"));
    settings->setMenuRole(QAction::PreferencesRole);
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    connect(settings, &QAction::triggered, this, &AppMenus::settingsRequested);
    // Registered on the window, so Ctrl+, opens the settings with every menu closed.
    addShortcut(settings);

    m_application->addSeparator();
    QAction* quit = m_application->addAction(tr("Quit"));
    quit->setMenuRole(QAction::QuitRole);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Ctrl+Q quits from the settings and skin editor windows too.
    quit->setShortcutContext(Qt::ApplicationShortcut);
    connect(quit, &QAction::triggered, this, &AppMenus::quitRequested);
    addShortcut(quit);
}

void AppMenus::buildDownloadMenu() {
    QAction* options = m_download->addAction(tr("Browser Login Options…"));
    // NoRole stops macOS from guessing a role from the entry's text and moving it.
    options->setMenuRole(QAction::NoRole);
    connect(options, &QAction::triggered, this, &AppMenus::loginOptionsRequested);

    QAction* details = m_download->addAction(tr("Download Details…"));
    details->setMenuRole(QAction::NoRole);
    connect(details, &QAction::triggered, this, &AppMenus::detailsRequested);

    m_download->addSeparator();
    QAction* temporary = m_download->addAction(tr("Show Temporary Files"));
    temporary->setMenuRole(QAction::NoRole);
    connect(temporary, &QAction::triggered, this, &AppMenus::temporaryFilesRequested);
}

void AppMenus::buildSkinsMenu() {
    // Exclusive, so checking one skin entry unchecks the others.
    m_skinGroup = new QActionGroup(m_skinsMenu);
    m_skinGroup->setExclusive(true);
    // This separator marks the end of the picker: skin entries are inserted before it, so the
    // fixed commands below keep their place however many skins there are.
    m_pickerEnd = m_skinsMenu->addSeparator();

    QAction* next = m_skinsMenu->addAction(tr("Next Skin"));
    next->setMenuRole(QAction::NoRole);
    // The console window already answers Ctrl+Alt+S; the entry only shows the
    // keys. Tied to menus alone, an action never fires its own shortcut, so
    // the key does not turn ambiguous.
    next->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    next->setShortcutContext(Qt::WidgetShortcut);
    connect(next, &QAction::triggered, this, [this] { m_skins.next(); });

    QAction* edit = m_skinsMenu->addAction(tr("Edit Skin Colours…"));
    edit->setMenuRole(QAction::NoRole);
    edit->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E));
    connect(edit, &QAction::triggered, this, &AppMenus::skinEditorRequested);
    // Registered on the window, so Ctrl+Alt+E works without opening the menu.
    addShortcut(edit);

    QAction* copy = m_skinsMenu->addAction(tr("New Skin from Current…"));
    copy->setMenuRole(QAction::NoRole);
    connect(copy, &QAction::triggered, this, &AppMenus::newSkinRequested);

    QAction* folder = m_skinsMenu->addAction(tr("Open Skins Folder"));
    folder->setMenuRole(QAction::NoRole);
    connect(folder, &QAction::triggered, this, [this] { m_skins.openFolder(); });

    QAction* reload = m_skinsMenu->addAction(tr("Reload Skins"));
    reload->setMenuRole(QAction::NoRole);
    connect(reload, &QAction::triggered, this, [this] { m_skins.reload(); });

    // Filled once now, then again on each store signal connected below.
    updateSkinPicker();
    updateProblem();
    connect(&m_skins, &SkinStore::entriesChanged, this, &AppMenus::updateSkinPicker);
    connect(&m_skins, &SkinStore::currentChanged, this, &AppMenus::updateSkinChecks);
    connect(&m_skins, &SkinStore::problemChanged, this, &AppMenus::updateProblem);
}

void AppMenus::updateSkinPicker() {
    // std::exchange empties m_pickerActions before the loop, so the list is ready for the new
    // entries while the old ones are removed.
    for (QAction* action : std::exchange(m_pickerActions, {})) {
        m_skinsMenu->removeAction(action);
        m_skinGroup->removeAction(action);
        // It may be the very entry whose choice led here.
        action->deleteLater();
    }
    for (const SkinEntry& entry : m_skins.entries()) {
        auto* action = new QAction(literal(entry.name), m_skinsMenu);
        action->setMenuRole(QAction::NoRole);
        action->setCheckable(true);
        // The skin id is kept in the action's data, where updateSkinChecks compares it with the
        // store's current id.
        action->setData(entry.id);
        m_skinGroup->addAction(action);
        // Inserting each before m_pickerEnd keeps the store's order, each entry after the one
        // before.
        m_skinsMenu->insertAction(m_pickerEnd, action);
        // The id is captured by value, so the lambda does not rely on the SkinEntry living on in
        // the store's list.
        connect(action, &QAction::triggered, this, [this, id = entry.id] { m_skins.select(id, true); });
        m_pickerActions.append(action);
    }
    // New actions start unchecked, so the current skin has to be checked again.
    updateSkinChecks();
}

void AppMenus::updateSkinChecks() {
    // If no entry matches the current id, every entry ends up unchecked.
    const QString current = m_skins.currentID();
    for (QAction* action : std::as_const(m_pickerActions))
        action->setChecked(action->data().toString() == current);
}

void AppMenus::updateProblem() {
    // The last problem's separator and line are removed first, so at most one problem is ever
    // shown.
    for (QAction* action : std::exchange(m_problemActions, {})) {
        m_skinsMenu->removeAction(action);
        action->deleteLater();
    }
    const std::optional<QString>& problem = m_skins.problem();
    if (!problem)
        return;
    // The separator goes into m_problemActions too, so the next update removes both.
    m_problemActions.append(m_skinsMenu->addSeparator());
    QAction* line = m_skinsMenu->addAction(tr("Skin error: %1").arg(literal(*problem)));
    line->setMenuRole(QAction::NoRole);
    // Disabled: the line only reports; choosing it does nothing.
    line->setEnabled(false);
    m_problemActions.append(line);
}
