#include "skins/SkinTextureFolder.h"

namespace SkinTextureFolder {

namespace {
// Main thread only, like every model that sets or reads it.
std::optional<QString>& folder() {
    static std::optional<QString> current;
    return current;
}
} // namespace

void setSkinFolder(std::optional<QString> newFolder) {
    folder() = std::move(newFolder);
}

std::optional<QString> skinFolder() {
    return folder();
}

} // namespace SkinTextureFolder
