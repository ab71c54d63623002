/*
 * Reads typed members of one JSON object under the record rules in the header. Every typed reader
 * first goes through present, which treats a missing key and a null value alike. An absent member
 * returns nothing and leaves ok() untouched, while a member of the wrong type returns nothing and
 * marks the record failed. The required readers build on text and boolean and also fail on
 * absence. parseObject turns raw bytes into the object a reader is constructed from.
 */
#include "bridge/JsonReader.h"

#include <QJsonDocument>
#include <QJsonParseError>

std::optional<QJsonValue> JsonReader::present(QLatin1StringView key) const {
    const QJsonValue value = m_object.value(key);
    // So {"title": null} reads exactly like {} for every typed reader below.
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value;
}

std::optional<QString> JsonReader::text(QLatin1StringView key) {
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    // Example: {"title": 5} gives nothing and fails the record; a missing "title" gives nothing
    // and keeps it ok.
    if (!value->isString()) {
        m_ok = false;
        return std::nullopt;
    }
    return value->toString();
}

std::optional<double> JsonReader::number(QLatin1StringView key) {
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    // Any JSON number passes; the integer reader below adds the whole-number check.
    if (!value->isDouble()) {
        m_ok = false;
        return std::nullopt;
    }
    return value->toDouble();
}

std::optional<qint64> JsonReader::integer(QLatin1StringView key) {
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    if (!value->isDouble()) {
        m_ok = false;
        return std::nullopt;
    }
    // Not through toDouble(): integers beyond 2^53 would lose digits. toInteger()
    // falls back to its default for fractions and values outside qint64, so two
    // different defaults agree only when the number really is such an integer.
    const qint64 first = value->toInteger(0);
    // Example: 2.5 gives 0 and 1, which differ, so the record fails; 3 gives 3 both times and is
    // returned.
    if (first != value->toInteger(1)) {
        m_ok = false;
        return std::nullopt;
    }
    return first;
}

std::optional<bool> JsonReader::boolean(QLatin1StringView key) {
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    if (!value->isBool()) {
        m_ok = false;
        return std::nullopt;
    }
    return value->toBool();
}

std::optional<QJsonArray> JsonReader::array(QLatin1StringView key) {
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    if (!value->isArray()) {
        m_ok = false;
        return std::nullopt;
    }
    return value->toArray();
}

std::optional<QJsonObject> JsonReader::object(QLatin1StringView key) {
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    if (!value->isObject()) {
        m_ok = false;
        return std::nullopt;
    }
    return value->toObject();
}

QString JsonReader::requiredText(QLatin1StringView key) {
    // A wrong type has already failed the record in text; here absence fails it too, and the
    // caller gets an empty string.
    auto value = text(key);
    if (!value) {
        m_ok = false;
        return {};
    }
    return *value;
}

bool JsonReader::requiredBoolean(QLatin1StringView key) {
    const auto value = boolean(key);
    if (!value) {
        // The false returned here is a placeholder; the caller must check ok().
        m_ok = false;
        return false;
    }
    return *value;
}

std::optional<QJsonObject> JsonReader::parseObject(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Valid JSON that is not an object, such as an array or a number, is also refused.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}
