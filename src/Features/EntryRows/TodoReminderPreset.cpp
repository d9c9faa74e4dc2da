/*
 * Maps each reminder preset to its translated menu text.
 */
#include "Features/EntryRows/TodoReminderPreset.h"

#include "Shared/Translate.h"

namespace varnik {

QString title(TodoReminderPreset preset) {
    switch (preset) {
    case TodoReminderPreset::atDueTime:
        return tr("At due time");
    case TodoReminderPreset::fifteenMinutes:
        return tr("15 minutes before");
    case TodoReminderPreset::oneHour:
        return tr("1 hour before");
    case TodoReminderPreset::oneDay:
        return tr("1 day before");
    case TodoReminderPreset::twoDays:
        return tr("2 days before");
    case TodoReminderPreset::oneWeek:
        return tr("1 week before");
    }
    // Reached only by a value outside the enumerators; without a default case, a compiler can warn
    // when a new preset has no title.
    return {};
}

} // namespace varnik
