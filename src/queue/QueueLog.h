#pragma once

#include <QLoggingCategory>

// What the download queue drops out of the user's sight (a stale answer, a
// failed lookup for a queued item, refused input, stray backend output); quiet
// unless QT_LOGGING_RULES="tapewell.queue.info=true" (or .debug for the output).
Q_DECLARE_LOGGING_CATEGORY(lcQueue)
