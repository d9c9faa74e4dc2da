#pragma once

#include "Platform/WidgetHosting/WidgetContext.h"
#include "Services/Intents/CompleteTodoIntent.h"
#include "Services/Intents/TodoWidgetConfiguration.h"
#include "VarnikWidget/Plugin/TodoWidgetEntry.h"

#include <QTimeZone>

namespace varnik {

// Builds the board widget's entries and timelines from the shared store. Each request opens its own
// container and read-only context and drops them on return; nothing is kept between requests.
struct TodoTimelineProvider {
    struct Timeline {
        TodoWidgetEntry entry;
        // Ask again once this moment has passed.
        Timestamp reloadAfter = 0;
    };

    // The existing, prepared shared store; never created, migrated or prepared here.
    CompleteTodoIntent::ContainerFactory openStore = CompleteTodoIntent::openExistingSharedStore;

    // Always the sample entry.
    static const TodoWidgetEntry& placeholder() { return TodoWidgetEntry::preview(); }
    // The sample entry for a preview, else the configured board read now.
    TodoWidgetEntry snapshot(const TodoWidgetConfiguration& configuration,
                             const WidgetContext& context) const;
    // The identifier of the board the configuration shows (the Inbox when none is chosen, the survivor of a
    // merged board); none when it shows no board (a deleted or archived one).
    Result<std::optional<QUuid>> shownBoardID(const TodoWidgetConfiguration& configuration) const;
    // One entry read now, reloaded at the next day boundary or the next due date of its rows.
    Timeline timeline(const TodoWidgetConfiguration& configuration, const WidgetContext& context) const;

    // 0.1 s after the earlier of the next start of day in `zone` (one hour after the entry's date when
    // that cannot be computed) and the earliest due date of the entry's rows that lies after its date.
    static Timestamp reloadDate(const TodoWidgetEntry& entry, const QTimeZone& zone);

private:
    // Never fails: a store that cannot be opened or read gives the unavailable entry and one log line.
    TodoWidgetEntry load(WidgetFamily family, const std::optional<QUuid>& boardID) const;
};

} // namespace varnik
