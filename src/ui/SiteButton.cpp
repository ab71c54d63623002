/*
 * Paints the buttons of the sites page at a given scale, either as checkable tabs or as outlined
 * action buttons. Each tab reserves space for a checkmark, drawn only while the tab is checked. An
 * accessibility factory, installed once when the first button is built, makes tabs report
 * themselves as page tabs whose selected state follows the check. checkStateSet announces each
 * change of that state.
 */
#include "ui/SiteButton.h"

#include "ui/SitePageMetrics.h"
#include "ui/Symbols.h"
#include "ui/TWTheme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr double kHeight = 36;
constexpr double kPadX = 16;
constexpr double kMark = 16;
constexpr double kMarkGap = 7;
constexpr double kRadius = 9;
constexpr double kTextSize = 14;

// A tab is a page tab to assistive technology, selected while checked.
class TabAccessible final : public QAccessibleWidget {
public:
    explicit TabAccessible(SiteButton* tab)
        : QAccessibleWidget(tab, QAccessible::PageTab) {}

    [[nodiscard]] QString text(QAccessible::Text t) const override {
        // When no accessible name is set, the button's text serves as the name.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return button()->text();
        return QAccessibleWidget::text(t);
    }
    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        // The reported selection is the button's checked state, read fresh at each query.
        s.selected = button()->isChecked();
        return s;
    }
    [[nodiscard]] QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        // Only the press action is offered, and it clicks the button.
        if (name == pressAction())
            button()->click();
    }

private:
    [[nodiscard]] SiteButton* button() const { return static_cast<SiteButton*>(widget()); }
};

QAccessibleInterface* tabFactory(const QString& key, QObject* object) {
    if (key == "SiteButton"_L1) {
        auto* button = qobject_cast<SiteButton*>(object);
        // Anything other than a tab-kind button gets nullptr, which leaves it to the other
        // factories.
        if (button && button->kind() == SiteButton::Kind::tab)
            return new TabAccessible(button);
    }
    return nullptr;
}

} // namespace

SiteButton::SiteButton(Kind kind, const QString& text, QWidget* parent)
    : PaintedButton(parent)
    , m_kind(kind) {
    // The static initialiser runs once per process, so the factory is installed once however many
    // buttons are built.
    static const bool installed = [] {
        QAccessible::installFactory(tabFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setText(text);
    setAccessibleName(text);
    setCheckable(kind == Kind::tab);
    setCursor(Qt::PointingHandCursor);
    // Calling setScale here sets the initial font and size hint.
    setScale(1);
}

void SiteButton::setScale(double scale) {
    m_scale = scale;
    setFont(SitePageMetrics::font(kTextSize, scale, QFont::DemiBold));
    // The size hint depends on the font and the scale, so the layout is asked to query it again.
    updateGeometry();
    update();
}

double SiteButton::markWidth() const {
    if (m_kind != Kind::tab)
        return 0;
    // A tab reserves the mark's room whether it is checked or not, so the label does not move on
    // selection; at scale 1 this is max(16, minimumPixels) + 7.
    return std::max(kMark * m_scale, SitePageMetrics::minimumPixels) + kMarkGap * m_scale;
}

QSize SiteButton::sizeHint() const {
    const QFontMetricsF metrics(font());
    const double width = 2 * kPadX * m_scale + markWidth() + metrics.horizontalAdvance(text());
    // The height never drops below the text height plus 12, even at small scales.
    const double height = std::max(kHeight * m_scale, metrics.height() + 12);
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void SiteButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double radius = kRadius * m_scale;
    const bool selected = m_kind == Kind::tab && isChecked();
    const bool pressed = isDown();

    QColor fill = Qt::transparent;
    if (selected)
        fill = TWTheme::rail();
    // Hover and press override the resting fill; a selected tab lightens its rail colour, and
    // other buttons get a faint white tint that is stronger while pressed.
    if (hovered() || pressed)
        fill = selected ? TWTheme::rail().lighter(130) : QColor::fromRgbF(1, 1, 1, pressed ? 0.10f : 0.05f);
    // Unselected tabs have no visible edge; selected tabs and action buttons show the line colour.
    QPen edge(selected || m_kind == Kind::action ? TWTheme::line() : Qt::transparent, 1);
    if (focusRingShown())
        edge = QPen(TWTheme::signal(), std::max(1.5, 2 * m_scale));
    painter.setPen(edge);
    painter.setBrush(fill);
    painter.drawRoundedRect(frame, radius, radius);

    const QColor ink =
        selected || m_kind == Kind::action ? palette().color(QPalette::ButtonText) : TWTheme::quiet();
    double x = kPadX * m_scale;
    const QFontMetricsF metrics(font());
    const double textWidth = metrics.horizontalAdvance(text());
    // The label sits in the middle of what the button has room for.
    x += std::max(0.0, (width() - sizeHint().width()) / 2.0);
    if (m_kind == Kind::tab) {
        if (selected) {
            const double mark = std::max(kMark * m_scale, SitePageMetrics::minimumPixels);
            painter.setFont(Symbols::font(mark));
            painter.setPen(TWTheme::accent());
            painter.drawText(QRectF(x, 0, mark, height()), Qt::AlignCenter, Symbols::ligature(u"checkmark"));
        }
        x += markWidth();
    }
    painter.setFont(font());
    painter.setPen(ink);
    // The text box is one unit wider than the measured advance.
    painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

void SiteButton::checkStateSet() {
    QAbstractButton::checkStateSet();
    // Only tabs raise the event, matching the selected state their accessibility interface
    // reports.
    if (m_kind == Kind::tab) {
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}
