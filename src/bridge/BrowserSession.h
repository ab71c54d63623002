#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// Whose browser cookies the engine may read for sites that need a login.
class BrowserSession {
public:
    enum Value : unsigned char { none, safari, chrome, firefox };

    constexpr BrowserSession() = default;
    constexpr BrowserSession(Value value)
        : m_value(value) {}

    static std::optional<BrowserSession> fromRawValue(QStringView raw);
    static const std::array<BrowserSession, 4>& allCases();

    constexpr operator Value() const { return m_value; }
    constexpr Value value() const { return m_value; }

    QString rawValue() const;
    QString id() const { return rawValue(); }
    QString title() const;

    friend constexpr bool operator==(BrowserSession, BrowserSession) = default;
    // Without it, `session == BrowserSession::none` is ambiguous with the built-in enum comparison.
    friend constexpr bool operator==(BrowserSession session, Value value) { return session.m_value == value; }

private:
    Value m_value = none;
};
