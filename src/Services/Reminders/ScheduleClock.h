#pragma once

#include "Platform/NotificationWallClockTimer.h"
#include "Shared/Result.h"
#include "Shared/Timestamp.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimeZone>

#include <functional>
#include <memory>
#include <optional>

namespace varnik {

class ModelContainer;
class ModelContext;

// The application's one clock for due states. Views compare due dates against `now` and render again when
// it changes: at local midnight, when an open todo's due or reminder date passes, and after anything that
// can move those instants (a save, another process's change, a new time zone, a set system clock, the
// application becoming active, which the application reports). It decides no label itself. Each time its own
// timer fires it also asks the widget host to reload its timelines. Main thread only (scheduleRefresh() may
// be called anywhere).
class ScheduleClock final : public QObject {
    Q_OBJECT
    Q_PROPERTY(double now READ now NOTIFY nowChanged)

public:
    // The zone that decides local midnight; the system's zone by default, a fixed one in tests.
    using TimeZoneProvider = std::function<QTimeZone()>;

    explicit ScheduleClock(TimeZoneProvider timeZone = systemTimeZone, QObject* parent = nullptr);
    ~ScheduleClock() override;

    // The application's clock, which the application creates and sets at start-up; null until then (and
    // once it is destroyed).
    static ScheduleClock* shared();
    static void setShared(ScheduleClock* clock);
    // The shared clock's time, or the system's while there is no shared clock.
    static Timestamp sharedNow();
    static QTimeZone systemTimeZone() { return QTimeZone::systemTimeZone(); }

    // The instant views compare due dates against; set only by refresh().
    Timestamp now() const { return m_now; }
    // The transition the armed timer waits for (it fires 0.05 s after it); none before the first refresh.
    std::optional<Timestamp> armedTarget() const { return m_target; }

    // Keeps the store to read transitions from, observes what can move them (once each, however often it
    // is called), then refreshes.
    void start(std::shared_ptr<ModelContainer> container);
    // Takes the current time as `now` and arms the timer for the next transition.
    void refresh();

    // The earliest of the next local midnight and the earliest future due date and reminder date of an
    // open todo on a board; failures are those of the store.
    static Result<Timestamp> nextTransition(ModelContext& context, Timestamp now, const QTimeZone& zone);
    // The start of the next day after `now` in `zone` (a day the zone skips is passed over); `now` plus
    // 86,400 seconds when the calendar cannot tell.
    static Timestamp nextMidnight(Timestamp now, const QTimeZone& zone);

public Q_SLOTS:
    // Refreshes on a later turn of the main thread; callable from any thread. The application connects
    // the signals it owns here (the remote store observer's local announcement).
    void scheduleRefresh();
    // The application came to the front: the clock may have moved while it was away.
    void applicationBecameActive() { scheduleRefresh(); }
    // Refreshes when the zone that decides midnight is no longer the one the last refresh used.
    void timeZoneMayHaveChanged();

Q_SIGNALS:
    // `now` moved: a transition may have passed, or something that moves transitions happened.
    void nowChanged(double now);

private:
    void onTimerTimeout();
    void watchTimeZone();

    TimeZoneProvider m_timeZone;
    QByteArray m_zoneId;
    Timestamp m_now;
    std::optional<Timestamp> m_target;
    Timestamp m_fireMoment = distantFuture; // on the timer's own clock
    NotificationWallClockTimer m_timer;
    QFileSystemWatcher m_zoneWatcher;
    std::shared_ptr<ModelContainer> m_container;
    QList<QMetaObject::Connection> m_observers;
};

} // namespace varnik
