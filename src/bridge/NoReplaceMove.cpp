#include "bridge/NoReplaceMove.h"

#include "bridge/FileError.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace NoReplaceMove {

namespace {

FileError systemError(int error) {
    return FileError(QString::fromLocal8Bit(std::strerror(error)));
}

// Closes on every path; keeps the descriptor's close error for the caller.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_fd; }
    int close() {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

bool writeAll(int fd, const char* data, ssize_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// Copies into a target created with O_EXCL, so an existing one is never opened.
// Returns 0, EEXIST, or the error that stopped the copy (the partial copy removed).
int copyExclusive(const QByteArray& from, const QByteArray& to) {
    Descriptor source(::open(from.constData(), O_RDONLY | O_CLOEXEC));
    if (source.get() < 0)
        return errno;
    struct stat status {};
    if (::fstat(source.get(), &status) != 0)
        return errno;
    Descriptor target(
        ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, status.st_mode & 07777));
    if (target.get() < 0)
        return errno;

    const auto fail = [&](int error) {
        target.close();
        ::unlink(to.constData());
        return error;
    };
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t count = ::read(source.get(), buffer.data(), buffer.size());
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        if (count == 0)
            break;
        if (!writeAll(target.get(), buffer.data(), count))
            return fail(errno);
    }
#if defined(__APPLE__)
    const struct timespec times[2] = {status.st_atimespec, status.st_mtimespec};
#else
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
#endif
    ::futimens(target.get(), times);
    if (target.close() != 0) {
        const int error = errno;
        ::unlink(to.constData());
        return error;
    }
    return 0;
}

// Renames only when nothing is at the target; -1 with errno otherwise.
int renameExclusive(const QByteArray& from, const QByteArray& to) {
#if defined(__APPLE__)
    return ::renamex_np(from.constData(), to.constData(), RENAME_EXCL);
#else
    return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
#endif
}

} // namespace

Result move(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);

    if (renameExclusive(source, target) == 0)
        return Result::moved;
    int error = errno;
    if (error == EEXIST)
        return Result::targetExists;

    // File systems without RENAME_NOREPLACE: a hard link is just as exclusive.
    if (error == EINVAL || error == ENOSYS || error == ENOTSUP) {
        if (::link(source.constData(), target.constData()) == 0) {
            ::unlink(source.constData());
            return Result::moved;
        }
        error = errno;
        if (error == EEXIST)
            return Result::targetExists;
        if (error != EPERM && error != ENOTSUP && error != EXDEV && error != EMLINK)
            throw systemError(error);
    } else if (error != EXDEV) {
        throw systemError(error);
    }

    error = copyExclusive(source, target);
    if (error == EEXIST)
        return Result::targetExists;
    if (error != 0)
        throw systemError(error);
    // The file is in place; a copy left behind in the work folder goes with the folder's cleanup.
    ::unlink(source.constData());
    return Result::moved;
}

} // namespace NoReplaceMove
