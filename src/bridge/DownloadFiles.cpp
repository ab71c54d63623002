#include "bridge/DownloadFiles.h"

#include "bridge/AppFolders.h"
#include "bridge/BridgeLog.h"
#include "bridge/FileError.h"
#include "bridge/LinkError.h"
#include "bridge/NoReplaceMove.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBoundaryFinder>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace DownloadFiles {

namespace {

FileError systemError(int error) {
    return FileError(QString::fromLocal8Bit(std::strerror(error)));
}

// mkdir -p, reporting the system's own reason when a level cannot be made.
void makePath(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0777) == 0)
        return;
    const int error = errno;
    if (error == EEXIST) {
        struct stat status {};
        if (::stat(native.constData(), &status) == 0 && S_ISDIR(status.st_mode))
            return;
        throw systemError(EEXIST);
    }
    const QString parent = QFileInfo(path).path();
    if (error != ENOENT || parent == path)
        throw systemError(error);
    makePath(parent);
    if (::mkdir(native.constData(), 0777) != 0 && errno != EEXIST)
        throw systemError(errno);
}

// Anything at the path, also a symbolic link whose target is gone.
bool occupied(const QString& path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

// What a file name may hold on the file systems we place files on.
constexpr qsizetype maxNameBytes = 255;

// The longest start of `text` that fits in `bytes` bytes of UTF-8, cut
// between characters (a letter keeps its accents).
QString fitted(const QString& text, qsizetype bytes) {
    if (text.toUtf8().size() <= bytes)
        return text;
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    qsizetype cut = 0;
    qsizetype used = 0;
    for (qsizetype next = boundaries.toNextBoundary(); next != -1; next = boundaries.toNextBoundary()) {
        used += QStringView(text).sliced(cut, next - cut).toUtf8().size();
        if (used > bytes)
            break;
        cut = next;
    }
    return text.left(cut);
}

// "name (n).ext", the name shortened when the number would not fit.
QString numberedName(const QString& name, int number) {
    // A leading point marks a hidden file, not an extension.
    const qsizetype point = name.lastIndexOf(u'.');
    const bool hasExtension = point > 0 && point < name.size() - 1;
    QString stem = hasExtension ? name.left(point) : name;
    QString suffix = QStringLiteral(" (") + QString::number(number) + u')';
    if (hasExtension)
        suffix += name.mid(point);
    qsizetype room = maxNameBytes - suffix.toUtf8().size();
    if (hasExtension && room < 1) {
        // An extension that leaves no room is no real extension.
        stem = name;
        suffix = QStringLiteral(" (") + QString::number(number) + u')';
        room = maxNameBytes - suffix.toUtf8().size();
    }
    return fitted(stem, room) + suffix;
}

// No real file name holds one; a NUL even cuts the path short in every system call.
bool hasControlCharacter(const QString& path) {
    return std::any_of(path.cbegin(), path.cend(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

// The path the system itself resolves `path` to.
std::optional<QByteArray> realPath(const QString& path) {
    char* resolved = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (!resolved)
        return std::nullopt;
    QByteArray result(resolved);
    std::free(resolved);
    return result;
}

[[noreturn]] void refuse(const QString& file, const char* reason) {
    qCInfo(lcBridge) << "Not publishing" << file << "-" << reason;
    throw LinkError(LinkError::missingFile);
}

} // namespace

QString temporaryRoot() {
    return AppFolders::support() + QStringLiteral("/Temporary");
}

const QRegularExpression& workFolderPattern() {
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9-]+Z-[0-9A-F-]{36}$"));
    return pattern;
}

QString validatedURL(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        throw LinkError(LinkError::invalidURL);
    for (const QChar c : trimmed) {
        if (c.isSpace())
            throw LinkError(LinkError::invalidURL);
    }
    // Tolerant like a browser's address field: a stray "|" or "%" is the site's business.
    const QUrl url(trimmed, QUrl::TolerantMode);
    if (!url.isValid())
        throw LinkError(LinkError::invalidURL);
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        throw LinkError(LinkError::invalidURL);
    if (url.host().isEmpty())
        throw LinkError(LinkError::invalidURL);
    // Also an empty user part ("https://@host"): the link is not what it seems.
    if (!url.userName().isEmpty() || !url.password().isEmpty() ||
        url.authority(QUrl::FullyEncoded).contains(u'@'))
        throw LinkError(LinkError::invalidURL);
    return trimmed;
}

QString createWork(const QString& destination, const QString& root) {
    const QFileInfo target(destination);
    if (destination.isEmpty() || !target.isDir() ||
        ::access(QFile::encodeName(destination).constData(), W_OK) != 0)
        throw LinkError(LinkError::folderNotWritable);

    const QString stamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).replace(u':', u'-');
    const QString name = stamp + u'-' + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString work = root + u'/' + name;
    makePath(work);
    if (::mkdir(QFile::encodeName(work + QStringLiteral("/tmp")).constData(), 0777) != 0)
        throw systemError(errno);
    return work;
}

QString publish(const QString& file, const QString& work, const QString& destination) {
    if (hasControlCharacter(file) || hasControlCharacter(work))
        refuse(file, "control character in the path");
    // Compared as the system resolves them, byte for byte.
    const std::optional<QByteArray> resolved = realPath(file);
    const std::optional<QByteArray> folder = realPath(work);
    if (!resolved || !folder)
        refuse(file, "missing");
    if (!resolved->startsWith(QByteArray(*folder).append('/')))
        refuse(file, "outside the work folder");
    // Only a regular file with content counts as finished; a folder has a size too.
    struct stat status {};
    if (::stat(resolved->constData(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 1)
        refuse(file, "not a regular file with content");
    const QString source = QFile::decodeName(*resolved);
    if (QFile::encodeName(source) != *resolved)
        refuse(file, "name is not UTF-8");

    const QString name = QFileInfo(source).fileName();
    const QDir folderOut(destination);
    QString target = folderOut.filePath(name);
    for (int number = 2;; ++number) {
        if (!occupied(target) && NoReplaceMove::move(source, target) == NoReplaceMove::Result::moved)
            return target;
        target = folderOut.filePath(numberedName(name, number));
    }
}

void cleanTemporary(const QString& root, double olderThan, const QSet<QString>& keeping) {
    // In doubles: any age (also an infinite or NaN one) compares without an overflowing cast.
    const double cutoff = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) - olderThan * 1000.0;
    QSet<QString> keep;
    for (const QString& path : keeping)
        keep.insert(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));

    const QFileInfoList entries =
        QDir(root).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (keep.contains(QDir::cleanPath(entry.absoluteFilePath())))
            continue;
        // A link is never a work folder, and removing it recursively would reach its target.
        if (entry.isSymLink() || !entry.isDir())
            continue;
        const QDateTime modified = entry.lastModified();
        if (!modified.isValid() || !(static_cast<double>(modified.toMSecsSinceEpoch()) < cutoff))
            continue;
        if (!workFolderPattern().match(entry.fileName()).hasMatch())
            continue;
        QDir(entry.absoluteFilePath()).removeRecursively();
    }
}

} // namespace DownloadFiles
