#pragma once

#include <QLoggingCategory>

// What goes wrong out of the user's sight here; quiet unless
// QT_LOGGING_RULES="tapewell.engine.info=true".
Q_DECLARE_LOGGING_CATEGORY(lcEngine)
