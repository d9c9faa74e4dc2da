#include "Services/Reminders/ScheduleClock.h"

#include "Models/Entry.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "Services/SharedStore/SharedStoreChangeNotifier.h"
#include "Services/WidgetRefreshService.h"
#include "Shared/CalendarDays.h"
#include "Shared/Logging.h"

#include <QFileInfo>
#include <QPointer>

namespace varnik {

namespace {

// The timer fires this long after a transition, so that a view comparing against `now` sees it passed.
constexpr double firingDelay = 0.05;

const QString localTimeFile = QStringLiteral("/etc/localtime");
const QString localTimeFolder = QStringLiteral("/etc");

// The earliest future value of one date field among open todos on a board.
Result<std::optional<Timestamp>> earliestFuture(ModelContext& context, EntryField field, Timestamp now) {
    const auto predicate = EntryPredicate::equal(EntryField::typeRawValue, QStringLiteral("todo")) &&
                           EntryPredicate::equal(EntryField::isCompleted, false) &&
                           EntryPredicate::isNotNull(EntryField::board) &&
                           EntryPredicate::compare(field, CompareOp::greater, now);
    auto entries = context.fetch(EntryFetch{predicate, {{field, true}}, 1});
    if (!entries)
        return entries.error();
    if (entries->empty())
        return std::optional<Timestamp>();
    const Entry* entry = entries->front();
    return field == EntryField::dueDate ? entry->dueDate() : entry->reminderDate();
}

} // namespace

ScheduleClock::ScheduleClock(TimeZoneProvider timeZone, QObject* parent)
    : QObject(parent)
    , m_timeZone(timeZone ? std::move(timeZone) : TimeZoneProvider(systemTimeZone))
    , m_now(varnik::now()) {
    connect(&m_timer, &NotificationWallClockTimer::timeout, this, &ScheduleClock::onTimerTimeout);
    connect(&m_zoneWatcher, &QFileSystemWatcher::fileChanged, this, &ScheduleClock::timeZoneMayHaveChanged);
    connect(&m_zoneWatcher, &QFileSystemWatcher::directoryChanged, this,
            &ScheduleClock::timeZoneMayHaveChanged);
}

ScheduleClock::~ScheduleClock() {
    m_timer.disarm();
}

namespace {
QPointer<ScheduleClock>& sharedClock() {
    static QPointer<ScheduleClock> clock;
    return clock;
}
} // namespace

ScheduleClock* ScheduleClock::shared() {
    return sharedClock();
}

Timestamp ScheduleClock::sharedNow() {
    const ScheduleClock* clock = shared();
    return clock ? clock->now() : varnik::now();
}

void ScheduleClock::setShared(ScheduleClock* clock) {
    sharedClock() = clock;
}

void ScheduleClock::start(std::shared_ptr<ModelContainer> container) {
    m_container = std::move(container);
    for (const auto& connection : std::as_const(m_observers))
        disconnect(connection);
    m_observers.clear();

    if (m_container)
        m_observers << connect(m_container.get(), &ModelContainer::didSave, this,
                               &ScheduleClock::scheduleRefresh);
    // This process's own announcement follows a save through another container (the "Mark Complete"
    // action), which the container above does not see.
    m_observers << connect(&SharedStoreChangeNotifier::instance(), &SharedStoreChangeNotifier::posted, this,
                           &ScheduleClock::scheduleRefresh);
    watchTimeZone();
    refresh();
}

void ScheduleClock::watchTimeZone() {
    // The system zone is the link /etc/localtime; it is replaced rather than written when the zone changes.
    for (const QString& path : {localTimeFile, localTimeFolder}) {
        if (!m_zoneWatcher.files().contains(path) && !m_zoneWatcher.directories().contains(path) &&
            QFileInfo::exists(path))
            m_zoneWatcher.addPath(path);
    }
}

void ScheduleClock::timeZoneMayHaveChanged() {
    watchTimeZone();
    if (m_timeZone().id() != m_zoneId)
        scheduleRefresh();
}

void ScheduleClock::scheduleRefresh() {
    QMetaObject::invokeMethod(this, &ScheduleClock::refresh, Qt::QueuedConnection);
}

void ScheduleClock::refresh() {
    m_timer.disarm();
    const Timestamp current = varnik::now();
    const QTimeZone zone = m_timeZone();
    m_zoneId = zone.id();
    const bool moved = current != m_now;
    m_now = current;

    Timestamp target = nextMidnight(m_now, zone);
    if (m_container) {
        auto context = m_container->makeContext(); // saved data only
        if (auto next = nextTransition(*context, m_now, zone))
            target = *next;
        else
            qCWarning(logScheduleClock, "Could not read due transitions");
    }
    m_target = target;
    // Armed as a delay on the timer's wall clock, which stays right across suspend and clock changes.
    m_fireMoment = NotificationWallClockTimer::currentTime() + (target + firingDelay - m_now);
    m_timer.arm(m_fireMoment);

    if (moved)
        Q_EMIT nowChanged(m_now);
}

void ScheduleClock::onTimerTimeout() {
    // The timer also wakes when the wall clock is set: then only look again.
    const bool fired = NotificationWallClockTimer::currentTime() >= m_fireMoment;
    refresh();
    if (fired)
        WidgetRefreshService::reloadTodoWidgets();
}

Timestamp ScheduleClock::nextMidnight(Timestamp now, const QTimeZone& zone) {
    const QTimeZone effective = zone.isValid() ? zone : QTimeZone::utc();
    const QDate today = CalendarDays::localDate(now, effective);
    if (today.isValid()) {
        // A day the zone skipped entirely has no start; the next one that has counts.
        for (int days = 1; days <= 3; ++days) {
            const QDateTime start = today.addDays(days).startOfDay(effective);
            if (!start.isValid())
                continue;
            const Timestamp t = timestampFromDateTime(start);
            if (t > now)
                return t;
        }
    }
    return now + 86400.0;
}

Result<Timestamp> ScheduleClock::nextTransition(ModelContext& context, Timestamp now, const QTimeZone& zone) {
    Timestamp result = nextMidnight(now, zone);
    for (const EntryField field : {EntryField::dueDate, EntryField::reminderDate}) {
        auto earliest = earliestFuture(context, field, now);
        if (!earliest)
            return earliest.error();
        if (*earliest && **earliest < result)
            result = **earliest;
    }
    return result;
}

} // namespace varnik
