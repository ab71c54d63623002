/*
 * Defines the UI logging category; by default only warnings and worse pass.
 */
#include "ui/UiLog.h"

Q_LOGGING_CATEGORY(lcUi, "tapewell.ui", QtWarningMsg)
