#pragma once

#include "Features/Board/BoardEntrySnapshot.h"
#include "Features/EntryRows/EntryViewEnvironment.h"
#include "Shared/Result.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;

namespace varnik {

// One todo in a row: its completion control, its text (edited in place), schedule line and attachment
// button.
class TodoRow : public QWidget {
    Q_OBJECT
public:
    struct Options {
        EntryViewEnvironment environment;
        BoardEntrySnapshot entry;
        bool isEditing = false;
        std::function<void()> onBeginEditing = [] {};
        std::function<void()> onFinishEditing = [] {};
        std::function<Status()> onComplete = [] { return Status(); };
        std::function<Status(const QString&)> onUpdate = [](const QString&) { return Status(); };
        std::function<void(const QString&)> onContinue = {};
    };

    explicit TodoRow(Options options, QWidget* parent = nullptr);
    ~TodoRow() override;

    void setEntry(const BoardEntrySnapshot& entry);
    void setEditing(bool editing);

private:
    Options m_options;
    QCheckBox* m_complete = nullptr;
    QLabel* m_text = nullptr;
};

} // namespace varnik
