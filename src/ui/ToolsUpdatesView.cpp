/*
 * Builds the scrollable tools page: an engine panel with version, status, error and update
 * actions, a panel describing the detected tools, and an application panel. Every label, button,
 * symbol, panel and layout is registered when it is created, with its size in canvas units. This
 * lets applyScale() resize them all from one factor, the view's width over the area's canvas
 * width. Store signals drive refreshEngine() and refreshPortability(). followConsole() finds the
 * nearest ContentView ancestor, after construction and on each parent change, and takes the
 * heading inks from its skin theme.
 */
#include "ui/ToolsUpdatesView.h"

#include "bridge/Toolchain.h"
#include "engine/EnginePaths.h"
#include "engine/EngineUpdateStore.h"
#include "platform/UpdateFeed.h"
#include "queue/DownloadStore.h"
#include "ui/CanvasText.h"
#include "ui/ConsoleContext.h"
#include "ui/ContentView.h"
#include "ui/DarkPalette.h"
#include "ui/PagePanel.h"
#include "ui/TWTheme.h"
#include "ui/ToolsMenuButton.h"
#include "ui/ToolsPanel.h"
#include "ui/ToolsPortability.h"
#include "ui/ToolsSpinner.h"
#include "ui/ToolsSymbol.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Sizes in canvas units; the page scales them with the console.
constexpr double kHeading = 34;
constexpr double kSubtitle = 18;
constexpr double kInstalled = 24;
constexpr double kTitle = 20;
constexpr double kBody = 17;
constexpr double kNote = 15;
constexpr double kSymbol = 30;
constexpr double kButtonHeight = 40;
constexpr double kSmallSymbol = 19;
constexpr double kRadius = 14;
constexpr double kGap = 10;
constexpr double kHeadingGap = 4;
// What the page area is wide, in canvas units, inside the panel's padding.
constexpr double kAreaWidth = 1280 - 2 * PagePanel::padding;

// The dark palette's active window text, the default ink for headings and labels.
QColor ink() {
    return DarkPalette::palette().color(QPalette::Active, QPalette::WindowText);
}

// The desktop's orange for failures, as on a dark background.
QColor orange() {
    return QColor::fromRgb(255, 159, 10);
}

// Changes only WindowText on a copy of the widget's palette, the role a QLabel paints its text
// with by default.
void setInk(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

} // namespace

// The view connects to both stores and calls them on every refresh, so both must outlive it.
ToolsUpdatesView::ToolsUpdatesView(EngineUpdateStore& updates, DownloadStore& downloads, QWidget* parent)
    : QWidget(parent)
    , m_updates(updates)
    , m_downloads(downloads) {
    setObjectName(u"toolsUpdatesView"_s);
    setPalette(DarkPalette::palette());
    // The view paints no background of its own; whatever lies behind it shows through.
    setAutoFillBackground(false);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"toolsScroll"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // A resizable widget tracks the viewport's width, so the labels wrap instead of scrolling
    // sideways. That is why horizontal scrolling is off.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);

    // Has no parent until setWidget() takes it below. The layouts and widgets built on it register
    // themselves through spaced() and the add helpers.
    m_column = new QWidget;
    auto* column = new QVBoxLayout(m_column);
    // Panels are spaced by the theme padding, and the column adds no margin of its own.
    spaced(column, TWTheme::padding, 0);

    auto* heading = new QVBoxLayout;
    spaced(heading, kHeadingGap, 0);
    // The labels are parented to the column and then placed in the heading layout, which joins the
    // column's layout below.
    m_heading = addLabel(m_column, u"heading"_s, kHeading, QFont::Bold, ink());
    m_heading->setText(tr("Tools & updates"));
    m_subtitle = addLabel(m_column, u"subtitle"_s, kSubtitle, QFont::Normal, TWTheme::quiet());
    m_subtitle->setText(tr("A fresh download engine. The same app."));
    heading->addWidget(m_heading);
    heading->addWidget(m_subtitle);
    column->addLayout(heading);

    column->addWidget(buildEngine());
    column->addWidget(buildPortability());
    column->addWidget(buildApplication());
    column->addStretch(1);
    // setWidget() switches the column's background filling on, so the call that switches it off
    // again must come after this line.
    m_scroll->setWidget(m_column);
    // The scroll area fills what it holds; the console's plate shows through instead.
    m_column->setAutoFillBackground(false);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);

    // Any of these six signals rebuilds the whole engine panel. refreshEngine() reads every value
    // fresh, so the order or repetition of signals does not matter.
    for (auto changed : {&EngineUpdateStore::versionChanged, &EngineUpdateStore::latestChanged,
                         &EngineUpdateStore::availableChanged, &EngineUpdateStore::busyChanged,
                         &EngineUpdateStore::statusChanged, &EngineUpdateStore::errorMessageChanged})
        connect(&m_updates, changed, this, &ToolsUpdatesView::refreshEngine);
    // A download starting or ending enables or disables the engine actions and shows or hides the
    // wait note.
    connect(&m_downloads, &DownloadStore::busyChanged, this, &ToolsUpdatesView::refreshEngine);
    // A run may have changed the engine in use; detection follows the tools.
    connect(&m_updates, &EngineUpdateStore::versionChanged, this, &ToolsUpdatesView::refreshPortability);
    // Detection runs again only when a run ends, not when it starts.
    connect(&m_updates, &EngineUpdateStore::busyChanged, this, [this] {
        if (!m_updates.busy())
            refreshPortability();
    });
    connect(&m_downloads, &DownloadStore::toolsAvailableChanged, this, &ToolsUpdatesView::refreshPortability);

    refreshEngine();
    refreshPortability();
    followConsole();
    // Runs last, so that every widget registered by the build calls above gets its font, size and
    // spacing.
    applyScale();
}

double ToolsUpdatesView::scale() const {
    // A width of zero falls back to 1. A view half the area's width gets 0.5, so the 34-unit
    // heading is drawn at 17 px.
    return width() > 0 ? width() / kAreaWidth : 1.0;
}

// Like addSymbol and addLabel, this only records the layout; the margin is later applied to all
// four sides. applyScale() does the resizing, and it returns early while the factor is unchanged.
// Anything registered after a scaling therefore stays unscaled until the width changes.
QBoxLayout* ToolsUpdatesView::spaced(QBoxLayout* layout, double spacing, double margin) {
    m_spaced.append({layout, spacing, margin});
    return layout;
}

ToolsSymbol* ToolsUpdatesView::addSymbol(QWidget* parent, const QString& name, const QColor& color,
                                         double size) {
    auto* symbol = new ToolsSymbol(name, color, parent);
    // The size is kept in canvas units, and the pixel size is set by applyScale().
    m_symbols.append({symbol, size});
    return symbol;
}

QLabel* ToolsUpdatesView::addLabel(QWidget* parent, const QString& name, double size, QFont::Weight weight,
                                   const QColor& color) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // Texts come from the stores and the updater: never read them as markup.
    label->setTextFormat(Qt::PlainText);
    // Every label wraps by default. The one-line update-available text turns wrapping off
    // afterwards.
    label->setWordWrap(true);
    setInk(label, color);
    m_sized.append({label, size, weight});
    return label;
}

QPushButton* ToolsUpdatesView::addButton(QWidget* parent, const QString& name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // The accessible name is set only here. Code that later changes the text must set the name
    // again, as refreshEngine() does for the install button.
    button->setAccessibleName(text);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::StrongFocus);
    // Every button uses the body size at medium weight, and applyScale() also gives each one a
    // minimum height.
    m_sized.append({button, kBody, QFont::Medium});
    return button;
}

// Builds the engine panel from top to bottom: installed version, update-available row, latest
// version, spinner with status, error, the action buttons, then the two notes. Only the widgets
// refreshEngine() changes are kept in members.
ToolsPanel* ToolsUpdatesView::buildEngine() {
    auto* panel = new ToolsPanel(m_column);
    panel->setObjectName(u"enginePanel"_s);
    m_panels.append(panel);
    auto* layout = new QVBoxLayout(panel);
    // The panel's inner margin is the theme padding, in canvas units like the spacing.
    spaced(layout, kGap, TWTheme::padding);

    m_installed = addLabel(panel, u"installed"_s, kInstalled, QFont::DemiBold, ink());
    layout->addWidget(m_installed);

    m_availableRow = new QWidget(panel);
    m_availableRow->setObjectName(u"updateAvailable"_s);
    auto* available = new QHBoxLayout(m_availableRow);
    available->setContentsMargins(0, 0, 0, 0);
    spaced(available, kGap / 2, 0);
    ToolsSymbol* sync =
        addSymbol(m_availableRow, u"arrow.triangle.2.circlepath"_s, TWTheme::signal(), kSmallSymbol);
    QLabel* availableText =
        addLabel(m_availableRow, u"updateAvailableText"_s, kBody, QFont::DemiBold, TWTheme::signal());
    availableText->setText(tr("Update available"));
    // Kept on one line so the symbol and the text stay side by side.
    availableText->setWordWrap(false);
    available->addWidget(sync);
    available->addWidget(availableText);
    available->addStretch(1);
    layout->addWidget(m_availableRow);

    m_latest = addLabel(panel, u"latest"_s, kBody, QFont::Normal, TWTheme::quiet());
    layout->addWidget(m_latest);

    auto* statusRow = new QHBoxLayout;
    spaced(statusRow, kGap * 0.8, 0);
    m_spinner = new ToolsSpinner(panel);
    m_spinner->setObjectName(u"spinner"_s);
    m_spinner->setColor(TWTheme::quiet());
    m_status = addLabel(panel, u"status"_s, kBody, QFont::Normal, ink());
    statusRow->addWidget(m_spinner, 0, Qt::AlignVCenter);
    statusRow->addWidget(m_status, 1);
    layout->addLayout(statusRow);

    m_error = addLabel(panel, u"error"_s, kBody, QFont::Normal, orange());
    // The error text can be selected with the mouse, so it can be copied.
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    spaced(buttons, kGap, 0);
    m_check = addButton(panel, u"checkUpdates"_s, tr("Check for updates"));
    // Each action passes a command word to run(): check, install, rollback or bundled. The stop
    // button calls cancel() instead.
    connect(m_check, &QPushButton::clicked, this, [this] { m_updates.run(u"check"_s); });
    m_install = addButton(panel, u"installEngine"_s, tr("Reinstall"));
    connect(m_install, &QPushButton::clicked, this, [this] { m_updates.run(u"install"_s); });
    // Not built by addButton, so it is registered by hand below with the same size, weight, focus
    // policy and accessible name.
    m_restore = new ToolsMenuButton(tr("Restore download engine"), panel);
    m_restore->setObjectName(u"restoreEngine"_s);
    m_restore->setAccessibleName(m_restore->text());
    m_restore->setFocusPolicy(Qt::StrongFocus);
    m_sized.append({m_restore, kBody, QFont::Medium});
    QMenu* menu = m_restore->popupMenu();
    // The menu is a popup window and does not inherit the view's palette by default, so it gets
    // the dark palette here.
    menu->setPalette(DarkPalette::palette());
    menu->setAccessibleName(m_restore->text());
    QAction* previous = menu->addAction(tr("Previous version"));
    previous->setObjectName(u"restorePrevious"_s);
    connect(previous, &QAction::triggered, this, [this] { m_updates.run(u"rollback"_s); });
    QAction* bundled = menu->addAction(tr("Bundled version"));
    bundled->setObjectName(u"restoreBundled"_s);
    connect(bundled, &QAction::triggered, this, [this] { m_updates.run(u"bundled"_s); });
    m_stop = addButton(panel, u"stopUpdate"_s, tr("Stop update"));
    connect(m_stop, &QPushButton::clicked, this, [this] { m_updates.cancel(); });
    buttons->addWidget(m_check);
    buttons->addWidget(m_install);
    buttons->addWidget(m_restore);
    buttons->addWidget(m_stop);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    // Shown only while a download runs; refreshEngine() toggles it.
    m_waitNote = addLabel(panel, u"downloadNote"_s, kNote, QFont::Normal, TWTheme::quiet());
    m_waitNote->setText(tr("Wait for the active download to finish."));
    layout->addWidget(m_waitNote);

    QLabel* verification = addLabel(panel, u"verificationNote"_s, kNote, QFont::Normal, TWTheme::quiet());
    verification->setText(tr("Updates come directly from the official package source. The app "
                             "verifies "
                             "SHA-256, tests the engine and retains the previous version."));
    layout->addWidget(verification);
    return panel;
}

ToolsPanel* ToolsUpdatesView::buildPortability() {
    auto* panel = new ToolsPanel(m_column);
    panel->setObjectName(u"portabilityPanel"_s);
    m_panels.append(panel);
    auto* row = new QHBoxLayout(panel);
    spaced(row, kGap * 1.4, TWTheme::padding);
    ToolsSymbol* symbol = addSymbol(panel, u"laptopcomputer"_s, TWTheme::quiet(), kSymbol);
    auto* texts = new QVBoxLayout;
    spaced(texts, kHeadingGap, 0);
    m_portabilityTitle = addLabel(panel, u"portabilityTitle"_s, kTitle, QFont::DemiBold, ink());
    m_portabilityText = addLabel(panel, u"portabilityText"_s, kBody, QFont::Normal, TWTheme::quiet());
    // Paths are worth copying.
    m_portabilityText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(m_portabilityTitle);
    texts->addWidget(m_portabilityText);
    row->addWidget(symbol, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    return panel;
}

ToolsPanel* ToolsUpdatesView::buildApplication() {
    auto* panel = new ToolsPanel(m_column);
    panel->setObjectName(u"applicationPanel"_s);
    m_panels.append(panel);
    auto* row = new QHBoxLayout(panel);
    spaced(row, kGap * 1.4, TWTheme::padding);
    ToolsSymbol* symbol = addSymbol(panel, u"app.badge"_s, TWTheme::signal(), kSymbol);
    auto* texts = new QVBoxLayout;
    spaced(texts, kHeadingGap, 0);
    QLabel* name = addLabel(panel, u"applicationName"_s, kTitle, QFont::DemiBold, ink());
    name->setText(u"Tapewell"_s);
    QLabel* version = addLabel(panel, u"applicationVersion"_s, kBody, QFont::Normal, TWTheme::quiet());
    // The choice depends only on whether UpdateFeed::address() is empty. The version macro must be
    // a string literal so that QStringLiteral accepts it.
    version->setText(
        UpdateFeed::address().isEmpty()
            ? tr("Version %1 · new versions come with your package manager")
                  .arg(QStringLiteral(TAPEWELL_VERSION))
            : tr("Version %1 · checks for a new version once a day").arg(QStringLiteral(TAPEWELL_VERSION)));
    texts->addWidget(name);
    texts->addWidget(version);
    QPushButton* check = addButton(panel, u"checkAppUpdates"_s, tr("Check for app updates"));
    // The view only passes the click on. Checking for application updates is left to whatever
    // connects to checkAppUpdatesRequested.
    connect(check, &QPushButton::clicked, this, &ToolsUpdatesView::checkAppUpdatesRequested);
    row->addWidget(symbol, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    row->addWidget(check, 0, Qt::AlignVCenter);
    return panel;
}

// Reads every value from the stores and sets the whole engine panel at once, so it can be called
// on any change, in any order.
void ToolsUpdatesView::refreshEngine() {
    const bool busy = m_updates.busy();
    const bool downloading = m_downloads.busy();
    // Focus is read before any widget is hidden, because hiding the focused button moves focus
    // elsewhere and the check at the end would miss it.
    QWidget* focused = focusWidget();
    const bool engineFocus =
        focused && (focused == m_check || focused == m_install || focused == m_restore || focused == m_stop);

    m_installed->setText(tr("Installed: %1").arg(m_updates.version()));
    m_availableRow->setVisible(m_updates.available());
    m_latest->setVisible(m_updates.latest().has_value());
    // The text is set even when the label is hidden, with an empty version when there is none.
    m_latest->setText(tr("Latest version: %1").arg(m_updates.latest().value_or(QString())));
    m_spinner->setVisible(busy);
    m_spinner->setSpinning(busy);
    m_status->setText(m_updates.status());
    m_error->setVisible(m_updates.errorMessage().has_value());
    m_error->setText(m_updates.errorMessage().value_or(QString()));

    const QString install = m_updates.available() ? tr("Update yt-dlp") : tr("Reinstall");
    m_install->setText(install);
    m_install->setAccessibleName(install);
    // While the updater runs, stopping it is the one thing to do.
    for (QWidget* action : {static_cast<QWidget*>(m_check), static_cast<QWidget*>(m_install),
                            static_cast<QWidget*>(m_restore)}) {
        // Busy hides these three actions, while a running download only disables them. Both can
        // hold at once, leaving the buttons hidden and disabled.
        action->setVisible(!busy);
        // The running download uses the engine.
        action->setEnabled(!downloading);
    }
    m_stop->setVisible(busy);
    m_waitNote->setVisible(downloading);

    // Keep the keyboard on the engine's buttons when one replaces another.
    if (engineFocus && !focused->isVisibleTo(this)) {
        QWidget* next = busy ? static_cast<QWidget*>(m_stop) : static_cast<QWidget*>(m_check);
        if (next->isEnabled())
            next->setFocus(Qt::OtherFocusReason);
    }
}

void ToolsUpdatesView::refreshPortability() {
    // Detection runs afresh on each call. The updater's engine counts as selected whenever
    // EnginePaths reports an active root.
    const ToolsPortability portability = ToolsPortability::describe(Toolchain::detect(), m_updates.version(),
                                                                    EnginePaths::activeRoot().has_value());
    m_portabilityTitle->setText(portability.title);
    // The lines are joined with newlines into one wrapped plain-text label.
    m_portabilityText->setText(portability.lines.join(u'\n'));
}

void ToolsUpdatesView::applyScale() {
    const double factor = scale();
    // Returns when the factor is within qFuzzyCompare of the last one applied, so repeated resizes
    // at the same width do nothing.
    if (qFuzzyCompare(factor, m_appliedScale))
        return;
    m_appliedScale = factor;
    const auto scaled = [factor](double size) { return static_cast<int>(std::lround(size * factor)); };
    for (const Sized& sized : std::as_const(m_sized)) {
        // Every size is rounded to whole pixels and kept at or above minimumPixelSize, so small
        // windows keep readable text.
        const int pixelSize = std::max(minimumPixelSize, scaled(sized.size));
        sized.widget->setFont(CanvasText::font(pixelSize, sized.weight));
        // Buttons keep a comfortable target however small their text gets.
        if (qobject_cast<QAbstractButton*>(sized.widget))
            sized.widget->setMinimumHeight(std::max(pixelSize + 12, scaled(kButtonHeight)));
    }
    // The popup menu is not in m_sized, so its font is set here, at the body size.
    m_restore->popupMenu()->setFont(CanvasText::font(std::max(minimumPixelSize, scaled(kBody))));
    for (const SizedSymbol& symbol : std::as_const(m_symbols))
        symbol.symbol->setPixelSize(std::max(minimumPixelSize, scaled(symbol.size)));
    // The spinner follows the body text size, so it stays level with the status line.
    m_spinner->setDiameter(std::max(minimumPixelSize, scaled(kBody)));
    for (ToolsPanel* panel : std::as_const(m_panels))
        panel->setRadius(kRadius * factor);
    for (const Spaced& spaced : std::as_const(m_spaced)) {
        spaced.layout->setSpacing(scaled(spaced.spacing));
        const int margin = scaled(spaced.margin);
        // One scaled margin is used for all four sides.
        spaced.layout->setContentsMargins(margin, margin, margin, margin);
    }
}

// Walks up the parents to the nearest ContentView and stops if it is the one already followed.
// Otherwise it drops every connection from the old console's context to this view, connects the
// new context's themeChanged, and reapplies the inks.
void ToolsUpdatesView::followConsole() {
    ContentView* console = nullptr;
    for (QWidget* widget = parentWidget(); widget && !console; widget = widget->parentWidget())
        console = qobject_cast<ContentView*>(widget);
    if (console == m_console)
        return;
    if (m_console)
        disconnect(m_console->context(), nullptr, this, nullptr);
    m_console = console;
    if (m_console)
        connect(m_console->context(), &ConsoleContext::themeChanged, this, &ToolsUpdatesView::applyInk);
    applyInk();
}

void ToolsUpdatesView::applyInk() {
    // The heading stands on the console's plate, so it takes the skin's own inks.
    if (m_console) {
        const SkinTheme& theme = m_console->context()->theme();
        setInk(m_heading, theme.color(u"label"_s));
        setInk(m_subtitle, theme.color(u"inkQuiet"_s));
    } else {
        // Without a console ancestor, the heading falls back to the page's own dark inks.
        setInk(m_heading, ink());
        setInk(m_subtitle, TWTheme::quiet());
    }
}

bool ToolsUpdatesView::event(QEvent* event) {
    // ParentChange arrives after this view is reparented, so followConsole() sees the new
    // ancestors. A reparenting of an ancestor higher up sends no event here and is not followed.
    if (event->type() == QEvent::ParentChange)
        followConsole();
    return QWidget::event(event);
}

void ToolsUpdatesView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Reapplies the scale on each resize; applyScale() returns early if the width-derived factor
    // has not changed.
    applyScale();
}

void ToolsUpdatesView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The user may have installed or removed tools since the last visit.
    refreshPortability();
}
