#pragma once

#include <functional>
#include <memory>

namespace varnik {

class AppPreferences;
class ModelContext;
class ReminderScheduling;
class UndoManager;

// What every entry view reads from its window: the interface's current context (asked anew on each
// call, since the store hub may replace it), the window's undo manager, the reminder scheduler and the
// preferences (font size, spacing, default reminder time).
struct EntryViewEnvironment {
    std::function<ModelContext*()> contextSource;
    UndoManager* undoManager = nullptr;
    std::shared_ptr<ReminderScheduling> reminders = {}; // none: the shared scheduler
    AppPreferences* preferences = nullptr;
};

} // namespace varnik
