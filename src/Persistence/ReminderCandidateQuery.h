#pragma once

#include "Shared/Result.h"
#include "Shared/Timestamp.h"

#include <QString>
#include <QUuid>

#include <vector>

namespace varnik {

class ModelContainer;

// The saved open todos that have a reminder and a board, read as the few columns the reminder scheduler
// compares, without building records: a reconciliation over thousands of todos runs on every change.
// Read-only; sees saved data only, never a context's unsaved changes.
class ReminderCandidateQuery {
public:
    struct Row {
        QUuid id;
        QString content;
        Timestamp reminderDate = distantPast;
        bool boardIsArchived = false;
    };

    static Result<std::vector<Row>> fetch(ModelContainer& container);
};

} // namespace varnik
