#pragma once

#include "Shared/Timestamp.h"
#include "VarnikWidget/Plugin/WidgetTodoItem.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace varnik {

// What the board widget shows at one moment: one board and its first open todos.
struct TodoWidgetEntry {
    // When the entry was built: the "now" of due labels, overdue marks and the next reload.
    Timestamp date = 0;
    // The board shown; absent for the stand-in entries, whose link opens the Inbox.
    std::optional<QUuid> boardID;
    QString boardName;
    // Already ordered and cut to the size's row limit.
    QList<WidgetTodoItem> todos;
    // Opening or reading the shared store failed.
    bool unavailable = false;
    // The configured board was deleted or archived.
    bool boardMissing = false;

    // The sample shown in galleries and while a real entry is built; made once per process.
    static const TodoWidgetEntry& preview();
    // The entry shown when the store cannot be read.
    static TodoWidgetEntry unavailableEntry(Timestamp date);

    friend bool operator==(const TodoWidgetEntry&, const TodoWidgetEntry&) = default;
};

} // namespace varnik
