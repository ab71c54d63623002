#pragma once

#include "app/WindowChrome.h"
#include "bridge/Desktop.h"
#include "catalogue/PlatformCatalog.h"
#include "engine/EngineUpdateStore.h"
#include "queue/DownloadStore.h"
#include "skins/SkinStore.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class AppMenus;
class AppUpdateCheck;
class ContentView;
class DesktopSession;
class QSettings;
class QuitConfirmation;
class SkinEditorView;

// The application: the four models for the whole run, the console window,
// the menus and the windows they open, and the way out. It only wires: every
// command calls into a model or a window.
class TapewellApp final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TapewellApp)

public:
    // `settings` (not owned) holds the user's choices and outlives the app.
    explicit TapewellApp(QSettings& settings, QObject* parent = nullptr);
    ~TapewellApp() override;

    [[nodiscard]] DownloadStore& store() { return m_store; }
    [[nodiscard]] PlatformCatalog& catalog() { return m_catalog; }
    [[nodiscard]] EngineUpdateStore& updates() { return m_updates; }
    [[nodiscard]] SkinStore& skins() { return m_skins; }
    [[nodiscard]] WindowChrome& window() { return m_window; }
    [[nodiscard]] ContentView& content() const { return *m_content; }
    [[nodiscard]] AppMenus& menus() const { return *m_menus; }
    [[nodiscard]] QuitConfirmation& quitConfirmation() const { return *m_quit; }
    [[nodiscard]] AppUpdateCheck& appUpdateCheck() const { return *m_appUpdates; }
    // The open skin editor or settings window, if any.
    [[nodiscard]] SkinEditorView* skinEditor() const;
    [[nodiscard]] QWidget* settingsWindow() const { return m_settingsWindow; }

    // Shows the console centred on its screen; from then on quitting asks
    // about running work, and the update check runs.
    void show();
    // Queues `links` as dropped links are.
    void openLinks(const QStringList& links);
    // Shows the console in front, restored if minimised.
    void bringToFront();

    void showAbout();
    void showSettings();
    void showSkinEditor();
    void newSkinFromCurrent();
    void showTemporaryFiles();
    void checkForUpdates();
    // A person quits: asks first while work runs.
    void requestQuit();
    // Nobody can answer (the session ends, a termination signal): stops the work and quits.
    void quitWithoutAsking();

    // The desktop of the app's own commands (About, Show Temporary Files);
    // each store holds a copy of it.
    Desktop desktop;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectMenus();
    // Puts a new tool window beside the console, at the screen's trailing edge.
    void placeAtTrailingEdge(QWidget* tool) const;
    void centreOverWindow(QWidget* tool) const;

    QSettings& m_settings;
    DownloadStore m_store;
    PlatformCatalog m_catalog;
    EngineUpdateStore m_updates;
    SkinStore m_skins;
    // Declared after the models it shows, so it goes first.
    WindowChrome m_window;
    ContentView* m_content = nullptr;
    std::unique_ptr<AppMenus> m_menus;
    std::unique_ptr<QuitConfirmation> m_quit;
    std::unique_ptr<AppUpdateCheck> m_appUpdates;
    std::unique_ptr<DesktopSession> m_session;
    bool m_shown = false;
    QPointer<SkinEditorView> m_skinEditor;
    QPointer<QWidget> m_settingsWindow;
};
