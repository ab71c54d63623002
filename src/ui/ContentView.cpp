/*
 * ContentView lays out the console's child widgets in canvas units through the ConsoleContext
 * transform. It paints the console, a cached lettering image and the key-cap backgrounds behind
 * those widgets, and switches between the download console and a page panel drawn over it. Store
 * and engine signals feed updateDerived and updateConsole, which turn state into ElementConsole
 * inputs and request only the dirty window regions. Each placement is recorded in m_placements and
 * re-applied in order on every resize. Light animation runs on the shared LightClock only while
 * the top-level window is visible, active, not minimized and motion is not reduced.
 */
#include "ui/ContentView.h"

#include "catalogue/PlatformCatalog.h"
#include "engine/EngineUpdateStore.h"
#include "kit/ButtonElement.h"
#include "kit/LightClock.h"
#include "platform/ReduceMotion.h"
#include "queue/DownloadStore.h"
#include "skins/SkinStore.h"
#include "ui/AmpLayout.h"
#include "ui/BackButton.h"
#include "ui/ConsoleButton.h"
#include "ui/ConsoleContext.h"
#include "ui/ConsoleControls.h"
#include "ui/ConsoleLettering.h"
#include "ui/DownloadDetailsSheet.h"
#include "ui/ElementConsole.h"
#include "ui/LinkField.h"
#include "ui/LoginOptionsSheet.h"
#include "ui/PagePanel.h"
#include "ui/QueueScreen.h"
#include "ui/StatusStrip.h"
#include "ui/SupportedSitesView.h"
#include "ui/ToolsUpdatesView.h"
#include "ui/UiLog.h"
#include "ui/VideoPreviewView.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QShortcut>
#include <QVBoxLayout>
#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The links a drop carries, in order: a URL list, else the words of plain text.
QList<QUrl> droppedUrls(const QMimeData* mime) {
    // A URL list wins outright: any plain text travelling with it is ignored.
    if (mime->hasUrls())
        return mime->urls();
    // Plain text is split on runs of whitespace with empty parts skipped, so " a\n\nb " yields two
    // URLs, a then b.
    QList<QUrl> urls;
    if (mime->hasText()) {
        // Static, so the pattern is built once and shared by every call.
        static const QRegularExpression space(u"\\s+"_s);
        for (const QString& word : mime->text().split(space, Qt::SkipEmptyParts))
            urls.append(QUrl(word));
    }
    return urls;
}

bool isWebLink(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http"_s || scheme == u"https"_s);
}

// A null mime gives an empty list; otherwise web links keep their drop order, duplicates included,
// as fully encoded strings.
QStringList webLinks(const QMimeData* mime) {
    QStringList links;
    if (!mime)
        return links;
    for (const QUrl& url : droppedUrls(mime)) {
        if (isWebLink(url))
            links.append(url.toString(QUrl::FullyEncoded));
    }
    return links;
}

} // namespace

// Order matters here: the theme and transform must be set before buildControls places widgets, and
// buildShortcuts must run before the canStartChanged lambdas dereference m_startShortcut.
ContentView::ContentView(DownloadStore& store, PlatformCatalog& catalog, EngineUpdateStore& updates,
                         SkinStore& skins, WorkspacePage initialPage, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_catalog(catalog)
    , m_updates(updates)
    , m_skins(skins)
    , m_context(new ConsoleContext(this))
    , m_motion(new ReduceMotion(this))
    , m_console(std::make_unique<ElementConsole>())
    , m_page(initialPage) {
    setObjectName(u"contentView"_s);
    setAcceptDrops(true);
    setFocusPolicy(Qt::NoFocus);

    m_context->setTheme(m_skins.current().theme);
    // The size may not be final yet; resizeEvent refits the transform and re-places everything.
    m_context->setTransform(CanvasTransform::fitting(size()));
    // The cached key goes into the lettering cache key, so a theme change invalidates the
    // lettering image.
    m_themeKey = StaticLayer::themeKey(m_context->theme());

    buildControls();
    buildShortcuts();

    // A nudge switches itself off once nudgeMs has passed after the last start of the timer.
    m_nudgeTimer.setSingleShot(true);
    m_nudgeTimer.setInterval(nudgeMs);
    connect(&m_nudgeTimer, &QTimer::timeout, this, [this] { setLinkNudge(false); });

    // A skin switch only pushes the theme into the context; the themeChanged handler below does
    // the repainting.
    connect(&m_skins, &SkinStore::currentChanged, this,
            [this] { m_context->setTheme(m_skins.current().theme); });
    connect(m_context, &ConsoleContext::themeChanged, this, [this] {
        m_themeKey = StaticLayer::themeKey(m_context->theme());
        // A new theme changes every layer, so the whole view is repainted after the console inputs
        // are refreshed.
        updateConsole();
        update();
    });
    // A change in the reduce-motion preference re-evaluates whether lights animate.
    connect(m_motion, &ReduceMotion::reduceChanged, this, &ContentView::updateAnimation);
    // Clock ticks repaint lights only while this view animates them.
    connect(&LightClock::shared(), &LightClock::timeChanged, this, [this] {
        if (m_animateLights)
            paintLights();
    });
    // Any focus move in the application is mapped to the focusedControl key, which is empty
    // outside this view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { updateFocus(now); });

    // What the console shows of the store.
    for (auto changed :
         {&DownloadStore::busyChanged, &DownloadStore::readingChanged, &DownloadStore::itemsChanged,
          &DownloadStore::resultChanged, &DownloadStore::errorMessageChanged,
          &DownloadStore::toolsAvailableChanged, &DownloadStore::linkChanged, &DownloadStore::waitingChanged})
        connect(&m_store, changed, this, &ContentView::updateDerived);
    // Progress and busy go straight into the console inputs; busyChanged also reaches
    // updateDerived through the loop above, so both handlers run.
    connect(&m_store, &DownloadStore::progressChanged, this, &ContentView::updateConsole);
    connect(&m_store, &DownloadStore::busyChanged, this, &ContentView::updateConsole);
    // Only the quality label's window rect is redrawn on a mode change.
    connect(&m_store, &DownloadStore::modeChanged, this,
            [this] { update(windowRect(AMPLayout::qualityLabel)); });
    // The start shortcut is enabled under the same rule startOrNudge and the shortcut's own
    // handler check: the store can start and no engine update is running.
    connect(&m_store, &DownloadStore::canStartChanged, this,
            [this] { m_startShortcut->setEnabled(m_store.canStart() && !m_updates.busy()); });
    connect(&m_updates, &EngineUpdateStore::busyChanged, this, [this] {
        m_controls->setEngineBusy(m_updates.busy());
        m_startShortcut->setEnabled(m_store.canStart() && !m_updates.busy());
    });
    // The signals report changes only, so the current engine state is pushed once by hand.
    m_controls->setEngineBusy(m_updates.busy());
    m_startShortcut->setEnabled(m_store.canStart() && !m_updates.busy());

    // Computes the first idle and resume states from the store as it is now.
    updateDerived();
    // setPage would return early here because m_page already equals the initial page, so the panel
    // is shown and console focus parked directly.
    if (m_page != WorkspacePage::download) {
        m_panel->setPage(m_page);
        m_panel->show();
        m_panel->raise();
        parkConsoleFocus();
    }
    updateConsole();
    placeAll();
}

// Disconnecting every child from this view stops their signals from reaching slots on a
// half-destroyed object.
ContentView::~ContentView() {
    // QWidget's destructor still moves focus and hover among the children:
    // nothing of theirs may reach this half-destroyed view.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
    // The external sources outlive this view, so their connections to it are cut as well.
    for (QObject* source :
         std::initializer_list<QObject*>{qApp, &LightClock::shared(), &m_store, &m_updates, &m_skins})
        source->disconnect(this);
    // Releases the clock only if this view started it, balancing the start in setAnimateLights.
    if (m_clockUser)
        LightClock::shared().stop();
}

// MARK: building

void ContentView::buildControls() {
    // The screen: the queue while there is one to show, else the link's preview.
    const QRectF screen = AMPLayout::preview.adjusted(-1.5, -1.5, 1.5, 1.5);
    // Both screens share one rect, widened by 1.5 canvas units on each side; updateScreen keeps
    // exactly one of them visible.
    m_queueScreen = new QueueScreen(m_store, m_context, this);
    m_previewScreen = new VideoPreviewView(*m_store.preview(), m_context, this);
    place(m_queueScreen, screen);
    place(m_previewScreen, screen);
    connect(&m_store, &DownloadStore::showsQueueChanged, this, &ContentView::updateScreen);
    updateScreen();

    m_controls = new ConsoleControls(m_store, m_context, this);
    // A font size of 0 leaves a control's font alone; only the link field's font scales with the
    // canvas.
    for (QWidget* control : m_controls->inReadingOrder()) {
        const double font = control == m_controls->linkField() ? LinkField::fontSize : 0;
        place(control, m_controls->canvasRect(control), font);
    }
    connect(m_controls, &ConsoleControls::pageRequested, this, &ContentView::setPage);
    connect(m_controls, &ConsoleControls::startOrNudgeRequested, this, &ContentView::startOrNudge);
    connect(m_controls, &ConsoleControls::optionsRequested, this, [this] { setShowOptions(true); });
    connect(m_controls, &ConsoleControls::detailsRequested, this, [this] { setShowDetails(true); });
    connect(m_controls, &ConsoleControls::focusLinkRequested, this, &ContentView::focusLink);
    // Download-key hover and link focus are mirrored into properties; link focus also lights the
    // console.
    connect(m_controls->download(), &ConsoleButton::hoverChanged, this, &ContentView::setDownloadHover);
    connect(m_controls->linkField(), &LinkField::focusChanged, this, &ContentView::setLinkFocused);

    // The status strip shares the details request with the console controls.
    m_status = new StatusStrip(m_store, m_context, this);
    m_status->setObjectName(u"statusStrip"_s);
    place(m_status, AMPLayout::statusStrip);
    connect(m_status, &StatusStrip::detailsRequested, this, [this] { setShowDetails(true); });

    // Over everything else, shown only with a page.
    m_panel = new PagePanel(m_context, this);
    // The panel is placed before its back button and page areas, so placeAll moves the parent
    // before its children.
    m_panel->hide();
    place(m_panel, PagePanel::frame());
    place(m_panel->backButton(), m_panel->backRect());
    for (WorkspacePage page : {WorkspacePage::sites, WorkspacePage::updates})
        place(m_panel->pageArea(page), m_panel->areaRect());
    connect(m_panel, &PagePanel::backRequested, this, [this] { setPage(WorkspacePage::download); });

    // UniqueConnection lets paintEvent repeat this connect for every key cap without adding
    // duplicates.
    for (ConsoleButton* button : keyCaps())
        connect(button, &ConsoleButton::backgroundChanged, this, &ContentView::keyCapChanged,
                Qt::UniqueConnection);
    // Runs last, once every focusable widget exists.
    orderFocus();
}

void ContentView::buildShortcuts() {
    // Each shortcut is parented to this view and returned so a caller can keep it.
    auto shortcut = [this](const QKeySequence& keys, auto action) {
        auto* s = new QShortcut(keys, this);
        connect(s, &QShortcut::activated, this, action);
        return s;
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_L), [this] { focusLink(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_O), [this] { m_store.chooseFolder(); });
    // The handler re-checks the start rule itself rather than relying on the enabled state alone.
    m_startShortcut = shortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), [this] {
        if (m_store.canStart() && !m_updates.busy())
            m_store.start();
    });
    // Replaces the single sequence with two, so both Return and the keypad's Enter start a
    // download.
    m_startShortcut->setKeys(
        {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_1), [this] { m_store.setMode(DownloadMode::maxQuality); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_2), [this] { m_store.setMode(DownloadMode::audio); });
    shortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S), [this] { m_skins.next(); });
}

// Exactly one of the two screens is visible at any time.
void ContentView::updateScreen() {
    const bool queue = m_store.showsQueue();
    m_queueScreen->setVisible(queue);
    m_previewScreen->setVisible(!queue);
}

// Example: controls [A, B, download, C] and strip [s1, s2] give the tab order queue, A, B, s1, s2,
// download, C, back. Without a download key the strip goes to the end.
void ContentView::orderFocus() {
    QList<QWidget*> order = m_controls->inReadingOrder();
    order.prepend(m_queueScreen);
    // The strip's buttons sit under the screen: after the page buttons, before the download key.
    const QList<QWidget*> strip = m_status->inReadingOrder();
    const qsizetype download = order.indexOf(m_controls->download());
    for (qsizetype i = 0; i < strip.size(); ++i)
        order.insert(download < 0 ? order.size() : download + i, strip.at(i));
    order.append(m_panel->backButton());
    // Chains the widgets pairwise, so Tab walks the list in order.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

// MARK: placement

QRect ContentView::windowRect(const QRectF& canvasRect) const {
    // Example: edges at 10.4 and 20.4 give left 10 and width 10; a neighbour starting at 20.4 also
    // starts at 20, so no gap or overlap appears.
    const QRectF r = m_context->transform().toWindow(canvasRect);
    // Edges rounded, not sizes: neighbours stay neighbours at every scale.
    const int left = qRound(r.left());
    const int top = qRound(r.top());
    return {left, top, qRound(r.right()) - left, qRound(r.bottom()) - top};
}

void ContentView::place(QWidget* child, const QRectF& canvasRect, double fontSize) {
    // A null widget or one outside this view is ignored. Placing a widget again updates its entry
    // in place and keeps its position in the list.
    if (!child || !isAncestorOf(child))
        return;
    const auto found = std::find_if(m_placements.begin(), m_placements.end(),
                                    [child](const Placement& p) { return p.widget == child; });
    if (found != m_placements.end()) {
        found->rect = canvasRect;
        found->fontSize = fontSize;
        applyPlacement(*found);
        return;
    }
    m_placements.push_back({child, canvasRect, fontSize});
    applyPlacement(m_placements.back());
}

// windowRect gives coordinates in this view, so a nested child is shifted by its parent's offset
// from this view.
void ContentView::applyPlacement(const Placement& placement) {
    QWidget* child = placement.widget;
    if (!child)
        return;
    QRect rect = windowRect(placement.rect);
    if (QWidget* parent = child->parentWidget(); parent && parent != this)
        rect.translate(-parent->mapTo(this, QPoint(0, 0)));
    child->setGeometry(rect);
    if (placement.fontSize > 0) {
        QFont font = child->font();
        // Example: a font size of 12 at scale 0.5 gives 6 pixels; any tiny result is clamped to at
        // least 1.
        font.setPixelSize(std::max(1, qRound(placement.fontSize * m_context->scale())));
        child->setFont(font);
    }
}

// Entries whose widget has been destroyed are dropped before the rest are re-applied.
void ContentView::placeAll() {
    // In the order placed, so that a parent has moved before its children.
    std::erase_if(m_placements, [](const Placement& p) { return p.widget.isNull(); });
    for (const Placement& placement : m_placements)
        applyPlacement(placement);
}

QPointF ContentView::toCanvas(const QPointF& point) const {
    return m_context->transform().toCanvas(point);
}

// A recorded placement is returned as placed. Any other descendant's rect is derived from its real
// geometry mapped back to canvas units, and a non-descendant gives an empty rect.
QRectF ContentView::canvasRectOf(const QWidget* child) const {
    for (const Placement& placement : m_placements) {
        if (placement.widget == child)
            return placement.rect;
    }
    if (!child || !isAncestorOf(child))
        return {};
    const CanvasTransform& t = m_context->transform();
    return {t.toCanvas(QPointF(child->mapTo(this, QPoint(0, 0)))), QSizeF(child->size()) / t.scale};
}

QWidget* ContentView::pageArea(WorkspacePage page) const {
    return m_panel->pageArea(page);
}

// The transform is refitted before placing, because every placement is computed from it.
void ContentView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_context->setTransform(CanvasTransform::fitting(size()));
    placeAll();
}

// MARK: painting

QList<ConsoleButton*> ContentView::keyCaps() const {
    // Every ConsoleButton descendant, including those inside the page panel.
    return findChildren<ConsoleButton*>();
}

// Includes the device pixel ratio, so light areas are computed at physical resolution.
double ContentView::spriteScale() const {
    return m_context->transform().scale * devicePixelRatioF();
}

// The union of the frame grown by the spill on every side and every light area moved to the
// frame's origin, mapped to the window and aligned outward.
QRect ContentView::keyCapRect(const ConsoleButton* button) const {
    const double spill = ConsoleButton::spill;
    const QRectF frame = canvasRectOf(button);
    QRectF reach = frame.adjusted(-spill, -spill, spill, spill);
    for (const QList<QRectF>& area : button->lightAreas(frame.size(), spriteScale())) {
        for (const QRectF& rect : area)
            reach |= rect.translated(frame.topLeft());
    }
    // Sprites land between pixels: one more each way.
    return m_context->transform().toWindow(reach).toAlignedRect().adjusted(-1, -1, 1, 1);
}

// Action keys always glow; other keys glow only when their look, selected or plain, defines a halo
// pulse.
bool ContentView::glows(const ConsoleButton* button) const {
    if (button->kind() == ConsoleButton::Kind::action)
        return true;
    const SkinTheme& theme = m_context->theme();
    const SkinTheme::Button& look =
        button->kind() == ConsoleButton::Kind::selected ? theme.selected : theme.button;
    return ButtonElement{theme, look, true}.haloPulse().has_value();
}

// Repaints only the sending key cap's reach, never the whole view.
void ContentView::keyCapChanged() {
    if (const auto* button = qobject_cast<const ConsoleButton*>(sender()))
        update(keyCapRect(button));
}

// While the panel is visible, its opaque interior, shrunk by one pixel on each side, is cut out,
// since nothing under it shows.
QRegion ContentView::consoleLights() const {
    QRegion region = m_console->lightRegion(m_context->transform());
    if (m_panel->isVisible())
        region -= windowRect(PagePanel::opaqueRect()).adjusted(1, 1, -1, -1);
    return region;
}

// Collects the console's lights plus every visible glowing key's light areas whose level changed
// since they were last painted.
QRegion ContentView::lightRegion() const {
    const CanvasTransform& transform = m_context->transform();
    QRegion region = m_console->lightRegion(transform);
    QRegion onPanel;
    for (const ConsoleButton* button : keyCaps()) {
        if (!button->isVisible() || !glows(button))
            continue;
        // Only the lights whose step changed, and only where they are lit:
        // a halo around a key leaves the key's label alone.
        const QRectF frame = canvasRectOf(button);
        const QList<QList<QRectF>>& areas = button->lightAreas(frame.size(), spriteScale());
        const QList<int> levels = button->lightLevels();
        const QList<int>& painted = button->paintedLevels();
        // Lights of keys on the panel go into a separate region so that cutting out the panel's
        // interior does not drop them; they are added back at the end.
        QRegion& lit = m_panel->isAncestorOf(button) ? onPanel : region;
        for (qsizetype i = 0; i < areas.size(); ++i) {
            // An area is skipped only when the painted and current level lists match in size and
            // at that index; after a size mismatch, such as before the first paint, every area is
            // repainted.
            if (painted.size() == levels.size() && i < levels.size() && painted.at(i) == levels.at(i))
                continue;
            for (const QRectF& rect : areas.at(i)) {
                const QRectF window = transform.toWindow(rect.translated(frame.topLeft()));
                lit += window.toAlignedRect().adjusted(-1, -1, 1, 1);
            }
        }
    }
    if (m_panel->isVisible())
        region -= windowRect(PagePanel::opaqueRect()).adjusted(1, 1, -1, -1);
    // Halos that reach under the screen do not show there; repainting them
    // would repaint the screen's rows with them on every tick.
    const QRectF screen = AMPLayout::preview;
    // Together the two insets cover the screen except for 13-unit squares at its corners, where
    // halos are still repainted.
    for (const QRectF& inside : {screen.adjusted(13, 0, -13, 0), screen.adjusted(0, 13, 0, -13)})
        region -= windowRect(inside);
    return region + onPanel;
}

// Requests the repaint, then records the levels it will paint, so the next tick compares against
// them.
void ContentView::paintLights() {
    update(lightRegion());
    // The clock moves only on ticks, so whatever paints a light before the
    // next one paints it at these levels.
    for (ConsoleButton* button : keyCaps()) {
        if (button->isVisible() && glows(button))
            button->setPaintedLevels(button->lightLevels());
    }
}

// A zero-sized view or a non-positive scale paints nothing.
void ContentView::paintEvent(QPaintEvent* event) {
    const CanvasTransform& transform = m_context->transform();
    const double dpr = devicePixelRatioF();
    const QSize device(qRound(width() * dpr), qRound(height() * dpr));
    if (device.isEmpty() || transform.scale <= 0)
        return;

    QPainter painter(this);
    m_console->paint(painter, transform, size(), dpr);

    // The lettering key combines the theme key with the audio family and idle flag, so the cached
    // image follows exactly the inputs the lettering draws from, at the device size and ratio.
    const ConsoleLettering lettering{m_context->theme(), m_store.mode().isAudio(), m_idleStatus};
    painter.drawImage(QPointF(0, 0),
                      m_lettering.image(lettering.key(m_themeKey), device, dpr, [&](QPainter& p) {
                          // Combining with the painter's transform makes the lettering draw in
                          // canvas units.
                          p.setTransform(transform.matrix(), true);
                          lettering.paint(p);
                      }));

    // Key-caps under the buttons: their glow reaches past the buttons' frames.
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Replaces, rather than combines, the transform for the key caps, which paint in canvas units.
    painter.setTransform(transform.matrix());
    for (ConsoleButton* button : keyCaps()) {
        // Hidden keys and keys on the panel get no background here.
        if (!button->isVisible() || m_panel->isAncestorOf(button))
            continue;
        // Picks up key caps that appeared after buildControls; repeats are no-ops.
        connect(button, &ConsoleButton::backgroundChanged, this, &ContentView::keyCapChanged,
                Qt::UniqueConnection);
        // Paints only the key caps whose reach touches the dirty region.
        if (event->region().intersects(keyCapRect(button)))
            button->paintBackground(painter, canvasRectOf(button));
    }
}

// MARK: state

void ContentView::setPage(WorkspacePage page) {
    // Focus is sampled before anything changes, so the branches below know where the user came
    // from.
    if (m_page == page)
        return;
    const WorkspacePage left = m_page;
    m_page = page;
    QWidget* focus = QApplication::focusWidget();
    const bool focusInPanel = focus && m_panel->isAncestorOf(focus);
    const bool focusInConsole = focus && isAncestorOf(focus) && !focusInPanel;
    // Leaving the sites page forgets its search and tab.
    if (left == WorkspacePage::sites && m_sitesView)
        m_sitesView->deleteLater();
    if (page == WorkspacePage::download) {
        // Focus policies come back before the panel hides, so the page's own button can take focus
        // below.
        restoreConsoleFocus();
        m_panel->hide();
        // Back where the user left for the page.
        if (focusInPanel)
            (left == WorkspacePage::sites ? m_controls->sites() : m_controls->updates())
                ->setFocus(Qt::OtherFocusReason);
    } else {
        showPageView(page);
        m_panel->setPage(page);
        m_panel->show();
        m_panel->raise();
        parkConsoleFocus();
        // Focus moves to the back button only from the console or from nowhere; focus already on
        // the panel stays when switching pages.
        if (focusInConsole || !focus)
            m_panel->backButton()->setFocus(Qt::OtherFocusReason);
    }
    // The download-page flag is one of the console inputs.
    updateConsole();
    Q_EMIT pageChanged();
}

// Runs at most once per parking: each focusable widget outside the panel keeps its old policy in
// m_parked and is set to NoFocus, so Tab cannot reach the console behind the panel.
void ContentView::parkConsoleFocus() {
    if (!m_parked.isEmpty())
        return;
    for (QWidget* widget : findChildren<QWidget*>()) {
        if (widget->isWindow() || widget == m_panel || m_panel->isAncestorOf(widget) ||
            widget->focusPolicy() == Qt::NoFocus)
            continue;
        m_parked.append({widget, widget->focusPolicy()});
        widget->setFocusPolicy(Qt::NoFocus);
    }
}

// Widgets destroyed while parked are skipped; the list is emptied so the next park records anew.
void ContentView::restoreConsoleFocus() {
    for (const auto& [widget, policy] : std::as_const(m_parked)) {
        if (widget)
            widget->setFocusPolicy(policy);
    }
    m_parked.clear();
}

// Each page area gets a margin-free layout the first time it is shown.
void ContentView::showPageView(WorkspacePage page) {
    QWidget* area = m_panel->pageArea(page);
    if (!area->layout()) {
        auto* layout = new QVBoxLayout(area);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // The sites view is rebuilt on every visit, while the tools view is built once and kept.
    if (page == WorkspacePage::sites) {
        if (m_sitesView)
            delete m_sitesView;
        m_sitesView = new SupportedSitesView(m_catalog, {}, false, area);
        area->layout()->addWidget(m_sitesView);
    } else if (page == WorkspacePage::updates && !m_toolsView) {
        m_toolsView = new ToolsUpdatesView(m_updates, m_store, area);
        area->layout()->addWidget(m_toolsView);
        connect(m_toolsView, &ToolsUpdatesView::checkAppUpdatesRequested, this,
                &ContentView::checkAppUpdatesRequested);
    }
}

// The sheet deletes itself on close and is window-modal; finishing it, however it closes, calls
// the given setter with false. open() returns at once.
void ContentView::openSheet(QDialog* sheet, void (ContentView::*clear)(bool)) {
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    connect(sheet, &QDialog::finished, this, [this, clear] { (this->*clear)(false); });
    sheet->open();
}

void ContentView::setShowOptions(bool show) {
    if (m_showOptions == show)
        return;
    // The flag is set before close(), so the finished handler's re-entrant call with false returns
    // early.
    m_showOptions = show;
    if (show) {
        // Each showing builds a new sheet parented to the window.
        m_optionsSheet = new LoginOptionsSheet(m_store, window());
        openSheet(m_optionsSheet, &ContentView::setShowOptions);
    } else if (m_optionsSheet) {
        m_optionsSheet->close();
    }
    Q_EMIT showOptionsChanged();
}

void ContentView::setShowDetails(bool show) {
    if (m_showDetails == show)
        return;
    m_showDetails = show;
    if (show) {
        // Same pattern as the options sheet: a new sheet per showing, closed through the flag.
        m_detailsSheet = new DownloadDetailsSheet(m_store, window());
        openSheet(m_detailsSheet, &ContentView::setShowDetails);
    } else if (m_detailsSheet) {
        m_detailsSheet->close();
    }
    Q_EMIT showDetailsChanged();
}

void ContentView::setDownloadHover(bool hover) {
    if (m_downloadHover == hover)
        return;
    m_downloadHover = hover;
    Q_EMIT downloadHoverChanged();
}

// Nudge and link focus both light the link in the console inputs, so each change refreshes them.
void ContentView::setLinkNudge(bool nudge) {
    if (m_linkNudge == nudge)
        return;
    m_linkNudge = nudge;
    updateConsole();
    Q_EMIT linkNudgeChanged();
}

void ContentView::setLinkFocused(bool focused) {
    if (m_linkFocused == focused)
        return;
    m_linkFocused = focused;
    updateConsole();
    Q_EMIT linkFocusedChanged();
}

// Emits only on a real change, including a change between a key and no key.
void ContentView::setFocusedControl(const std::optional<QString>& key) {
    if (m_focusedControl == key)
        return;
    m_focusedControl = key;
    Q_EMIT focusedControlChanged();
}

void ContentView::updateFocus(QWidget* now) {
    std::optional<QString> key;
    // A key exists only for a button inside this view that has an object name.
    if (now && isAncestorOf(now) && qobject_cast<QAbstractButton*>(now) && !now->objectName().isEmpty())
        key = now->objectName();
    setFocusedControl(key);
}

void ContentView::updateDerived() {
    // Example: a single item with no result, no error, nothing busy or reading and the tools
    // available still counts as idle; a second item makes it not idle.
    const bool idle = !m_store.busy() && !m_store.reading() && m_store.items().size() <= 1 &&
                      !m_store.result() && !m_store.errorMessage() && m_store.toolsAvailable();
    if (idle != m_idleStatus) {
        m_idleStatus = idle;
        // The status strip shows only when not idle, and the idle tag's area is redrawn.
        m_status->setVisible(!idle);
        update(windowRect(AMPLayout::idleTag));
        updateConsole();
        Q_EMIT idleStatusChanged();
    }
    // A blank or whitespace-only link with waiting items turns the start key into a resume.
    const bool resumes = m_store.link().trimmed().isEmpty() && m_store.waiting() > 0;
    if (resumes != m_resumesQueue) {
        m_resumesQueue = resumes;
        m_controls->setResumesQueue(resumes);
        Q_EMIT resumesQueueChanged();
    }
}

void ContentView::updateConsole() {
    const bool downloadPage = m_page == WorkspacePage::download;
    // Progress counts only while busy; the link light counts only on the download page, and off
    // that page the console always reads as idle.
    const ElementConsole::Inputs inputs{m_context->theme(),
                                        m_animateLights,
                                        m_store.busy(),
                                        m_store.busy() ? m_store.progress() : std::nullopt,
                                        downloadPage,
                                        (m_linkFocused || m_linkNudge) && downloadPage,
                                        downloadPage ? m_idleStatus : true};
    // Identical inputs request no repaint at all.
    if (inputs == m_console->inputs())
        return;
    // A new theme repaints everything; any other change repaints only the console's lights.
    const bool newTheme = !(inputs.theme == m_console->inputs().theme);
    m_console->setInputs(inputs);
    // The console's light region covers every light that comes and goes with the inputs.
    if (newTheme)
        update();
    else
        update(consoleLights());
}

// MARK: animation

void ContentView::setAnimateLights(bool animate) {
    if (m_animateLights == animate)
        return;
    m_animateLights = animate;
    // The clock ticks exactly while the window's lights animate.
    if (animate && !m_clockUser) {
        LightClock::shared().start();
        m_clockUser = true;
    } else if (!animate && m_clockUser) {
        LightClock::shared().stop();
        m_clockUser = false;
    }
    m_context->setAnimate(animate);
    updateConsole();
    // Resting lights settle at their mean.
    paintLights();
    Q_EMIT animateLightsChanged();
}

void ContentView::updateAnimation() {
    const QWidget* top = window();
    // Lights animate only when motion is not reduced, the view is visible and its window is active
    // and not minimized.
    setAnimateLights(!m_motion->reduce() && isVisible() && top->isActiveWindow() && !top->isMinimized());
}

void ContentView::watchWindow() {
    QWidget* top = window();
    // When the top-level window changes, the filter moves from the old one to the new one; none is
    // installed when this view is its own window.
    if (top == m_watchedWindow)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = top;
    if (top != this)
        top->installEventFilter(this);
}

bool ContentView::eventFilter(QObject* watched, QEvent* event) {
    // State, activation and visibility changes of the watched window re-evaluate animation; every
    // event still passes on.
    if (watched == m_watchedWindow) {
        switch (event->type()) {
        case QEvent::WindowStateChange:
        case QEvent::ActivationChange:
        case QEvent::Show:
        case QEvent::Hide:
            updateAnimation();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool ContentView::event(QEvent* event) {
    // A new parent can mean a new top-level window to watch.
    if (event->type() == QEvent::ParentChange) {
        watchWindow();
        updateAnimation();
    }
    return QWidget::event(event);
}

void ContentView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Covers activation and state changes when this view is itself the window.
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::WindowStateChange)
        updateAnimation();
}

void ContentView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Showing may happen in a window not yet watched.
    watchWindow();
    updateAnimation();
}

void ContentView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateAnimation();
}

// MARK: actions

void ContentView::startOrNudge() {
    // Nothing happens while an engine update runs.
    if (m_updates.busy())
        return;
    if (m_store.canStart()) {
        m_store.start();
        return;
    }
    // Without a startable link, the link field is focused and lit; restarting the timer makes a
    // repeated press extend the nudge.
    focusLink();
    setLinkNudge(true);
    m_nudgeTimer.start();
}

void ContentView::focusLink() {
    // Switching to the download page first restores the link field's parked focus policy.
    setPage(WorkspacePage::download);
    m_controls->linkField()->setFocus(Qt::ShortcutFocusReason);
}

void ContentView::contextMenuEvent(QContextMenuEvent* event) {
    // A keyboard-opened menu appears under the focused control's bottom-left corner, or at this
    // view's top-left when focus is elsewhere.
    QPoint at = event->globalPos();
    // The Menu key opens it at the focused control, not wherever the pointer rests.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        QWidget* focus = QApplication::focusWidget();
        at = focus && isAncestorOf(focus) ? focus->mapToGlobal(QPoint(0, focus->height()))
                                          : mapToGlobal(QPoint(0, 0));
    }
    openContextMenu(at);
    event->accept();
}

void ContentView::openContextMenu(const QPoint& globalPos) {
    auto* menu = new QMenu(this);
    menu->setObjectName(u"skinMenu"_s);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Listeners may add their entries first; a separator divides them from the skin section only
    // if they did.
    Q_EMIT contextMenuAboutToShow(menu);
    if (!menu->isEmpty())
        menu->addSeparator();

    menu->addSection(tr("Skin"));
    auto* skins = new QActionGroup(menu);
    skins->setExclusive(true);
    for (const SkinEntry& entry : m_skins.entries()) {
        // A skin's name is the user's text: no mnemonics in it.
        QAction* action = menu->addAction(QString(entry.name).replace(u'&', u"&&"_s));
        action->setCheckable(true);
        action->setChecked(entry.id == m_skins.currentID());
        action->setData(entry.id);
        skins->addAction(action);
        // The id is captured by value, so each action selects its own skin.
        connect(action, &QAction::triggered, this, [this, id = entry.id] { m_skins.select(id, true); });
    }
    connect(menu->addAction(tr("Edit Skin Colours…")), &QAction::triggered, this,
            &ContentView::skinEditorRequested);
    connect(menu->addAction(tr("New Skin from Current…")), &QAction::triggered, this,
            &ContentView::newSkinRequested);
    menu->addSeparator();
    connect(menu->addAction(tr("Browser Login Options…")), &QAction::triggered, this,
            [this] { setShowOptions(true); });
    connect(menu->addAction(tr("Download Details…")), &QAction::triggered, this,
            [this] { setShowDetails(true); });
    menu->popup(globalPos);
}

void ContentView::dragEnterEvent(QDragEnterEvent* event) {
    // The drag is accepted only if it carries at least one web link.
    if (!webLinks(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void ContentView::dragMoveEvent(QDragMoveEvent* event) {
    if (!webLinks(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void ContentView::dropEvent(QDropEvent* event) {
    const QStringList links = webLinks(event->mimeData());
    if (links.isEmpty())
        return;
    event->acceptProposedAction();
    // Each web link is added in drop order; entries that are not web links were already dropped.
    for (const QString& link : links)
        m_store.add(link);
}
