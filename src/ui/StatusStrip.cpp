/*
 * Shows the download state as one centred row: a status symbol, then a spinner or segment progress
 * bar, then one or more texts, then up to two buttons, "View details" and the file-manager button.
 * Each store signal runs refresh, which picks the symbol, indicator, texts, button visibility and
 * accessible description from the store, then calls syncSpinner, layoutRow and update in that
 * order. layoutRow places everything in canvas units, which are widget pixels divided by the
 * context's scale, and paintEvent paints with the same scale. While the spinner turns, each tick
 * of the shared light clock repaints only the indicator's rectangle.
 */
#include "ui/StatusStrip.h"

#include "kit/LightClock.h"
#include "platform/DesktopWords.h"
#include "queue/DownloadStore.h"
#include "ui/CanvasText.h"
#include "ui/ConsoleButton.h"
#include "ui/ConsoleContext.h"
#include "ui/SegmentProgressStyle.h"
#include "ui/Symbols.h"
#include "ui/TWTheme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// All sizes here are canvas units; toWidget and the painter's scale turn them into widget pixels.
constexpr double kSpacing = 10;
constexpr double kPadding = 5;
constexpr double kTextSize = 14;
constexpr double kTracking = 1.2;
constexpr double kSymbolSize = 18;
constexpr double kSpinnerSize = 14;
constexpr double kSpinnerStroke = 2;
constexpr double kButtonHeight = 27;
constexpr double kButtonPadding = 11;
constexpr double kButtonSymbol = 17;
constexpr double kButtonGap = 6;
// A text is never elided below this width.
constexpr double kMinimumText = 28;

// Both the buttons' labels and layoutRow's metrics use this font, so the measured widths match the
// painted text.
QFont stripFont() {
    return CanvasText::mono(kTextSize, QFont::Normal, kTracking);
}

// The success green of the desktop's palette.
QColor green() {
    return QColor::fromRgb(48, 209, 88);
}

// Stands in when there is no context; it is a static, so the returned reference stays valid.
const SkinTheme& defaultTheme() {
    static const SkinTheme theme;
    return theme;
}

// Has to match the finder label's drawing: padding on both sides, the folder symbol and the gap,
// so 2 × 11 + 17 + 6 = 45 units plus the title.
double finderWidth(const QString& title) {
    return 2 * kButtonPadding + kButtonSymbol + kButtonGap + CanvasText::width(stripFont(), title);
}

// Has to match the details label, which is padding on both sides and then the title.
double detailsWidth(const QString& title) {
    return 2 * kButtonPadding + CanvasText::width(stripFont(), title);
}

} // namespace

StatusStrip::StatusStrip(DownloadStore& store, ConsoleContext* context, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_context(context) {
    setAutoFillBackground(false);
    setAccessibleName(tr("Download status"));

    m_details = new ConsoleButton(context, this);
    m_details->setObjectName(u"error-details"_s);
    m_details->setKind(ConsoleButton::Kind::normal);
    m_details->setText(tr("View details"));
    m_details->setAccessibleName(tr("View details"));
    // The label draws the title itself in the strip font, starting kButtonPadding from the left,
    // the same width that detailsWidth measures.
    m_details->setLabel(
        [title = tr("View details")](QPainter& painter, const QRectF& frame, const QColor& ink) {
            painter.setFont(stripFont());
            painter.setPen(ink);
            painter.drawText(frame.adjusted(kButtonPadding, 0, 0, 0),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
        });
    m_details->hide();
    connect(m_details, &QAbstractButton::clicked, this, &StatusStrip::detailsRequested);

    const QString finderTitle = DesktopWords::text(DesktopWords::Phrase::showInFileManager);
    m_finder = new ConsoleButton(context, this);
    m_finder->setObjectName(u"finder"_s);
    m_finder->setKind(ConsoleButton::Kind::selected);
    m_finder->setText(finderTitle);
    // The folder symbol fills a kButtonSymbol-wide box after the padding, and the title starts
    // kButtonGap after it.
    m_finder->setLabel([finderTitle](QPainter& painter, const QRectF& frame, const QColor& ink) {
        const QRectF icon(frame.left() + kButtonPadding, frame.top(), kButtonSymbol, frame.height());
        painter.setPen(ink);
        painter.setFont(Symbols::font(kButtonSymbol));
        painter.drawText(icon, Qt::AlignCenter, Symbols::ligature(u"folder.fill"));
        painter.setFont(stripFont());
        painter.drawText(QRectF(icon.right() + kButtonGap, frame.top(), frame.width(), frame.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, finderTitle);
    });
    m_finder->hide();
    connect(m_finder, &QAbstractButton::clicked, this, &StatusStrip::reveal);

    // Any of these store changes reruns the whole refresh; none of them is handled on its own.
    DownloadStore* source = &store;
    for (const auto signal :
         {&DownloadStore::busyChanged, &DownloadStore::readingChanged, &DownloadStore::progressChanged,
          &DownloadStore::statusChanged, &DownloadStore::transferChanged, &DownloadStore::resultChanged,
          &DownloadStore::errorMessageChanged, &DownloadStore::itemsChanged, &DownloadStore::waitingChanged,
          &DownloadStore::showsQueueChanged, &DownloadStore::toolsAvailableChanged,
          &DownloadStore::queueSummaryChanged})
        connect(source, signal, this, &StatusStrip::refresh);
    // With no context the strip still works at scale 1 with the default theme, but theme,
    // transform and animation changes never reach it.
    if (context) {
        connect(context, &ConsoleContext::themeChanged, this, [this] { update(); });
        // A new scale changes the canvas size, so the row is laid out again.
        connect(context, &ConsoleContext::transformChanged, this, &StatusStrip::layoutRow);
        connect(context, &ConsoleContext::animateChanged, this, &StatusStrip::syncSpinner);
    }
    // The repaint covers only the indicator, grown by 2 pixels on each side, and happens only
    // while spinning.
    connect(&LightClock::shared(), &LightClock::timeChanged, this, [this] {
        if (spinning())
            update(toWidget(m_indicatorRect).adjusted(-2, -2, 2, 2));
    });
    // Runs once so the row and buttons are right before the first store signal arrives.
    refresh();
}

// Empty when nothing waits or when the queue is shown; otherwise 3 waiting gives " · 3 waiting",
// which is meant to be appended straight after a status text.
QString StatusStrip::waitingNote(int waiting, bool showsQueue) {
    if (waiting < 1 || showsQueue)
        return {};
    return tr(" · %n waiting", nullptr, waiting);
}

QString StatusStrip::waitingNote() const {
    return waitingNote(m_store.waiting(), m_store.showsQueue());
}

// Empty while busy or reading. With fewer than two items it is the single result, if there is one;
// otherwise it is the file of every item that has one.
QStringList StatusStrip::finishedFiles() const {
    if (m_store.busy() || m_store.reading())
        return {};
    const QList<QueueItem>& items = m_store.items();
    if (items.size() < 2)
        return m_store.result() ? QStringList{*m_store.result()} : QStringList();
    QStringList files;
    for (const QueueItem& item : items) {
        if (item.file)
            files.append(*item.file);
    }
    return files;
}

// Needs all four: the spinner indicator, a visible strip, a context, and that context animating.
bool StatusStrip::spinning() const {
    return m_indicator == Indicator::spinner && isVisible() && m_context && m_context->animate();
}

// Details first, then the finder, the same left-to-right order as layoutRow.
QList<QWidget*> StatusStrip::inReadingOrder() const {
    return {m_details, m_finder};
}

void StatusStrip::refresh() {
    const DownloadStore& store = m_store;
    // Fewer than two items counts as a single download; two or more are reported as a queue.
    const bool few = store.items().size() < 2;

    // An error takes precedence over a result, which takes precedence over the plain download
    // arrow.
    m_symbol = store.errorMessage() ? u"exclamationmark.circle"_s
               : store.result()     ? u"checkmark.circle.fill"_s
                                    : u"arrow.down.circle"_s;
    m_symbolColor = store.result() ? green() : TWTheme::signal();

    bool details = false;
    const QString note = waitingNote();
    // The checks run in order. Busy with known progress shows status, transfer and the waiting
    // note as separate runs. Busy without progress, or reading a playlist, shows the spinner with
    // one text. Only after those come the idle cases.
    if (store.busy() && store.progress()) {
        m_indicator = Indicator::progress;
        m_texts = {store.status(), store.transfer(), note};
    } else if (store.busy()) {
        m_indicator = Indicator::spinner;
        m_texts = {store.status() + note};
    } else if (store.reading()) {
        m_indicator = Indicator::spinner;
        m_texts = {tr("Reading playlist…") + note};
    } else if (few && store.result()) {
        m_indicator = Indicator::none;
        m_texts = {tr("Download complete")};
    } else if (few && !store.errorMessage()) {
        m_indicator = Indicator::none;
        m_texts = {store.toolsAvailable() ? tr("NO ACCOUNT. NO TRACKING. YOUR FILES.")
                                          : tr("Download tools missing")};
    } else if (few) {
        m_indicator = Indicator::none;
        m_texts = {store.toolsAvailable() ? store.status() : tr("Download tools missing")};
        details = true;
    } else {
        m_indicator = Indicator::none;
        m_texts = {store.waiting() < 1 ? tr("Queue finished · %1").arg(store.queueSummary())
                                       : tr("Queue stopped · %1").arg(store.queueSummary())};
    }
    // Drops empty runs, for example an empty transfer or waiting note, so they take no width and
    // no spacing.
    m_texts.removeAll(QString());

    m_files = finishedFiles();
    const auto count = int(m_files.size());
    if (count > 0) {
        using DesktopWords::Phrase;
        m_finder->setToolTip(count == 1 ? DesktopWords::text(Phrase::selectDownloadedFile)
                                        : DesktopWords::text(Phrase::selectDownloadedFiles, count));
        m_finder->setAccessibleName(count == 1 ? DesktopWords::text(Phrase::showDownloadedFile)
                                               : DesktopWords::text(Phrase::showDownloadedFiles, count));
    }
    // The visibility changes only when the button's state differs from the wanted one.
    if (m_finder->isHidden() == (count > 0))
        m_finder->setHidden(count == 0);
    if (m_details->isHidden() == details)
        m_details->setHidden(!details);

    // At a progress of 0.426, for example, the description starts "Download progress 43%, " and
    // the joined texts follow.
    QString description = m_texts.join(u", "_s);
    if (m_indicator == Indicator::progress)
        description =
            tr("Download progress %1%").arg(std::lround(*store.progress() * 100)) + u", "_s + description;
    setAccessibleDescription(description);

    syncSpinner();
    layoutRow();
    update();
}

void StatusStrip::syncSpinner() {
    m_spin.setAnimate(m_indicator == Indicator::spinner && m_context && m_context->animate());
    update(toWidget(m_indicatorRect).adjusted(-2, -2, 2, 2));
}

// A missing context or a scale of zero or less falls back to 1, so layoutRow never divides by
// zero.
double StatusStrip::scale() const {
    const double s = m_context ? m_context->scale() : 1.0;
    return s > 0 ? s : 1.0;
}

// Each edge is rounded on its own, so rectangles that touch in canvas units also touch in pixels.
// At scale 1.5 the span 3.3…10.3 gives left 5, right 15, width 10.
QRect StatusStrip::toWidget(const QRectF& canvas) const {
    const double s = scale();
    const int left = static_cast<int>(std::lround(canvas.left() * s));
    const int top = static_cast<int>(std::lround(canvas.top() * s));
    return {left, top, static_cast<int>(std::lround(canvas.right() * s)) - left,
            static_cast<int>(std::lround(canvas.bottom() * s)) - top};
}

void StatusStrip::layoutRow() {
    const double s = scale();
    const QRectF frame(0, 0, width() / s, height() / s);
    const QFont font = stripFont();
    const QFontMetricsF metrics(font);

    const double indicatorWidth = m_indicator == Indicator::progress  ? SegmentProgressStyle::width
                                  : m_indicator == Indicator::spinner ? kSpinnerSize
                                                                      : 0;
    QList<double> widths;
    for (const QString& text : m_texts)
        widths.append(metrics.horizontalAdvance(text));
    const double detailsW = m_details->isHidden() ? 0 : detailsWidth(m_details->text());
    const double finderW = m_finder->isHidden() ? 0 : finderWidth(m_finder->text());

    // Counts the symbol, each text, the indicator and each visible button; there is one spacing
    // between each pair of neighbours.
    const int pieces = 1 + int(widths.size()) + (indicatorWidth > 0) + (detailsW > 0) + (finderW > 0);
    const auto total = [&] {
        double sum = kSymbolSize + indicatorWidth + detailsW + finderW + kSpacing * (pieces - 1);
        for (const double w : widths)
            sum += w;
        return sum;
    };
    // One line that never overlaps: the widest texts give way first.
    const double room = frame.width() - 2 * kPadding;
    // Each pass cuts the widest text by the whole excess, but not below kMinimumText. With room
    // 300, total 340 and widths 200 and 80, the 200 becomes 160 and the row fits. The loop stops
    // when the row fits or the widest text is already at the minimum, and in that case the row
    // stays too wide.
    while (total() > room + 0.01) {
        const auto widest = std::max_element(widths.begin(), widths.end());
        if (widest == widths.end() || *widest <= kMinimumText)
            break;
        *widest = std::max(kMinimumText, *widest - (total() - room));
    }

    // Centred, but never closer than kPadding to the left edge, so an overflowing row runs off the
    // right side.
    double x = frame.left() + std::max(kPadding, (frame.width() - total()) / 2);
    const double middle = frame.center().y();
    m_symbolRect = QRectF(x, frame.top(), kSymbolSize, frame.height());
    x += kSymbolSize + kSpacing;
    m_indicatorRect = QRectF();
    if (indicatorWidth > 0) {
        const double h = m_indicator == Indicator::spinner ? kSpinnerSize : SegmentProgressStyle::height;
        m_indicatorRect = QRectF(x, middle - h / 2, indicatorWidth, h);
        x += indicatorWidth + kSpacing;
    }
    m_runs.clear();
    for (qsizetype i = 0; i < m_texts.size(); ++i) {
        const double w = widths.at(i);
        // The extra half unit keeps a text whose width was not reduced from being elided by
        // rounding.
        m_runs.append({metrics.elidedText(m_texts.at(i), Qt::ElideRight, w + 0.5),
                       QRectF(x, frame.top(), w, frame.height())});
        x += w + kSpacing;
    }
    if (detailsW > 0) {
        // The buttons are real widgets, so their canvas rectangles go through toWidget, centred on
        // the row's middle.
        m_details->setGeometry(toWidget(QRectF(x, middle - kButtonHeight / 2, detailsW, kButtonHeight)));
        x += detailsW + kSpacing;
    }
    if (finderW > 0)
        m_finder->setGeometry(toWidget(QRectF(x, middle - kButtonHeight / 2, finderW, kButtonHeight)));
}

void StatusStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const double s = scale();
    painter.scale(s, s);
    const SkinTheme& skin = m_context ? m_context->theme() : defaultTheme();
    const QColor ink = skin.color(u"inkMono"_s);

    painter.setPen(m_symbolColor);
    painter.setFont(Symbols::font(kSymbolSize));
    painter.drawText(m_symbolRect, Qt::AlignCenter, Symbols::ligature(m_symbol));

    if (m_indicator == Indicator::progress) {
        SegmentProgressStyle::paint(painter, m_indicatorRect, m_store.progress());
    } else if (m_indicator == Indicator::spinner) {
        // Three quarters of a ring, turning once a second while lights animate.
        const double angle = spinning() ? std::fmod(LightClock::shared().time(), 1.0) * 360.0 : 0.0;
        const QRectF ring = m_indicatorRect.adjusted(kSpinnerStroke / 2, kSpinnerStroke / 2,
                                                     -kSpinnerStroke / 2, -kSpinnerStroke / 2);
        painter.setPen(QPen(ink, kSpinnerStroke, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        // The angles are in sixteenths of a degree. A negative start turns the gap clockwise, and
        // the arc always spans 270 degrees.
        painter.drawArc(ring, static_cast<int>(std::lround(-angle * 16)), 270 * 16);
    }

    painter.setPen(ink);
    painter.setFont(stripFont());
    for (const Run& run : m_runs)
        painter.drawText(run.rect.adjusted(0, 0, 2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         run.text);
}

void StatusStrip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutRow();
}

void StatusStrip::showEvent(QShowEvent* event) {
    m_spin.sync();
    QWidget::showEvent(event);
}

void StatusStrip::hideEvent(QHideEvent* event) {
    m_spin.release();
    QWidget::hideEvent(event);
}

// Reads the files afresh instead of using m_files. It does nothing when there are none or no
// reveal function is set.
void StatusStrip::reveal() {
    const QStringList files = finishedFiles();
    if (files.isEmpty())
        return;
    // All at once, so the file manager selects every one of them in one window.
    if (m_store.desktop.reveal)
        m_store.desktop.reveal(files);
}
