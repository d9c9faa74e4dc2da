#pragma once

#include "Shared/Timestamp.h"

#include <QObject>
#include <QTimer>

#include <memory>

class QSocketNotifier;

namespace varnik {

// A one-shot timer on the wall clock: it fires when the real-time clock reaches a given moment, however
// long the machine slept, and also whenever the clock is set (by hand, by time synchronisation), so the
// owner can look again at what is due and arm it anew. Time zone changes do not move the moment.
//
// Built on timerfd (CLOCK_REALTIME, absolute, cancelled when the clock is set); where that is not
// available it falls back to a coarse timer that looks again at least every minute.
class NotificationWallClockTimer : public QObject {
    Q_OBJECT

public:
    explicit NotificationWallClockTimer(QObject* parent = nullptr);
    ~NotificationWallClockTimer() override;

    // The current wall-clock time on the same clock the timer uses.
    static Timestamp currentTime();

    // Fires `timeout` once the wall clock reaches `moment` (at once for a moment already past).
    void arm(Timestamp moment);
    void disarm();
    bool isArmed() const { return m_armed; }

Q_SIGNALS:
    // The armed moment has come, or the wall clock was set; look again and re-arm.
    void timeout();

private:
    void onReadable();
    void armFallback();

    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_fallback;
    Timestamp m_moment = distantFuture;
    bool m_armed = false;
};

} // namespace varnik
