#pragma once

#include <QLoggingCategory>

// What goes wrong out of the user's sight in the window; quiet unless
// QT_LOGGING_RULES="tapewell.ui.info=true".
Q_DECLARE_LOGGING_CATEGORY(lcUi)
