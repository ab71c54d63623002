/*
 * Maps each browser session to its stored raw value and its display title. Parsing walks allCases
 * and compares raw values, so a new case must be added to the array, to both switches and to the
 * array size in the header.
 */
#include "bridge/BrowserSession.h"

#include <QCoreApplication>

std::optional<BrowserSession> BrowserSession::fromRawValue(QStringView raw) {
    // Exact, case-sensitive comparison: "Safari" finds nothing and yields nullopt.
    for (const BrowserSession session : allCases()) {
        if (raw == session.rawValue())
            return session;
    }
    return std::nullopt;
}

const std::array<BrowserSession, 4>& BrowserSession::allCases() {
    static constexpr std::array<BrowserSession, 4> cases{none, safari, chrome, firefox};
    return cases;
}

QString BrowserSession::rawValue() const {
    switch (m_value) {
    case none:
        return QStringLiteral("none");
    case safari:
        return QStringLiteral("safari");
    case chrome:
        return QStringLiteral("chrome");
    case firefox:
        return QStringLiteral("firefox");
    }
    // Reached only when m_value holds a number outside the enumeration.
    return {};
}

QString BrowserSession::title() const {
    switch (m_value) {
    case none:
        // Only this title is translated; the browser names stay the same in every language.
        return QCoreApplication::translate("BrowserSession", "No browser login");
    case safari:
        return QStringLiteral("Safari");
    case chrome:
        return QStringLiteral("Chrome");
    case firefox:
        return QStringLiteral("Firefox");
    }
    return {};
}
