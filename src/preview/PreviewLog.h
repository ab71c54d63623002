#pragma once

#include <QLoggingCategory>

// What goes wrong out of the user's sight here (a refused thumbnail, a
// dropped stale result); quiet unless QT_LOGGING_RULES="tapewell.preview.info=true".
Q_DECLARE_LOGGING_CATEGORY(lcPreview)
