/*
 * Builds and runs the queue screen: a header painted in canvas units above a QListView whose rows
 * the delegate paints from the list model. The store's signals drive it: item, busy, reading and
 * summary changes refresh the header, a new running item scrolls the list to it, and progress
 * changes decide whether a spinner turns. layoutChildren must run after every change of size,
 * scale, cut or header content, so that the mask, the CLEAR button, the header rects and the list
 * geometry match what paintEvent draws. Light clock ticks repaint only the spinners' areas. Row
 * actions reach reveal, remove and copyLink from the delegate's button signal and from an event
 * filter on the list and its viewport.
 */
#include "ui/QueueScreen.h"

#include "kit/ConsoleShape.h"
#include "kit/LightClock.h"
#include "platform/DesktopWords.h"
#include "queue/DownloadStore.h"
#include "ui/CanvasText.h"
#include "ui/ConsoleContext.h"
#include "ui/QueueListModel.h"
#include "ui/QueueRowDelegate.h"
#include "ui/ScreenButton.h"
#include "ui/ScreenInk.h"
#include "ui/TWTheme.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QEasingCurve>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Header spacing in canvas units: the padding at both ends of the header and the gap between its
// pieces.
constexpr double kHeaderPad = 22;
constexpr double kSpacing = 14;
// The reading sign's spinner diameter, the gap before its text, and the ring's stroke width.
constexpr double kReadingSpinner = 13;
constexpr double kReadingGap = 7;
constexpr double kSpinnerStroke = 2;

// Stands in when there is no context; it is built once on first use and then shared.
const SkinTheme& defaultTheme() {
    static const SkinTheme theme;
    return theme;
}

// These are rebuilt on every call, so layoutChildren measures with the same fonts that paintEvent
// draws with.
QFont titleFont() {
    return CanvasText::font(16, QFont::DemiBold, 4);
}
QFont countFont() {
    return CanvasText::font(16, QFont::Medium);
}
QFont readingFont() {
    return CanvasText::font(12, QFont::Normal, 2);
}
QFont summaryFont() {
    return CanvasText::font(13, QFont::Normal, 1.5);
}

// The list's scroll indicator: a thin light bar that stays out of the rows' way.
const QString scrollBarStyle =
    u"QScrollBar:vertical { background: transparent; width: 9px; margin: 6px 3px 6px 0; }"
    u"QScrollBar::handle:vertical { background: rgba(255, 255, 255, 64);"
    u" border-radius: 3px; min-height: 28px; }"
    u"QScrollBar::handle:vertical:hover { background: rgba(255, 255, 255, 110); }"
    u"QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
    u"QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"_s;

// Queue rows never change their size, so a changed row only needs painting
// again; QListView would lay the whole list out anew and repaint all of it.
class RowList final : public QListView {
public:
    using QListView::QListView;

protected:
    // Calling QAbstractItemView's handler directly skips QListView's relayout. This stays correct
    // only while every row keeps a fixed height.
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles) override {
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    }
};

} // namespace

QueueScreen::QueueScreen(DownloadStore& store, ConsoleContext* context, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_context(context) {
    setAccessibleName(tr("Download queue"));
    setAutoFillBackground(false);

    // Parented to the screen, so Qt deletes the model and the delegate with it.
    m_model = new QueueListModel(store, this);
    m_delegate = new QueueRowDelegate(context, this);

    m_list = new RowList(this);
    m_list->setObjectName(u"queue-list"_s);
    m_list->setAccessibleName(tr("Queue items"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    // Uniform sizes let the view take one sizeHint for every row. follow's row * pitch arithmetic
    // relies on that same fixed pitch.
    m_list->setUniformItemSizes(true);
    // Per-pixel scrolling lets the follow animation set any pixel offset, not just row boundaries.
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tracking sends mouse moves to the viewport even when no button is pressed.
    m_list->setMouseTracking(true);
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->verticalScrollBar()->setStyleSheet(scrollBarStyle);
    // The list itself gets key presses and keyboard context menus, and the viewport gets mouse
    // context menus and double-clicks. eventFilter tells the two apart by `watched`.
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    connect(m_delegate, &QueueRowDelegate::buttonClicked, this, &QueueScreen::trailingAction);

    m_clear = new ScreenButton(context, this);
    m_clear->setObjectName(u"queue-clear"_s);
    m_clear->setAccessibleName(tr("Clear finished downloads"));
    // The colour lambda reads the current theme each time it runs, so a theme change recolours the
    // label without setting it again.
    m_clear->setLabel(tr("CLEAR"), CanvasText::font(13, QFont::DemiBold, 1.5), [this] {
        return (m_context ? m_context->theme() : defaultTheme()).color(u"accent"_s);
    });
    m_clear->setToolTip(tr("Remove finished downloads from the list"));
    // Stays hidden until refreshHeader finds finished items to clear.
    m_clear->hide();
    connect(m_clear, &QAbstractButton::clicked, this, [this] { m_store.clearFinished(); });

    m_scroll.setDuration(followMs);
    // A cubic Bézier with control points (0.42, 0) and (0.58, 1): an ease-in-out from the start
    // value to the end value.
    QEasingCurve easeInOut(QEasingCurve::BezierSpline);
    easeInOut.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    m_scroll.setEasingCurve(easeInOut);
    connect(&m_scroll, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // The animation runs in doubles and the scroll bar takes ints, so each frame is rounded to
        // the nearest pixel.
        m_list->verticalScrollBar()->setValue(static_cast<int>(std::lround(value.toDouble())));
    });

    DownloadStore* source = &store;
    // All four signals only change what the header shows, so one refresh handles each of them.
    for (const auto signal : {&DownloadStore::itemsChanged, &DownloadStore::busyChanged,
                              &DownloadStore::readingChanged, &DownloadStore::queueSummaryChanged})
        connect(source, signal, this, &QueueScreen::refreshHeader);
    connect(source, &DownloadStore::activeItemChanged, this, &QueueScreen::follow);
    connect(source, &DownloadStore::progressChanged, this, &QueueScreen::syncSpinner);
    if (context) {
        connect(context, &ConsoleContext::themeChanged, this, [this] {
            update();
            m_list->viewport()->update();
        });
        connect(context, &ConsoleContext::transformChanged, this, [this] {
            // The delegate's row height must update before the layout, because follow and the list
            // take their pitch from it.
            m_delegate->scaleChanged();
            layoutChildren();
        });
        connect(context, &ConsoleContext::animateChanged, this, &QueueScreen::syncSpinner);
    }
    connect(&LightClock::shared(), &LightClock::timeChanged, this, &QueueScreen::tick);

    // The first header and scroll position are set before the first show; follow jumps without
    // animating while the screen is hidden.
    refreshHeader();
    follow();
}

QueueScreen::~QueueScreen() = default;

void QueueScreen::setCut(double cut) {
    // Comparing 1 + value avoids qFuzzyCompare's failure near zero; for example, a cut going from
    // 0 to 0 counts as unchanged.
    if (qFuzzyCompare(1.0 + m_cut, 1.0 + cut))
        return;
    m_cut = cut;
    layoutChildren();
}

int QueueScreen::finished() const {
    return static_cast<int>(
        std::count_if(m_store.items().cbegin(), m_store.items().cend(), [](const QueueItem& item) {
            // Every state other than waiting or active counts as finished.
            return item.state != QueueItem::State::waiting && item.state != QueueItem::State::active;
        }));
}

QString QueueScreen::countText() const {
    return tr("%1 / %2").arg(finished()).arg(m_store.items().size());
}

bool QueueScreen::readingShown() const {
    return m_store.reading();
}

double QueueScreen::scale() const {
    const double s = m_context ? m_context->scale() : 1.0;
    // A missing or non-positive scale falls back to 1, so canvasFrame and toWidget never divide by
    // zero or mirror.
    return s > 0 ? s : 1.0;
}

QRectF QueueScreen::canvasFrame() const {
    const double s = scale();
    return {0, 0, width() / s, height() / s};
}

// Each edge is rounded on its own, so neighbouring canvas rects share pixel edges. At scale 1.5,
// left 0.5 and right 1.5 give pixels 1 to 2, so the width is 1.
QRect QueueScreen::toWidget(const QRectF& canvas) const {
    const double s = scale();
    const int left = static_cast<int>(std::lround(canvas.left() * s));
    const int top = static_cast<int>(std::lround(canvas.top() * s));
    return {left, top, static_cast<int>(std::lround(canvas.right() * s)) - left,
            static_cast<int>(std::lround(canvas.bottom() * s)) - top};
}

void QueueScreen::refreshHeader() {
    // CLEAR appears only when the store is idle, not reading a playlist, and holds at least one
    // finished item. setHidden is called only when the visibility actually changes.
    const bool clear = !m_store.busy() && !m_store.reading() && finished() >= 1;
    if (m_clear->isHidden() == clear)
        m_clear->setHidden(!clear);

    // Reads, for example, "Queue, 2 / 5, Reading playlist, " followed by the store's summary.
    QStringList description{tr("Queue"), countText()};
    if (readingShown())
        description << tr("Reading playlist");
    description << m_store.queueSummary();
    setAccessibleDescription(description.join(u", "_s));

    syncSpinner();
    // The layout runs again because the count's width, the reading sign and CLEAR all move the
    // summary rect. After that, only the header strip is repainted.
    layoutChildren();
    update(toWidget(QRectF(0, 0, canvasFrame().width(), headerHeight)));
}

void QueueScreen::layoutChildren() {
    const QRectF frame = canvasFrame();
    if (frame.isEmpty())
        return;

    // The cut-corner outline clips the rows too; the header draws inside it anyway.
    QRegion outline;
    // The mask is built in widget pixels, so the cut is scaled. A cut of zero, or an empty
    // polygon, removes the mask; setMask runs only when the region differs.
    if (m_cut > 0) {
        QPolygon corners;
        for (const QPointF& point : ConsoleShape{m_cut * scale()}.points(QRectF(rect())))
            corners << point.toPoint();
        outline = QRegion(corners);
    }
    if (outline.isEmpty())
        clearMask();
    else if (mask() != outline)
        setMask(outline);

    const QSizeF clear = m_clear->canvasSize();
    // CLEAR is right-aligned and vertically centred in the header, and its right edge reaches 6
    // units past the padding.
    const QRectF clearRect(frame.right() - kHeaderPad - clear.width() + 6,
                           (headerHeight - clear.height()) / 2, clear.width(), clear.height());
    m_clear->setGeometry(toWidget(clearRect));

    double right = frame.right() - kHeaderPad;
    // While CLEAR shows, the summary must end one spacing before it, with the same 6-unit
    // allowance.
    if (!m_clear->isHidden())
        right = clearRect.left() - kSpacing + 6;
    // This must match paintEvent's x advance past the title and the count, or the summary overlaps
    // them.
    double left = kHeaderPad + CanvasText::width(titleFont(), tr("QUEUE")) + kSpacing +
                  CanvasText::width(countFont(), countText()) + kSpacing;
    // A null rect means no reading sign; paintEvent and tick both test for this.
    m_readingRect = QRectF();
    if (readingShown()) {
        const double reading =
            kReadingSpinner + kReadingGap + CanvasText::width(readingFont(), tr("READING PLAYLIST"));
        m_readingRect = QRectF(left, 0, reading, headerHeight);
        left += reading + kSpacing;
    }
    // Clamped at zero, so a screen too narrow for the summary gets an empty rect rather than a
    // negative width.
    m_summaryRect = QRectF(left, 0, std::max(0.0, right - left), headerHeight);

    const double top = headerHeight + dividerHeight;
    // The list starts below the header and its 1.5-unit divider, and fills the rest of the height.
    m_list->setGeometry(toWidget(QRectF(0, top, frame.width(), frame.height() - top)));
}

void QueueScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const double s = scale();
    painter.scale(s, s);
    const QRectF frame = canvasFrame();
    const SkinTheme& skin = m_context ? m_context->theme() : defaultTheme();
    // The painter is already scaled, so the unscaled cut is used here. The result matches the mask
    // that layoutChildren builds in pixels.
    painter.setClipPath(ConsoleShape{m_cut}.path(frame));

    const int line = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    double x = kHeaderPad;
    painter.setFont(titleFont());
    painter.setPen(skin.color(u"accent"_s));
    const QString title = tr("QUEUE");
    painter.drawText(QRectF(x, 0, frame.width(), headerHeight), line, title);
    x += CanvasText::width(titleFont(), title) + kSpacing;

    painter.setFont(countFont());
    painter.setPen(ScreenInk::color(skin, u"ink"_s));
    painter.drawText(QRectF(x, 0, frame.width(), headerHeight), line, countText());

    if (!m_readingRect.isNull()) {
        const QColor quiet = ScreenInk::color(skin, u"inkQuiet"_s);
        // Makes one turn per unit of clock time; at time 2.25 the angle is 90 degrees. While the
        // spinner is still, it rests at 0.
        const double angle = spinnerTurns() ? std::fmod(LightClock::shared().time(), 1.0) * 360.0 : 0.0;
        const QRectF ring(m_readingRect.left() + kSpinnerStroke / 2,
                          m_readingRect.center().y() - kReadingSpinner / 2 + kSpinnerStroke / 2,
                          kReadingSpinner - kSpinnerStroke, kReadingSpinner - kSpinnerStroke);
        painter.setPen(QPen(quiet, kSpinnerStroke, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        // drawArc counts in sixteenths of a degree. The negative start turns the ring clockwise,
        // and the 270-degree span leaves a gap that shows the motion.
        painter.drawArc(ring, static_cast<int>(std::lround(-angle * 16)), 270 * 16);
        painter.setFont(readingFont());
        painter.setPen(quiet);
        painter.drawText(m_readingRect.adjusted(kReadingSpinner + kReadingGap, 0, 0, 0), line,
                         tr("READING PLAYLIST"));
    }

    painter.setFont(summaryFont());
    painter.setPen(ScreenInk::color(skin, u"inkQuiet"_s));
    CanvasText::drawFitted(painter, m_summaryRect, m_store.queueSummary(), Qt::AlignRight | Qt::AlignVCenter,
                           0.8);

    // The divider's band is the one that layoutChildren keeps free above the list.
    painter.fillRect(QRectF(0, headerHeight, frame.width(), dividerHeight), TWTheme::line());
}

void QueueScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutChildren();
}

void QueueScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The spinner's hold on the light clock resumes on show and is released on hide. follow
    // catches up on any running item that changed while hidden.
    m_spin.sync();
    follow();
}

void QueueScreen::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_spin.release();
    // Stopping leaves the scroll bar wherever the animation had reached.
    m_scroll.stop();
}

void QueueScreen::follow() {
    const std::optional<QueueItem> active = m_store.activeItem();
    // With no running item the list stays where it is. It also stays when the item has no row yet,
    // or was already reached and no scroll is in flight.
    if (!active)
        return;
    const int row = m_model->rowOf(active->id());
    if (row < 0 || (m_followed == active->id() && m_scroll.state() != QAbstractAnimation::Running))
        return;
    m_followed = active->id();

    QScrollBar* bar = m_list->verticalScrollBar();
    const int pitch = m_delegate->rowPixels();
    const int top = row * pitch;
    const int visible = m_list->viewport()->height();
    // Scrolls only as far as needed to bring the row into view. With a pitch of 77, row 10 has top
    // 770; in a 300-pixel viewport at value 0, the target becomes 847 - 300 = 547.
    int target = bar->value();
    if (top < target)
        target = top;
    else if (top + pitch > target + visible)
        target = top + pitch - visible;
    // The scroll range may not yet cover newly added rows; laying the items out updates the
    // maximum before the clamp.
    if (target > bar->maximum())
        m_list->doItemsLayout();
    target = std::clamp(target, bar->minimum(), bar->maximum());
    // A scroll in flight is dropped, and any new one starts from the bar's current value.
    m_scroll.stop();
    if (target == bar->value())
        return;
    // Jumps straight to the target when the screen is hidden, has no context, or animation is
    // turned off.
    if (!isVisible() || !m_context || !m_context->animate()) {
        bar->setValue(target);
        return;
    }
    m_scroll.setStartValue(static_cast<double>(bar->value()));
    m_scroll.setEndValue(static_cast<double>(target));
    m_scroll.start();
}

bool QueueScreen::spinnerTurns() const {
    if (!m_context || !m_context->animate() || !isVisible())
        return false;
    // A spinner turns for the reading sign, or for a running row that has no progress to show.
    return readingShown() || (m_model->activeRow() >= 0 && !m_store.progress());
}

void QueueScreen::syncSpinner() {
    // Uses the same condition as spinnerTurns without the visibility test; the Pulse's sync and
    // release cover showing and hiding.
    const bool wanted = m_context && m_context->animate() &&
                        (readingShown() || (m_model->activeRow() >= 0 && !m_store.progress()));
    m_spin.setAnimate(wanted);
}

void QueueScreen::tick() {
    if (!spinnerTurns())
        return;
    // Repaints only the spinner's square in the header, not the reading text.
    if (!m_readingRect.isNull())
        update(toWidget(QRectF(m_readingRect.left(), m_readingRect.top(), kReadingSpinner, headerHeight)));
    const int active = m_model->activeRow();
    if (active >= 0 && !m_store.progress()) {
        // The running row's state column is repainted only while the row is inside the viewport.
        const QRect row = m_list->visualRect(m_model->index(active));
        if (row.intersects(m_list->viewport()->rect()))
            m_list->viewport()->update(m_delegate->stateRect(row));
    }
}

void QueueScreen::trailingAction(const QModelIndex& index) {
    // The model decides per row whether its trailing button shows the file or removes the row.
    if (index.data(QueueListModel::RevealsRole).toBool())
        reveal(index);
    else
        remove(index);
}

void QueueScreen::reveal(const QModelIndex& index) {
    const QVariant file = index.data(QueueListModel::FileRole);
    // Does nothing when the row has no file or no reveal callback is set.
    if (file.isValid() && m_store.desktop.reveal)
        m_store.desktop.reveal({file.toString()});
}

void QueueScreen::remove(const QModelIndex& index) {
    if (index.isValid())
        m_store.remove(index.data(QueueListModel::IdRole).toUuid());
}

void QueueScreen::copyLink(const QModelIndex& index) {
    if (index.isValid())
        QGuiApplication::clipboard()->setText(index.data(QueueListModel::UrlRole).toString());
}

QMenu* QueueScreen::menuFor(const QModelIndex& index) {
    auto* menu = new QMenu(this);
    menu->setAccessibleName(index.data(Qt::DisplayRole).toString());
    // The entries find their row again when chosen: the queue may have moved meanwhile.
    const QUuid id = index.data(QueueListModel::IdRole).toUuid();
    // When the row has gone, rowOf yields no row and the index is invalid. The three actions then
    // do nothing, since an invalid index carries no data.
    const auto current = [this, id] { return m_model->index(m_model->rowOf(id)); };
    // "Show in file manager" is offered only for rows that have a file.
    if (index.data(QueueListModel::FileRole).isValid()) {
        menu->addAction(DesktopWords::text(DesktopWords::Phrase::showInFileManager), this,
                        [this, current] { reveal(current()); });
    }
    menu->addAction(tr("Copy Link"), this, [this, current] { copyLink(current()); });
    menu->addAction(index.data(QueueListModel::RemoveLabelRole).toString(), this,
                    [this, current] { remove(current()); });
    return menu;
}

void QueueScreen::openMenu(const QModelIndex& index, const QPoint& globalPos) {
    if (!index.isValid())
        return;
    // Making the row current keeps the highlight and the keyboard's current row on the row the
    // menu belongs to.
    m_list->setCurrentIndex(index);
    QMenu* menu = menuFor(index);
    // openMenu owns the popup it opens, so the menu deletes itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

bool QueueScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_list && watched != m_list->viewport())
        return QWidget::eventFilter(watched, event);

    if (event->type() == QEvent::ContextMenu) {
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        QModelIndex index;
        QPoint at = menuEvent->globalPos();
        // A mouse menu on the viewport belongs to the row under the pointer. Any other menu uses
        // the current row and opens at that row's centre. An invalid index shows nothing, but the
        // event is still consumed.
        if (menuEvent->reason() == QContextMenuEvent::Mouse && watched == m_list->viewport()) {
            index = m_list->indexAt(menuEvent->pos());
        } else {
            index = m_list->currentIndex();
            at = m_list->viewport()->mapToGlobal(m_list->visualRect(index).center());
        }
        openMenu(index, at);
        return true;
    }

    if (event->type() == QEvent::MouseButtonDblClick && watched == m_list->viewport()) {
        // A double-click on a row shows its file; on the row's button it is the button's alone.
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QModelIndex index = m_list->indexAt(at);
        if (index.isValid() && !m_delegate->buttonRect(m_list->visualRect(index)).contains(at))
            reveal(index);
        // Consumed in every case, so the list does not act on double-clicks of its own.
        return true;
    }

    if (event->type() == QEvent::KeyPress && watched == m_list) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex current = m_list->currentIndex();
        // The keypad modifier is ignored so the keypad's Enter counts as plain. Any other
        // modifier, or having no current row, leaves the key to the list.
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (!current.isValid() || !plain)
            return false;
        switch (key->key()) {
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            remove(current);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            reveal(current);
            return true;
        case Qt::Key_Space:
            trailingAction(current);
            return true;
        default:
            // Other keys keep the list's own navigation.
            return false;
        }
    }
    return false;
}
