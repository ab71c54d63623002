#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// The six quality choices. A thin class around the enumeration so that a
// mode carries its texts (`mode.title()`) and still switches like an enum.
class DownloadMode {
public:
    enum Value : unsigned char { maxQuality, balanced, compact, audio, mp3, m4a };

    constexpr DownloadMode() = default;
    constexpr DownloadMode(Value value)
        : m_value(value) {}

    // Exact, case-sensitive match against the raw values.
    static std::optional<DownloadMode> fromRawValue(QStringView raw);
    // The saved settings value turned back into a mode; legacy "1080"/"720" map to their modes.
    static DownloadMode restored(const std::optional<QString>& saved);
    static const std::array<DownloadMode, 6>& allCases();

    constexpr operator Value() const { return m_value; }
    constexpr Value value() const { return m_value; }

    QString rawValue() const;
    QString id() const { return rawValue(); }
    QString title() const;
    QString shortTitle() const { return title(); }
    QString explanation() const;
    bool isAudio() const;

    friend constexpr bool operator==(DownloadMode, DownloadMode) = default;
    // Without it, `mode == DownloadMode::audio` is ambiguous with the built-in enum comparison.
    friend constexpr bool operator==(DownloadMode mode, Value value) { return mode.m_value == value; }

private:
    Value m_value = maxQuality;
};
