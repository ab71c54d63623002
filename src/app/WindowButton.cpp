/*
 * Draws round window-control buttons as lamps in the current skin's colours. look() takes from the
 * theme, by role, a lens colour plus the bezel, glyph and focus colours. setLook and setGroupHover
 * keep that state and repaint only on a change. paintEvent stacks a sunk bezel ring; a lens that
 * group hover or focus lights, that pressing darkens and that disabling fades toward the bezel; a
 * sheen; the role's glyph on group hover; and a focus ring. Clicks count within a circle slightly
 * wider than the button.
 */
#include "app/WindowButton.h"

#include "skins/SkinTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Linear blend of each channel, alpha included: t = 0 gives a, t = 1 gives b. Pure red mixed with
// black at 0.42 gives red 0.58.
QColor mixed(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t),
                            static_cast<float>(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

} // namespace

WindowButton::Look WindowButton::look(const SkinTheme& theme, Role role) {
    // Three lamps of the skin's own palette: the accent for close, the lamp's
    // warm core and the indicator LED colour for the other two, so that every
    // skin keeps its character and close stays the strongest.
    const QString lens = role == Role::close      ? u"accent"_s
                         : role == Role::minimize ? u"lampCore"_s
                                                  : u"led"_s;
    Look result;
    result.lens = theme.color(lens);
    result.bezelTop = theme.color(u"wellTop"_s);
    result.bezelBottom = theme.color(u"edgeHigh"_s);
    // Dark ink of the lens's own hue reads on every lit lens, light or dark.
    result.glyph = QColor::fromHsvF(result.lens.hsvHueF(),
                                    std::min(1.0f, result.lens.hsvSaturationF() + 0.2f), 0.18f, 0.85f);
    result.focus = theme.color(u"fieldEdge"_s);
    return result;
}

WindowButton::WindowButton(Role role, QWidget* parent)
    : CanvasButton(nullptr, parent)
    , m_role(role) {
    // Like a title bar's buttons: Tab reaches them, a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    // Space presses it; Return is left to the window.
    setReturnKey(ReturnKey::ignored);
    setCursor(Qt::ArrowCursor);
    switch (role) {
    case Role::close:
        setAccessibleName(tr("Close"));
        break;
    case Role::minimize:
        setAccessibleName(tr("Minimize"));
        break;
    case Role::zoom:
        setAccessibleName(tr("Zoom"));
        break;
    }
    // The tooltip repeats the role's accessible name.
    setToolTip(accessibleName());
}

void WindowButton::setLook(const Look& look) {
    // An unchanged look triggers no repaint.
    if (m_look == look)
        return;
    m_look = look;
    update();
}

void WindowButton::setGroupHover(bool hover) {
    if (m_groupHover == hover)
        return;
    m_groupHover = hover;
    update();
}

bool WindowButton::hitButton(const QPoint& pos) const {
    // Round hit test using the width alone. For a 14-pixel button r is 8: points up to 8 pixels
    // from the centre hit, one pixel beyond the drawn edge, while the corners miss.
    const QPointF d = QPointF(pos) - QRectF(rect()).center();
    const double r = width() / 2.0 + 1.0;
    return d.x() * d.x() + d.y() * d.y() <= r * r;
}

void WindowButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    // Inset by half a pixel so the antialiased edge falls inside the widget.
    const QRectF bezel = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double size = bezel.width();

    // A sunk ring: shadow at the top, catch light at the bottom.
    QLinearGradient ring(bezel.topLeft(), bezel.bottomLeft());
    ring.setColorAt(0.0, m_look.bezelTop);
    // The bottom colour is 80% of the way from bezelTop to bezelBottom.
    ring.setColorAt(1.0, mixed(m_look.bezelTop, m_look.bezelBottom, 0.8));
    painter.setBrush(ring);
    painter.drawEllipse(bezel);

    const bool lit = m_groupHover || hasFocus();
    // The lens is inset 16% of the bezel's width on each side: a 20-pixel bezel leaves a
    // 13.6-pixel lens.
    const double inset = size * 0.16;
    const QRectF lens = bezel.adjusted(inset, inset, -inset, -inset);
    // Unlit, the lens is 42% toward black. A press darkens it 30% more, then disabling pulls it
    // 60% toward the bezel colour.
    QColor base = lit ? m_look.lens : mixed(m_look.lens, QColor(0, 0, 0), 0.42);
    if (isDown())
        base = mixed(base, QColor(0, 0, 0), 0.3);
    if (!isEnabled())
        base = mixed(base, m_look.bezelTop, 0.6);
    // The highlight sits above centre by 22% of the lens height, with a radius of 62% of its
    // width.
    QRadialGradient glass(lens.center() - QPointF(0, lens.height() * 0.22), lens.width() * 0.62);
    glass.setColorAt(0.0, mixed(base, QColor(255, 255, 255), lit ? 0.35 : 0.18));
    glass.setColorAt(0.65, base);
    glass.setColorAt(1.0, mixed(base, QColor(0, 0, 0), 0.35));
    painter.setBrush(glass);
    painter.drawEllipse(lens);

    // The glass's reflection.
    const QRectF shine(lens.x() + lens.width() * 0.26, lens.y() + lens.height() * 0.1, lens.width() * 0.48,
                       lens.height() * 0.3);
    QLinearGradient sheen(shine.topLeft(), shine.bottomLeft());
    sheen.setColorAt(0.0, QColor(255, 255, 255, lit ? 120 : 70));
    sheen.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.setBrush(sheen);
    painter.drawEllipse(shine);

    // The glyph shows on group hover only; focus alone lights the lens without it.
    if (m_groupHover)
        paintGlyph(painter, lens);

    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        // The ring's pen is 8% of the size and at least 1 pixel. Insetting by half the pen keeps
        // the whole stroke inside the bezel.
        painter.setPen(QPen(m_look.focus, std::max(1.0, size * 0.08)));
        const double half = std::max(1.0, size * 0.08) / 2.0;
        painter.drawEllipse(bezel.adjusted(half, half, -half, -half));
    }
}

void WindowButton::paintGlyph(QPainter& painter, const QRectF& lens) const {
    const QPointF c = lens.center();
    // The arms reach 24% of the lens width from the centre; the horizontal and vertical strokes
    // are 1.2 times longer.
    const double arm = lens.width() * 0.24;
    QPen pen(m_look.glyph, std::max(1.0, lens.width() * 0.11), Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (m_role) {
    case Role::close:
        painter.drawLine(c + QPointF(-arm, -arm), c + QPointF(arm, arm));
        painter.drawLine(c + QPointF(-arm, arm), c + QPointF(arm, -arm));
        break;
    case Role::minimize:
        painter.drawLine(c + QPointF(-arm * 1.2, 0), c + QPointF(arm * 1.2, 0));
        break;
    case Role::zoom:
        painter.drawLine(c + QPointF(-arm * 1.2, 0), c + QPointF(arm * 1.2, 0));
        painter.drawLine(c + QPointF(0, -arm * 1.2), c + QPointF(0, arm * 1.2));
        break;
    }
}
