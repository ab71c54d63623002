#include "app/FirstFrameMarker.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

FirstFrameMarker::FirstFrameMarker(QObject* parent)
    : QObject(parent) {}

void FirstFrameMarker::install(QWidget& window) {
    if (qEnvironmentVariableIntValue(variable) != 1)
        return;
    window.installEventFilter(new FirstFrameMarker(&window));
}

bool FirstFrameMarker::eventFilter(QObject* watched, QEvent* event) {
    if (!m_seen && event->type() == QEvent::Paint) {
        m_seen = true;
        // The window's children paint and the frame is flushed in the same
        // pass; the next turn of the event loop comes after all of it.
        QTimer::singleShot(0, this, [] {
            std::fputs("first-frame\n", stdout);
            std::fflush(stdout);
        });
    }
    return QObject::eventFilter(watched, event);
}
