#include "Platform/UnixSignalNotifier.h"

#include <QSocketNotifier>
#include <QtGlobal>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace varnik {

namespace {

// [0] is written by the handler, [1] read by the notifier.
int s_pair[2] = {-1, -1};
// Set by the handler, cleared once the event loop reads the signals; lock-free, so the handler may set it.
std::atomic<bool> s_pending = false;
static_assert(std::atomic<bool>::is_always_lock_free);

} // namespace

void UnixSignalNotifier::handle(int signal) {
    // Only async-signal-safe calls here; errno is the interrupted code's.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(s_pair[0], &number, 1);
    s_pending = true;
    errno = saved;
}

UnixSignalNotifier::UnixSignalNotifier(QList<int> watched, QObject* parent)
    : QObject(parent)
    , m_watched(std::move(watched)) {
    if (s_pair[0] >= 0) {
        qWarning("Termination signals are already watched");
        return;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, s_pair) != 0) {
        s_pair[0] = s_pair[1] = -1;
        return;
    }
    for (const int signal : m_watched) {
        struct sigaction action {};
        action.sa_handler = &UnixSignalNotifier::handle;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        struct sigaction previous {};
        ::sigaction(signal, &action, &previous);
        m_previous.append(previous);
    }
    m_notifier = new QSocketNotifier(s_pair[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UnixSignalNotifier::readPending);
}

UnixSignalNotifier::~UnixSignalNotifier() {
    if (!m_notifier)
        return;
    for (qsizetype i = 0; i < m_watched.size(); ++i)
        ::sigaction(m_watched[i], &m_previous[i], nullptr);
    delete m_notifier;
    ::close(s_pair[0]);
    ::close(s_pair[1]);
    s_pair[0] = s_pair[1] = -1;
}

bool UnixSignalNotifier::hasPendingSignal() {
    return s_pending;
}

void UnixSignalNotifier::readPending() {
    // Cleared before reading: a signal that comes meanwhile sets it again and is read in a later turn.
    s_pending = false;
    unsigned char number = 0;
    while (::read(s_pair[1], &number, 1) == 1)
        Q_EMIT received(number);
}

} // namespace varnik
