#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <utility>

// Hands work from a background thread to the main thread. The target is held
// weakly: if it is gone when the call comes up, the call is dropped. Create
// the QPointer on the main thread and copy it into the background work.
template <class T, class F> void postToMain(const QPointer<T>& target, F&& call) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app,
        [target, call = std::forward<F>(call)]() mutable {
            if (T* object = target.data())
                call(object);
        },
        Qt::QueuedConnection);
}
