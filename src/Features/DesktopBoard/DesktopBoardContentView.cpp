/*
 * Hides the concrete board widget behind plain QWidget pointers: make builds a compact
 * BoardContentView, and focusEntries and newEntry cast the pointer back before forwarding the
 * call. A null pointer or another kind of widget fails the cast and is ignored.
 */
#include "Features/DesktopBoard/DesktopBoardContentView.h"

#include "Features/Board/BoardContentView.h"

namespace varnik::DesktopBoardContentView {

QWidget* make(StoreHub& store, const QUuid& boardID, WindowNavigator* windows, UndoManager* undoManager,
              AppPreferences* preferences, QWidget* parent) {
    // Designated initializers must keep the order in which the options struct declares its fields.
    return new BoardContentView({.store = store,
                                 .boardID = boardID,
                                 .compact = true,
                                 .windows = windows,
                                 .undoManager = undoManager,
                                 .preferences = preferences},
                                parent);
}

void focusEntries(QWidget* content) {
    if (auto* board = qobject_cast<BoardContentView*>(content))
        board->focusEntries();
}

void newEntry(QWidget* content, EntryType type) {
    if (auto* board = qobject_cast<BoardContentView*>(content))
        board->newEntry(type);
}

void rename(QWidget*, const QString&) {
    // The compact list shows no title: the window's header names the board.
}

} // namespace varnik::DesktopBoardContentView
