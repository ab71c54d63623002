#pragma once

#include <QLoggingCategory>

// What the desktop adapters fall back on out of the user's sight (the file
// manager not answering, so the folder opens instead); quiet unless
// QT_LOGGING_RULES="tapewell.platform.info=true".
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
