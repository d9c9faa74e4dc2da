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

    Options m_options;
    UpcomingController* m_controller = nullptr;
    ContentUnavailableView* m_empty = nullptr;
    // The groups shown, kept from one change to the next: a pass that only grows the page reuses them.
    QList<UpcomingGroup> m_groups;
    QList<QUuid> m_keyboardIDs;
    // What each built row shows, so a pass sets only the rows whose todo changed.
    QHash<QUuid, TodoListItem> m_shownItems;
};

} // namespace varnik
