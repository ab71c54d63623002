#include "bridge/DownloadMode.h"

std::optional<DownloadMode> DownloadMode::fromRawValue(QStringView raw) {
    for (const DownloadMode mode : allCases()) {
        if (raw == mode.rawValue())
            return mode;
    }
    return std::nullopt;
}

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
        return QStringLiteral("Max");
    case balanced:
        return QStringLiteral("Medium");
    case compact:
        return QStringLiteral("Low");
    case audio:
        return QStringLiteral("Original");
    case mp3:
        return QStringLiteral("MP3");
    case m4a:
        return QStringLiteral("M4A");
    }
    return {};
}

QString DownloadMode::explanation() const {
    switch (m_value) {
    case maxQuality:
        return QStringLiteral(
            "MP4 at the highest source resolution. Converted only when your Mac can’t play the original.");
    case balanced:
        return QStringLiteral("MP4 up to 1080p. Good picture quality, less storage.");
    case compact:
        return QStringLiteral("MP4 up to 720p. The smallest video file.");
    case audio:
        return QStringLiteral("Sound only, in the original audio format.");
    case mp3:
        return QStringLiteral("Sound only as MP3, at the highest conversion quality.");
    case m4a:
        return QStringLiteral("Sound only as M4A, up to 256 kbit/s when converting.");
    }
    return {};
}

bool DownloadMode::isAudio() const {
    return m_value == audio || m_value == mp3 || m_value == m4a;
}
