#pragma once

#include "kit/StaticLayer.h"
#include "ui/WorkspacePage.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QRectF>
#include <QRegion>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class ConsoleButton;
class ConsoleContext;
class ConsoleControls;
class DownloadStore;
class ElementConsole;
class EngineUpdateStore;
class PagePanel;
class PlatformCatalog;
class QMenu;
class QueueScreen;
class VideoPreviewView;
class QShortcut;
class ReduceMotion;
class SkinStore;
class StatusStrip;
class QDialog;
class SupportedSitesView;
class ToolsUpdatesView;

// The console window's content: one canvas of fixed size scaled to the
// widget. It owns the canvas transform and places every piece at its canvas
// rectangle; a resize re-places the pieces, it never rebuilds them. It paints
// the console artwork, the printed words and the key-caps of the console
// buttons, and repaints only the lights while they animate.
class ContentView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ContentView)
    Q_PROPERTY(WorkspacePage page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(bool showOptions READ showOptions WRITE setShowOptions NOTIFY showOptionsChanged)
    Q_PROPERTY(bool showDetails READ showDetails WRITE setShowDetails NOTIFY showDetailsChanged)
    Q_PROPERTY(bool downloadHover READ downloadHover NOTIFY downloadHoverChanged)
    Q_PROPERTY(bool linkNudge READ linkNudge NOTIFY linkNudgeChanged)
    Q_PROPERTY(bool linkFocused READ linkFocused NOTIFY linkFocusedChanged)
    Q_PROPERTY(std::optional<QString> focusedControl READ focusedControl NOTIFY focusedControlChanged)
    // Derived.
    Q_PROPERTY(bool animateLights READ animateLights NOTIFY animateLightsChanged)
    Q_PROPERTY(bool idleStatus READ idleStatus NOTIFY idleStatusChanged)
    Q_PROPERTY(bool resumesQueue READ resumesQueue NOTIFY resumesQueueChanged)

public:
    // How long the link well lights up when the download key finds nothing to start.
    static constexpr int nudgeMs = 900;

    ContentView(DownloadStore& store, PlatformCatalog& catalog, EngineUpdateStore& updates, SkinStore& skins,
                WorkspacePage initialPage = WorkspacePage::download, QWidget* parent = nullptr);
    ~ContentView() override;

    [[nodiscard]] WorkspacePage page() const { return m_page; }
    [[nodiscard]] bool showOptions() const { return m_showOptions; }
    [[nodiscard]] bool showDetails() const { return m_showDetails; }
    [[nodiscard]] bool downloadHover() const { return m_downloadHover; }
    [[nodiscard]] bool linkNudge() const { return m_linkNudge; }
    [[nodiscard]] bool linkFocused() const { return m_linkFocused; }
    [[nodiscard]] const std::optional<QString>& focusedControl() const { return m_focusedControl; }
    [[nodiscard]] bool animateLights() const { return m_animateLights; }
    [[nodiscard]] bool idleStatus() const { return m_idleStatus; }
    [[nodiscard]] bool resumesQueue() const { return m_resumesQueue; }

    void setPage(WorkspacePage page);
    void setShowOptions(bool show);
    void setShowDetails(bool show);

    [[nodiscard]] ConsoleContext* context() const { return m_context; }
    [[nodiscard]] ConsoleControls* controls() const { return m_controls; }
    [[nodiscard]] StatusStrip* statusStrip() const { return m_status; }
    [[nodiscard]] PagePanel* pagePanel() const { return m_panel; }
    // Where the view of the sites or updates page goes; none for the download page.
    [[nodiscard]] QWidget* pageArea(WorkspacePage page) const;

    // Gives `child` (any widget inside this one) the window rectangle of
    // `canvasRect` and, when `fontSize` is above 0, a font of that many canvas
    // units. Remembered, so every resize places it again.
    void place(QWidget* child, const QRectF& canvasRect, double fontSize = 0);
    // A point of this widget in canvas units.
    [[nodiscard]] QPointF toCanvas(const QPointF& point) const;
    // The canvas rectangle a widget inside this one occupies.
    [[nodiscard]] QRectF canvasRectOf(const QWidget* child) const;

    // The download key with nothing running: starts what can start, else
    // shows where the link goes.
    void startOrNudge();
    // Shows the download page with the link field focused.
    void focusLink();
    // The window's menu: the skins and the sheets.
    void openContextMenu(const QPoint& globalPos);

    // Window pixels that the next light frame may change.
    [[nodiscard]] QRegion lightRegion() const;

Q_SIGNALS:
    void pageChanged();
    void showOptionsChanged();
    void showDetailsChanged();
    void downloadHoverChanged();
    void linkNudgeChanged();
    void linkFocusedChanged();
    void focusedControlChanged();
    void animateLightsChanged();
    void idleStatusChanged();
    void resumesQueueChanged();
    // A fresh context menu, before the console's own entries: the shell adds its menus here.
    void contextMenuAboutToShow(QMenu* menu);
    // "Edit Skin Colours…" and "New Skin from Current…": the shell owns the editor window.
    void skinEditorRequested();
    void newSkinRequested();
    // The tools page asks for the application's own update check.
    void checkAppUpdatesRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Placement {
        QPointer<QWidget> widget;
        QRectF rect;
        double fontSize = 0;
    };

    void buildControls();
    void buildShortcuts();
    void orderFocus();
    void applyPlacement(const Placement& placement);
    void placeAll();
    [[nodiscard]] QRect windowRect(const QRectF& canvasRect) const;
    [[nodiscard]] QRect keyCapRect(const ConsoleButton* button) const;
    // Device pixels per canvas unit: the scale the lights' sprites are made at.
    [[nodiscard]] double spriteScale() const;
    // Repaints the lights whose step changed since they were last painted.
    void paintLights();
    [[nodiscard]] bool glows(const ConsoleButton* button) const;
    [[nodiscard]] QList<ConsoleButton*> keyCaps() const;
    void keyCapChanged();
    [[nodiscard]] QRegion consoleLights() const;

    void watchWindow();
    void updateAnimation();
    void updateConsole();
    void updateDerived();
    void updateFocus(QWidget* now);
    void parkConsoleFocus();
    void restoreConsoleFocus();

    void setDownloadHover(bool hover);
    void setLinkNudge(bool nudge);
    void setLinkFocused(bool focused);
    void setFocusedControl(const std::optional<QString>& key);
    void setAnimateLights(bool animate);
    void updateScreen();
    void showPageView(WorkspacePage page);
    // Opens `sheet` window-modal over the console; its end clears the flag.
    void openSheet(QDialog* sheet, void (ContentView::*clear)(bool));

    DownloadStore& m_store;
    PlatformCatalog& m_catalog;
    EngineUpdateStore& m_updates;
    SkinStore& m_skins;

    ConsoleContext* m_context = nullptr;
    ReduceMotion* m_motion = nullptr;
    std::unique_ptr<ElementConsole> m_console;
    ConsoleControls* m_controls = nullptr;
    StatusStrip* m_status = nullptr;
    QueueScreen* m_queueScreen = nullptr;
    VideoPreviewView* m_previewScreen = nullptr;
    PagePanel* m_panel = nullptr;
    QShortcut* m_startShortcut = nullptr;
    // The sites page starts afresh on every visit; the tools page lives on.
    QPointer<SupportedSitesView> m_sitesView;
    ToolsUpdatesView* m_toolsView = nullptr;
    QPointer<QDialog> m_optionsSheet;
    QPointer<QDialog> m_detailsSheet;

    StaticLayer m_lettering;
    QString m_themeKey;
    std::vector<Placement> m_placements;
    // Focus policies of the console's widgets while a page covers them.
    QList<QPair<QPointer<QWidget>, Qt::FocusPolicy>> m_parked;
    QPointer<QWidget> m_watchedWindow;
    QTimer m_nudgeTimer;
    bool m_clockUser = false;

    WorkspacePage m_page = WorkspacePage::download;
    bool m_showOptions = false;
    bool m_showDetails = false;
    bool m_downloadHover = false;
    bool m_linkNudge = false;
    bool m_linkFocused = false;
    std::optional<QString> m_focusedControl;
    bool m_animateLights = false;
    bool m_idleStatus = false;
    bool m_resumesQueue = false;
};
