#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// Reads members of one JSON object under the shared record rules: null counts
// as absent, unknown members are ignored, and a listed member of the wrong type
// (or an integer member with a fraction) fails the whole record. Each read
// returns the value or nothing; `ok()` tells whether any read failed.
class JsonReader {
public:
    explicit JsonReader(const QJsonObject& object)
        : m_object(object) {}

    std::optional<QString> text(QLatin1StringView key);
    std::optional<double> number(QLatin1StringView key);
    std::optional<qint64> integer(QLatin1StringView key);
    std::optional<bool> boolean(QLatin1StringView key);
    std::optional<QJsonArray> array(QLatin1StringView key);
    std::optional<QJsonObject> object(QLatin1StringView key);

    // Required members: absence fails the record too.
    QString requiredText(QLatin1StringView key);
    bool requiredBoolean(QLatin1StringView key);

    // Marks the record failed, for checks the reader cannot make itself.
    void fail() { m_ok = false; }
    bool ok() const { return m_ok; }

    // The document as one object, or nothing when it is not valid JSON or not an object.
    static std::optional<QJsonObject> parseObject(const QByteArray& json);

private:
    std::optional<QJsonValue> present(QLatin1StringView key) const;

    QJsonObject m_object;
    bool m_ok = true;
};
