#pragma once

#include "Features/EntryRows/EntryViewEnvironment.h"
#include "Shared/Result.h"
#include "Shared/TodoSchedule.h"

#include <QWidget>

#include <functional>

namespace varnik {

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

private:
    Options m_options;
};

} // namespace varnik
