#pragma once

#include <QString>

// A popular source shown before the engine's complete list.
struct FeaturedSite {
    QString id;
    QString name;
    // The name of a symbol image; the views map it to their icon font.
    QString symbol;
    QString home;
    // What links to the site look like, "…" standing for the variable parts.
    QString example;

    bool operator==(const FeaturedSite&) const = default;
};
