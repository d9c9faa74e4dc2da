#include "Support/FifoProbe.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnik::test {

FifoProbe::FifoProbe()
    : m_path(m_dir.filePath(QStringLiteral("pipe"))) {
    const QByteArray native = QFile::encodeName(m_path);
    if (::mkfifo(native.constData(), 0600) != 0)
        qFatal("mkfifo failed");
    m_writer = std::thread([this, native] {
        while (!m_stopping) {
            // Blocks until a reader opens the other end.
            const int fd = ::open(native.constData(), O_WRONLY | O_CLOEXEC);
            if (!m_stopping)
                m_opened = true;
            if (fd >= 0)
                ::close(fd);
        }
    });
}

FifoProbe::~FifoProbe() {
    wasOpened();
}

bool FifoProbe::wasOpened() {
    if (m_writer.joinable()) {
        m_stopping = true;
        // A reader of our own releases the writer from its open.
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        m_writer.join();
        if (fd >= 0)
            ::close(fd);
    }
    return m_opened;
}

} // namespace varnik::test
