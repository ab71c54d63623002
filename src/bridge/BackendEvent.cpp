/*
 * Turns one line of backend output into a BackendEvent. The line is parsed as a JSON object, and
 * each member is read through a JsonReader, which keeps track of failures, so that a single ok()
 * check at the end accepts or rejects the whole event. Playlist entries are decoded the same way,
 * one object at a time.
 */
#include "bridge/BackendEvent.h"

#include "bridge/JsonReader.h"

std::optional<PlaylistEntry> PlaylistEntry::fromJson(const QJsonObject& object) {
    // url and title go through requiredText and the rest are optional; the entry is kept only if
    // the reader is still ok() after all five reads.
    JsonReader reader(object);
    PlaylistEntry entry;
    entry.url = reader.requiredText(QLatin1StringView("url"));
    entry.title = reader.requiredText(QLatin1StringView("title"));
    entry.creator = reader.text(QLatin1StringView("creator"));
    entry.duration = reader.number(QLatin1StringView("duration"));
    entry.thumbnail = reader.text(QLatin1StringView("thumbnail"));
    if (!reader.ok())
        return std::nullopt;
    return entry;
}

std::optional<BackendEvent> BackendEvent::decode(const QString& line) {
    // A line that is not a JSON object yields nothing before any member is read.
    const auto object = JsonReader::parseObject(line.toUtf8());
    if (!object)
        return std::nullopt;
    return fromJson(*object);
}

std::optional<BackendEvent> BackendEvent::fromJson(const QJsonObject& object) {
    JsonReader reader(object);
    BackendEvent event;
    event.event = reader.requiredText(QLatin1StringView("event"));
    event.message = reader.text(QLatin1StringView("message"));
    event.title = reader.text(QLatin1StringView("title"));
    event.status = reader.text(QLatin1StringView("status"));
    event.downloaded = reader.number(QLatin1StringView("downloaded"));
    event.total = reader.number(QLatin1StringView("total"));
    event.speed = reader.number(QLatin1StringView("speed"));
    event.eta = reader.number(QLatin1StringView("eta"));
    event.path = reader.text(QLatin1StringView("path"));
    event.height = reader.integer(QLatin1StringView("height"));
    event.progress = reader.number(QLatin1StringView("progress"));
    event.attempt = reader.integer(QLatin1StringView("attempt"));
    event.attempts = reader.integer(QLatin1StringView("attempts"));
    // The entries array is all or nothing: one non-object element, or one entry that fails its own
    // reading, drops the whole event. For example, [{"url":"a","title":"b"}, 5] gives nullopt.
    if (const auto entries = reader.array(QLatin1StringView("entries"))) {
        QList<PlaylistEntry> decoded;
        decoded.reserve(entries->size());
        for (const QJsonValue& value : *entries) {
            const auto entry = value.isObject() ? PlaylistEntry::fromJson(value.toObject()) : std::nullopt;
            if (!entry)
                return std::nullopt;
            decoded.append(*entry);
        }
        // An empty array gives an empty list, while an absent member leaves entries unset, so the
        // two cases stay apart.
        event.entries = decoded;
    }
    // The check comes last, so a failure in any member read above rejects the event.
    if (!reader.ok())
        return std::nullopt;
    return event;
}
