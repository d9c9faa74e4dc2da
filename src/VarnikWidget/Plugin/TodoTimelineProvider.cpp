/*
 * Reads boards through readStore(), which opens a container and a context for a single call.
 * load() turns an error into the unavailable entry, while shownBoardID() hands it to its caller.
 * timeline() pairs the loaded entry with the moment reloadDate() finds for the next change of day
 * or due state.
 */
#include "VarnikWidget/Plugin/TodoTimelineProvider.h"

#include "Models/Board.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "VarnikWidget/Plugin/TodoWidgetQuery.h"

#include <QLoggingCategory>

namespace varnik {

Q_LOGGING_CATEGORY(logWidgetTimeline, "varnik.WidgetTimeline")

namespace {

// Puts the reload just past the boundary, so that the new entry's date lies on its far side.
constexpr Timestamp reloadDelay = 0.1;
constexpr Timestamp fallbackDayLength = 3600;

std::optional<QUuid> configuredBoard(const TodoWidgetConfiguration& configuration) {
    if (!configuration.board)
        return std::nullopt;
    return configuration.board->id;
}

// Runs `read` on a context of its own over the store, kept open for the call only.
template <typename Read>
auto readStore(const CompleteTodoIntent::ContainerFactory& openStore, Read read)
    -> decltype(read(std::declval<ModelContext&>())) {
    // The result has the type `read` returns, so that type must be constructible from an Error.
    if (!openStore)
        return Error(QStringLiteral("varnik.WidgetTimeline"), 1, {});
    auto container = openStore();
    if (!container)
        return container.error();
    const std::shared_ptr<ModelContext> context = (*container)->makeContext();
    // Nothing is to be saved as a side effect of a read.
    context->setAutosaveEnabled(false);
    return read(*context);
}

} // namespace

TodoWidgetEntry TodoTimelineProvider::load(WidgetFamily family, const std::optional<QUuid>& boardID) const {
    const auto loaded = readStore(
        openStore, [&](ModelContext& context) { return TodoWidgetQuery::load(context, family, boardID); });
    if (loaded)
        return *loaded;
    qCWarning(logWidgetTimeline, "Unable to load shared store: %s (%lld)",
              qUtf8Printable(loaded.error().domain()), static_cast<long long>(loaded.error().code()));
    return TodoWidgetEntry::unavailableEntry(now());
}

Result<std::optional<QUuid>>
TodoTimelineProvider::shownBoardID(const TodoWidgetConfiguration& configuration) const {
    return readStore(openStore, [&](ModelContext& context) -> Result<std::optional<QUuid>> {
        auto board = TodoWidgetQuery::shownBoard(context, configuredBoard(configuration));
        if (!board)
            return board.error();
        // The identifier is taken while the context is still open; the board itself does not leave
        // the call. No board is a valid, empty result, distinct from an error.
        return *board ? std::optional((*board)->id()) : std::nullopt;
    });
}

TodoWidgetEntry TodoTimelineProvider::snapshot(const TodoWidgetConfiguration& configuration,
                                               const WidgetContext& context) const {
    if (context.isPreview)
        return TodoWidgetEntry::preview();
    return load(context.family, configuredBoard(configuration));
}

TodoTimelineProvider::Timeline TodoTimelineProvider::timeline(const TodoWidgetConfiguration& configuration,
                                                              const WidgetContext& context) const {
    TodoWidgetEntry entry = load(context.family, configuredBoard(configuration));
    const Timestamp reload = reloadDate(entry, QTimeZone::systemTimeZone());
    // The entry is moved only here, after the reload date has been worked out from it.
    return {std::move(entry), reload};
}

Timestamp TodoTimelineProvider::reloadDate(const TodoWidgetEntry& entry, const QTimeZone& zone) {
    Timestamp next = entry.date + fallbackDayLength;
    if (isRepresentable(entry.date)) {
        // Goes by the calendar, not by adding 24 hours, so days that a clock change makes shorter
        // or longer still end at the right moment.
        const QDate day = dateTimeFromTimestamp(entry.date).toTimeZone(zone).date();
        const QDateTime start = day.addDays(1).startOfDay(zone);
        if (start.isValid())
            next = timestampFromDateTime(start);
    }
    for (const WidgetTodoItem& todo : entry.todos) {
        // Rows with only a due day change at the day boundary, which is covered already. Due times
        // at or before the entry's date are skipped, or the reload would be due at once, again and
        // again. For an entry of 22:00, a row due at 23:30 gives 23:30 plus 0.1 s; one due at
        // 01:00 leaves midnight plus 0.1 s.
        const auto due = todo.schedule.dueDate;
        if (due && *due > entry.date && *due < next)
            next = *due;
    }
    return next + reloadDelay;
}

} // namespace varnik
