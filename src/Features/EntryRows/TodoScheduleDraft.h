#pragma once

#include "Features/EntryRows/TodoReminderPreset.h"
#include "Shared/Result.h"
#include "Shared/Timestamp.h"
#include "Shared/TodoSchedule.h"

#include <QTimeZone>

#include <optional>

namespace varnik {

// The editing state of a todo's schedule and its rules: loaded from the stored schedule, changed through
// the setters (which run the follow-up rules: a chosen preset follows the deadline, turning the due off
// makes the reminder custom, a new reminder clears the error), and turned back into a schedule. Every
// calendar step happens in `zone`; "now" is passed in so that the rules can be tested at any moment.
class TodoScheduleDraft {
public:
    struct Options {
        TodoSchedule original;
        Timestamp now = 0;
        QTimeZone zone = QTimeZone::systemTimeZone();
        int defaultReminderMinutes = 540;
    };

    // The state the editor starts from, then loaded from `original`.
    explicit TodoScheduleDraft(Options options);

    const TodoSchedule& original() const { return m_options.original; }
    const QTimeZone& zone() const { return m_options.zone; }
    int defaultReminderMinutes() const { return m_options.defaultReminderMinutes; }

    bool hasDue() const { return m_hasDue; }
    bool hasTime() const { return m_hasTime; }
    bool hasWindow() const { return m_hasWindow; }
    Timestamp start() const { return m_start; }
    Timestamp due() const { return m_due; }
    bool hasReminder() const { return m_hasReminder; }
    Timestamp reminder() const { return m_reminder; }
    std::optional<TodoReminderPreset> reminderPreset() const { return m_preset; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }

    void setHasDue(bool on);
    void setHasTime(bool on);
    void setHasWindow(bool on);
    void setStart(Timestamp start);
    void setDue(Timestamp due);
    void setHasReminder(bool on);
    void setReminder(Timestamp reminder);
    void setReminderPreset(std::optional<TodoReminderPreset> preset);
    void setErrorMessage(std::optional<QString> message) { m_errorMessage = std::move(message); }

    // Moves the due to `days` days after `now`, keeping its time of day.
    void applyDueShortcut(int days, Timestamp now);

    // The due trimmed to its minute.
    Timestamp windowEnd() const;
    // The start trimmed to its minute, on the due's day; none when it cannot be placed there.
    std::optional<Timestamp> windowStart() const;
    // The window end with a window and a time, else the due.
    Timestamp deadline() const;
    // The reminder a preset gives counted back from `base`; none when the calendar cannot form it.
    std::optional<Timestamp> presetDate(TodoReminderPreset preset, Timestamp base) const;
    // The default reminder time on the day of `due`; none when it cannot be formed.
    std::optional<Timestamp> defaultReminderAnchor(Timestamp on) const;

    TodoSchedule draft() const;
    bool windowIsInvalid() const;
    bool reminderIsPast(Timestamp now) const;
    // The checks Save makes before storing: an invalid schedule, then a new reminder that is not ahead.
    Status check(Timestamp now) const;
    // A new or changed reminder: saving it asks for notification permission first.
    bool reminderChanged() const;

private:
    void load();
    void updatePresetReminder();
    bool sameDay(Timestamp a, Timestamp b) const;

    Options m_options;
    bool m_hasDue = false;
    bool m_hasTime = false;
    bool m_hasWindow = false;
    Timestamp m_start = 0;
    Timestamp m_due = 0;
    bool m_hasReminder = false;
    Timestamp m_reminder = 0;
    std::optional<TodoReminderPreset> m_preset;
    std::optional<QString> m_errorMessage;
};

} // namespace varnik
