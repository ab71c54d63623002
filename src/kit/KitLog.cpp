/*
 * Defines the lcKit logging category, showing warnings and above unless configured otherwise.
 */
#include "kit/KitLog.h"

Q_LOGGING_CATEGORY(lcKit, "tapewell.kit", QtWarningMsg)
