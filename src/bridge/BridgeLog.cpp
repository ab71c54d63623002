/*
 * Defines the bridge's logging category, enabled from warnings upward by default.
 */
#include "bridge/BridgeLog.h"

Q_LOGGING_CATEGORY(lcBridge, "tapewell.bridge", QtWarningMsg)
