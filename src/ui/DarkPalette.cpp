/*
 * Builds one dark QPalette from TWTheme's colours and hands it either to a single widget or to the
 * whole application. palette() gives the Active and Inactive groups the same colours in one loop,
 * then fills the Disabled group on its own with the same grounds and one quieter tone for every
 * text role. Neither apply() nor applyToApplication() keeps a palette: each call builds a fresh
 * one from the theme's current colours.
 */
#include "ui/DarkPalette.h"

#include "ui/TWTheme.h"

#include <QApplication>
#include <QWidget>

namespace DarkPalette {

QPalette palette() {
    const QColor text(236, 238, 242);
    const QColor field = TWTheme::rail();
    const QColor button = TWTheme::surface().lighter(135);
    QPalette p;
    // Both groups get identical colours, so a window does not change its look when it loses focus.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, TWTheme::surface());
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, field);
        p.setColor(group, QPalette::AlternateBase, TWTheme::surface().lighter(115));
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::PlaceholderText, TWTheme::quiet().darker(130));
        p.setColor(group, QPalette::Button, button);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::BrightText, Qt::white);
        p.setColor(group, QPalette::Highlight, TWTheme::accent());
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::Link, TWTheme::signal());
        p.setColor(group, QPalette::LinkVisited, TWTheme::signal().darker(120));
        p.setColor(group, QPalette::ToolTipBase, TWTheme::rail());
        p.setColor(group, QPalette::ToolTipText, text);
        // The four bevel roles are graded from the button colour (lighter by 140 and 115, darker
        // by 130 and 170), so styles that draw frames from them keep the steps in order around the
        // button ground.
        p.setColor(group, QPalette::Light, button.lighter(140));
        p.setColor(group, QPalette::Midlight, button.lighter(115));
        p.setColor(group, QPalette::Mid, button.darker(130));
        p.setColor(group, QPalette::Dark, button.darker(170));
        p.setColor(group, QPalette::Shadow, QColor(0, 0, 0));
    }
    // Disabled text stays readable on the dark ground, just quieter.
    const QColor disabled = TWTheme::quiet().darker(160);
    // Disabled window and field grounds match the enabled ones, so disabling a widget changes only
    // its text; the button ground moves to the same lighter(115) shade as AlternateBase.
    p.setColor(QPalette::Disabled, QPalette::Window, TWTheme::surface());
    p.setColor(QPalette::Disabled, QPalette::Base, field);
    p.setColor(QPalette::Disabled, QPalette::Button, TWTheme::surface().lighter(115));
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
        p.setColor(QPalette::Disabled, role, disabled);
    // A disabled selection uses a dark shade of the quiet tone instead of the accent.
    p.setColor(QPalette::Disabled, QPalette::Highlight, TWTheme::quiet().darker(200));
    return p;
}

void apply(QWidget* widget) {
    widget->setPalette(palette());
    // Without auto-fill a child widget paints no background of its own, and the Window colour set
    // above would not show behind it.
    widget->setAutoFillBackground(true);
}

void applyToApplication() {
    QApplication::setPalette(palette());
}

} // namespace DarkPalette
