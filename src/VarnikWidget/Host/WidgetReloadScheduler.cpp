/*
 * Two paths lead to reloadDue: a reload date per instance, watched by one single-shot timer set
 * for the earliest, and explicit requests gathered in a set until flush(). Since the timer holds a
 * single wait, a change to the dates has to be followed by rearm(). Both paths clear their state
 * before emitting, so a slot can set new dates or requests without losing them.
 */
#include "VarnikWidget/Host/WidgetReloadScheduler.h"

namespace varnik {

WidgetReloadScheduler::WidgetReloadScheduler(Clock clock, QObject* parent)
    : QObject(parent)
    , m_clock(std::move(clock)) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &WidgetReloadScheduler::checkDue);
}

void WidgetReloadScheduler::setReloadDate(const QString& instance, const QDateTime& date) {
    // Known even without a valid date, so that requestReloadAll() still reaches an instance that
    // has nothing scheduled.
    m_instances.insert(instance);
    if (date.isValid())
        m_reloadDates.insert(instance, date);
    else
        m_reloadDates.remove(instance);
    rearm();
}

void WidgetReloadScheduler::remove(const QString& instance) {
    m_instances.remove(instance);
    m_reloadDates.remove(instance);
    m_requested.remove(instance);
    rearm();
}

void WidgetReloadScheduler::requestReload(const QString& instance) {
    m_requested.insert(instance);
    m_flushLater.request();
}

void WidgetReloadScheduler::requestReloadAll() {
    for (const QString& instance : std::as_const(m_instances))
        requestReload(instance);
}

void WidgetReloadScheduler::flush() {
    m_flushLater.cancel();
    QStringList instances(m_requested.cbegin(), m_requested.cend());
    m_requested.clear();
    // Set order is arbitrary; sorting gives receivers a stable order.
    instances.sort();
    if (!instances.isEmpty())
        Q_EMIT reloadDue(instances);
}

void WidgetReloadScheduler::checkDue() {
    const QDateTime now = m_clock();
    QStringList due;
    for (auto it = m_reloadDates.cbegin(); it != m_reloadDates.cend(); ++it) {
        if (it.value() <= now)
            due.append(it.key());
    }
    // A reloaded instance gets its next date from its new timeline; until then it is not due again.
    for (const QString& instance : due)
        m_reloadDates.remove(instance);
    due.sort();
    rearm();
    if (!due.isEmpty())
        Q_EMIT reloadDue(due);
}

void WidgetReloadScheduler::rearm() {
    const QDateTime now = m_clock();
    std::optional<qint64> wait;
    for (auto it = m_reloadDates.cbegin(); it != m_reloadDates.cend(); ++it) {
        // A date already past counts as 0, not as a negative wait. A date 250 ms ahead gives a 251
        // ms timer, while one ten minutes ahead is looked at again after 60,000 ms.
        const qint64 ms = std::max<qint64>(0, now.msecsTo(it.value()));
        wait = wait ? std::min(*wait, ms) : ms;
    }
    if (!wait) {
        m_timer.stop();
        return;
    }
    // QTimer counts on a monotonic clock: waking up well before a far date is cheap and catches a changed
    // wall clock.
    m_timer.start(int(std::min(*wait + 1, longestWaitMs)));
}

} // namespace varnik
