#pragma once

#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace TestSupport {

// A named pipe at `path`; false when it cannot be made.
inline bool makeFifo(const QString& path) {
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// Keeps a test about a FIFO from hanging: after `patience` it keeps opening
// the FIFO's writing end (and closing it at once), so code that wrongly
// blocks on reading it gets an empty file and returns. The test then fails
// on `wasNeeded()` instead of hanging until the test runner's timeout. Safe
// to aim at a path that holds something else: only a FIFO's reader counts.
class FifoUnblocker {
public:
    explicit FifoUnblocker(const QString& path, std::chrono::milliseconds patience = std::chrono::seconds(15))
        : m_path(QFile::encodeName(path))
        , m_thread([this, patience] { run(patience); }) {}

    ~FifoUnblocker() {
        {
            const std::lock_guard guard(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    FifoUnblocker(const FifoUnblocker&) = delete;
    FifoUnblocker& operator=(const FifoUnblocker&) = delete;

    // True when someone was blocked reading the FIFO.
    [[nodiscard]] bool wasNeeded() const { return m_needed; }

private:
    void run(std::chrono::milliseconds patience) {
        std::unique_lock lock(m_lock);
        if (m_wake.wait_for(lock, patience, [this] { return m_stop; }))
            return;
        while (!m_stop) {
            // Without a reader this fails with ENXIO instead of blocking.
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                // Only a FIFO has a reader waiting; anything else at the path is no sign.
                struct stat status {};
                if (::fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode))
                    m_needed = true;
                ::close(fd);
            }
            m_wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_stop; });
        }
    }

    QByteArray m_path;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::atomic<bool> m_needed = false;
    std::thread m_thread;
};

} // namespace TestSupport
