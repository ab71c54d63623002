/*
 * Turns one line of a "preview" event into VideoMetadata and formats a duration for display.
 * decode parses the line into a JSON object with JsonReader and hands it to fromJson. fromJson
 * reads every member first and checks reader.ok() once at the end, so one bad member refuses the
 * whole record. durationLabel works on whole seconds only.
 */
#include "preview/VideoMetadata.h"

#include "bridge/JsonReader.h"

#include <cmath>

std::optional<QString> VideoMetadata::durationLabel(std::optional<double> seconds) {
    // No label for a missing, NaN, infinite or negative duration, or for ten million seconds or
    // more.
    if (!seconds || !std::isfinite(*seconds) || *seconds < 0 || *seconds >= 10'000'000)
        return std::nullopt;
    // The cast truncates, so 59.9 seconds shows as 0:59. Example: 3725.4 gives whole 3725, hours
    // 1, minutes 2, rest 5, so "1:02:05"; 125 gives "2:05".
    const auto whole = static_cast<qint64>(*seconds);
    const qint64 hours = whole / 3600;
    const qint64 minutes = whole % 3600 / 60;
    const qint64 rest = whole % 60;
    const auto twoDigits = [](qint64 value) {
        return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    };
    if (hours > 0)
        return QString::number(hours) + u':' + twoDigits(minutes) + u':' + twoDigits(rest);
    return QString::number(minutes) + u':' + twoDigits(rest);
}

std::optional<VideoMetadata> VideoMetadata::decode(const QString& line) {
    const std::optional<QJsonObject> object = JsonReader::parseObject(line.toUtf8());
    if (!object)
        return std::nullopt;
    return fromJson(*object);
}

std::optional<VideoMetadata> VideoMetadata::fromJson(const QJsonObject& object) {
    JsonReader reader(object);
    VideoMetadata metadata;
    metadata.title = reader.requiredText(QLatin1StringView("title"));
    metadata.creator = reader.requiredText(QLatin1StringView("creator"));
    metadata.site = reader.requiredText(QLatin1StringView("site"));
    metadata.duration = reader.number(QLatin1StringView("duration"));
    metadata.height = reader.integer(QLatin1StringView("height"));
    const std::optional<QJsonArray> thumbnails = reader.array(QLatin1StringView("thumbnails"));
    metadata.playlistTitle = reader.text(QLatin1StringView("playlistTitle"));
    metadata.playlistCount = reader.integer(QLatin1StringView("playlistCount"));
    // A missing thumbnails array also refuses the record.
    if (!reader.ok() || !thumbnails)
        return std::nullopt;
    for (const QJsonValue& value : *thumbnails) {
        // A single entry that is not a string refuses the whole record; it is not skipped.
        if (!value.isString())
            return std::nullopt;
        metadata.thumbnails.append(value.toString());
    }
    return metadata;
}
