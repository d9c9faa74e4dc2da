#pragma once

#include "Features/Common/BoardEntrySnapshot.h"
#include "Features/Common/IconButton.h"
#include "Features/EntryRows/EntryViewEnvironment.h"

#include <QPointer>

namespace varnik {

class Popover;

// The calendar button of a todo row: opens the schedule editor in a popover, preset with the todo's
// stored schedule, and saves through the entry service.
class TodoScheduleButton : public IconButton {
    Q_OBJECT
public:
    struct Options {
        EntryViewEnvironment environment;
        BoardEntrySnapshot entry;
    };

    explicit TodoScheduleButton(Options options, QWidget* parent = nullptr);
    ~TodoScheduleButton() override;

    void setEntry(const BoardEntrySnapshot& entry);
    // Opens the editor (a second click leaves an open one as it is).
    void showEditor();
    bool isEditorShown() const;

private:
    Options m_options;
    QPointer<Popover> m_popover;
};

} // namespace varnik
