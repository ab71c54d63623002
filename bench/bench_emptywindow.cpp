// The yardstick for the application's start: an empty window of the console's
// size, built with the same compiler settings and the same first-frame marker.
// bench_app starts it beside build/tapewell.

#include "app/AmpWindowMetrics.h"
#include "app/FirstFrameMarker.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tapewell"));
    window.resize(AMPWindowMetrics::defaultWidth, AMPWindowMetrics::defaultHeight);
    FirstFrameMarker::install(window);
    window.show();
    return QApplication::exec();
}
