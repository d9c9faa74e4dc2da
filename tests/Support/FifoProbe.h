#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <atomic>
#include <thread>

namespace varnik::test {

// A named pipe that notes whether anything opened it for reading. A thread waits on it as its writer and
// closes at once, so a reader that opens it sees an empty stream instead of blocking the test for good.
class FifoProbe {
public:
    FifoProbe();
    // At `path`, in place of a file the code under test reads; its folder must exist.
    explicit FifoProbe(QString path);
    ~FifoProbe();
    FifoProbe(const FifoProbe&) = delete;
    FifoProbe& operator=(const FifoProbe&) = delete;

    QString path() const { return m_path; }
    QString url() const { return QUrl::fromLocalFile(m_path).toString(); }

    // Stops the waiting writer; true when some reader opened the pipe before.
    bool wasOpened();

private:
    QTemporaryDir m_dir;
    QString m_path;
    int m_handle = -1;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_opened{false};
    std::thread m_writer;
};

} // namespace varnik::test
