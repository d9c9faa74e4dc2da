#pragma once

#include "Features/EntryRows/EntryViewEnvironment.h"
#include "Shared/Result.h"
#include "Shared/TodoSchedule.h"

#include <QWidget>

#include <functional>
#include <memory>

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTimeEdit;

namespace varnik {

class ReminderDateTimeField;
class TimeField;
class TodoScheduleDraft;
class ToggleSwitchButton;

// The editor of a todo's schedule, shown in a popover: due day or time, a time window, a reminder.
// Cancel calls onClose; Save validates, calls onSave and closes when that succeeds, else shows the
// error inside and stays open.
class TodoScheduleEditor : public QWidget {
    Q_OBJECT
public:
    struct Options {
        EntryViewEnvironment environment; // preferences give the default reminder time
        TodoSchedule original;
        std::function<Status(const TodoSchedule&)> onSave = [](const TodoSchedule&) { return Status(); };
        std::function<void()> onClose = [] {};
    };

    explicit TodoScheduleEditor(Options options, QWidget* parent = nullptr);
    ~TodoScheduleEditor() override;

    // The schedule the controls describe now.
    TodoSchedule draft() const;
    // Runs the checks and, when they pass, the save (as the Save button and Return do).
    void save();
    bool isSaving() const { return m_saving; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    QWidget* buildDueSection();
    QWidget* buildReminderSection();
    // Shows the draft's state in the controls.
    void refresh();
    void refreshUnlessRefreshing();
    void finishSave(const Status& status);

    Options m_options;
    std::unique_ptr<TodoScheduleDraft> m_draft;
    bool m_saving = false;
    bool m_refreshing = false;

    ToggleSwitchButton* m_hasDue = nullptr;
    QWidget* m_dueContent = nullptr;
    QCalendarWidget* m_calendar = nullptr;
    QCheckBox* m_hasTime = nullptr;
    TimeField* m_time = nullptr;
    QCheckBox* m_hasWindow = nullptr;
    QWidget* m_windowContent = nullptr;
    TimeField* m_start = nullptr;
    TimeField* m_end = nullptr;
    QLabel* m_windowInvalid = nullptr;
    ToggleSwitchButton* m_hasReminder = nullptr;
    QWidget* m_reminderContent = nullptr;
    QComboBox* m_preset = nullptr;
    ReminderDateTimeField* m_reminder = nullptr;
    QLabel* m_reminderUnreadable = nullptr;
    QLabel* m_presetReminder = nullptr;
    QLabel* m_baseTime = nullptr;
    QLabel* m_reminderPast = nullptr;
    QLabel* m_permissionDenied = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace varnik
