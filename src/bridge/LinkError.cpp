#include "bridge/LinkError.h"

QString LinkError::errorDescription() const {
    return QString::fromUtf8(what());
}

const char* LinkError::what() const noexcept {
    // String literals: the bytes live for the whole program.
    switch (m_case) {
    case invalidURL:
        return "Paste a complete http or https link to a video.";
    case missingTools:
        return "The download tool or ffmpeg is missing. Reinstall the complete app.";
    case missingBackend:
        return "The download module is missing. Rebuild the app.";
    case missingFile:
        return "No completed file was received. Check the details and try again.";
    case folderNotWritable:
        return "This folder is not writable. Choose another location.";
    }
    return "";
}
