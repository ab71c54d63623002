#pragma once

#include <QLoggingCategory>

// What goes wrong out of the user's sight in the application shell: quitting,
// update checks, the running instance; quiet unless
// QT_LOGGING_RULES="tapewell.app.info=true".
Q_DECLARE_LOGGING_CATEGORY(lcApp)
