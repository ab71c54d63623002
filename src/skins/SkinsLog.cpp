/*
 * Defines the skins logging category; only warnings and worse show by default.
 */
#include "skins/SkinsLog.h"

Q_LOGGING_CATEGORY(lcSkins, "tapewell.skins", QtWarningMsg)
