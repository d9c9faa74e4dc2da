#pragma once

#include "Features/Board/BoardEntrySnapshot.h"
#include "Shared/Result.h"

#include <QList>
#include <QObject>

#include <chrono>
#include <functional>

namespace varnik {

// Keeps just-completed todos on screen for a moment so the completion is seen before the row leaves.
class TodoCompletionPresentation : public QObject {
    Q_OBJECT
public:
    explicit TodoCompletionPresentation(std::chrono::milliseconds linger = std::chrono::milliseconds(500),
                                        QObject* parent = nullptr);

    const QList<BoardEntrySnapshot>& retainedEntries() const { return m_retained; }

    // The given entries, then the retained ones that are not among them (by id) and still have a board.
    QList<BoardEntrySnapshot> entriesForDisplay(const QList<BoardEntrySnapshot>& entries) const;

    // Runs the action unless the entry is completed already; when it succeeds the entry is retained, marked
    // completed, for the linger, then let go by id.
    Status complete(const BoardEntrySnapshot& entry, const std::function<Status()>& action);

Q_SIGNALS:
    void retainedEntriesChanged();

private:
    std::chrono::milliseconds m_linger;
    QList<BoardEntrySnapshot> m_retained;
};

} // namespace varnik
