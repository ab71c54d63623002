#pragma once

#include <QImage>
#include <QString>

#include <optional>

// Texture images by name: the skin's own folder first, then the built-in
// "Textures" folder. Every answer, found or not, is cached per (skin folder, name).
class SkinTextures final {
public:
    // The built-in "Textures" folder among the resources; empty when there are no resources.
    [[nodiscard]] static QString builtIn();

    // `skinFolder` is the folder the skin's own textures lie in (a theme's
    // `textureFolder`); none looks in the built-in folder only.
    [[nodiscard]] static std::optional<QImage> image(const QString& name,
                                                     const std::optional<QString>& skinFolder);

    static void clearCache();

    // Largest side and file accepted: textures are small tiles, and a skin's
    // file must not make us allocate without bound.
    static constexpr int maxSide = 4096;
    static constexpr qint64 maxFileBytes = 16 * 1024 * 1024;
};
