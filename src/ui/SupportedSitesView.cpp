/*
 * Runs the sites page: a header (title, subtitle, search field, two tabs) above four pages that
 * share one rectangle, namely the popular list, its "nothing found" message, the complete
 * extractor list with its header and note, and the catalogue failure message. One search string
 * goes to the field and to both models, so whichever tab is chosen already shows filtered rows.
 * updatePages shows exactly one of the four pages, chosen from m_showAll, the popular model's row
 * count and the catalogue's load error. Sizes follow the widget's width: resizeEvent runs
 * applyScale, which sets fonts and child scales, and then layoutChildren, which places everything
 * from the top down and does nothing while no scale has been set.
 */
#include "ui/SupportedSitesView.h"

#include "catalogue/PlatformCatalog.h"
#include "ui/DarkPalette.h"
#include "ui/ExtractorListModel.h"
#include "ui/ExtractorRowDelegate.h"
#include "ui/SiteButton.h"
#include "ui/SiteListModel.h"
#include "ui/SitePageMetrics.h"
#include "ui/SiteRowDelegate.h"
#include "ui/SiteSearchField.h"
#include "ui/Symbols.h"
#include "ui/TWTheme.h"
#include "ui/UiLog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Design sizes in canvas units; applyScale and layoutChildren turn them into pixels through
// SitePageMetrics with m_scale.
constexpr double kPadding = 24;
constexpr double kRadius = 14;
constexpr double kTitleSize = 28;
constexpr double kSubtitleSize = 15;
constexpr double kHeaderSize = 14;
constexpr double kNoteSize = 13;
constexpr double kMessageSize = 17;
constexpr double kErrorTextSize = 14;
constexpr double kErrorSymbol = 40;
constexpr double kTabGap = 8;
// Row texts start this far into a list; the lines above them line up with it.
constexpr double kRowText = 12;

// The lists' scroll indicator: a thin light bar that stays out of the rows' way.
const QString scrollBarStyle =
    u"QScrollBar:vertical { background: transparent; width: 9px; margin: 4px 2px 4px 0; }"
    u"QScrollBar::handle:vertical { background: rgba(255, 255, 255, 64);"
    u" border-radius: 3px; min-height: 28px; }"
    u"QScrollBar::handle:vertical:hover { background: rgba(255, 255, 255, 110); }"
    u"QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
    u"QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"_s;

// When ink is given, only the WindowText role is replaced, so the label keeps the other colours of
// the palette it starts with.
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text = {},
                  std::optional<QColor> ink = std::nullopt) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // Catalogue texts are shown as they are, never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    if (ink) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, *ink);
        label->setPalette(palette);
    }
    return label;
}

// The rows only show and open links, so selection and editing are off. Mouse tracking sends the
// viewport MouseMove events without a pressed button, which the cursor handling in eventFilter
// needs. The backgrounds are not filled, so the rounded surface from paintEvent shows through.
QListView* makeList(QWidget* parent, const QString& name, const QString& accessibleName) {
    auto* list = new QListView(parent);
    list->setObjectName(name);
    list->setAccessibleName(accessibleName);
    list->setUniformItemSizes(true);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setMouseTracking(true);
    list->viewport()->setAttribute(Qt::WA_Hover);
    list->setAutoFillBackground(false);
    list->viewport()->setAutoFillBackground(false);
    list->verticalScrollBar()->setStyleSheet(scrollBarStyle);
    return list;
}

// A symbol as a picture, so that assistive technology does not read out its ligature.
QPixmap symbolPicture(const QString& symbol, double pixels, const QColor& ink, double dpr) {
    // The square is 1.2 times the glyph size, rounded up: 40 pixels gives a side of 48. At a
    // device pixel ratio of 2 the pixmap holds 96×96 device pixels but lays out as 48×48.
    const int side = static_cast<int>(std::ceil(pixels * 1.2));
    QPixmap picture(QSize(side, side) * dpr);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setFont(Symbols::font(pixels));
    painter.setPen(ink);
    painter.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, Symbols::ligature(symbol));
    return picture;
}

// The default LinkOpener; its false result lets openSite log that nothing opened the page.
bool openInBrowser(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

} // namespace

// m_search and m_showAll are set here before any child is built, because buildPopular and
// buildComplete hand m_search to the models and the tabs take their checked state from m_showAll.
SupportedSitesView::SupportedSitesView(PlatformCatalog& catalog, const QString& initialSearch,
                                       bool initialShowAll, QWidget* parent)
    : QWidget(parent)
    , m_catalog(catalog)
    , m_search(initialSearch)
    , m_showAll(initialShowAll)
    , m_open(openInBrowser) {
    setObjectName(u"sitesView"_s);
    setAccessibleName(tr("Supported sites"));
    // The page's own dark ground, painted below: the skin's plate around it may be light.
    setPalette(DarkPalette::palette());
    // The rounded plate drawn in paintEvent is the only ground, so the corners outside its radius
    // stay transparent.
    setAutoFillBackground(false);

    // Built in reading order, which is also the keyboard's.
    m_title = makeLabel(this, u"sites-title"_s, tr("Supported sites"));
    m_subtitle = makeLabel(this, u"sites-subtitle"_s, tr("Video platforms, music sources and more."),
                           TWTheme::quiet());
    m_field = new SiteSearchField(this);
    m_field->setText(initialSearch);

    m_popularTab = new SiteButton(SiteButton::Kind::tab, tr("Popular"), this);
    m_popularTab->setObjectName(u"sites-tab-popular"_s);
    m_allTab = new SiteButton(SiteButton::Kind::tab, tr("Complete list"), this);
    m_allTab->setObjectName(u"sites-tab-all"_s);
    // Not an exclusive button group: that would let Tab reach only the selected tab.
    m_popularTab->setChecked(!m_showAll);
    m_allTab->setChecked(m_showAll);
    connect(m_popularTab, &QAbstractButton::clicked, this, [this] { setShowAll(false); });
    connect(m_allTab, &QAbstractButton::clicked, this, [this] { setShowAll(true); });
    // The view filters the tabs' key presses so that Left and Right switch pages (see
    // eventFilter).
    m_popularTab->installEventFilter(this);
    m_allTab->installEventFilter(this);

    // Creation order sets the children's default focus order, so the popular page comes before the
    // complete one.
    buildPopular();
    buildComplete();

    connect(m_field, &SiteSearchField::textChanged, this, &SupportedSitesView::setSearch);
    // An engine update brings its own catalogue: the page follows without a restart.
    connect(&m_catalog, &PlatformCatalog::extractorsChanged, this, &SupportedSitesView::updateHeader);
    connect(&m_catalog, &PlatformCatalog::engineVersionChanged, this, &SupportedSitesView::updateHeader);
    // A load error decides between the complete list and the failure message, so the page is
    // chosen again as well as the header being refreshed.
    connect(&m_catalog, &PlatformCatalog::loadErrorChanged, this, [this] {
        updateHeader();
        updatePages();
    });
    // focusChanged covers the whole application; updateFocusedControl keeps only the three
    // controls it names.
    connect(qApp, &QApplication::focusChanged, this, &SupportedSitesView::updateFocusedControl);

    // Before the first resize, updateHeader's call to layoutChildren returns early because m_scale
    // is still 0; resizeEvent does the first real layout.
    updateHeader();
    updatePages();
    applyScale();
}

SupportedSitesView::~SupportedSitesView() {
    // QWidget's destructor still moves focus among the children: nothing of
    // theirs may reach this half-destroyed view.
    disconnect(qApp, nullptr, this, nullptr);
    // disconnect(this) on each child drops every connection from that child to this view,
    // including the tab clicks and the field's textChanged.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
}

void SupportedSitesView::buildPopular() {
    m_sites = new SiteListModel(this);
    m_sites->setSearch(m_search);
    m_siteRows = new SiteRowDelegate(this);
    m_popularList = makeList(this, u"sites-popular-list"_s, tr("Popular sources"));
    m_popularList->setModel(m_sites);
    m_popularList->setItemDelegate(m_siteRows);
    m_popularList->installEventFilter(this);
    m_popularList->viewport()->installEventFilter(this);
    // clicked carries the row under the pointer; openSite does nothing for rows that have no valid
    // home URL.
    connect(m_popularList, &QAbstractItemView::clicked, this, &SupportedSitesView::openSite);

    m_popularEmpty = new QWidget(this);
    m_popularEmpty->setObjectName(u"sites-popular-empty"_s);
    m_emptyMessage = makeLabel(m_popularEmpty, u"sites-empty-message"_s, tr("No popular source found"));
    m_emptyMessage->setAlignment(Qt::AlignCenter);
    m_searchAll = new SiteButton(SiteButton::Kind::action, tr("Search the complete list"), m_popularEmpty);
    m_searchAll->setObjectName(u"sites-search-all"_s);
    connect(m_searchAll, &QAbstractButton::clicked, this, [this] {
        // Focus is read before setShowAll, because hiding m_popularEmpty takes the focus away from
        // the button.
        const bool keyboard = m_searchAll->hasFocus();
        setShowAll(true);
        // The button has gone with the message; the keyboard goes on to what it asked for.
        if (keyboard) {
            // The complete list gets the focus only when it is the page shown and has rows; after
            // a load error, or when nothing matches, the "Complete list" tab gets it.
            QWidget* next = m_complete->isVisible() && m_extractors->rowCount() > 0
                                ? m_completeList
                                : static_cast<QWidget*>(m_allTab);
            next->setFocus(Qt::OtherFocusReason);
        }
    });
}

// m_complete and m_unavailable are both children of the view and get the same rectangle in
// layoutChildren; updatePages shows at most one of them.
void SupportedSitesView::buildComplete() {
    m_extractors = new ExtractorListModel(m_catalog, this);
    m_extractors->setSearch(m_search);
    m_extractorRows = new ExtractorRowDelegate(this);

    m_complete = new QWidget(this);
    m_complete->setObjectName(u"sites-complete"_s);
    m_header = makeLabel(m_complete, u"sites-header"_s);
    m_note =
        makeLabel(m_complete, u"sites-note"_s,
                  tr("An extractor recognises a site or link type. Some sources require a login or may be "
                     "temporarily unavailable."),
                  TWTheme::quiet());
    m_note->setWordWrap(true);
    m_completeList = makeList(m_complete, u"sites-complete-list"_s, tr("Complete list of extractors"));
    m_completeList->setModel(m_extractors);
    m_completeList->setItemDelegate(m_extractorRows);

    m_unavailable = new QWidget(this);
    m_unavailable->setObjectName(u"sites-unavailable"_s);
    m_errorSymbol = makeLabel(m_unavailable, u"sites-error-symbol"_s);
    m_errorSymbol->setAlignment(Qt::AlignCenter);
    m_errorTitle = makeLabel(m_unavailable, u"sites-error-title"_s, tr("Could not load the list"));
    m_errorTitle->setAlignment(Qt::AlignCenter);
    m_errorText = makeLabel(m_unavailable, u"sites-error-text"_s, {}, TWTheme::quiet());
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
}

// The equality check ends a round trip: if the field reports the text that setText sets here, the
// second call returns at once.
void SupportedSitesView::setSearch(const QString& search) {
    if (m_search == search)
        return;
    m_search = search;
    m_field->setText(search);
    // Both models take the filter even though only one is shown, so switching tabs needs no new
    // filtering.
    m_sites->setSearch(search);
    m_extractors->setSearch(search);
    updatePages();
    Q_EMIT searchChanged();
}

// The arrow keys, the tab clicks and the "Search the complete list" button all come here;
// showAllChanged is emitted only when the value really changes.
void SupportedSitesView::setShowAll(bool showAll) {
    // A click on the selected tab has unchecked it: it stays selected.
    m_popularTab->setChecked(!showAll);
    m_allTab->setChecked(showAll);
    if (m_showAll == showAll)
        return;
    m_showAll = showAll;
    updatePages();
    Q_EMIT showAllChanged();
}

void SupportedSitesView::setLinkOpener(LinkOpener opener) {
    m_open = std::move(opener);
}

// For example, on the popular tab a search that matches nothing gives a row count of 0, so the
// empty message is shown. On the complete tab a load error shows the failure page whatever the
// rows. Every other page is hidden first, so exactly one stays visible.
void SupportedSitesView::updatePages() {
    QWidget* shown = nullptr;
    if (!m_showAll)
        shown = m_sites->rowCount() > 0 ? static_cast<QWidget*>(m_popularList) : m_popularEmpty;
    else
        shown = m_catalog.loadError() ? m_unavailable : m_complete;
    for (QWidget* page : {static_cast<QWidget*>(m_popularList), m_popularEmpty, m_complete, m_unavailable}) {
        if (page != shown)
            page->hide();
    }
    shown->show();
}

// The count is formatted with the current locale's grouping, so 1834 reads "1,834" in an English
// locale. The error text is empty when there is no error. The layout runs again because the
// wrapped heights may change.
void SupportedSitesView::updateHeader() {
    const QLocale locale;
    m_header->setText(tr("%1 built-in extractors · yt-dlp %2")
                          .arg(locale.toString(static_cast<qlonglong>(m_catalog.extractors().size())),
                               m_catalog.engineVersion()));
    m_errorText->setText(m_catalog.loadError().value_or(QString()));
    layoutChildren();
}

// Focus in the search field lands on its inner line edit, which is why that is the widget
// compared. Any other focus leaves key empty, and comparing the two optionals emits only on a real
// change, including when the focus leaves all three.
void SupportedSitesView::updateFocusedControl() {
    const QWidget* focus = QApplication::focusWidget();
    std::optional<QString> key;
    if (focus == m_field->lineEdit())
        key = u"search"_s;
    else if (focus == m_popularTab)
        key = u"popular"_s;
    else if (focus == m_allTab)
        key = u"all"_s;
    if (key == m_focusedControl)
        return;
    m_focusedControl = key;
    Q_EMIT focusedControlChanged();
}

// Rows without a valid home URL do nothing. An unset opener, or one that returns false, is only
// logged.
void SupportedSitesView::openSite(const QModelIndex& index) {
    if (!index.isValid())
        return;
    const QUrl home = index.data(SiteListModel::HomeRole).toUrl();
    if (!home.isValid())
        return;
    if (!m_open || !m_open(home))
        qCInfo(lcUi) << "no browser opened" << home.toString();
}

// MARK: scale and layout

void SupportedSitesView::applyScale() {
    // The scale is the width over the design width, so a widget half the design width gives 0.5. A
    // zero width gives 0 and returns, which keeps layoutChildren idle. An unchanged scale, as on a
    // resize of the height only, skips rebuilding the fonts and the symbol picture.
    const double scale = width() / SitePageMetrics::width;
    if (scale <= 0 || scale == m_scale)
        return;
    m_scale = scale;
    m_title->setFont(SitePageMetrics::font(kTitleSize, scale, QFont::Bold));
    m_subtitle->setFont(SitePageMetrics::font(kSubtitleSize, scale));
    m_header->setFont(SitePageMetrics::font(kHeaderSize, scale, QFont::DemiBold));
    m_note->setFont(SitePageMetrics::font(kNoteSize, scale));
    m_emptyMessage->setFont(SitePageMetrics::font(kMessageSize, scale, QFont::DemiBold));
    m_errorTitle->setFont(SitePageMetrics::font(kMessageSize, scale, QFont::DemiBold));
    m_errorText->setFont(SitePageMetrics::font(kErrorTextSize, scale));
    // The symbol never drops below SitePageMetrics::minimumPixels, however small the scale.
    m_errorSymbol->setPixmap(symbolPicture(u"exclamationmark.circle"_s,
                                           std::max(kErrorSymbol * scale, SitePageMetrics::minimumPixels),
                                           TWTheme::quiet(), devicePixelRatioF()));
    m_field->setScale(scale);
    for (SiteButton* button : {m_popularTab, m_allTab, m_searchAll})
        button->setScale(scale);
    m_siteRows->setScale(scale);
    m_extractorRows->setScale(scale);
}

// y moves down the page as each row is placed; the four pages then share whatever rectangle is
// left below the tabs.
void SupportedSitesView::layoutChildren() {
    if (m_scale <= 0)
        return;
    const double s = m_scale;
    auto px = [s](double units) { return SitePageMetrics::pixels(units, s); };
    const int pad = px(kPadding);
    const int width = std::max(0, this->width() - 2 * pad);
    int y = pad;

    const int title = m_title->sizeHint().height();
    m_title->setGeometry(pad, y, width, title);
    y += title + px(2);
    const int subtitle = m_subtitle->sizeHint().height();
    m_subtitle->setGeometry(pad, y, width, subtitle);
    y += subtitle + px(20);

    const int field = m_field->sizeHint().height();
    m_field->setGeometry(pad, y, width, field);
    y += field + px(14);

    // The tabs sit side by side at their hinted widths; the row is as tall as the taller one.
    int x = pad;
    int tabs = 0;
    for (SiteButton* tab : {m_popularTab, m_allTab}) {
        const QSize hint = tab->sizeHint();
        tab->setGeometry(x, y, hint.width(), hint.height());
        x += hint.width() + px(kTabGap);
        tabs = std::max(tabs, hint.height());
    }
    y += tabs + px(12);

    // The pages run from below the tabs to 12 units above the bottom, and their height is clamped
    // to 0 when the widget is too short.
    const QRect pages(pad, y, width, std::max(0, height() - y - px(12)));
    m_popularList->setGeometry(pages);
    m_popularEmpty->setGeometry(pages);
    m_complete->setGeometry(pages);
    m_unavailable->setGeometry(pages);

    // Nothing popular matches: the message and the way on, a little above the middle.
    {
        const int message = m_emptyMessage->sizeHint().height();
        const QSize button = m_searchAll->sizeHint();
        const int block = message + px(14) + button.height();
        // Two fifths of the free height go above the block, so 500 px of page and a 100 px block
        // give top = 160, with 240 px left below. When the block is taller than the page, top is
        // 0.
        const int top = std::max(0, (pages.height() - block) * 2 / 5);
        m_emptyMessage->setGeometry(0, top, pages.width(), message);
        m_searchAll->setGeometry((pages.width() - button.width()) / 2, top + message + px(14), button.width(),
                                 button.height());
    }

    // The complete list under its header line and note, aligned with the rows' text.
    {
        const int indent = px(kRowText);
        const int inner = std::max(0, pages.width() - 2 * indent);
        int top = 0;
        const int header = m_header->sizeHint().height();
        m_header->setGeometry(indent, top, inner, header);
        top += header + px(4);
        // The note wraps, so its height comes from heightForWidth at the inner width rather than
        // from its size hint.
        const int note = m_note->heightForWidth(inner);
        m_note->setGeometry(indent, top, inner, note);
        top += note + px(10);
        // The list spans the full page width, so the rows' own 12-unit text inset lines up with
        // the header and the note placed at indent.
        m_completeList->setGeometry(0, top, pages.width(), std::max(0, pages.height() - top));
    }

    // The catalogue failed: its message in the middle of the list's place.
    {
        // The error texts are inset by the page padding on both sides; the symbol label spans the
        // full width and centres its picture.
        const int inner = std::max(0, pages.width() - 2 * px(kPadding));
        const QSize symbol = m_errorSymbol->sizeHint();
        const int heading = m_errorTitle->sizeHint().height();
        const int text = m_errorText->heightForWidth(inner);
        const int block = symbol.height() + px(10) + heading + px(6) + text;
        int top = std::max(0, (pages.height() - block) * 2 / 5);
        m_errorSymbol->setGeometry(0, top, pages.width(), symbol.height());
        top += symbol.height() + px(10);
        m_errorTitle->setGeometry(px(kPadding), top, inner, heading);
        top += heading + px(6);
        m_errorText->setGeometry(px(kPadding), top, inner, text);
    }
}

// applyScale runs before layoutChildren, because the layout reads size hints that depend on the
// fonts applyScale sets.
void SupportedSitesView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyScale();
    layoutChildren();
}

void SupportedSitesView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Until a scale is set, m_scale is 0 and the 0.1 floor gives a radius of 1.4 rather than 0.
    const double radius = kRadius * std::max(m_scale, 0.1);
    painter.setPen(QPen(TWTheme::line(), 1));
    painter.setBrush(TWTheme::surface());
    // The half-pixel inset keeps the 1-pixel antialiased pen inside the widget instead of cut off
    // at its edges.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

bool SupportedSitesView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_popularList && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad modifier is masked out, so Enter on the keypad counts as a plain key press.
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (plain &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space)) {
            openSite(m_popularList->currentIndex());
            // Returning true consumes the key, so the list view does not also act on it.
            return true;
        }
    } else if (watched == m_popularList->viewport()) {
        // A link row shows it is one under the pointer.
        if (event->type() == QEvent::MouseMove) {
            const auto* move = static_cast<QMouseEvent*>(event);
            // Empty space below the rows gives an invalid index whose URL is invalid, so the
            // cursor goes back to the default.
            const QModelIndex under = m_popularList->indexAt(move->position().toPoint());
            if (under.data(SiteListModel::HomeRole).toUrl().isValid())
                m_popularList->viewport()->setCursor(Qt::PointingHandCursor);
            else
                m_popularList->viewport()->unsetCursor();
        } else if (event->type() == QEvent::Leave) {
            m_popularList->viewport()->unsetCursor();
        }
    } else if ((watched == m_popularTab || watched == m_allTab) && event->type() == QEvent::KeyPress) {
        // Arrows move between the tabs, as in a tab bar.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier &&
            (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right)) {
            // Right chooses the complete list and Left the popular one; the focus follows, so the
            // next arrow key starts from the tab just chosen.
            const bool all = key->key() == Qt::Key_Right;
            setShowAll(all);
            (all ? m_allTab : m_popularTab)->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    // All other events, and any keys not handled above, go on unchanged.
    return QWidget::eventFilter(watched, event);
}
