#include "Support/FifoProbe.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnik::test {

FifoProbe::FifoProbe()
    : FifoProbe(QString()) {}

FifoProbe::FifoProbe(QString path)
    : m_path(path.isEmpty() ? m_dir.filePath(QStringLiteral("pipe")) : std::move(path)) {
    if (::mkfifo(QFile::encodeName(m_path).constData(), 0600) != 0)
        qFatal("mkfifo failed");
    // Reached through its descriptor, so the probe keeps working on the pipe when the code under test
    // renames it or puts something else at its path.
    m_handle = ::open(QFile::encodeName(m_path).constData(), O_PATH | O_CLOEXEC);
    if (m_handle < 0)
        qFatal("cannot hold the pipe");
    const QByteArray pipe = "/proc/self/fd/" + QByteArray::number(m_handle);
    m_writer = std::thread([this, pipe] {
        while (!m_stopping) {
            // Blocks until a reader opens the other end.
            const int fd = ::open(pipe.constData(), O_WRONLY | O_CLOEXEC);
            if (!m_stopping)
                m_opened = true;
            if (fd >= 0)
                ::close(fd);
        }
    });
}

FifoProbe::~FifoProbe() {
    wasOpened();
    ::close(m_handle);
}

bool FifoProbe::wasOpened() {
    if (m_writer.joinable()) {
        m_stopping = true;
        // A reader of our own releases the writer from its open.
        const QByteArray pipe = "/proc/self/fd/" + QByteArray::number(m_handle);
        const int fd = ::open(pipe.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        m_writer.join();
        if (fd >= 0)
            ::close(fd);
    }
    return m_opened;
}

} // namespace varnik::test
