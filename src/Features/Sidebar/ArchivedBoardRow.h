#pragma once

#include "Features/Sidebar/SidebarBoardItem.h"

#include <QUuid>
#include <QWidget>

class QToolButton;

namespace varnik {

class ElidedTextButton;

// One archived board's row: its name (opens it), an options button with its menu and a context menu to open,
// restore or delete it. A row is reused for another board as the list scrolls: `bind` gives it that board.
class ArchivedBoardRow final : public QWidget {
    Q_OBJECT
public:
    explicit ArchivedBoardRow(QWidget* parent = nullptr);

    void bind(const SidebarBoardItem& board);
    const QUuid& boardID() const { return m_id; }
    void setOptionsSymbol(const QIcon& symbol);

    ElidedTextButton* openButton() const { return m_open; }
    QToolButton* optionsButton() const { return m_options; }

Q_SIGNALS:
    void openRequested(const QUuid& boardID);
    void restoreRequested(const QUuid& boardID);
    void deletionRequested(const QUuid& boardID);

private:
    enum class MenuKind { options, context };
    void fillMenu(QMenu* menu, MenuKind kind);

    QUuid m_id;
    ElidedTextButton* m_open = nullptr;
    QToolButton* m_options = nullptr;
};

} // namespace varnik
