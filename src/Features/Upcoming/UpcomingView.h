#pragma once

#include "Features/EntryRows/EntryViewEnvironment.h"
#include "Features/Upcoming/UpcomingController.h"

#include <QWidget>

#include <functional>

namespace varnik {

class ContentUnavailableView;
class TodoListScrollView;

// The Upcoming pane: every open scheduled todo in its time section, with keyboard selection, inline
// editing, completion kept visible for a moment and undoable deletion.
class UpcomingView : public QWidget {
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
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void rebuild();
    void showContextMenu(const QUuid& id, const QPoint& globalPosition);
    void showErrorIfAny();

    Options m_options;
    UpcomingController* m_controller = nullptr;
    TodoListScrollView* m_list = nullptr;
    ContentUnavailableView* m_empty = nullptr;
    QList<QUuid> m_keyboardIDs;
    bool m_alertShown = false;
};

} // namespace varnik
