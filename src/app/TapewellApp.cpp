/*
 * Builds the application and wires its parts together. The constructor makes the models in member
 * order, puts the content view over them, gives each model the platform desktop and connects menu
 * and content signals to commands that open windows or call into a model. Every way out goes
 * through QuitConfirmation: the console's close is filtered into requestQuit until a quit is
 * decided, and the session's commit-data request quits without asking. show() centres the console;
 * only its first call hands the stores to QuitConfirmation and queues the update check. Tool
 * windows are made on demand, delete themselves on close and are held by QPointer, so a closed one
 * is made anew.
 */
#include "app/TapewellApp.h"

#include "app/AboutPanel.h"
#include "app/AppLog.h"
#include "app/AppMenus.h"
#include "app/AppUpdateCheck.h"
#include "app/QuitConfirmation.h"
#include "app/SettingsView.h"
#include "bridge/DownloadFiles.h"
#include "platform/DesktopSession.h"
#include "platform/PlatformDesktop.h"
#include "ui/ContentView.h"
#include "ui/SkinEditorView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLoggingCategory>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

// Members are built in declaration order, so m_skins exists before m_window is given its address.
TapewellApp::TapewellApp(QSettings& settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_store(std::nullopt, &settings)
    , m_skins(&settings)
    , m_window(&m_skins) {
    // The settings and skin editor windows come and go; only Quit ends the run.
    QApplication::setQuitOnLastWindowClosed(false);

    m_content = new ContentView(m_store, m_catalog, m_updates, m_skins);
    m_window.setContent(m_content);
    // The desktop is built once the window has its content; each model is then assigned it, so all
    // of them use the same platform functions.
    desktop = platformDesktop(&m_window);
    m_store.desktop = desktop;
    m_updates.desktop = desktop;
    m_skins.desktop = desktop;
    // A new engine brings its own list of sites.
    m_updates.onEngineChanged = [this] { m_catalog.reload(); };

    m_menus = std::make_unique<AppMenus>(m_skins, &m_window);
    // Owned here, without a Qt parent. Its stores are set only in show(), so until then a quit
    // treats all work as idle.
    m_quit = std::make_unique<QuitConfirmation>();
    m_quit->desktop = desktop;
    m_appUpdates = std::make_unique<AppUpdateCheck>(m_settings);
    m_appUpdates->desktop = desktop;
    m_session = std::make_unique<DesktopSession>(m_store, &m_window);
    // Needs m_menus and m_content, both made above.
    connectMenus();
    // The window's close button asks before quitting, as Quit does.
    m_window.installEventFilter(this);
    // The session is ending, so nobody can answer an alert.
    connect(qApp, &QGuiApplication::commitDataRequest, this, &TapewellApp::quitWithoutAsking);
}

TapewellApp::~TapewellApp() {
    // m_quit is destroyed before m_window; with the filter still installed, a close during the
    // window's teardown would reach eventFilter and call into the destroyed QuitConfirmation.
    m_window.removeEventFilter(this);
}

SkinEditorView* TapewellApp::skinEditor() const {
    return m_skinEditor;
}

void TapewellApp::connectMenus() {
    AppMenus* menus = m_menus.get();
    connect(menus, &AppMenus::aboutRequested, this, &TapewellApp::showAbout);
    connect(menus, &AppMenus::checkForUpdatesRequested, this, &TapewellApp::checkForUpdates);
    connect(menus, &AppMenus::settingsRequested, this, &TapewellApp::showSettings);
    connect(menus, &AppMenus::quitRequested, this, &TapewellApp::requestQuit);
    // m_content is the context, so these connections end with the content view.
    connect(menus, &AppMenus::loginOptionsRequested, m_content, [this] { m_content->setShowOptions(true); });
    connect(menus, &AppMenus::detailsRequested, m_content, [this] { m_content->setShowDetails(true); });
    connect(menus, &AppMenus::temporaryFilesRequested, this, &TapewellApp::showTemporaryFiles);
    connect(menus, &AppMenus::skinEditorRequested, this, &TapewellApp::showSkinEditor);
    connect(menus, &AppMenus::newSkinRequested, this, &TapewellApp::newSkinFromCurrent);

    // The content view's context menu is filled from the same menus as the menu bar.
    connect(m_content, &ContentView::contextMenuAboutToShow, menus, &AppMenus::addTo);
    connect(m_content, &ContentView::skinEditorRequested, this, &TapewellApp::showSkinEditor);
    connect(m_content, &ContentView::newSkinRequested, this, &TapewellApp::newSkinFromCurrent);
    connect(m_content, &ContentView::checkAppUpdatesRequested, this, &TapewellApp::checkForUpdates);
}

void TapewellApp::show() {
    if (const QScreen* screen = m_window.screen()) {
        const QRect area = screen->availableGeometry();
        // On a 1920×1080 area at the origin with an 800×600 window: the centre is (959, 539), so
        // the window goes to (559, 239). A window larger than the area is pinned to its top-left
        // instead.
        const QPoint centred = area.center() - QPoint(m_window.width() / 2, m_window.height() / 2);
        m_window.move(std::max(centred.x(), area.left()), std::max(centred.y(), area.top()));
    }
    m_window.show();
    m_window.activateWindow();
    // std::exchange returns the old value, so only the first call goes past this point; later
    // calls just bring the window back.
    if (std::exchange(m_shown, true))
        return;
    m_quit->setStores(&m_store, &m_updates);
    // After the first frame: the console comes up before any network work.
    QTimer::singleShot(0, m_appUpdates.get(), &AppUpdateCheck::start);
}

void TapewellApp::openLinks(const QStringList& links) {
    // After add, the log reports the outcome. The trimmed link found among queue items counts as
    // queued, even if it was already there. Otherwise it is either being read as a playlist or
    // rejected, with the store's error message or nothing.
    for (const QString& link : links) {
        m_store.add(link);
        const QString url = link.trimmed();
        const QList<QueueItem>& items = m_store.items();
        if (std::any_of(items.begin(), items.end(),
                        [&url](const QueueItem& item) { return item.url == url; }))
            qCInfo(lcApp).noquote() << "Queued" << url;
        else if (m_store.reading())
            qCInfo(lcApp).noquote() << "Reading the playlist" << url;
        else
            qCInfo(lcApp).noquote() << "Not queued" << url << "-"
                                    << m_store.errorMessage().value_or(QString());
    }
}

void TapewellApp::bringToFront() {
    // Clears only the minimised bit, so a maximised or full-screen state is kept.
    m_window.setWindowState(m_window.windowState() & ~Qt::WindowMinimized);
    m_window.show();
    m_window.raise();
    m_window.activateWindow();
}

void TapewellApp::showAbout() {
    AboutPanel::show(desktop, m_updates.version());
}

void TapewellApp::showSettings() {
    // The QPointer goes null when WA_DeleteOnClose deletes the window, so the next call makes and
    // centres a new one; while it is open, the same one is raised.
    if (!m_settingsWindow) {
        m_settingsWindow = new SettingsView(m_settings, &m_window);
        m_settingsWindow->setAttribute(Qt::WA_DeleteOnClose);
        centreOverWindow(m_settingsWindow);
    }
    m_settingsWindow->show();
    m_settingsWindow->raise();
    m_settingsWindow->activateWindow();
}

void TapewellApp::showSkinEditor() {
    if (!m_skinEditor) {
        // Made on first use, not at start: the console comes up sooner.
        m_skinEditor = new SkinEditorView(m_skins, &m_window);
        m_skinEditor->setAttribute(Qt::WA_DeleteOnClose);
        // This first placement uses the bare window size; no frame exists yet.
        placeAtTrailingEdge(m_skinEditor);
        m_skinEditor->show();
        // Shown, it has its frame: the trailing edge again, frame included.
        placeAtTrailingEdge(m_skinEditor);
    }
    m_skinEditor->show();
    m_skinEditor->raise();
    m_skinEditor->activateWindow();
}

void TapewellApp::newSkinFromCurrent() {
    m_skins.makeOwnCopy();
    showSkinEditor();
}

void TapewellApp::showTemporaryFiles() {
    // mkpath also succeeds when the folder already exists.
    const QString root = DownloadFiles::temporaryRoot();
    // A folder that cannot be made is still asked for: the file manager says what is wrong.
    if (!QDir().mkpath(root))
        qCInfo(lcApp) << "Could not create" << root;
    // Without an open function nothing is shown.
    if (desktop.open)
        desktop.open(QUrl::fromLocalFile(root));
}

void TapewellApp::checkForUpdates() {
    m_appUpdates->checkNow();
}

void TapewellApp::requestQuit() {
    m_quit->requestQuit();
}

void TapewellApp::quitWithoutAsking() {
    m_quit->quitWithoutAsking();
}

void TapewellApp::placeAtTrailingEdge(QWidget* tool) const {
    const QScreen* screen = m_window.screen();
    if (!screen)
        return;
    // WA_Resized unset means nobody has sized it: the size hint is used, at least the minimum
    // size.
    if (!tool->testAttribute(Qt::WA_Resized))
        tool->resize(tool->sizeHint().expandedTo(tool->minimumSize()));
    // The frame is known once the window is shown; before that it is the window alone.
    const QSize outer = tool->frameGeometry().size();
    const QRect area = screen->availableGeometry();
    // On an area 0–1919 wide and a frame 400 wide, x = 1919 + 1 − 400 = 1520, flush with the right
    // edge. Right-to-left layouts put it at the left edge.
    const int x = QGuiApplication::isRightToLeft() ? area.left() : area.right() + 1 - outer.width();
    // Centred vertically; max(0, …) keeps the top on the screen when the window is taller than the
    // area.
    const int y = area.top() + std::max(0, (area.height() - outer.height()) / 2);
    tool->move(std::max(x, area.left()), y);
}

void TapewellApp::centreOverWindow(QWidget* tool) const {
    // Left to the window manager, a new window may land half off the screen.
    if (!tool->testAttribute(Qt::WA_Resized))
        tool->resize(tool->sizeHint().expandedTo(tool->minimumSize()));
    QRect placed(QPoint(), tool->size());
    // Centred on the console's frame, then kept within the screen below.
    placed.moveCenter(m_window.frameGeometry().center());
    if (const QScreen* screen = m_window.screen()) {
        const QRect area = screen->availableGeometry();
        // The std::max keeps clamp's upper bound at least its lower bound when the tool is wider
        // than the area, so the tool is then pinned to the left edge. With an area 0–1919 and a
        // width of 500, the left edge stays within 0–1420.
        placed.moveLeft(
            std::clamp(placed.left(), area.left(), std::max(area.left(), area.right() + 1 - placed.width())));
        placed.moveTop(
            std::clamp(placed.top(), area.top(), std::max(area.top(), area.bottom() + 1 - placed.height())));
    }
    tool->move(placed.topLeft());
}

bool TapewellApp::eventFilter(QObject* watched, QEvent* event) {
    // Once the quit is decided, a close is part of it: the window may go while the work stops.
    if (watched == &m_window && event->type() == QEvent::Close && !m_quit->quitting()) {
        event->ignore();
        requestQuit();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
