#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// Reads an application update feed: RSS 2.0 with Sparkle's items, each naming
// a version (sparkle:shortVersionString, else sparkle:version, on the item or
// on its enclosure), a release page and a download.
class Appcast final {
public:
    struct Release {
        QString version;
        // The page to show for it: the item's link, else its release notes, else the download.
        QUrl page;
        QUrl download;
        bool operator==(const Release&) const = default;
    };

    enum class Problem {
        malformed, // not a readable feed
        noVersion, // a feed, but no item names a version
    };

    struct Reading {
        std::optional<Release> newest;
        std::optional<Problem> problem;
    };

    // The newest release of the feed, or why there is none.
    [[nodiscard]] static Reading read(const QByteArray& xml);

    // Numeric, component by component ("1.10.0" is newer than "1.9.3"); a
    // missing component counts as 0. Nothing when either is not a version.
    [[nodiscard]] static std::optional<int> compare(const QString& left, const QString& right);
};
