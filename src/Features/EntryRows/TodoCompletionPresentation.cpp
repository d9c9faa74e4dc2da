#include "Features/EntryRows/TodoCompletionPresentation.h"

#include <QTimer>

namespace varnik {

TodoCompletionPresentation::TodoCompletionPresentation(std::chrono::milliseconds linger, QObject* parent)
    : QObject(parent)
    , m_linger(linger) {}

QList<BoardEntrySnapshot>
TodoCompletionPresentation::entriesForDisplay(const QList<BoardEntrySnapshot>& entries) const {
    QList<BoardEntrySnapshot> result = entries;
    for (const BoardEntrySnapshot& retained : m_retained) {
        const bool shown = std::any_of(entries.begin(), entries.end(), [&](const BoardEntrySnapshot& entry) {
            return entry.id == retained.id;
        });
        if (!shown && !retained.boardID.isNull())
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
    if (!status)
        return status;
    // Kept in its completed look: the person sees the check mark before the row leaves.
    BoardEntrySnapshot completed = entry;
    completed.isCompleted = true;
    m_retained.append(completed);
    Q_EMIT retainedEntriesChanged();
    QTimer::singleShot(m_linger, this, [this, id = entry.id] {
        const auto removed =
            m_retained.removeIf([&](const BoardEntrySnapshot& kept) { return kept.id == id; });
        if (removed > 0)
            Q_EMIT retainedEntriesChanged();
    });
    return status;
}

} // namespace varnik
