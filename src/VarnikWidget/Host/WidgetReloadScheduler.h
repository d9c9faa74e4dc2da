#pragma once

#include "Shared/OncePerTurn.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>

namespace varnik {

// Decides when each widget instance asks its plug-in for a new timeline: at the timeline's reload date,
// and at once (coalesced into one reload per instance per event-loop turn) after a reload request, a
// resume from suspend or a change of the clock or time zone. Main thread only.
class WidgetReloadScheduler : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // The longest wait between checks: a suspended machine or a changed clock never leaves a reload
    // date unnoticed for longer.
    static constexpr qint64 longestWaitMs = 60'000;

    explicit WidgetReloadScheduler(Clock clock = &QDateTime::currentDateTimeUtc, QObject* parent = nullptr);

    // The instance's current timeline asks to be reloaded once `date` has passed (an invalid date: only when
    // asked).
    void setReloadDate(const QString& instance, const QDateTime& date);
    void remove(const QString& instance);

    // Reloads these instances (or every known instance) soon, once, whatever the number of requests.
    void requestReload(const QString& instance);
    void requestReloadAll();

    // Reloads the instances whose reload date has passed on the clock, and sets the next wait.
    void checkDue();

    // How long the timer waits now; -1 when nothing is scheduled.
    qint64 pendingWaitMs() const { return m_timer.isActive() ? m_timer.interval() : -1; }

Q_SIGNALS:
    // The instances to reload now, each once.
    void reloadDue(const QStringList& instances);

private:
    void rearm();
    void flush();

    Clock m_clock;
    QSet<QString> m_instances;
    // Instances waiting for a date; one being reloaded has none until its new timeline arrives.
    QHash<QString, QDateTime> m_reloadDates;
    QSet<QString> m_requested;
    OncePerTurn m_flushLater{this, [this] { flush(); }};
    QTimer m_timer;
};

} // namespace varnik
