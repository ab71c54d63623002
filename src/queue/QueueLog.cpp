/*
 * The queue's category, showing warnings and above by default.
 */
#include "queue/QueueLog.h"

Q_LOGGING_CATEGORY(lcQueue, "tapewell.queue", QtWarningMsg)
