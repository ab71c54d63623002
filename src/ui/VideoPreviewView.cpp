/*
 * Draws the console's preview screen from a PreviewStore and keeps its child widgets in step with
 * it. Every store signal funnels into refresh(), which decides whether the static or the retry
 * button shows, updates accessible texts, starts or stops animation, relays out and repaints.
 * layoutChildren() stacks the retry button, the secondary text and the headline upward from the
 * bottom in canvas units. paintEvent() fills the black cut-corner outline and stops there while
 * idle; otherwise it draws the cached cover picture, the spinner or a placeholder glyph, a bottom
 * shade, the badge and the texts. Each light-clock tick repaints only the spinner's rectangle.
 */
#include "ui/VideoPreviewView.h"

#include "kit/ConsoleShape.h"
#include "kit/LightClock.h"
#include "kit/RoundedShape.h"
#include "preview/PreviewStore.h"
#include "ui/CanvasText.h"
#include "ui/ConsoleContext.h"
#include "ui/ScreenButton.h"
#include "ui/StaticScreen.h"
#include "ui/Symbols.h"
#include "ui/TWTheme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Layout distances in canvas units; painter.scale() and toWidget() multiply them by scale() to get
// window pixels.
constexpr double kPadX = 22;
constexpr double kPadBottom = 23;
constexpr double kPadTop = 23;
constexpr double kLineGap = 8;
constexpr double kButtonGap = 4;
// Point size of the placeholder glyph drawn when there is neither picture nor spinner.
constexpr double kPlaceholder = 62;
// The spinner is a square of this side centred in the frame; the stroke width also sets how far
// its arc is inset.
constexpr double kSpinner = 34;
constexpr double kSpinnerStroke = 3;
// Inner padding of the badge capsule, and the gap between its site text and its duration text.
constexpr double kBadgePadX = 15;
constexpr double kBadgePadY = 9;
constexpr double kBadgeGap = 12;

// Fonts are given in canvas units and drawn under painter.scale(); layoutChildren() and
// paintEvent() call the same helpers, so measured rectangles match what is drawn.
QFont headlineFont() {
    return CanvasText::font(16, QFont::Medium, 3);
}
QFont secondaryFont() {
    return CanvasText::font(16);
}
QFont errorFont() {
    return CanvasText::font(18);
}
QFont siteFont() {
    return CanvasText::font(15, QFont::Medium, 3);
}
QFont durationFont() {
    return CanvasText::font(23, QFont::Medium);
}
QFont unknownDurationFont() {
    return CanvasText::font(17, QFont::Medium);
}

// Multiplies the colour's existing alpha rather than replacing it: white at 0.86 gives 0.86, but a
// colour already at 0.5 alpha faded by 0.5 ends at 0.25.
QColor faded(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

// The screen is one element for assistive technology: its label names what
// it shows, its value says which video that is.
class PreviewAccessible final : public QAccessibleWidget {
public:
    // Exposes the view with the Graphic role, so the screen reads as a single image rather than as
    // a group of children.
    explicit PreviewAccessible(VideoPreviewView* view)
        : QAccessibleWidget(view, QAccessible::Graphic) {}

    // Name, Value and Help or Description come from the view's own accessibleLabel(),
    // accessibleValue() and help(); every other text falls back to the default widget behaviour.
    [[nodiscard]] QString text(QAccessible::Text t) const override {
        const auto* view = static_cast<const VideoPreviewView*>(widget());
        switch (t) {
        case QAccessible::Name:
            return view->accessibleLabel();
        case QAccessible::Value:
            return view->accessibleValue();
        case QAccessible::Help:
        case QAccessible::Description:
            return view->help();
        default:
            return QAccessibleWidget::text(t);
        }
    }
};

// Accessibility factory: it answers only for VideoPreviewView objects, and returning null lets Qt
// use its other factories or the default interface.
QAccessibleInterface* previewAccessible(const QString& key, QObject* object) {
    if (key == u"VideoPreviewView"_s) {
        if (auto* view = qobject_cast<VideoPreviewView*>(object))
            return new PreviewAccessible(view);
    }
    return nullptr;
}

} // namespace

VideoPreviewView::VideoPreviewView(PreviewStore& preview, ConsoleContext* context, QWidget* parent)
    : QWidget(parent)
    , m_preview(preview)
    , m_context(context) {
    // The function-local static runs the lambda once per process, so the factory is installed on
    // the first construction and never again for later views.
    static const bool accessible = [] {
        QAccessible::installFactory(previewAccessible);
        return true;
    }();
    Q_UNUSED(accessible)
    setAutoFillBackground(false);

    m_static = new StaticScreen(this);
    m_static->setAccessibleName(tr("No signal. Paste a link to see the video preview"));
    m_static->hide();

    m_retry = new ScreenButton(context, this);
    m_retry->setObjectName(u"preview-retry"_s);
    m_retry->hide();
    // The button does not know which retry it shows; the store is simply asked to retry.
    connect(m_retry, &QAbstractButton::clicked, this, [this] { m_preview.retry(); });

    PreviewStore* source = &preview;
    // Any change to metadata, image, loading flags, error or source goes through refresh(), which
    // recomputes everything from the store.
    for (const auto signal : {&PreviewStore::metadataChanged, &PreviewStore::imageChanged,
                              &PreviewStore::loadingChanged, &PreviewStore::imageLoadingChanged,
                              &PreviewStore::errorMessageChanged, &PreviewStore::sourceChanged})
        connect(source, signal, this, &VideoPreviewView::refresh);
    if (context) {
        // A theme change needs only a repaint; a transform change alters scale() and therefore
        // every canvas-to-widget rectangle.
        connect(context, &ConsoleContext::themeChanged, this, [this] { update(); });
        connect(context, &ConsoleContext::transformChanged, this, &VideoPreviewView::layoutChildren);
        connect(context, &ConsoleContext::animateChanged, this, &VideoPreviewView::syncAnimation);
    }
    // Connected for the view's whole life, but tick() repaints only while the spin pulse is
    // registered.
    connect(&LightClock::shared(), &LightClock::timeChanged, this, &VideoPreviewView::tick);
    refresh();
}

VideoPreviewView::~VideoPreviewView() = default;

// Skipping unchanged values avoids a redundant refresh(), which would relayout and repaint.
void VideoPreviewView::setIdleShowsSkin(bool shows) {
    if (m_idleShowsSkin == shows)
        return;
    m_idleShowsSkin = shows;
    refresh();
}

void VideoPreviewView::setCut(double cut) {
    // The 1.0 offset keeps the fuzzy comparison usable when either cut is zero, where a plain
    // relative comparison only matches exact equality.
    if (qFuzzyCompare(1.0 + m_cut, 1.0 + cut))
        return;
    m_cut = cut;
    layoutChildren();
    update();
}

// True only when the skin is wanted and the store holds nothing at all; any link, metadata, image,
// loading flag or error makes it false.
bool VideoPreviewView::idle() const {
    const PreviewStore& p = m_preview;
    return m_idleShowsSkin && !p.hasLink() && !p.metadata() && !p.image() && !p.loading() &&
           !p.imageLoading() && !p.errorMessage();
}

// Loading takes precedence over having a link, so a fetch in progress always reads as fetching.
QString VideoPreviewView::headline() const {
    if (m_preview.loading())
        return tr("FETCHING PREVIEW");
    return m_preview.hasLink() ? tr("VIDEO PREVIEW") : tr("YOUR NEXT DOWNLOAD");
}

// An error always asks for a whole-preview retry; a thumbnail retry applies only when metadata
// lists thumbnails but no image is loaded or loading.
VideoPreviewView::Retry VideoPreviewView::retry() const {
    const PreviewStore& p = m_preview;
    if (p.errorMessage())
        return Retry::preview;
    if (p.metadata() && !p.imageLoading() && !p.image() && !p.metadata()->thumbnails.isEmpty())
        return Retry::thumbnail;
    return Retry::none;
}

// Chosen in order: the error text, then a hint when there is neither metadata nor loading, then
// the no-thumbnail note; an empty result means layoutChildren() gives no secondary line.
QString VideoPreviewView::secondaryText() const {
    const PreviewStore& p = m_preview;
    if (p.errorMessage())
        return *p.errorMessage();
    if (!p.metadata() && !p.loading())
        return tr("YouTube, Vimeo, SoundCloud and more.");
    if (retry() == Retry::thumbnail)
        return tr("This source has no available thumbnail.");
    return {};
}

// Needs both an image in the store and a non-null QImage, so an image that failed to decode counts
// as no picture.
bool VideoPreviewView::showsPicture() const {
    return m_preview.image() && !m_preview.image()->isNull();
}

// Once a picture is present the spinner stops, even while loading is still reported.
bool VideoPreviewView::showsSpinner() const {
    return !showsPicture() && (m_preview.loading() || m_preview.imageLoading());
}

QString VideoPreviewView::badgeSite() const {
    return m_preview.metadata() ? m_preview.metadata()->site : QString();
}

QString VideoPreviewView::badgeDuration() const {
    if (!m_preview.metadata())
        return {};
    // Falls back to a fixed phrase when durationLabel() has no value; paintBadge() uses the same
    // optional to pick the smaller font.
    return m_preview.metadata()->durationLabel().value_or(tr("Duration unknown"));
}

// While idle, the label is the static's name, so assistive technology hears the same "no signal"
// text that the static carries.
QString VideoPreviewView::accessibleLabel() const {
    if (idle())
        return m_static->accessibleName();
    if (m_preview.loading() || m_preview.imageLoading())
        return tr("Loading video preview");
    return showsPicture() ? tr("Video thumbnail") : tr("No thumbnail available");
}

// Joins title, creator and duration with ", ", for example "Title, Creator, Duration unknown" when
// the length is not known.
QString VideoPreviewView::accessibleValue() const {
    if (idle() || !m_preview.metadata())
        return {};
    const VideoMetadata& metadata = *m_preview.metadata();
    return QStringList{metadata.title, metadata.creator, badgeDuration()}.join(u", "_s);
}

QString VideoPreviewView::help() const {
    return m_preview.metadata() ? m_preview.metadata()->title : tr("Video preview");
}

// Falls back to 1 without a context or for a non-positive scale, so canvasFrame() never divides by
// zero.
double VideoPreviewView::scale() const {
    const double s = m_context ? m_context->scale() : 1.0;
    return s > 0 ? s : 1.0;
}

// The widget's size in canvas units: 440 by 248 pixels at scale 2 gives a 220 by 124 frame.
QRectF VideoPreviewView::canvasFrame() const {
    const double s = scale();
    return {0, 0, width() / s, height() / s};
}

// Rounds each edge rather than the size, so rectangles that share a canvas edge share a pixel
// edge: left 10.3 and right 20.3 at scale 1.5 give left 15, right 30, width 15.
QRect VideoPreviewView::toWidget(const QRectF& canvas) const {
    const double s = scale();
    const int left = static_cast<int>(std::lround(canvas.left() * s));
    const int top = static_cast<int>(std::lround(canvas.top() * s));
    return {left, top, static_cast<int>(std::lround(canvas.right() * s)) - left,
            static_cast<int>(std::lround(canvas.bottom() * s)) - top};
}

void VideoPreviewView::refresh() {
    const bool quiet = idle();
    // setHidden() is called only when the state changes, which avoids needless show and hide
    // events on the static.
    if (m_static->isHidden() == quiet)
        m_static->setHidden(!quiet);

    // With Retry::none the label is left as it was; the button is hidden below in that case.
    const Retry kind = retry();
    if (kind == Retry::preview)
        m_retry->setLabel(tr("Try preview again"), CanvasText::font(18, QFont::DemiBold), TWTheme::signal);
    else if (kind == Retry::thumbnail)
        m_retry->setLabel(tr("Retry thumbnail"), CanvasText::font(18, QFont::DemiBold), TWTheme::signal);
    m_retry->setAccessibleName(m_retry->text());
    // The button shows only for a retry kind outside idle; layoutChildren() below reads this
    // hidden state to decide whether it takes space.
    if (m_retry->isHidden() == (kind != Retry::none && !quiet))
        m_retry->setHidden(kind == Retry::none || quiet);

    setAccessibleName(accessibleLabel());
    setAccessibleDescription(help());
    setToolTip(quiet ? QString() : help());
    // Builds the value-change event only when an assistive client is listening.
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent changed(this, accessibleValue());
        QAccessible::updateAccessibility(&changed);
    }

    // Order matters: animation depends on showsSpinner(), layout on the retry visibility set
    // above, and the repaint on the fresh rectangles.
    syncAnimation();
    layoutChildren();
    update();
}

// The static animates whenever the context allows animation; the spinner pulse additionally needs
// showsSpinner().
void VideoPreviewView::syncAnimation() {
    const bool animate = m_context && m_context->animate();
    m_static->setAnimating(animate);
    m_spin.setAnimate(animate && showsSpinner());
}

// Repaints only the spinner square, grown by 2 canvas units on each side to take in the
// round-capped stroke's antialiased edge, and nothing while hidden or idle.
void VideoPreviewView::tick() {
    if (m_spin.registered() && isVisible() && !idle())
        update(toWidget(m_spinnerRect.adjusted(-2, -2, 2, 2)));
}

void VideoPreviewView::layoutChildren() {
    const QRectF frame = canvasFrame();
    m_static->setGeometry(rect());
    // The static receives the cut as a fraction of the frame width: cut 13 on a 260-unit frame
    // gives 0.05; max(1) keeps an empty widget from dividing by zero.
    m_static->setCut(m_cut / std::max(1.0, frame.width()));

    // Texts span the frame minus both side paddings, clamped at zero for very narrow frames.
    const double column = std::max(0.0, frame.width() - 2 * kPadX);
    double bottom = frame.bottom() - kPadBottom;
    if (!m_retry->isHidden()) {
        const QSizeF button = m_retry->canvasSize();
        // The button's own padding sits left of its word; the word lines up with the texts.
        const QRectF place(kPadX - 6, bottom - button.height(), button.width(), button.height());
        m_retry->setGeometry(toWidget(place));
        // Each placed element moves the running bottom edge up, so later elements stack above it.
        bottom = place.top() - kButtonGap;
    }
    const QString secondary = secondaryText();
    m_secondaryRect = QRectF();
    if (!secondary.isEmpty()) {
        // The font must match the one paintEvent() uses, or the measured height would not fit the
        // drawn text.
        const QFont font = m_preview.errorMessage() ? errorFont() : secondaryFont();
        // Measured with word wrap at the column width, so a long error grows upward over several
        // lines.
        const QRectF needed = QFontMetricsF(font).boundingRect(QRectF(0, 0, column, frame.height()),
                                                               Qt::TextWordWrap | Qt::AlignLeft, secondary);
        m_secondaryRect = QRectF(kPadX, bottom - needed.height(), column, needed.height());
        bottom = m_secondaryRect.top() - kLineGap;
    }
    // The headline is always a single line of the headline font's height, placed above whatever
    // sits below it.
    const double headlineHeight = QFontMetricsF(headlineFont()).height();
    m_headlineRect = QRectF(kPadX, bottom - headlineHeight, column, headlineHeight);
    // Centred in the frame: a 260 by 146 frame gives centre (130, 73) and the square (113, 56, 34,
    // 34).
    m_spinnerRect = QRectF(frame.center() - QPointF(kSpinner / 2, kSpinner / 2), QSizeF(kSpinner, kSpinner));
}

// Precondition: the store holds an image; paintEvent() calls this only when showsPicture() is
// true. The result is rebuilt only when the picture's cache key or the device size changes.
const QImage& VideoPreviewView::coverPicture() {
    const QImage& picture = *m_preview.image();
    const double dpr = devicePixelRatioF();
    const QSize device = (QSizeF(size()) * dpr).toSize();
    if (picture.cacheKey() == m_coverKey && device == m_coverSize)
        return m_cover;
    m_coverKey = picture.cacheKey();
    m_coverSize = device;
    // Scaled to cover the whole screen, the overflowing sides cut off evenly.
    const QImage covering = picture.scaled(device, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    m_cover = covering.copy((covering.width() - device.width()) / 2,
                            (covering.height() - device.height()) / 2, device.width(), device.height());
    // With the ratio set, drawing at (0, 0) covers exactly the widget's logical size.
    m_cover.setDevicePixelRatio(dpr);
    return m_cover;
}

void VideoPreviewView::paintEvent(QPaintEvent*) {
    if (size().isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const double s = scale();
    const QRectF frame = canvasFrame();
    // The outline is built in canvas units and is scaled to pixels wherever it is used.
    const QPainterPath outline = ConsoleShape{m_cut}.path(frame);

    // The scale is undone after the fill so that the cover picture, already at device size, is
    // drawn unscaled.
    painter.save();
    painter.scale(s, s);
    painter.fillPath(outline, Qt::black);
    painter.restore();
    // The static covers the rest; the black outline underneath smooths its cut edges.
    if (idle())
        return;

    if (showsPicture()) {
        painter.save();
        // The clip is mapped to widget pixels because the painter is unscaled here.
        painter.setClipPath(QTransform::fromScale(s, s).map(outline));
        painter.drawImage(QPointF(0, 0), coverPicture());
        painter.restore();
    }

    // From here on everything is drawn in canvas units inside the outline.
    painter.scale(s, s);
    painter.setClipPath(outline);
    const QColor quiet = TWTheme::quiet();
    if (showsSpinner()) {
        // One full turn for each unit the clock's time advances: time 2.25 gives 0.25, so 90°; the
        // negative start turns the arc clockwise in Qt's 1/16-degree units. Without the pulse the
        // arc stands still at 0.
        const double angle = m_spin.registered() ? std::fmod(LightClock::shared().time(), 1.0) * 360.0 : 0.0;
        // Inset by half the stroke so the stroke's outer edge stays inside the spinner square.
        const QRectF ring = m_spinnerRect.adjusted(kSpinnerStroke / 2, kSpinnerStroke / 2,
                                                   -kSpinnerStroke / 2, -kSpinnerStroke / 2);
        painter.setPen(QPen(quiet, kSpinnerStroke, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        // The 270° sweep leaves a quarter gap that makes the turning visible.
        painter.drawArc(ring, static_cast<int>(std::lround(-angle * 16)), 270 * 16);
    } else if (!showsPicture()) {
        painter.setPen(quiet);
        painter.setFont(Symbols::font(kPlaceholder));
        painter.drawText(frame, Qt::AlignCenter, Symbols::ligature(u"photo.on.rectangle.angled"));
    }

    // Darkens the lower half, from clear to 85% black, so the white texts stay readable over a
    // picture.
    QLinearGradient shade(0, frame.center().y(), 0, frame.bottom());
    shade.setColorAt(0, Qt::transparent);
    shade.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.85f));
    painter.fillRect(QRectF(frame.left(), frame.center().y(), frame.width(), frame.height() / 2), shade);

    paintBadge(painter, frame);

    const int line = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    painter.setFont(headlineFont());
    painter.setPen(quiet);
    painter.drawText(m_headlineRect, line, headline());
    if (!m_secondaryRect.isNull()) {
        painter.setFont(m_preview.errorMessage() ? errorFont() : secondaryFont());
        painter.setPen(faded(Qt::white, 0.86));
        painter.drawText(m_secondaryRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, secondaryText());
    }
}

// Draws nothing without metadata. Its width is site text plus gap plus duration, so with site 40,
// gap 12 and time 60 the capsule is 112 + 2 × 15 = 142 wide, capped at the text column.
void VideoPreviewView::paintBadge(QPainter& painter, const QRectF& frame) const {
    if (!m_preview.metadata())
        return;
    const QString site = badgeSite();
    const bool known = m_preview.metadata()->durationLabel().has_value();
    const QFont timeFont = known ? durationFont() : unknownDurationFont();
    const QString time = badgeDuration();
    // Without a site there is no gap, and the duration starts at the capsule's inner left edge.
    const double siteWidth = site.isEmpty() ? 0 : CanvasText::width(siteFont(), site);
    const double timeWidth = CanvasText::width(timeFont, time);
    // The height always comes from the known-duration font, so the capsule keeps one height
    // whether or not the duration is known.
    const double textHeight = QFontMetricsF(durationFont()).height();
    const double width = siteWidth + (site.isEmpty() ? 0 : kBadgeGap) + timeWidth;
    const QRectF badge(kPadX, kPadTop, std::min(width + 2 * kBadgePadX, frame.width() - 2 * kPadX),
                       textHeight + 2 * kBadgePadY);

    const QPainterPath capsule = RoundedShape::capsule(badge);
    painter.fillPath(capsule, QColor::fromRgbF(0, 0, 0, 0.72f));
    painter.setPen(QPen(faded(Qt::white, 0.2), 1));
    painter.setBrush(Qt::NoBrush);
    // The border is inset half a unit so its 1-unit stroke lies fully inside the filled capsule.
    painter.drawPath(RoundedShape::capsule(badge.adjusted(0.5, 0.5, -0.5, -0.5)));

    const QRectF inside = badge.adjusted(kBadgePadX, kBadgePadY, -kBadgePadX, -kBadgePadY);
    double x = inside.left();
    painter.setPen(Qt::white);
    if (!site.isEmpty()) {
        painter.setFont(siteFont());
        painter.setPen(faded(Qt::white, 0.78));
        // The site box is three units wider than the measured text.
        painter.drawText(QRectF(x, inside.top(), siteWidth + 3, inside.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, site);
        x += siteWidth + kBadgeGap;
    }
    painter.setFont(timeFont);
    painter.setPen(Qt::white);
    // The duration takes whatever width is left, clamped at zero when the site fills the capsule.
    painter.drawText(QRectF(x, inside.top(), std::max(0.0, inside.right() - x), inside.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, time);
}

void VideoPreviewView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Every rectangle depends on the widget size, so a resize must relayout before the next paint.
    layoutChildren();
}

void VideoPreviewView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Showing and hiding pair sync() with release(), so a hidden screen does not count as a user
    // of the light clock.
    m_spin.sync();
}

void VideoPreviewView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_spin.release();
}
