#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// One extractor of the engine: a site or link type it recognises.
struct PlatformExtractor {
    QString id;
    QString name;
    QString description;
    bool working = true;

    // All four members are required.
    static std::optional<PlatformExtractor> decode(const QJsonObject& object);
    bool operator==(const PlatformExtractor&) const = default;
};
