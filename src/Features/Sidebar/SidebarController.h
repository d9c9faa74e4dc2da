#pragma once

#include "AppState/SidebarSelection.h"
#include "Services/EntryOrdering.h"
#include "Shared/Error.h"
#include "Shared/Result.h"

#include <QObject>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace varnik {

class Board;
class BoardService;
class ModelContext;

// Carries out every board action of the sidebar and the archived boards pane on the interface's current
// context, one fresh service per call. A failure is reported once through `failed` with the sentence to
// show; nothing is logged here. Main thread only.
//
// Wiring: `contextSource` answers the current interface context (none without a store); `commitEditors`
// commits the open editors of the main window, then of the Desktop Board window, and answers whether both
// may be left (absent: actions go ahead); `selection` and `select` read and request the main window's
// selection (requests go through the window coordinator, which commits editors itself).
class SidebarController final : public QObject {
    Q_OBJECT
public:
    using ContextSource = std::function<ModelContext*()>;

    explicit SidebarController(ContextSource contextSource, QObject* parent = nullptr);

    std::function<bool()> commitEditors;
    std::function<std::optional<SidebarSelection>()> selection = [] { return std::nullopt; };
    std::function<void(const std::optional<SidebarSelection>&)> select = [](const auto&) {};

    // A name the dialogs accept: something left once white space (no-break and ideographic spaces too)
    // and line breaks are trimmed.
    static bool isAcceptableName(const QString& name);

    // The direction the next sort by name applies; flips after each sort that succeeded.
    bool sortAscending() const { return m_sortAscending; }

    // Each answers whether the action was carried out.
    bool createBoard(const QString& name);
    bool renameBoard(const QUuid& boardID, const QString& name);
    bool archiveBoard(const QUuid& boardID);
    bool restoreBoard(const QUuid& boardID);
    bool deleteBoard(const QUuid& boardID);
    bool sortByName();
    // Moves the board at `source` of `shownBoards` (the active boards as shown) in front of the board at
    // `destination` (counted before the removal).
    bool moveBoards(const std::vector<QUuid>& shownBoards, int source, int destination);
    bool reorderBoard(const QUuid& moved, const QUuid& anchor, EntryPlacement placement);
    bool setIcon(const QUuid& boardID, const std::optional<QString>& icon);
    bool setIconColor(const QUuid& boardID, const std::optional<QString>& color);
    // An entry drag's data dropped on a board: moves the entry to the end of that board's active entries,
    // on the context that is current now. Unreadable data, a drag from another process and a drop onto the
    // entry's own board are ignored without a message.
    bool dropEntry(const QByteArray& data, const QUuid& targetBoardID);

    // The sentence of the "Delete Board?" confirmation; empty (after reporting) when the board is gone.
    QString deletionMessage(const QUuid& boardID);

Q_SIGNALS:
    void failed(const QString& message);
    // A board action that opens another pane (a restored board) asks for it here.
    void openBoardRequested(const QUuid& boardID);

private:
    using BoardAction = std::function<Status(const BoardService&, Board&)>;
    // Runs the action on the board with exactly this identifier in the current context, with a fresh service.
    Status onBoard(const QUuid& boardID, const BoardAction& action);
    // Reports a failure; answers whether the status succeeded.
    bool carriedOut(const Status& status);
    bool report(const Error& error);
    bool mayLeaveEditors() const { return !commitEditors || commitEditors(); }

    ContextSource m_contextSource;
    bool m_sortAscending = true;
};

} // namespace varnik
