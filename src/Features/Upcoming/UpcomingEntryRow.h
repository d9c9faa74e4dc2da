#pragma once

#include "Features/EntryRows/EntryViewEnvironment.h"
#include "Features/Upcoming/TodoListItem.h"
#include "Shared/Result.h"

#include <QWidget>

#include <functional>

namespace varnik {

class ElidedTextButton;
class EntryAttachmentsView;
class TodoRow;

// One todo of a list that spans boards: the todo row, its attachments and a link to its board. Painted
// selected on request; a just-completed todo takes no clicks.
class UpcomingEntryRow : public QWidget {
    Q_OBJECT
public:
    // Each callback defaults to one that does nothing, so the row calls them without checking.
    // Assigning an empty std::function would make that call throw.
    struct Actions {
        std::function<void()> onSelect = [] {};
        std::function<void()> onBeginEditing = [] {};
        std::function<void()> onFinishEditing = [] {};
        std::function<Status()> onComplete = [] { return Status(); };
        std::function<Status(const QString&)> onUpdate = [](const QString&) { return Status(); };
        std::function<void()> onOpenBoard = [] {};
        std::function<void(const QPoint& globalPosition)> onContextMenu = [](const QPoint&) {};
    };

    UpcomingEntryRow(const EntryViewEnvironment& environment, const TodoListItem& item, Actions actions,
                     QWidget* parent = nullptr);

    // A reference into m_item: after setItem() it reads as the new item's id.
    const QUuid& entryID() const { return m_item.id(); }
    const TodoListItem& item() const { return m_item; }
    void setItem(const TodoListItem& item);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setEditing(bool editing);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    TodoListItem m_item;
    Actions m_actions;
    // The three children are created with this row as parent, so Qt deletes them with it.
    TodoRow* m_todo = nullptr;
    EntryAttachmentsView* m_attachments = nullptr;
    ElidedTextButton* m_board = nullptr;
    bool m_selected = false;
};

} // namespace varnik
