/*
 * Resolves texture names from skin files to images, trying the skin's own folder before the
 * built-in one and, in each folder, three file names in turn. Every candidate is read through a
 * byte cap and a per-side pixel cap and converted to premultiplied ARGB. Every answer, a miss
 * included, is kept in one process-wide hash until clearCache() empties it.
 */
#include "kit/SkinTextures.h"

#include "bridge/AppFolders.h"
#include "bridge/FileError.h"
#include "bridge/RegularFile.h"
#include "kit/KitLog.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QStringList>

namespace {

// Function-local static shared by image() and clearCache(); a nullopt entry records a name that
// found nothing, so that name is not searched again.
QHash<QString, std::optional<QImage>>& cache() {
    static QHash<QString, std::optional<QImage>> images;
    return images;
}

// Names come from skin files: keep them inside the folders they are looked up in.
bool isSafeName(const QString& name) {
    // Empty, absolute and home-relative names are refused before any folder is joined.
    if (name.isEmpty() || QDir::isAbsolutePath(name) || name.startsWith(u'~'))
        return false;
    // Only a whole ".." component is refused, so "a..b" passes; any backslash is refused outright.
    const QStringList parts = name.split(u'/');
    return !parts.contains(QStringLiteral("..")) && !name.contains(u'\\');
}

bool tooLarge(const QSize& size) {
    return size.width() > SkinTextures::maxSide || size.height() > SkinTextures::maxSide;
}

std::optional<QImage> read(const QString& path) {
    // Most candidates are not there; only one that is deserves a word in the log.
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QByteArray data;
    try {
        data = RegularFile::read(path, SkinTextures::maxFileBytes);
    } catch (const FileError& error) {
        qCInfo(lcKit) << "Texture refused:" << path << "-" << error.message();
        return std::nullopt;
    }
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Reads only the header; when the format gives no size, the image is decoded anyway and its
    // real size is checked below. A header of 5000x10 skips decoding, leaving the image null and
    // refused.
    const QSize size = reader.size();
    QImage image;
    if (!size.isValid() || !tooLarge(size))
        image = reader.read();
    if (image.isNull() || tooLarge(image.size())) {
        qCInfo(lcKit) << "Texture refused:" << path << "- no image of at most" << SkinTextures::maxSide
                      << "pixels a side";
        return std::nullopt;
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

QString SkinTextures::builtIn() {
    const std::optional<QString> resources = AppFolders::resources();
    return resources ? *resources + QStringLiteral("/Textures") : QString();
}

std::optional<QImage> SkinTextures::image(const QString& name, const std::optional<QString>& skinFolder) {
    // A skin folder "/s" and name "wood" give "/s|wood"; with no skin folder, or an empty one, the
    // key is "|wood".
    const QString key = skinFolder.value_or(QString()) + u'|' + name;
    auto& images = cache();
    if (const auto found = images.constFind(key); found != images.constEnd())
        return *found;

    std::optional<QImage> result;
    if (isSafeName(name)) {
        QStringList folders;
        if (skinFolder && !skinFolder->isEmpty())
            folders << *skinFolder;
        if (const QString builtInFolder = builtIn(); !builtInFolder.isEmpty())
            folders << builtInFolder;
        // For "wood" in folder X the order is X/wood, X/wood.png, X/textures/wood.png, then the
        // same three in the built-in folder.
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
    // Failures are stored too, so a missing texture costs a disk search only once per key.
    images.insert(key, result);
    return result;
}

void SkinTextures::clearCache() {
    cache().clear();
}
