#include "Features/EntryRows/TodoScheduleDraft.h"

#include "Shared/CalendarDays.h"
#include "Shared/EntryServiceError.h"

#include <cmath>

namespace varnik {

namespace {

// The start of the wall-clock minute that holds `t`.
std::optional<Timestamp> startOfMinute(Timestamp t, const QTimeZone& zone) {
    if (!isRepresentable(t))
        return std::nullopt;
    const QTime time = CalendarDays::localTime(t, zone);
    if (!time.isValid())
        return std::nullopt;
    // Takes off the fraction, then the seconds the wall clock shows: in UTC 1000.7 is 00:16:40, so
    // 1000 - 40 gives 960, which is 00:16:00.
    return std::floor(t) - time.second();
}

} // namespace

TodoScheduleDraft::TodoScheduleDraft(Options options)
    : m_options(std::move(options)) {
    const Timestamp now = m_options.now;
    m_start = now;
    m_due = now;
    m_reminder = now + 3600;
    load();
}

void TodoScheduleDraft::load() {
    const TodoSchedule& original = m_options.original;
    const Timestamp now = m_options.now;
    m_hasDue = original.hasDue();
    // A stored day wins over a stored moment. This must be set before the presets are tried below,
    // because presetDate() counts from a different base without a time.
    m_hasTime = !original.dueDay && original.dueDate.has_value();
    m_due = original.effectiveDate(m_options.zone).value_or(now);
    m_hasWindow = original.dueStartDate.has_value();
    m_start = original.dueStartDate.value_or(m_due - 3600);
    m_hasReminder = original.reminderDate.has_value();
    m_reminder = original.reminderDate && TodoSchedule::valid(*original.reminderDate) ? *original.reminderDate
                                                                                      : now + 3600;
    m_preset.reset();
    if (m_hasDue && m_hasReminder) {
        // The preset itself is not stored, so it is recovered by comparison: the first one whose
        // date equals the stored reminder exactly is selected. With no match the reminder stays
        // custom.
        for (TodoReminderPreset preset : allTodoReminderPresets) {
            const auto date = presetDate(preset, m_due);
            if (date && *date == m_reminder) {
                m_preset = preset;
                break;
            }
        }
    }
    updatePresetReminder();
}

void TodoScheduleDraft::setHasDue(bool on) {
    m_hasDue = on;
    // Without a due there is nothing to count back from. The reminder keeps the moment the preset
    // last gave it.
    if (!on)
        m_preset.reset();
}

void TodoScheduleDraft::setHasTime(bool on) {
    m_hasTime = on;
    // The base of the presets changes here. With a due at 15:30 and default minutes of 540, the
    // one-hour preset gives 14:30 with a time and 08:00 without.
    updatePresetReminder();
}

void TodoScheduleDraft::setHasWindow(bool on) {
    m_hasWindow = on;
    updatePresetReminder();
}

void TodoScheduleDraft::setStart(Timestamp start) {
    // No preset update is needed, since the deadline does not depend on the start.
    m_start = start;
}

void TodoScheduleDraft::setDue(Timestamp due) {
    m_due = due;
    updatePresetReminder();
}

void TodoScheduleDraft::setHasReminder(bool on) {
    m_hasReminder = on;
}

void TodoScheduleDraft::setReminder(Timestamp reminder) {
    // An unchanged value leaves the error message standing, so recomputing a preset to the same
    // moment does not wipe it.
    if (reminder == m_reminder)
        return;
    m_reminder = reminder;
    m_errorMessage.reset();
}

void TodoScheduleDraft::setReminderPreset(std::optional<TodoReminderPreset> preset) {
    m_preset = preset;
    updatePresetReminder();
}

void TodoScheduleDraft::applyDueShortcut(int days, Timestamp now) {
    const auto target = CalendarDays::addingDays(now, days, m_options.zone);
    if (!target)
        return;
    // The due's hour and minute are kept and its seconds dropped; 9:00 stands in when the due has
    // no usable time. If that time cannot be placed on the target day, the due becomes the target
    // itself, with the time of day of `now`.
    QTime time = isRepresentable(m_due) ? CalendarDays::localTime(m_due, m_options.zone) : QTime();
    if (!time.isValid())
        time = QTime(9, 0);
    const auto moved = CalendarDays::timestampOfLocal(CalendarDays::localDate(*target, m_options.zone),
                                                      QTime(time.hour(), time.minute()), m_options.zone);
    setDue(moved && isRepresentable(*moved) ? *moved : *target);
}

void TodoScheduleDraft::updatePresetReminder() {
    if (!m_hasDue || !m_preset)
        return;
    // When the preset cannot be formed, the previous reminder stays.
    if (const auto date = presetDate(*m_preset, deadline()))
        setReminder(*date);
}

bool TodoScheduleDraft::sameDay(Timestamp a, Timestamp b) const {
    return isRepresentable(a) && isRepresentable(b) &&
           CalendarDays::localDate(a, m_options.zone) == CalendarDays::localDate(b, m_options.zone);
}

Timestamp TodoScheduleDraft::windowEnd() const {
    return startOfMinute(m_due, m_options.zone).value_or(m_due);
}

std::optional<Timestamp> TodoScheduleDraft::windowStart() const {
    if (sameDay(m_start, m_due))
        return startOfMinute(m_start, m_options.zone);
    if (!isRepresentable(m_due))
        return std::nullopt;
    // The start may carry another date, because moving the due leaves it alone. Its time of day is
    // put on the due's day: a start of Monday 14:20:30 with a due on Wednesday becomes Wednesday
    // 14:20. An unusable start counts as midnight.
    const QTime time = isRepresentable(m_start) ? CalendarDays::localTime(m_start, m_options.zone) : QTime();
    const QTime onDueDay = time.isValid() ? QTime(time.hour(), time.minute()) : QTime(0, 0);
    const auto placed = CalendarDays::timestampOfLocal(CalendarDays::localDate(m_due, m_options.zone),
                                                       onDueDay, m_options.zone);
    // Rejects a time that the zone moves off the due's day.
    if (!placed || !sameDay(*placed, m_due))
        return std::nullopt;
    return placed;
}

Timestamp TodoScheduleDraft::deadline() const {
    return m_hasWindow && m_hasTime ? windowEnd() : m_due;
}

std::optional<Timestamp> TodoScheduleDraft::defaultReminderAnchor(Timestamp on) const {
    const int minutes = m_options.defaultReminderMinutes;
    // The range keeps QTime valid: 540 gives 9:00, while 1440 would ask for hour 24.
    if (!isRepresentable(on) || minutes < 0 || minutes >= 1440)
        return std::nullopt;
    const auto anchor = CalendarDays::timestampOfLocal(CalendarDays::localDate(on, m_options.zone),
                                                       QTime(minutes / 60, minutes % 60), m_options.zone);
    if (!anchor || !isRepresentable(*anchor))
        return std::nullopt;
    return anchor;
}

std::optional<Timestamp> TodoScheduleDraft::presetDate(TodoReminderPreset preset, Timestamp base) const {
    if (!isRepresentable(base))
        return std::nullopt;
    // With a time the presets count back from the due moment, without one from the default
    // reminder time on that day.
    const auto anchor = m_hasTime ? std::optional<Timestamp>(base) : defaultReminderAnchor(base);
    if (!anchor)
        return std::nullopt;
    std::optional<Timestamp> date;
    switch (preset) {
    case TodoReminderPreset::atDueTime:
        date = *anchor;
        break;
    case TodoReminderPreset::fifteenMinutes:
        date = *anchor - 15 * 60;
        break;
    case TodoReminderPreset::oneHour:
        date = *anchor - 3600;
        break;
    case TodoReminderPreset::oneDay:
        // Days are stepped through the calendar in the zone, because a day on which the clocks
        // change does not last 24 hours.
        date = CalendarDays::addingDays(*anchor, -1, m_options.zone);
        break;
    case TodoReminderPreset::twoDays:
        date = CalendarDays::addingDays(*anchor, -2, m_options.zone);
        break;
    case TodoReminderPreset::oneWeek:
        date = CalendarDays::addingDays(*anchor, -7, m_options.zone);
        break;
    }
    if (date && !isRepresentable(*date))
        return std::nullopt;
    return date;
}

TodoSchedule TodoScheduleDraft::draft() const {
    TodoSchedule schedule;
    // A due is exported either as a day or as a moment, never both. A window left on while the
    // time is off is ignored.
    if (m_hasDue && !m_hasTime)
        schedule.dueDay = TodoSchedule::day(m_due, m_options.zone);
    if (m_hasDue && m_hasTime)
        schedule.dueDate = deadline();
    if (m_hasDue && m_hasTime && m_hasWindow)
        schedule.dueStartDate = windowStart();
    if (m_hasReminder) {
        std::optional<Timestamp> fromPreset;
        if (m_hasDue && m_preset)
            fromPreset = presetDate(*m_preset, deadline());
        schedule.reminderDate = fromPreset.value_or(m_reminder);
    }
    return schedule;
}

bool TodoScheduleDraft::windowIsInvalid() const {
    // windowStart() is tested separately because draft() simply leaves out a start that cannot be
    // placed, and the rest could still pass as valid.
    return m_hasDue && m_hasTime && m_hasWindow && (!windowStart() || !draft().isValid());
}

bool TodoScheduleDraft::reminderChanged() const {
    const auto reminder = draft().reminderDate;
    return reminder && reminder != m_options.original.reminderDate;
}

bool TodoScheduleDraft::reminderIsPast(Timestamp now) const {
    return reminderChanged() && !(*draft().reminderDate > now);
}

Status TodoScheduleDraft::check(Timestamp now) const {
    if (windowIsInvalid() || !draft().isValid())
        return EntryServiceError::invalidSchedule;
    if (reminderIsPast(now))
        return EntryServiceError::pastReminder;
    return {};
}

} // namespace varnik
