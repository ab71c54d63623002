/*
 * Defines the preview logging category; only warnings show by default.
 */
#include "preview/PreviewLog.h"

Q_LOGGING_CATEGORY(lcPreview, "tapewell.preview", QtWarningMsg)
