/*
 * Reads a whole file only when a stat on the path before opening and an fstat on the open
 * descriptor both show a regular file. The size is capped twice: by the stat's size, and by
 * reading at most one byte past maxBytes, so a file that grew after the stat is still refused.
 * Each failure leaves as a FileError.
 */
#include "bridge/RegularFile.h"

#include "bridge/FileError.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

namespace {

FileError systemError(int error) {
    return FileError(QString::fromLocal8Bit(std::strerror(error)));
}

FileError notRegular() {
    return FileError(QCoreApplication::translate("RegularFile", "Not a regular file"));
}

FileError tooLarge(qint64 maxBytes) {
    return FileError(QCoreApplication::translate("RegularFile", "Larger than %1")
                         .arg(QLocale().formattedDataSize(maxBytes, 0, QLocale::DataSizeIecFormat)));
}

} // namespace

QByteArray read(const QString& path, qint64 maxBytes) {
    const QByteArray native = QFile::encodeName(path);
    if (native.contains('\0'))
        throw systemError(EINVAL);
    // Looked at before opening: opening a device can have effects of its own.
    struct stat status {};
    if (::stat(native.constData(), &status) != 0)
        throw systemError(errno);
    if (!S_ISREG(status.st_mode))
        throw notRegular();
    // Refused from the size the stat reports, before anything is opened.
    if (status.st_size > maxBytes)
        throw tooLarge(maxBytes);

    // Non-blocking, in case a FIFO took the file's place since the look.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        throw systemError(errno);
    QByteArray data;
    int error = 0;
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (regular) {
        // Sized by the look; one byte beyond the limit tells a file that grew since.
        const qint64 limit = maxBytes + 1;
        // With maxBytes 100, a 40-byte file gets a 41-byte buffer, and the read returning 0 at
        // size 40 ends the loop; had it grown to 200 bytes, the buffer fills, doubles to 82, stops
        // at 101, and the last check refuses it.
        data.resize(std::min<qint64>(status.st_size + 1, limit));
        qint64 size = 0;
        for (;;) {
            if (size == data.size()) {
                if (size == limit)
                    break;
                data.resize(std::min<qint64>(size * 2, limit));
            }
            const ssize_t count = ::read(fd, data.data() + size, static_cast<size_t>(data.size() - size));
            if (count < 0) {
                if (errno == EINTR)
                    continue;
                error = errno;
                break;
            }
            if (count == 0)
                break;
            size += count;
        }
        data.resize(size);
    }
    ::close(fd);
    // Failures after opening were only recorded, so the close above runs on every path before one
    // of these throws.
    if (!regular)
        throw notRegular();
    if (error != 0)
        throw systemError(error);
    if (data.size() > maxBytes)
        throw tooLarge(maxBytes);
    return data;
}

} // namespace RegularFile
