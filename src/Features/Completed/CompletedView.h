#pragma once

#include "Features/Completed/CompletedController.h"
#include "Features/EntryRows/EntryViewEnvironment.h"
#include "Features/Upcoming/TodoListPane.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace varnik {

class ContentUnavailableView;

// The Completed pane: completed todos grouped by day, newest first, narrowed by the filter bar; restore
// and delete from the keyboard or a row's menu.
class CompletedView : public TodoListPane {
    Q_OBJECT
public:
    struct Options {
        EntryViewEnvironment environment;
    };

    explicit CompletedView(Options options, QWidget* parent = nullptr);
    ~CompletedView() override;

    CompletedController& controller() { return *m_controller; }
    QLineEdit& searchField() { return *m_search; }
    // Shows one completed todo (or only the whole list): the filter is reset, a query still being typed
    // included, so that nothing typed before hides it again.
    void showEntry(const std::optional<QUuid>& entryID);

protected:
    void rebuild() override;
    bool handleKey(const BoardKeyboardAction& action) override;
    void markSelected(const QUuid& id, bool selected) override;
    void followSelection() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Scrolls to a new scroll target; lets the list stop following once the target is no longer selected.
    void followScrollTarget();
    QWidget* buildFilterBar();
    // The row of `id`, built or brought up to date.
    QWidget* buildRow(const QUuid& id, QWidget* existing);
    void arrangePickers();
    void updateFilterBar();
    void editFilter(const std::function<void(CompletedFilter&)>& change);

    Options m_options;
    CompletedController* m_controller = nullptr;
    QLineEdit* m_search = nullptr;
    QComboBox* m_boardPicker = nullptr;
    QComboBox* m_periodPicker = nullptr;
    QComboBox* m_schedulePicker = nullptr;
    QComboBox* m_statusPicker = nullptr;
    QPushButton* m_clear = nullptr;
    QGridLayout* m_pickers = nullptr;
    bool m_pickersInOneRow = true;
    QWidget* m_rangeRow = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_through = nullptr;
    ContentUnavailableView* m_noneYet = nullptr;
    ContentUnavailableView* m_noMatch = nullptr;
    std::optional<QUuid> m_scrolledTo;
    bool m_centresTarget = false; // the next target was asked for by showEntry()
    bool m_updatingBar = false;
    // The typed query is applied a frame after the key, so the letter shows before the list is filtered.
    QTimer* m_queryDelay = nullptr;
    // The boards the board picker lists, to build it again only when they change.
    std::vector<std::pair<QUuid, QString>> m_pickerBoards;
    // Every listed todo by id, for the rows built as they come into view.
    QHash<QUuid, TodoListItem> m_items;
};

} // namespace varnik
