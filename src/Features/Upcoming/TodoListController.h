#pragma once

#include "Features/Upcoming/TodoListSource.h"
#include "Shared/Result.h"

#include <QObject>
#include <QUuid>

#include <optional>

namespace varnik {

class UndoManager;

// What the Upcoming and Completed lists share: the todos of their query, the keyboard selection, the
// error to show, and undoable deletion. Each list adds its own grouping, filter and actions.
class TodoListController : public QObject {
    Q_OBJECT
public:
    const std::optional<QUuid>& selectedEntryID() const { return m_selected; }
    void setSelectedEntryID(const std::optional<QUuid>& id);
    const QString& errorMessage() const { return m_errorMessage; }
    void clearError();
    void showError(const Error& error);
    // Deletes the todo; Edit > Undo brings it back.
    Status deleteEntry(const QUuid& id);

    TodoListSource& source() { return m_source; }

Q_SIGNALS:
    // Anything shown changed: the todos, editing or the error (and the selection with them).
    void changed();
    // Only the selection moved (an arrow key, a click): the list draws two rows anew and follows it.
    void selectionChanged();

protected:
    TodoListController(TodoListSource::ContextSource contextSource, EntryPredicate predicate,
                       UndoManager* undoManager, QObject* parent);

    TodoListSource m_source;
    std::optional<QUuid> m_selected;
    QString m_errorMessage;

private:
    const TodoListSource::ContextSource m_contextSource;
    UndoManager* const m_undoManager;
};

} // namespace varnik
