/*
 * Turns one JSON object into a PlatformExtractor through JsonReader and returns nothing if the
 * reader reports any of the four members missing or of the wrong type.
 */
#include "catalogue/PlatformExtractor.h"

#include "bridge/JsonReader.h"

using namespace Qt::StringLiterals;

std::optional<PlatformExtractor> PlatformExtractor::decode(const QJsonObject& object) {
    JsonReader reader(object);
    PlatformExtractor extractor;
    extractor.id = reader.requiredText("id"_L1);
    extractor.name = reader.requiredText("name"_L1);
    extractor.description = reader.requiredText("description"_L1);
    extractor.working = reader.requiredBoolean("working"_L1);
    if (!reader.ok())
        return std::nullopt;
    return extractor;
}
