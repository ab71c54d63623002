// The sites page: popular sources, searches with and without popular
// matches, the complete list, and a catalogue that failed to load.

#include "World.h"
#include "ui/SupportedSitesView.h"

#include <QLineEdit>
#include <QListView>

using namespace Qt::StringLiterals;

namespace {

// Opens the sites page and gives it a search and a tab, as the user would.
SupportedSitesView* sites(World& world, const QString& search = {}, bool showAll = false) {
    world.content->setPage(WorkspacePage::sites);
    auto* view = world.content->findChild<SupportedSitesView*>();
    if (!view)
        return nullptr;
    if (auto* field = view->findChild<QLineEdit*>(u"sites-search"_s); field && !search.isEmpty()) {
        field->setFocus(Qt::TabFocusReason);
        field->setText(search);
    }
    view->setShowAll(showAll);
    return view;
}

QList<Scene> sitesScenes() {
    return {
        {u"sites-popular"_s, [](World& world, const StillServer&) { return sites(world) != nullptr; }},
        {u"sites-keyboard"_s,
         [](World& world, const StillServer&) {
             // The keyboard on the second popular row: its ring and where it leads.
             auto* view = sites(world);
             auto* list = view ? view->findChild<QListView*>(u"sites-popular-list"_s) : nullptr;
             if (!list)
                 return false;
             list->setFocus(Qt::TabFocusReason);
             list->setCurrentIndex(list->model()->index(1, 0));
             return list->hasFocus();
         }},
        {u"sites-search"_s,
         [](World& world, const StillServer&) { return sites(world, u"video"_s) != nullptr; }},
        {u"sites-no-popular"_s,
         [](World& world, const StillServer&) { return sites(world, u"spotify"_s) != nullptr; }},
        {u"sites-complete"_s,
         [](World& world, const StillServer&) {
             return sites(world, {}, true) && !world.catalog->extractors().isEmpty();
         }},
        {u"sites-complete-search"_s,
         [](World& world, const StillServer&) {
             // The engine marks some of these as not working.
             return sites(world, u"tiktok"_s, true) && !world.catalog->extractors().isEmpty();
         }},
        {u"sites-complete-large"_s,
         [](World& world, const StillServer&) {
             world.window->resize(1800, 1420);
             settle(200);
             return sites(world, u"vimeo"_s, true) && !world.catalog->extractors().isEmpty();
         }},
        {u"sites-error"_s,
         [](World& world, const StillServer&) {
             world.catalog->reload(u"/nonexistent/platforms.json"_s);
             return sites(world, {}, true) && world.catalog->loadError().has_value();
         }},
    };
}

} // namespace

TAPEWELL_SCENES(40, sitesScenes)
