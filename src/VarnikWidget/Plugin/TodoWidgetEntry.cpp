/*
 * Builds the entries that stand in for a real board: a sample with made-up rows, and an empty one
 * marked unavailable.
 */
#include "VarnikWidget/Plugin/TodoWidgetEntry.h"

#include "Shared/Translate.h"

namespace varnik {

const TodoWidgetEntry& TodoWidgetEntry::preview() {
    // Built on first use; the date, random row identifiers and translated texts then stay fixed,
    // so repeated previews compare equal.
    static const TodoWidgetEntry entry = [] {
        TodoWidgetEntry sample;
        sample.date = now();
        sample.boardName = tr("Inbox");
        for (const char* text :
             {"Plan the week", "Call the dentist", "Book flights", "Water the plants", "Read chapter 3"})
            sample.todos.append({QUuid::createUuid(), tr(text), {}});
        return sample;
    }();
    return entry;
}

TodoWidgetEntry TodoWidgetEntry::unavailableEntry(Timestamp date) {
    TodoWidgetEntry entry;
    entry.date = date;
    entry.boardName = tr("Inbox");
    entry.unavailable = true;
    return entry;
}

} // namespace varnik
