#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class QAction;
class QActionGroup;
class QMenu;
class QMenuBar;
class QWidget;
class SkinStore;

// The application's three menus: "Tapewell", "Download" and "Skins". On
// Linux there is no menu bar: they open from the window's context menu (the
// Menu key's too) and from F10; on macOS they form the global menu bar. Entries
// with a shortcut work from the keyboard without opening a menu. The skin
// entries act on the store; everything else is a signal for the shell.
class AppMenus final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppMenus)

public:
    // `window` (not owned) carries the shortcuts and parents the menus.
    AppMenus(SkinStore& skins, QWidget* window, QObject* parent = nullptr);
    ~AppMenus() override;

    [[nodiscard]] QMenu* applicationMenu() const { return m_application; }
    [[nodiscard]] QMenu* downloadMenu() const { return m_download; }
    [[nodiscard]] QMenu* skinsMenu() const { return m_skinsMenu; }
    // The menu that F10 opens, holding the three.
    [[nodiscard]] QMenu* menusPopup() const { return m_popup; }

    // Puts the three menus into `menu` (the window's context menu), at its end.
    void addTo(QMenu* menu) const;
    // Opens the three at the focused control, else at the window's top-left corner.
    void popup();

Q_SIGNALS:
    void aboutRequested();
    void checkForUpdatesRequested();
    void settingsRequested();
    void quitRequested();
    void loginOptionsRequested();
    void detailsRequested();
    void temporaryFilesRequested();
    void skinEditorRequested();
    void newSkinRequested();

private:
    void buildApplicationMenu();
    void buildDownloadMenu();
    void buildSkinsMenu();
    // The skin picker and the problem line follow the store.
    void updateSkinPicker();
    void updateSkinChecks();
    void updateProblem();
    QAction* addShortcut(QAction* action);

    SkinStore& m_skins;
    QPointer<QWidget> m_window;
    QMenu* m_application = nullptr;
    QMenu* m_download = nullptr;
    QMenu* m_skinsMenu = nullptr;
    QMenu* m_popup = nullptr;
    QActionGroup* m_skinGroup = nullptr;
    // Where the picker's entries end in the Skins menu.
    QAction* m_pickerEnd = nullptr;
    QList<QAction*> m_pickerActions;
    QList<QAction*> m_problemActions;
#ifdef Q_OS_MACOS
    std::unique_ptr<QMenuBar> m_menuBar;
#endif
};
