/*
 * Gives each link error a fixed English sentence and its translation. what returns string literals
 * marked for the translation tools under the context "LinkError", and message looks them up under
 * that same context. A sentence changed in what needs a new translation, or message falls back to
 * the English text.
 */
#include "bridge/LinkError.h"

#include <QCoreApplication>

QString LinkError::message() const {
    // The context must match the one passed to QT_TRANSLATE_NOOP, or the lookup misses.
    return QCoreApplication::translate("LinkError", what());
}

QString LinkError::errorDescription() const {
    return message();
}

const char* LinkError::what() const noexcept {
    // String literals: the bytes live for the whole program. Marked for the
    // translation tools; message() translates them.
    switch (m_case) {
    case invalidURL:
        return QT_TRANSLATE_NOOP("LinkError", "Paste a complete http or https link to a video.");
    case missingTools:
        return QT_TRANSLATE_NOOP("LinkError",
                                 "The download tool or ffmpeg is missing. Reinstall the complete app.");
    case missingBackend:
        return QT_TRANSLATE_NOOP("LinkError", "The download module is missing. Rebuild the app.");
    case missingFile:
        return QT_TRANSLATE_NOOP("LinkError",
                                 "No completed file was received. Check the details and try again.");
    case folderNotWritable:
        return QT_TRANSLATE_NOOP("LinkError", "This folder is not writable. Choose another location.");
    }
    // Reached only when m_case holds a number outside the enumeration.
    return "";
}
