#pragma once

#include <QList>
#include <QString>

#include <optional>

class QJsonObject;

// One entry of a "playlist" event.
struct PlaylistEntry {
    QString url;
    QString title;
    std::optional<QString> creator;
    std::optional<double> duration;
    std::optional<QString> thumbnail;

    static std::optional<PlaylistEntry> fromJson(const QJsonObject& object);

    bool operator==(const PlaylistEntry&) const = default;
};

// One line of the backend's output, decoded.
struct BackendEvent {
    QString event;
    std::optional<QString> message;
    std::optional<QString> title;
    std::optional<QString> status;
    std::optional<double> downloaded;
    std::optional<double> total;
    std::optional<double> speed;
    std::optional<double> eta;
    std::optional<QString> path;
    std::optional<qint64> height;
    std::optional<double> progress;
    std::optional<qint64> attempt;
    std::optional<qint64> attempts;
    std::optional<QList<PlaylistEntry>> entries;

    // Nothing when the line is not an event: not a JSON object, no text
    // "event", or a listed member of the wrong type.
    static std::optional<BackendEvent> decode(const QString& line);
    static std::optional<BackendEvent> fromJson(const QJsonObject& object);

    bool operator==(const BackendEvent&) const = default;
};
