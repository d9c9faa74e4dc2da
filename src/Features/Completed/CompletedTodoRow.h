#pragma once

#include "Features/EntryRows/EntryViewEnvironment.h"
#include "Features/Upcoming/TodoListItem.h"
#include "Shared/Result.h"

#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace varnik {

class ElidedTextButton;
class EntryAttachmentsView;
class TodoScheduleMetadataView;

// One completed todo: its struck-through text, a pill that filters by its board, its schedule and
// attachments, and the time it was completed. Restore and Delete from its context menu.
class CompletedTodoRow : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onSelect = [] {};
        std::function<Status()> onRestore = [] { return Status(); };
        std::function<Status()> onDelete = [] { return Status(); };
        std::function<void(const QUuid& boardID)> onFilterBoard = [](const QUuid&) {};
    };

    CompletedTodoRow(const EntryViewEnvironment& environment, const TodoListItem& item, Actions actions,
                     QWidget* parent = nullptr);

    const QUuid& entryID() const { return m_item.id(); }
    const TodoListItem& item() const { return m_item; }
    void setItem(const TodoListItem& item);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void run(const std::function<Status()>& action);
    // The todo's text at the Font Size preference.
    void applyFontSize();
    // The check mark, the text's first line and the time stand on one baseline, whatever the text's size.
    void alignOnFirstBaseline();
    // The board button's symbol, text and capsule in the board's colour of the current appearance.
    void applyBoardLook();

    EntryViewEnvironment m_environment;
    TodoListItem m_item;
    Actions m_actions;
    QLabel* m_check = nullptr;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_textHolder = nullptr;
    QWidget* m_text = nullptr;
    ElidedTextButton* m_board = nullptr;
    TodoScheduleMetadataView* m_schedule = nullptr;
    EntryAttachmentsView* m_attachments = nullptr;
    QLabel* m_time = nullptr;
    bool m_selected = false;
};

} // namespace varnik
