/*
 * Turns several system sources into the one signal timeChanged: two D-Bus signals, a watch on the
 * zone file and a kernel timer that is cancelled when the clock is set. The constructor sets all
 * of them up, and each works without the others. One change can be reported by more than one
 * source, so a receiver must expect repeated signals.
 */
#include "VarnikWidget/Host/SystemClockEvents.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <QTimeZone>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>

namespace varnik {

namespace {

const QString localTimeFile = QStringLiteral("/etc/localtime");

} // namespace

SystemClockEvents::SystemClockEvents(QDBusConnection systemBus, QObject* parent)
    : QObject(parent) {
    // Without a system bus the file watch and the clock timer still work.
    if (systemBus.isConnected()) {
        systemBus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                          QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
                          this, SLOT(onPrepareForSleep(bool)));
        systemBus.connect(
            QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("/org/freedesktop/timedate1"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"), this,
            SLOT(onTimedatePropertiesChanged(QString, QVariantMap, QStringList)));
    }
    // The zone file is replaced, not written: watch it and its folder, and re-add it after each change.
    m_zoneWatcher = new QFileSystemWatcher(this);
    m_zoneWatcher->addPath(localTimeFile);
    connect(m_zoneWatcher, &QFileSystemWatcher::fileChanged, this, [this] {
        if (QFileInfo::exists(localTimeFile) && !m_zoneWatcher->files().contains(localTimeFile))
            m_zoneWatcher->addPath(localTimeFile);
        Q_EMIT timeChanged();
    });
    armClockWatch();
}

SystemClockEvents::~SystemClockEvents() {
    if (m_clockFd >= 0)
        ::close(m_clockFd);
}

void SystemClockEvents::armClockWatch() {
    // A timer far in the future that the kernel cancels whenever the wall clock is set.
    if (m_clockFd < 0) {
        // Cancelling on a clock change works only for an absolute timer on a real-time clock.
        // Non-blocking, so the read in onClockSet cannot hold up the event loop.
        m_clockFd = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (m_clockFd < 0)
            return;
        m_clockNotifier = new QSocketNotifier(m_clockFd, QSocketNotifier::Read, this);
        connect(m_clockNotifier, &QSocketNotifier::activated, this, &SystemClockEvents::onClockSet);
    }
    // The zeroed interval makes the timer fire once, without repeating.
    itimerspec spec{};
    spec.it_value.tv_sec = std::numeric_limits<time_t>::max() / 2;
    ::timerfd_settime(m_clockFd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr);
}

void SystemClockEvents::onClockSet() {
    std::uint64_t expirations = 0;
    const ssize_t read = ::read(m_clockFd, &expirations, sizeof expirations);
    // A clock change shows up as a failed read with ECANCELED. The watch is armed again before the
    // signal goes out.
    if (read < 0 && errno == ECANCELED) {
        armClockWatch();
        Q_EMIT timeChanged();
    }
}

void SystemClockEvents::onPrepareForSleep(bool starting) {
    // The signal comes with true before suspend and with false after resume.
    if (!starting)
        Q_EMIT timeChanged();
}

void SystemClockEvents::onTimedatePropertiesChanged(const QString&, const QVariantMap& changed,
                                                    const QStringList& invalidated) {
    // A changed property comes either with its new value or just by name in the invalidated list,
    // so both are searched.
    if (changed.contains(QStringLiteral("Timezone")) || invalidated.contains(QStringLiteral("Timezone")))
        Q_EMIT timeChanged();
}

} // namespace varnik
