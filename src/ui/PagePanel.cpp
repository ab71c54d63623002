/*
 * Paints the raised page plate and places its back button and page area, in canvas units. The
 * constructor creates the back button and two hidden area containers. setPage shows one of them,
 * and pageArea hands a caller the container to fill. Every canvas rectangle here derives from
 * AMPLayout::pagePanel: frame grows it by the shadow margin, backRect sits inside the padding, and
 * areaRect takes what lies below the button. paintEvent draws the plate through the m_plate
 * StaticLayer with a key of theme, scale and offset, then paints the key-caps of visible
 * ConsoleButton descendants beneath the buttons.
 */
#include "ui/PagePanel.h"

#include "kit/ConsoleShape.h"
#include "kit/SurfaceElement.h"
#include "ui/AmpLayout.h"
#include "ui/BackButton.h"
#include "ui/ConsoleButton.h"
#include "ui/ConsoleContext.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace {

// Width of the light outline around the plate, in canvas units. paintPlate insets the shape by
// half of it, so the whole stroke stays inside the plate's outline.
constexpr double kStroke = 2;
constexpr double kStrokeOpacity = 0.24;

} // namespace

PagePanel::PagePanel(ConsoleContext* context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_back(new BackButton(context, this))
    , m_sites(new QWidget(this))
    , m_updates(new QWidget(this)) {
    setObjectName(u"pagePanel"_s);
    m_sites->setObjectName(u"sitesArea"_s);
    m_updates->setObjectName(u"updatesArea"_s);
    m_sites->hide();
    m_updates->hide();
    connect(m_back, &QAbstractButton::clicked, this, &PagePanel::backRequested);
    // The theme part of the plate's layer key. It is refreshed on every theme change before
    // update(), so the next paint builds a key that differs from the old theme's.
    m_themeKey = StaticLayer::themeKey(m_context->theme());
    connect(m_context, &ConsoleContext::themeChanged, this, [this] {
        m_themeKey = StaticLayer::themeKey(m_context->theme());
        update();
    });
}

QWidget* PagePanel::pageArea(WorkspacePage page) const {
    switch (page) {
    case WorkspacePage::sites:
        return m_sites;
    case WorkspacePage::updates:
        return m_updates;
    // The download page has no area of its own, so it falls through to nullptr.
    case WorkspacePage::download:
        break;
    }
    return nullptr;
}

// Any page other than sites or updates hides both areas, leaving the plate and back button.
void PagePanel::setPage(WorkspacePage page) {
    m_sites->setVisible(page == WorkspacePage::sites);
    m_updates->setVisible(page == WorkspacePage::updates);
}

// Static because it rests only on layout constants. With shadowMargin 8, the plate grows 8 units
// on each side, so a plate 600 wide gives a frame 616 wide.
QRectF PagePanel::frame() {
    return AMPLayout::pagePanel.adjusted(-shadowMargin, -shadowMargin, shadowMargin, shadowMargin);
}

QRectF PagePanel::backRect() const {
    const QRectF panel = AMPLayout::pagePanel;
    return {panel.left() + padding, panel.top() + padding, m_back->naturalWidth(), BackButton::height};
}

// The area starts `spacing` below the back button and runs to the padded bottom. With padding 18,
// spacing 16 and a button height h, its top is the panel top + 18 + h + 16.
QRectF PagePanel::areaRect() const {
    const QRectF panel = AMPLayout::pagePanel.adjusted(padding, padding, -padding, -padding);
    const double top = backRect().bottom() + spacing;
    return {panel.left(), top, panel.width(), panel.bottom() - top};
}

QRectF PagePanel::opaqueRect() {
    // Inside the cut corners.
    const double cut = ConsoleShape{}.cornerFor(AMPLayout::pagePanel);
    // Insetting by the corner size on every side leaves a rectangle that no cut corner reaches.
    return AMPLayout::pagePanel.adjusted(cut, cut, -cut, -cut);
}

// Draws in canvas units, because the caller has already set the canvas transform on the painter.
// It fills the plate through SurfaceElement, then strokes a white outline at kStrokeOpacity.
void PagePanel::paintPlate(QPainter& painter) const {
    const SkinTheme& theme = m_context->theme();
    const QRectF plate = AMPLayout::pagePanel;
    const ConsoleShape shape;
    SurfaceElement{theme, theme.plate, shape, true}.paint(painter, plate);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.strokePath(shape.inset(kStroke / 2).path(plate),
                       QPen(QColor::fromRgbF(1, 1, 1, kStrokeOpacity), kStroke));
}

void PagePanel::paintEvent(QPaintEvent* event) {
    // m_context is a QPointer, so it reads null once the context is gone; without it there is no
    // theme or transform to paint with.
    if (!m_context)
        return;
    const CanvasTransform& transform = m_context->transform();
    const double dpr = devicePixelRatioF();
    // In canvas units: the content view's transform, seen from where this widget sits.
    const QTransform canvas = transform.matrix() * QTransform::fromTranslate(-x(), -y());
    const QSize device(qRound(width() * dpr), qRound(height() * dpr));
    // A zero-sized widget has no device pixels to draw into.
    if (device.isEmpty())
        return;
    // The key holds everything the plate image depends on: theme, scale, and the canvas offset
    // seen from this widget's position. Moving, rescaling or reskinning therefore gives a
    // different key for m_plate.
    const QString key = m_themeKey + u'|' + QString::number(transform.scale) + u'|' +
                        QString::number(transform.offset.x() - x()) + u',' +
                        QString::number(transform.offset.y() - y());
    const QImage& plate = m_plate.image(key, device, dpr, [&](QPainter& p) {
        p.setTransform(canvas, true);
        paintPlate(p);
    });

    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), plate);

    // The key-caps of the page's console buttons, under the buttons themselves.
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setTransform(canvas);
    // findChildren searches recursively, so buttons inside the page areas are included. Their caps
    // are drawn here, in the panel's painter, before the buttons paint themselves on top.
    for (ConsoleButton* button : findChildren<ConsoleButton*>()) {
        if (!button->isVisible())
            continue;
        // The button's rectangle in this widget's pixels, then in canvas units. Adding pos() takes
        // the point into the parent's coordinates, which toCanvas maps from, and dividing by scale
        // converts the size.
        const QRect shown(button->mapTo(this, QPoint(0, 0)), button->size());
        const QRectF frame(transform.toCanvas(QPointF(shown.topLeft()) + pos()),
                           QSizeF(shown.size()) / transform.scale);
        const double spill = ConsoleButton::spill;
        // A cap, grown by the button's spill margin, that misses the repaint region is skipped.
        if (!event->region().intersects(
                canvas.mapRect(frame.adjusted(-spill, -spill, spill, spill)).toAlignedRect()))
            continue;
        button->paintBackground(painter, frame);
    }
}
