#pragma once

#include <QString>

#include <optional>

// The folder of the skin in use, where its PNG textures lie. The skin store
// sets it on every selection; the texture cache reads it.
namespace SkinTextureFolder {

void setSkinFolder(std::optional<QString> folder);
[[nodiscard]] std::optional<QString> skinFolder();

} // namespace SkinTextureFolder
