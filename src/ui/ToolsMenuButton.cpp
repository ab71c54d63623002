/*
 * A push button that pops its own menu up below itself without blocking, draws the style's menu
 * arrow, and widens its size hint to make room for that arrow. Clicks and the Down key both go
 * through openMenu(). The menu's aboutToHide releases the button's pressed look.
 */
#include "ui/ToolsMenuButton.h"

#include <QKeyEvent>
#include <QMenu>
#include <QStyleOptionButton>
#include <QStylePainter>

ToolsMenuButton::ToolsMenuButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
    , m_menu(new QMenu(this)) {
    // Not an auto-default, so Enter in a dialog does not press it.
    setAutoDefault(false);
    // A press on the button while the menu is up only closes the menu.
    m_menu->setNoReplayFor(this);
    connect(this, &QPushButton::clicked, this, &ToolsMenuButton::openMenu);
    // popup() returns at once, so the button is released here, when the menu hides, instead of
    // after a blocking exec().
    connect(m_menu, &QMenu::aboutToHide, this, [this] { setDown(false); });
}

void ToolsMenuButton::openMenu() {
    // An open or empty menu is left alone, so a second click does not pop it up again.
    if (m_menu->isVisible() || m_menu->isEmpty())
        return;
    m_menu->popup(mapToGlobal(QPoint(0, height())));
    if (!m_menu->actions().isEmpty())
        m_menu->setActiveAction(m_menu->actions().constFirst());
}

QSize ToolsMenuButton::sizeHint() const {
    QSize size = QPushButton::sizeHint();
    size.rwidth() += style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, this);
    return size;
}

void ToolsMenuButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.features |= QStyleOptionButton::HasMenu;
    painter.drawControl(QStyle::CE_PushButton, option);
}

void ToolsMenuButton::keyPressEvent(QKeyEvent* event) {
    // Down opens the menu, as on a menu button of the desktop.
    if (event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier) {
        openMenu();
        return;
    }
    QPushButton::keyPressEvent(event);
}
