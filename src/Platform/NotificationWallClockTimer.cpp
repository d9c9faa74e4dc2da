#include "Platform/NotificationWallClockTimer.h"

#include "Platform/NotificationLogging.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cmath>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace varnik {

namespace {
constexpr int fallbackIntervalMs = 60 * 1000;
} // namespace

NotificationWallClockTimer::NotificationWallClockTimer(QObject* parent)
    : QObject(parent) {
    m_fd = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd >= 0) {
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, &NotificationWallClockTimer::onReadable);
    } else {
        qCWarning(logNotificationCenter, "Wall-clock timer unavailable (code %d); checking every minute",
                  errno);
        m_fallback.setSingleShot(true);
        connect(&m_fallback, &QTimer::timeout, this, [this] {
            if (!m_armed)
                return;
            if (currentTime() >= m_moment) {
                m_armed = false;
                Q_EMIT timeout();
            } else {
                armFallback();
            }
        });
    }
}

NotificationWallClockTimer::~NotificationWallClockTimer() {
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

Timestamp NotificationWallClockTimer::currentTime() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9 - referenceDateOffset;
}

void NotificationWallClockTimer::arm(Timestamp moment) {
    m_moment = moment;
    m_armed = true;
    if (m_fd < 0) {
        armFallback();
        return;
    }
    // An absolute time in the past fires at once; zero would disarm, so the earliest is one nanosecond.
    const double unixSeconds = std::max(moment + referenceDateOffset, 1e-9);
    itimerspec spec{};
    spec.it_value.tv_sec = static_cast<time_t>(std::floor(unixSeconds));
    spec.it_value.tv_nsec = static_cast<long>((unixSeconds - std::floor(unixSeconds)) * 1e9);
    if (spec.it_value.tv_sec == 0 && spec.it_value.tv_nsec == 0)
        spec.it_value.tv_nsec = 1;
    if (::timerfd_settime(m_fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) != 0)
        qCWarning(logNotificationCenter, "Wall-clock timer could not be armed; code %d", errno);
}

void NotificationWallClockTimer::disarm() {
    m_armed = false;
    if (m_fd < 0) {
        m_fallback.stop();
        return;
    }
    const itimerspec spec{};
    ::timerfd_settime(m_fd, TFD_TIMER_ABSTIME, &spec, nullptr);
}

void NotificationWallClockTimer::onReadable() {
    quint64 expirations = 0;
    const ssize_t got = ::read(m_fd, &expirations, sizeof expirations);
    if (got < 0 && errno == EAGAIN)
        return; // disarmed or re-armed since the notifier saw it
    // ECANCELED: the clock was set. Either way the owner looks again and re-arms.
    m_armed = false;
    Q_EMIT timeout();
    // A cancelled timer stays readable until it is set again; make sure it is quiet if nobody re-armed it.
    if (!m_armed)
        disarm();
}

void NotificationWallClockTimer::armFallback() {
    const double remainingMs = (m_moment - currentTime()) * 1000.0;
    const int interval =
        remainingMs <= 0 ? 0 : static_cast<int>(std::min<double>(remainingMs + 1, fallbackIntervalMs));
    m_fallback.start(interval);
}

} // namespace varnik
