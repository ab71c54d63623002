#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QJsonObject;

// What a "preview" event says about a link. The members sit at the top level
// of the event object, named like the fields.
struct VideoMetadata {
    QString title;
    QString creator;
    QString site;
    std::optional<double> duration;
    std::optional<qint64> height;
    QStringList thumbnails;
    std::optional<QString> playlistTitle;
    std::optional<qint64> playlistCount;

    // "m:ss" or "h:mm:ss" of whole seconds; nothing without a usable duration.
    [[nodiscard]] std::optional<QString> durationLabel() const { return durationLabel(duration); }
    static std::optional<QString> durationLabel(std::optional<double> seconds);

    // Nothing when the line is not a JSON object, or a required member is
    // missing, or a listed member has the wrong type. The "event" member is not checked.
    static std::optional<VideoMetadata> decode(const QString& line);
    static std::optional<VideoMetadata> fromJson(const QJsonObject& object);

    bool operator==(const VideoMetadata&) const = default;
};
