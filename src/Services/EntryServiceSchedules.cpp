#include "Models/Entry.h"
#include "Persistence/ModelContext.h"
#include "Services/EntryService.h"
#include "Services/WidgetRefreshService.h"
#include "Shared/TodoSchedule.h"

namespace varnik {

namespace {

// Writes all four fields, empty ones too, so a schedule without a reminder clears the old
// reminder. The rollback depends on this to return to the exact former state.
void writeSchedule(Entry& entry, const TodoSchedule& schedule) {
    entry.setDueDay(schedule.dueDay);
    entry.setDueDate(schedule.dueDate);
    entry.setDueStartDate(schedule.dueStartDate);
    entry.setReminderDate(schedule.reminderDate);
}

} // namespace

Status EntryService::updateSchedule(Entry& entry, const TodoSchedule& schedule, Timestamp now) const {
    if (entry.type() != EntryType::todo)
        return EntryServiceError::invalidSchedule;
    if (auto stored = persistedEntry(entry); !stored)
        return stored.error();
    // Validation takes the entry's current reminder as well as the new schedule, so it must run
    // before writeSchedule overwrites that reminder.
    VARNIK_TRY(validate(schedule, entry.reminderDate(), now));
    VARNIK_TRY(validateWritableStore());

    const TodoSchedule previous = entry.schedule();
    const Timestamp previousUpdatedAt = entry.updatedAt();
    writeSchedule(entry, schedule);
    entry.setUpdatedAt(now);
    if (Status saved = save(); !saved) {
        writeSchedule(entry, previous);
        entry.setUpdatedAt(previousUpdatedAt);
        return saved;
    }
    if (!schedule.reminderDate)
        withdrawReminder(entry.id());
    requestReconcile();
    WidgetRefreshService::reloadTodoWidgets();
    return {};
}

} // namespace varnik
