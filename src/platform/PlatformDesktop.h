#pragma once

#include "bridge/Desktop.h"

#include <QStringList>
#include <QUrl>

#include <functional>

class QDBusConnection;
class QWidget;

// The real desktop for the models: the clipboard, a window-modal folder
// chooser and alert (opened with open(), answered in a slot, never a nested
// event loop), the alert beep, opening and revealing files, and the reply to a
// postponed quit. `window` parents the dialogs; it may be null or go away.
Desktop platformDesktop(QWidget* window);

#ifndef Q_OS_MACOS
// Shows `files` selected in the file manager (the FileManager1 service on
// `bus`, asked without waiting). When there is no such service, or it fails,
// `open` gets the folder of the first file instead.
void revealFiles(const QStringList& files, const QDBusConnection& bus,
                 const std::function<void(const QUrl&)>& open);
#endif
