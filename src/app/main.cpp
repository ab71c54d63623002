#include "app/FirstFrameMarker.h"
#include "app/WindowChrome.h"
#include "catalogue/PlatformCatalog.h"
#include "engine/EngineUpdateStore.h"
#include "platform/PlatformDesktop.h"
#include "queue/DownloadStore.h"
#include "skins/SkinStore.h"
#include "ui/ContentView.h"

#include <QApplication>
#include <QSettings>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(u"Tapewell"_s);
    QApplication::setApplicationName(u"Tapewell"_s);

    QSettings settings(u"Tapewell"_s, u"Tapewell"_s);
    DownloadStore store(std::nullopt, &settings);
    PlatformCatalog catalog;
    EngineUpdateStore updates;
    // A new engine brings its own list of sites.
    updates.onEngineChanged = [&catalog] { catalog.reload(); };
    SkinStore skins(&settings);

    WindowChrome window(&skins);
    window.setContent(new ContentView(store, catalog, updates, skins));
    const Desktop desktop = platformDesktop(&window);
    store.desktop = desktop;
    updates.desktop = desktop;
    skins.desktop = desktop;
    FirstFrameMarker::install(window);
    window.show();
    return QApplication::exec();
}
