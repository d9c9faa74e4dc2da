#include "Features/EntryRows/TodoCompletionPresentation.h"

#include "Features/Common/BoardRecords.h"
#include "Models/Board.h"
#include "Models/Entry.h"

#include <QTimer>

namespace varnik {

TodoCompletionPresentation::TodoCompletionPresentation(LiveBoard liveBoard, std::chrono::milliseconds linger,
                                                       QObject* parent)
    : QObject(parent)
    , m_liveBoard(std::move(liveBoard))
    , m_linger(linger) {}

TodoCompletionPresentation::LiveBoard
TodoCompletionPresentation::liveBoardIn(std::function<ModelContext*()> context) {
    return [context = std::move(context)](const QUuid& entryID) -> std::optional<QUuid> {
        // Asked for at each call, so a replaced context is followed; no context counts as no
        // board.
        ModelContext* current = context ? context() : nullptr;
        const Entry* entry = current ? BoardRecords::entry(*current, entryID) : nullptr;
        const Board* board = entry ? entry->board() : nullptr;
        return board ? std::optional(board->id()) : std::nullopt;
    };
}

QList<BoardEntrySnapshot> TodoCompletionPresentation::shownRetainedEntries() const {
    QList<BoardEntrySnapshot> shown;
    for (const BoardEntrySnapshot& retained : m_retained) {
        const std::optional<QUuid> board = m_liveBoard(retained.id);
        if (!board || board->isNull())
            continue;
        shown.append(retained);
        shown.last().boardID = *board;
    }
    return shown;
}

QList<BoardEntrySnapshot>
TodoCompletionPresentation::entriesForDisplay(const QList<BoardEntrySnapshot>& entries) const {
    QList<BoardEntrySnapshot> result = entries;
    for (const BoardEntrySnapshot& retained : shownRetainedEntries()) {
        const bool shown = std::any_of(entries.begin(), entries.end(), [&](const BoardEntrySnapshot& entry) {
            return entry.id == retained.id;
        });
        if (!shown)
            result.append(retained);
    }
    return result;
}

Status TodoCompletionPresentation::complete(const BoardEntrySnapshot& entry,
                                            const std::function<Status()>& action) {
    // A todo completed already (the store may not have refreshed the list yet) is left alone.
    if (entry.isCompleted)
        return {};
    Status status = action();
    // A failed action retains nothing and emits nothing.
    if (!status)
        return status;
    // Kept in its completed look: the person sees the check mark before the row leaves.
    BoardEntrySnapshot completed = entry;
    completed.isCompleted = true;
    m_retained.append(completed);
    Q_EMIT retainedEntriesChanged();
    // With this object as the timer's context, Qt drops the call if the object is destroyed first.
    QTimer::singleShot(m_linger, this, [this, id = entry.id] {
        const auto removed =
            m_retained.removeIf([&](const BoardEntrySnapshot& kept) { return kept.id == id; });
        // The first timer removes every copy with the id, so a later one for the same id finds
        // none and stays silent.
        if (removed > 0)
            Q_EMIT retainedEntriesChanged();
    });
    return status;
}

} // namespace varnik
