#pragma once

#include "Features/Common/BoardKeyboardAction.h"
#include "Features/Common/KeyboardOrder.h"
#include "Features/EntryRows/TodoCompletionPresentation.h"
#include "Features/Upcoming/TodoListController.h"
#include "Features/Upcoming/UpcomingGroup.h"
#include "Shared/Result.h"

#include <QList>
#include <QObject>

#include <functional>
#include <optional>

namespace varnik {

class UndoManager;

// The state of the Upcoming list: its todos grouped by time, the keyboard selection, the row being
// edited, just-completed todos kept on screen for a moment, and the error to show. Deletes register
// their undo with the window's undo manager.
class UpcomingController : public TodoListController {
    Q_OBJECT
public:
    struct Dependencies {
        TodoListSource::ContextSource contextSource;
        UndoManager* undoManager = nullptr;
        std::chrono::milliseconds completionLinger = std::chrono::milliseconds(500);
        // Commits the window's open editors before another todo is edited; false (an editor refused to be
        // left) keeps the open one. None: nothing to commit.
        std::function<bool()> commitEditors = {};
    };

    explicit UpcomingController(Dependencies dependencies, QObject* parent = nullptr);

    // The sections at `now` (the schedule clock's time) in the system zone unless one is given.
    QList<UpcomingGroup> groups(Timestamp now, const QTimeZone& zone = QTimeZone::systemTimeZone()) const;
    // The open todos of the groups in display order: what the arrow keys walk.
    static QList<QUuid> keyboardIDs(const QList<UpcomingGroup>& groups);

    const std::optional<QUuid>& editingID() const { return m_editing; }
    void setEditingID(const std::optional<QUuid>& id);

    // One key on the keyboard list; whether it was handled.
    bool handleKey(BoardKeyboardAction action, const KeyboardOrder& keyboardList);
    // Beyond the content limits (or gone): such a todo opens no editor.
    bool isOversized(const QUuid& id) const;
    // Opens the todo's inline editor unless it is beyond the content limits, once the open editor has let
    // go.
    void beginEditing(const QUuid& id);
    // Completes the todo (nothing when it already is) and keeps it shown for a moment.
    Status complete(const QUuid& id);
    // Stores an edited text (trimmed and checked by the entry service).
    Status updateText(const QUuid& id, const QString& text);
    TodoCompletionPresentation& completion() { return m_completion; }

private:
    void reconcileSelection();
    // Updates m_lastListed from the source's items and the retained todos.
    void rememberListed();

    std::function<bool()> m_commitEditors;
    TodoCompletionPresentation m_completion;
    std::optional<QUuid> m_editing;
    // The keyboard's order when the selection was last reconciled; unset until the list first changes, so
    // opening the list groups its todos once, for the view.
    std::optional<QList<QUuid>> m_lastKeyboardIDs;
    // Each listed todo as it was last listed, kept while it is retained after its completion, so that it
    // stays on its board, under that board's name, at its place.
    QList<TodoListItem> m_lastListed;
};

} // namespace varnik
