#pragma once

#include "Features/Common/BoardEntrySnapshot.h"
#include "Shared/Result.h"

#include <QList>
#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

namespace varnik {

class ModelContext;

// Keeps just-completed todos on screen for a moment so the completion is seen before the row leaves.
class TodoCompletionPresentation : public QObject {
    Q_OBJECT
public:
    // The board that the entry's record has now; none when the record is gone or has no board.
    using LiveBoard = std::function<std::optional<QUuid>(const QUuid& entryID)>;

    explicit TodoCompletionPresentation(LiveBoard liveBoard,
                                        std::chrono::milliseconds linger = std::chrono::milliseconds(500),
                                        QObject* parent = nullptr);

    // The live board read from the context current at each call.
    static LiveBoard liveBoardIn(std::function<ModelContext*()> context);

    const QList<BoardEntrySnapshot>& retainedEntries() const { return m_retained; }
    // The retained todos to show, in completion order: those whose record still has a board, read at this
    // call, each with that board; a todo deleted elsewhere meanwhile is no longer shown.
    QList<BoardEntrySnapshot> shownRetainedEntries() const;

    // The given entries, then the retained ones that are not among them (by id) and still have a board.
    QList<BoardEntrySnapshot> entriesForDisplay(const QList<BoardEntrySnapshot>& entries) const;

    // Runs the action unless the entry is completed already; when it succeeds the entry is retained, marked
    // completed, for the linger, then let go by id.
    Status complete(const BoardEntrySnapshot& entry, const std::function<Status()>& action);

Q_SIGNALS:
    void retainedEntriesChanged();

private:
    LiveBoard m_liveBoard;
    std::chrono::milliseconds m_linger;
    QList<BoardEntrySnapshot> m_retained;
};

} // namespace varnik
