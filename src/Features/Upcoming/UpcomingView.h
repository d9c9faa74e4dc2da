#pragma once

#include "Features/EntryRows/EntryViewEnvironment.h"
#include "Features/Upcoming/TodoListPane.h"
#include "Features/Upcoming/UpcomingController.h"

#include <functional>

namespace varnik {

class ContentUnavailableView;

// The Upcoming pane: every open scheduled todo in its time section, with keyboard selection, inline
// editing, completion kept visible for a moment and undoable deletion.
class UpcomingView : public TodoListPane {
    Q_OBJECT
public:
    struct Options {
        EntryViewEnvironment environment;
        // Shows the entry in its board (the window coordinator's navigation).
        std::function<void(const QUuid& entryID)> openEntry = [](const QUuid&) {};
        // Commits the window's open editors before another todo is edited; false keeps the open one.
        std::function<bool()> commitEditors = {};
    };

    explicit UpcomingView(Options options, QWidget* parent = nullptr);
    ~UpcomingView() override;

    UpcomingController& controller() { return *m_controller; }

protected:
    void rebuild() override;
    bool handleKey(const BoardKeyboardAction& action) override;
    void markSelected(const QUuid& id, bool selected) override;
    void followSelection() override;

private:
    // Groups the controller's todos anew (they, or the time, changed) and shows them.
    void regroup();
    void showContextMenu(const QUuid& id, const QPoint& globalPosition);
    // The row of `id`, built or brought up to date.
    QWidget* buildRow(const QUuid& id, QWidget* existing);

    Options m_options;
    UpcomingController* m_controller = nullptr;
    ContentUnavailableView* m_empty = nullptr;
    QList<UpcomingGroup> m_groups;
    KeyboardOrder m_keyboardOrder;
    // Every listed todo by id, for the rows built as they come into view.
    QHash<QUuid, TodoListItem> m_items;
};

} // namespace varnik
