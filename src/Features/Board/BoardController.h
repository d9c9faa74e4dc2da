#pragma once

#include "Features/Board/BoardKeyEquivalent.h"
#include "Features/Board/BoardState.h"
#include "Features/Board/EntryContextMenuModel.h"
#include "Features/Board/EntryInsertion.h"
#include "Features/Common/BoardKeyboardAction.h"
#include "Features/Common/EntryDragPayload.h"
#include "Models/EntryType.h"
#include "Services/EntryOrdering.h"
#include "Shared/Result.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QMimeData>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace varnik {

class AttributedString;
class Board;
class Entry;
class EntryService;
class ModelContext;
class ReminderScheduling;
class UndoManager;

// The logic of one board's entry list: owns the board's state (BoardState), turns keys, clicks, drops
// and the composer's events into entry-service calls on the interface's current context, and keeps the
// state consistent with the data through BoardStateRules. Views draw from state() and forward input.
//
// Wiring: connect BoardEntriesModel::activeEntriesChanged to entriesChanged(), and stateChanged() to the
// view. Operations that a row reports errors for itself return a Status; the others report a failure
// through the board's alert (state().errorMessage and isShowingError, and errorRaised()).
// Every change goes through an EntryService built with the window's undo manager, so deletes (one key,
// Select All then Delete, emptying a text entry) can be undone as "Delete Entry".
class BoardController : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        std::function<ModelContext*()> contextSource;       // the interface's current context (StoreHub)
        UndoManager* undoManager = nullptr;                 // the window's
        std::shared_ptr<ReminderScheduling> reminders = {}; // none: the shared scheduler
        // Commits the open editors of the board's window before a composer opens or another row is
        // edited; false (an editor refused to be left) keeps what is open. None: nothing to commit.
        std::function<bool()> commitEditors = {};
    };

    BoardController(Dependencies dependencies, const QUuid& boardID, QObject* parent = nullptr);
    ~BoardController() override;

    const BoardState& state() const { return m_state; }
    const QUuid& boardID() const { return m_boardID; }
    // Shows another board: selections, editing, drag and draft are dropped.
    void setBoardID(const QUuid& boardID);

    // --- Derived values (read from the current context) -------------------------------------------------
    QList<QUuid> activeEntryIDs() const;
    // Where "Move to Board…" may send an entry: the other active boards, in board order.
    QList<EntryContextMenuModel::Destination> destinationBoards() const;
    std::optional<QUuid> insertionAnchor() const;
    bool allEntriesSelected() const;
    bool canSelectAll() const;        // Ctrl+A and the Select All item are taken only then
    bool canCompleteSelected() const; // some checked active entry is a todo
    bool canDeleteSelected() const;
    bool isNewEntryCommandEnabled() const; // the menus' New Todo and New Text
    bool keyViewWantsFocus() const;        // the list's key view should hold focus now
    bool canReorder() const;               // nothing edited or composed

    // --- Keys, selection and bulk actions -------------------------------------------------------------
    // Whether the board handled the key; unhandled keys go on to the editors and menus.
    bool handleKey(BoardKeyboardAction action);
    bool handleKeyEquivalent(BoardKeyEquivalent key);
    // A click on blank space of the board's own pane; true when the window's focus should be cleared.
    bool blankClick();
    // The key view gained or lost focus.
    void setBoardFocused(bool focused);
    void select(const QUuid& id, bool focusBoard);
    // A click on a row: todos also take the board's focus.
    void selectRow(const QUuid& id);
    void toggleChecked(const QUuid& id);
    void move(const QUuid& id, int offset);
    void selectAllEntries();
    void deselectAll();
    void completeSelected();
    void deleteSelected();
    void dismissError();

    // --- Row actions and inline editing -----------------------------------------------------------------
    // Opens the row's editor once the open composer or editor has let go.
    void beginEditing(const QUuid& id);
    void finishEditing(const QUuid& id);
    // Return in a text entry's editor, with the text on both sides of the cursor.
    Status submitText(const QUuid& id, const AttributedString& before, const AttributedString& after);
    // Return in a todo's editor, with the text after the cursor.
    void continueTodo(const QUuid& id, const QString& rest);
    // The row's completion control; completedTodo() lets the view keep the row a moment longer.
    Status completeTodo(const QUuid& id);
    Status updateTodo(const QUuid& id, const QString& content);
    Status updateText(const QUuid& id, const AttributedString& text);
    Status changeType(const QUuid& id, EntryType type);
    Status deleteEntry(const QUuid& id);
    Status moveToBoard(const QUuid& id, const QUuid& boardID);

    // --- The context menu -------------------------------------------------------------------------------
    // The menu of one row, from the entry as stored and the board's state.
    EntryContextMenuModel contextMenu(const QUuid& id, bool canMoveUp, bool canMoveDown) const;
    // A chosen item of that menu. Completing goes through completeTodo(), so a view that keeps completed
    // rows a moment longer runs that command itself.
    Status perform(const QUuid& id, const EntryContextMenuModel::Item& item);

    // --- Drags and drops -----------------------------------------------------------------------------
    // A reorder drag of this row starts; returns the drag's data (none for an entry without a board).
    std::unique_ptr<QMimeData> startDrag(const QUuid& id);
    void endDrag();
    void setDropIndicator(std::optional<EntryDropIndicator> indicator);
    // Clears the landing line only while it still belongs to this row.
    void clearDropIndicator(const QUuid& rowEntryID);
    // A payload dropped on a row (its identity already checked by EntryDropDecision).
    void dropEntry(const EntryDragPayload& payload, const QUuid& targetID, EntryPlacement placement);
    // Files dropped on a row. One of this application's own attachment drags moves that attachment to the
    // row's entry; other files are read away from the main thread and appended. Every item must be a
    // local file. The future ends on the main thread with the row's error, if any.
    QFuture<Status> dropFiles(const QUuid& targetID, const QMimeData& mime);

    // --- The new-entry composer -------------------------------------------------------------------------
    void beginNew(EntryType type, std::optional<QUuid> after, const EntryInsertion& insertion = {});
    Status saveNewEntry(const AttributedString& text, EntryType type);
    // After a save from the cursor: the next composer of the same type below the saved entry.
    void continueComposer(EntryType type, const AttributedString& rest);
    void switchDraftType(EntryType type, const std::optional<RichTextAction>& editorAction = {});
    void cancelComposer();

    // --- Navigation ---------------------------------------------------------------------------------------
    // A navigation request meant for this board (the caller checks the destination and the compact form).
    void applyNavigation(const std::optional<QUuid>& entryID, const std::optional<EntryType>& newEntryType);

public Q_SLOTS:
    // The board's active entries changed (BoardEntriesModel::activeEntriesChanged).
    void entriesChanged(const QList<QUuid>& oldIds, const QList<QUuid>& newIds,
                        const QSet<QUuid>& completedIds);

Q_SIGNALS:
    void stateChanged();
    void errorRaised(const QString& message);
    void todoCompleted(const QUuid& id);

private:
    // A service on the current context, or none when there is no context.
    std::optional<EntryService> service(UndoManager* undo) const;
    std::optional<EntryService> service() const;
    Board* board() const;
    Entry* entry(const QUuid& id) const;
    std::vector<Entry*> activeEntries() const;
    // The active entries' identifiers in list order and each one's place, worked out again only when the
    // store or the board changed: the keys that move the selection read them, and sorting a long board for
    // every key would cost the whole board.
    struct ActiveOrder {
        const ModelContext* context = nullptr;
        quint64 stamp = 0;
        QUuid boardID;
        QList<QUuid> ids;
        QHash<QUuid, qsizetype> index;
    };
    const ActiveOrder& activeOrder() const;
    Entry* activeEntry(const std::optional<QUuid>& id) const;
    // The active entries that are checked, in list order.
    std::vector<Entry*> checkedEntries() const;
    // Runs a service call on the entry with this identifier; entryUnavailable when it or the context is gone.
    Status withEntry(const QUuid& id, const std::function<Status(const EntryService&, Entry&)>& call) const;
    // Gives the board focus when the entry is the primary selection.
    void focusIfSelected(const QUuid& id);
    void report(const Error& error);
    void update(BoardState next);
    void openComposer(BoardEditing editing, AttributedString text, std::optional<RichTextAction> action);

    Dependencies m_dependencies;
    QUuid m_boardID;
    BoardState m_state;
    // The next update's selection comes from a click in its row.
    bool m_selectingWherePointed = false;
    mutable ActiveOrder m_activeOrder;
};

} // namespace varnik
