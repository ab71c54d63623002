#pragma once

#include <QImage>
#include <QString>

#include <optional>

// Texture images by name: the current skin's folder first, then the built-in
// "Textures" folder. Every answer, found or not, is cached per (skin folder, name).
class SkinTextures final {
public:
    // The built-in "Textures" folder among the resources; empty when there are no resources.
    [[nodiscard]] static QString builtIn();

    // The folder of the skin in use, as the skin store last set it.
    [[nodiscard]] static std::optional<QString> skinFolder();

    [[nodiscard]] static std::optional<QImage> image(const QString& name);

    static void clearCache();

    // Largest side accepted: textures are small tiles, and a skin's file must
    // not make us allocate without bound.
    static constexpr int maxSide = 4096;
};
