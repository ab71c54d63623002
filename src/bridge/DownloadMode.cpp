/*
 * Turns download modes into their stored raw values, their short titles and their longer
 * explanations, and parses saved values back into modes. fromRawValue and restored both go through
 * allCases and rawValue, so the array, the switches and the header's array size must all list the
 * same six cases. restored never fails: whatever the settings hold, it falls back to maxQuality.
 */
#include "bridge/DownloadMode.h"

#include "platform/DesktopWords.h"

#include <QCoreApplication>

// Example: "balanced" gives balanced, but "Balanced" or "1080" give nullopt; restored handles the
// legacy values.
std::optional<DownloadMode> DownloadMode::fromRawValue(QStringView raw) {
    for (const DownloadMode mode : allCases()) {
        if (raw == mode.rawValue())
            return mode;
    }
    return std::nullopt;
}

// Examples: nothing saved gives maxQuality, "small" gives compact, "720" gives compact, and "MAX"
// or "4k" give maxQuality.
DownloadMode DownloadMode::restored(const std::optional<QString>& saved) {
    if (!saved)
        return maxQuality;
    if (const auto mode = fromRawValue(*saved))
        return *mode;
    // Values written by versions that stored the height limit.
    if (*saved == u"1080")
        return balanced;
    if (*saved == u"720")
        return compact;
    return maxQuality;
}

const std::array<DownloadMode, 6>& DownloadMode::allCases() {
    // Besides parsing, this array sets the order in which callers walk the modes.
    static constexpr std::array<DownloadMode, 6> cases{maxQuality, balanced, compact, audio, mp3, m4a};
    return cases;
}

QString DownloadMode::rawValue() const {
    switch (m_value) {
    case maxQuality:
        return QStringLiteral("max");
    case balanced:
        return QStringLiteral("balanced");
    case compact:
        // The raw value differs from the enum name; saved settings hold "small", so renaming it
        // would send those back to maxQuality.
        return QStringLiteral("small");
    case audio:
        return QStringLiteral("audio");
    case mp3:
        return QStringLiteral("mp3");
    case m4a:
        return QStringLiteral("m4a");
    }
    return {};
}

QString DownloadMode::title() const {
    switch (m_value) {
    case maxQuality:
        return QCoreApplication::translate("DownloadMode", "Max");
    case balanced:
        return QCoreApplication::translate("DownloadMode", "Medium");
    case compact:
        return QCoreApplication::translate("DownloadMode", "Low");
    case audio:
        return QCoreApplication::translate("DownloadMode", "Original");
    case mp3:
        return QCoreApplication::translate("DownloadMode", "MP3");
    case m4a:
        return QCoreApplication::translate("DownloadMode", "M4A");
    }
    return {};
}

QString DownloadMode::explanation() const {
    switch (m_value) {
    case maxQuality:
        // This text comes from DesktopWords rather than this file's translation context.
        return DesktopWords::text(DesktopWords::Phrase::maxQualityExplanation);
    case balanced:
        return QCoreApplication::translate("DownloadMode",
                                           "MP4 up to 1080p. Good picture quality, less storage.");
    case compact:
        return QCoreApplication::translate("DownloadMode", "MP4 up to 720p. The smallest video file.");
    case audio:
        return QCoreApplication::translate("DownloadMode", "Sound only, in the original audio format.");
    case mp3:
        return QCoreApplication::translate("DownloadMode",
                                           "Sound only as MP3, at the highest conversion quality.");
    case m4a:
        return QCoreApplication::translate("DownloadMode",
                                           "Sound only as M4A, up to 256 kbit/s when converting.");
    }
    return {};
}

// Exactly the three sound-only cases; the other three produce video.
bool DownloadMode::isAudio() const {
    return m_value == audio || m_value == mp3 || m_value == m4a;
}
