/*
 * Paints each queue row from the model's roles, in a fixed logical layout scaled by the console's
 * scale, and handles the trailing button's clicks and tooltip. layout computes the rectangles in
 * unscaled row units. paint scales the painter, then draws in order: highlight, number, thumbnail,
 * title, info, state, and button, with paintHighlight, paintThumbnail and paintState doing the
 * detailed parts. Cut thumbnails are cached by image cache key for one device size, and the number
 * column's width is cached per row count. buttonRect maps the layout's button back to view pixels
 * for editorEvent and helpEvent.
 */
#include "ui/QueueRowDelegate.h"

#include "kit/LightClock.h"
#include "kit/RoundedShape.h"
#include "kit/SpriteCache.h"
#include "queue/QueueItem.h"
#include "skins/SkinTheme.h"
#include "ui/CanvasText.h"
#include "ui/ConsoleContext.h"
#include "ui/QueueListModel.h"
#include "ui/ScreenFormat.h"
#include "ui/ScreenInk.h"
#include "ui/Symbols.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Metrics in unscaled row units; layout and the paint helpers combine them.
constexpr double kPadLeft = 10;
constexpr double kPadRight = 18;
constexpr double kSpacing = 14;
constexpr double kNumberWidth = 30;
constexpr QSizeF kThumbnail{104, 58};
constexpr double kThumbnailRadius = 5;
constexpr double kStateWidth = 92;
constexpr double kButton = 30;
constexpr double kButtonSymbol = 18;
constexpr double kInfoSize = 13;
constexpr double kStateSymbol = 14;
constexpr double kSpinner = 16;
constexpr double kSpinnerStroke = 2;
constexpr double kBarWidth = 4;
constexpr double kGlowRadius = 6;
// The thumbnails of a few screens' worth of rows stay cut and scaled.
constexpr int kThumbnailCache = 200;

// The fallback when there is no context; a function-local static, built on first use.
const SkinTheme& defaultTheme() {
    static const SkinTheme theme;
    return theme;
}

// Multiplies the existing alpha, so a colour at alpha 0.5 faded by 0.5 ends at 0.25.
QColor faded(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

// The picture scaled to cover the frame, centred, cut to the rounded outline, in device pixels.
QImage cutThumbnail(const QImage& picture, const QSize& device) {
    QImage cut(device, QImage::Format_ARGB32_Premultiplied);
    // The transparent fill keeps the corners outside the clip see-through.
    cut.fill(Qt::transparent);
    QPainter painter(&cut);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRectF frame(QPointF(0, 0), QSizeF(device));
    // Device pixels per row unit, so the corner radius scales with the image. A cut 208 pixels
    // wide has a unit of 2 and a radius of 10.
    const double unit = device.width() / kThumbnail.width();
    painter.setClipPath(RoundedShape{kThumbnailRadius * unit}.path(frame));
    // The larger ratio makes the picture cover the frame, and the overflow is centred and clipped.
    // A 320×180 picture into 208×116: the ratios are 0.65 and 0.644, so s is 0.65, the picture is
    // drawn at 208×117, and half a pixel is cut off top and bottom.
    const double s = std::max(frame.width() / picture.width(), frame.height() / picture.height());
    const QSizeF drawn(picture.width() * s, picture.height() * s);
    painter.drawImage(
        QRectF(QPointF((frame.width() - drawn.width()) / 2, (frame.height() - drawn.height()) / 2), drawn),
        picture);
    return cut;
}

} // namespace

// Columns fill from the left (number, thumbnail) and the right (button, state); the text takes
// what remains between them. With width 600 and a number width of at most 30: number 10–40,
// thumbnail 54–158, button 552–582, state 446–538, and text from 172, 260 wide.
QueueRowDelegate::Layout QueueRowDelegate::layout(double width, double numberWidth) {
    Layout l;
    l.number = QRectF(kPadLeft, 0, std::max(kNumberWidth, numberWidth), rowHeight);
    l.thumbnail =
        QRectF(QPointF(l.number.right() + kSpacing, (rowHeight - kThumbnail.height()) / 2), kThumbnail);
    l.button = QRectF(width - kPadRight - kButton, (rowHeight - kButton) / 2, kButton, kButton);
    l.state = QRectF(l.button.left() - kSpacing - kStateWidth, 0, kStateWidth, rowHeight);
    const double textLeft = l.thumbnail.right() + kSpacing;
    // Clamped at zero, so a narrow row gets an empty text column rather than a negative width.
    const double textWidth = std::max(0.0, l.state.left() - kSpacing - textLeft);
    l.title = QRectF(textLeft, 13, textWidth, 26);
    l.info = QRectF(textLeft, 41, textWidth, 20);
    return l;
}

QueueRowDelegate::QueueRowDelegate(ConsoleContext* context, QObject* parent)
    : QAbstractItemDelegate(parent)
    , m_context(context)
    , m_numberFont(CanvasText::font(15, QFont::Medium))
    , m_titleFont(CanvasText::font(19, QFont::DemiBold))
    , m_infoFont(CanvasText::mono(kInfoSize, QFont::Normal, 0.8))
    , m_percentFont(CanvasText::font(18, QFont::Medium))
    , m_stateFont(CanvasText::font(12, QFont::Normal, 2))
    , m_stateBoldFont(CanvasText::font(12, QFont::Bold, 2))
    , m_thumbnails(kThumbnailCache) {}

// A missing or non-positive scale falls back to 1, so the divisions by the scale elsewhere never
// divide by zero.
double QueueRowDelegate::scale() const {
    const double s = m_context ? m_context->scale() : 1.0;
    return s > 0 ? s : 1.0;
}

const SkinTheme& QueueRowDelegate::theme() const {
    return m_context ? m_context->theme() : defaultTheme();
}

double QueueRowDelegate::numberWidth(int rows) const {
    // Long queues widen the number column for all rows alike, so the rows stay aligned.
    if (rows != m_numberRows) {
        m_numberRows = rows;
        m_numberWidth =
            QFontMetricsF(m_numberFont).horizontalAdvance(ScreenFormat::number(std::max(rows, 1)));
    }
    return m_numberWidth;
}

int QueueRowDelegate::rowPixels() const {
    // Row plus divider in logical units times the scale, rounded, and never under one pixel.
    return std::max(1, static_cast<int>(std::lround((rowHeight + dividerHeight) * scale())));
}

QSize QueueRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // No width of their own: the list gives every row the width of its viewport.
    return {1, rowPixels()};
}

// Cut thumbnails depend on the scale, so they are dropped. The invalid index asks views to
// recompute every row's height.
void QueueRowDelegate::scaleChanged() {
    m_thumbnails.clear();
    Q_EMIT sizeHintChanged(QModelIndex());
}

QRect QueueRowDelegate::buttonRect(const QRect& row) const {
    const double s = scale();
    // The row's pixel width divided by the scale is its logical width; the button found there is
    // scaled back and offset by the row's origin. At scale 2, a 1200-pixel row has logical width
    // 600, and its button spans pixels 1104–1164 from the row's left.
    const QRectF button = layout(row.width() / s).button;
    return QRectF(row.left() + button.left() * s, row.top() + button.top() * s, button.width() * s,
                  button.height() * s)
        .toAlignedRect();
}

QRect QueueRowDelegate::stateRect(const QRect& row) const {
    const double s = scale();
    const QRectF state = layout(row.width() / s).state;
    return QRectF(row.left() + state.left() * s, row.top() + state.top() * s, state.width() * s,
                  state.height() * s)
        .toAlignedRect()
        .adjusted(-1, -1, 1, 1);
}

void QueueRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const double s = scale();
    const SkinTheme& skin = theme();
    const auto state = static_cast<QueueItem::State>(index.data(QueueListModel::StateRole).toInt());
    const bool active = state == QueueItem::State::active;
    const bool settled = !active && state != QueueItem::State::waiting;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    // After translate and scale, everything below draws in logical units relative to the row's
    // top-left corner.
    painter->translate(option.rect.topLeft());
    painter->scale(s, s);
    const double width = option.rect.width() / s;
    const QRectF row(0, 0, width, rowHeight);
    // The clip uses the full option height, which includes the divider below rowHeight.
    painter->setClipRect(QRectF(0, 0, width, option.rect.height() / s));
    // The number width comes from the whole model's row count, so every row's columns line up.
    const Layout l = layout(width, numberWidth(index.model() ? index.model()->rowCount() : 0));

    // The highlight goes first so everything else draws over it.
    if (active)
        paintHighlight(*painter, row, index.data(QueueListModel::ProgressRole));
    if (option.state & QStyle::State_Selected)
        painter->fillRect(row, faded(Qt::white, 0.05));
    else if (option.state & QStyle::State_MouseOver)
        painter->fillRect(row, faded(Qt::white, 0.03));
    // The focus outline shows only while the view itself has focus.
    if ((option.state & QStyle::State_HasFocus) && option.widget && option.widget->hasFocus()) {
        painter->setPen(QPen(faded(ScreenInk::color(skin, u"ink"_s), 0.45), 1.5));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(RoundedShape{6}.path(row.adjusted(2, 2, -2, -2)));
    }

    painter->setFont(m_numberFont);
    painter->setPen(active ? skin.color(u"accent"_s) : ScreenInk::color(skin, u"inkDim"_s));
    painter->drawText(l.number, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                      index.data(QueueListModel::NumberRole).toString());

    paintThumbnail(*painter, l.thumbnail, index, active);

    painter->setFont(m_titleFont);
    // Saved, failed and stopped titles are dimmed to 78%; waiting and running titles are drawn at
    // full strength.
    painter->setPen(faded(ScreenInk::color(skin, u"ink"_s), settled ? 0.78 : 1.0));
    const QString title = index.data(Qt::DisplayRole).toString();
    painter->drawText(l.title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      QFontMetricsF(m_titleFont).elidedText(title, Qt::ElideRight, l.title.width()));
    painter->setFont(m_infoFont);
    painter->setPen(ScreenInk::color(skin, u"inkQuiet"_s));
    const QString info = index.data(QueueListModel::InfoRole).toString();
    painter->drawText(l.info, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      QFontMetricsF(m_infoFont).elidedText(info, Qt::ElideRight, l.info.width()));

    paintState(*painter, l.state, index);

    const bool reveals = index.data(QueueListModel::RevealsRole).toBool();
    const QColor buttonInk = reveals ? ScreenInk::color(skin, u"ink"_s) : ScreenInk::color(skin, u"inkDim"_s);
    // The hover circle shows when the pointer is anywhere over the row, not only over the button.
    if (option.state & QStyle::State_MouseOver) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(faded(Qt::white, 0.07));
        painter->drawEllipse(l.button);
    }
    painter->setFont(Symbols::font(kButtonSymbol));
    painter->setPen(buttonInk);
    painter->drawText(l.button, Qt::AlignCenter, Symbols::ligature(reveals ? u"folder.fill" : u"xmark"));

    // The divider lies below rowHeight, inside the clip.
    painter->fillRect(QRectF(0, rowHeight, width, dividerHeight), faded(Qt::white, 0.08));
    // restore undoes the translate, scale and clip before the view paints its next row.
    painter->restore();
}

void QueueRowDelegate::paintHighlight(QPainter& painter, const QRectF& row, const QVariant& progress) const {
    const QColor accent = theme().color(u"accent"_s);
    painter.fillRect(row, faded(accent, 0.12));
    // Without a fraction, only the tint is drawn. Progress 0.45 on a 600-wide row fills 270 units.
    const double fraction = progress.isValid() ? std::clamp(progress.toDouble(), 0.0, 1.0) : 0.0;
    if (fraction > 0)
        painter.fillRect(QRectF(row.left(), row.top(), row.width() * fraction, row.height()),
                         faded(accent, 0.22));

    const QRectF bar(row.left(), row.top(), kBarWidth, row.height());
    const QColor glow = theme().color(u"glow"_s);
    const double device = SpriteCache::deviceScale(painter);
    // The glow sprite's key holds the glow colour and the row height, and it is fetched at the
    // painter's device scale. It is built by blurring the bar's fill.
    const Sprite shadow = SpriteCache::get(
        u"queue-bar|"_s + SpriteCache::key(glow) + SpriteCache::key(row.height()), device, [&] {
            return SpriteCache::blurred(
                QRectF(0, 0, kBarWidth, row.height()), kGlowRadius, device,
                [&](QPainter& p) { p.fillRect(QRectF(0, 0, kBarWidth, row.height()), glow); });
        });
    // The glow is drawn first, and the solid bar on top of it.
    shadow.translated(row.topLeft()).draw(painter);
    painter.fillRect(bar, accent);
}

void QueueRowDelegate::paintThumbnail(QPainter& painter, const QRectF& frame, const QModelIndex& index,
                                      bool active) const {
    const SkinTheme& skin = theme();
    const QPainterPath outline = RoundedShape{kThumbnailRadius}.path(frame);
    painter.fillPath(outline, faded(Qt::white, 0.06));

    const QImage picture = index.data(QueueListModel::ThumbnailRole).value<QImage>();
    // Null or empty images fall back to a music or film symbol.
    if (!picture.isNull() && picture.width() > 0 && picture.height() > 0) {
        const double device = SpriteCache::deviceScale(painter);
        const QSize size = (frame.size() * device).toSize();
        // Cached cuts were made for one device size, so a new size, from a scale or screen change,
        // drops them all.
        if (size != m_thumbnailSize) {
            m_thumbnails.clear();
            m_thumbnailSize = size;
        }
        // The key is the QImage's cache key, so the same picture reuses its cut across repaints.
        // QCache takes ownership of the inserted image.
        QImage* cut = m_thumbnails.object(picture.cacheKey());
        if (!cut) {
            cut = new QImage(cutThumbnail(picture, size));
            m_thumbnails.insert(picture.cacheKey(), cut);
        }
        painter.drawImage(frame, *cut);
    } else {
        painter.setFont(Symbols::font(20));
        painter.setPen(ScreenInk::color(skin, u"inkDim"_s));
        const bool audio = index.data(QueueListModel::AudioRole).toBool();
        painter.drawText(frame, Qt::AlignCenter, Symbols::ligature(audio ? u"music.note" : u"film"));
    }

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(active ? skin.color(u"accent"_s) : faded(Qt::white, 0.12), 1));
    // The half-unit inset keeps the 1-wide outline inside the frame.
    painter.drawPath(RoundedShape{kThumbnailRadius}.path(frame.adjusted(0.5, 0.5, -0.5, -0.5)));
}

void QueueRowDelegate::paintState(QPainter& painter, const QRectF& frame, const QModelIndex& index) const {
    const SkinTheme& skin = theme();
    const auto state = static_cast<QueueItem::State>(index.data(QueueListModel::StateRole).toInt());
    const QString text = index.data(QueueListModel::StateTextRole).toString();
    const int right = Qt::AlignRight | Qt::AlignVCenter;

    switch (state) {
    case QueueItem::State::active:
        // A non-empty text while running is the percentage; an empty one means no fraction, so a
        // spinner turns instead.
        if (!text.isEmpty()) {
            painter.setFont(m_percentFont);
            painter.setPen(skin.color(u"accent"_s));
            painter.drawText(frame, right | Qt::TextSingleLine, text);
        } else {
            // Three quarters of a ring, turning once a second while lights animate.
            const bool turning = m_context && m_context->animate();
            // The clock's fractional second becomes the angle: a time of 12.25 gives 90°. drawArc
            // takes sixteenths of a degree, and a negative start turns the arc clockwise.
            const double angle = turning ? std::fmod(LightClock::shared().time(), 1.0) * 360.0 : 0.0;
            // The ring is inset by half the stroke, so the stroke fits in a 16-unit square at the
            // column's right edge.
            const QRectF ring(frame.right() - kSpinner + kSpinnerStroke / 2,
                              frame.center().y() - kSpinner / 2 + kSpinnerStroke / 2,
                              kSpinner - kSpinnerStroke, kSpinner - kSpinnerStroke);
            painter.setPen(
                QPen(ScreenInk::color(skin, u"inkQuiet"_s), kSpinnerStroke, Qt::SolidLine, Qt::RoundCap));
            painter.setBrush(Qt::NoBrush);
            painter.drawArc(ring, static_cast<int>(std::lround(-angle * 16)), 270 * 16);
        }
        return;
    case QueueItem::State::saved:
    case QueueItem::State::failed: {
        const bool saved = state == QueueItem::State::saved;
        const QColor ink = skin.color(saved ? u"led"_s : u"accent"_s);
        painter.setFont(m_stateBoldFont);
        painter.setPen(ink);
        // Tracking adds space after the last letter too; the word ends at the column's edge without it.
        const double wordWidth = QFontMetricsF(m_stateBoldFont).horizontalAdvance(text) - 2;
        // The word's box ends at the column's edge but is 2 units wider than the trimmed width, so
        // the trailing tracking falls past the edge.
        const QRectF word(frame.right() - wordWidth, frame.top(), wordWidth + 2, frame.height());
        painter.drawText(word, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        painter.setFont(Symbols::font(kStateSymbol));
        // The symbol sits 4 units left of the word, in a kStateSymbol-wide box.
        painter.drawText(QRectF(word.left() - 4 - kStateSymbol, frame.top(), kStateSymbol, frame.height()),
                         Qt::AlignCenter,
                         Symbols::ligature(saved ? u"checkmark" : u"exclamationmark.triangle"));
        return;
    }
    case QueueItem::State::waiting:
    case QueueItem::State::stopped: {
        painter.setFont(m_stateFont);
        painter.setPen(ScreenInk::color(skin, u"inkDim"_s));
        // Widening the box by 2 pushes the trailing tracking past the edge, as in the bold case.
        painter.drawText(frame.adjusted(0, 0, 2, 0), right | Qt::TextSingleLine, text);
        return;
    }
    }
}

bool QueueRowDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) {
    const auto type = event->type();
    // Only mouse presses, releases and double clicks are considered; any other event goes to the
    // view.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Other buttons, and clicks outside the trailing button, fall through to the view.
    if (mouse->button() != Qt::LeftButton || !buttonRect(option.rect).contains(mouse->position().toPoint()))
        return false;
    // The view hands a release on only when the press fell on the same row.
    if (type == QEvent::MouseButtonRelease)
        Q_EMIT buttonClicked(index);
    // Claiming the press and the double click as well keeps the view from selecting or activating
    // the row; only the release emits.
    return true;
}

bool QueueRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                 const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return false;
    // Leaving the button hides a tooltip it showed earlier.
    if (!buttonRect(option.rect).contains(event->pos())) {
        QToolTip::hideText();
        return false;
    }
    // Passing the button's rectangle makes the tooltip hide once the pointer leaves it.
    QToolTip::showText(event->globalPos(), index.data(QueueListModel::ActionHelpRole).toString(), view,
                       buttonRect(option.rect));
    return true;
}
