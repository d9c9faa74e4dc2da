#include "Features/Upcoming/TodoListController.h"

#include "Models/Entry.h"
#include "Services/EntryService.h"
#include "Services/UserFacingError.h"
#include "Shared/EntryServiceError.h"

namespace varnik {

// The source gets a copy and the member takes the original by move; this works because m_source is
// declared, and so initialised, before m_contextSource.
TodoListController::TodoListController(TodoListSource::ContextSource contextSource, EntryPredicate predicate,
                                       UndoManager* undoManager, QObject* parent)
    : QObject(parent)
    , m_source(contextSource, std::move(predicate))
    , m_contextSource(std::move(contextSource))
    , m_undoManager(undoManager) {}

void TodoListController::setSelectedEntryID(const std::optional<QUuid>& id) {
    if (m_selected == id)
        return;
    m_selected = id;
    Q_EMIT selectionChanged();
}

void TodoListController::clearError() {
    if (m_errorMessage.isEmpty())
        return;
    m_errorMessage.clear();
    Q_EMIT changed();
}

void TodoListController::showError(const Error& error) {
    m_errorMessage = UserFacingError::message(error);
    Q_EMIT changed();
}

Status TodoListController::deleteEntry(const QUuid& id) {
    Entry* entry = m_source.entry(id);
    // An id the source no longer finds is reported to the caller; errorMessage stays as it was.
    if (!entry)
        return EntryServiceError::entryUnavailable;
    const EntryService service{.modelContext = *entry->modelContext(),
                               .undoManager = m_undoManager,
                               .currentContext = m_contextSource};
    return service.deleteEntry(*entry);
}

} // namespace varnik
