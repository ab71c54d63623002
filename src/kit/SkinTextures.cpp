#include "kit/SkinTextures.h"

#include "bridge/AppFolders.h"
#include "skins/SkinTextureFolder.h"

#include <QDir>
#include <QHash>
#include <QImageReader>
#include <QStringList>

namespace {

QHash<QString, std::optional<QImage>>& cache() {
    static QHash<QString, std::optional<QImage>> images;
    return images;
}

// Names come from skin files: keep them inside the folders they are looked up in.
bool isSafeName(const QString& name) {
    if (name.isEmpty() || QDir::isAbsolutePath(name) || name.startsWith(u'~'))
        return false;
    const QStringList parts = name.split(u'/');
    return !parts.contains(QStringLiteral("..")) && !name.contains(u'\\');
}

std::optional<QImage> read(const QString& path) {
    QImageReader reader(path);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > SkinTextures::maxSide || size.height() > SkinTextures::maxSide))
        return std::nullopt;
    QImage image = reader.read();
    if (image.isNull() || image.width() > SkinTextures::maxSide || image.height() > SkinTextures::maxSide)
        return std::nullopt;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

QString SkinTextures::builtIn() {
    const std::optional<QString> resources = AppFolders::resources();
    return resources ? *resources + QStringLiteral("/Textures") : QString();
}

std::optional<QString> SkinTextures::skinFolder() {
    return SkinTextureFolder::skinFolder();
}

std::optional<QImage> SkinTextures::image(const QString& name) {
    const std::optional<QString> folder = skinFolder();
    const QString key = folder.value_or(QString()) + u'|' + name;
    auto& images = cache();
    if (const auto found = images.constFind(key); found != images.constEnd())
        return *found;

    std::optional<QImage> result;
    if (isSafeName(name)) {
        QStringList folders;
        if (folder && !folder->isEmpty())
            folders << *folder;
        if (const QString builtInFolder = builtIn(); !builtInFolder.isEmpty())
            folders << builtInFolder;
        const QStringList candidates{name, name + QStringLiteral(".png"),
                                     QStringLiteral("textures/") + name + QStringLiteral(".png")};
        for (const QString& dir : std::as_const(folders)) {
            for (const QString& candidate : candidates) {
                result = read(QDir(dir).filePath(candidate));
                if (result)
                    break;
            }
            if (result)
                break;
        }
    }
    images.insert(key, result);
    return result;
}

void SkinTextures::clearCache() {
    cache().clear();
}
