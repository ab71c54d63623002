#pragma once

#include "skins/SkinTheme.h"

#include <QString>

#include <optional>

// The skin in use.
struct LoadedSkin {
    QString id;
    QString name;
    SkinTheme theme;
    std::optional<QString> folder; // none for the fallback

    bool operator==(const LoadedSkin&) const = default;

    // The built-in look, used when no skin file can be loaded at all.
    static LoadedSkin fallback() {
        return {QStringLiteral("rir-uveruro"), QStringLiteral("RIR Uveruro"), {}, {}};
    }
};
