#include "Features/Upcoming/TodoListSource.h"

#include "Features/Common/BoardRecords.h"
#include "Models/Entry.h"
#include "Models/EntryType.h"
#include "Persistence/ModelContext.h"
#include "Persistence/TodoListIndexes.h"

namespace varnik {

TodoListSource::TodoListSource(ContextSource contextSource, EntryPredicate predicate, QObject* parent)
    : QObject(parent)
    , m_contextSource(std::move(contextSource))
    , m_predicate(std::move(predicate)) {
    refreshNow();
}

EntryPredicate TodoListSource::upcomingTodos() {
    return TodoListIndexes::upcomingTodos();
}

EntryPredicate TodoListSource::completedTodos() {
    return TodoListIndexes::completedTodos();
}

Entry* TodoListSource::entry(const QUuid& id) const {
    ModelContext* current = context();
    return current ? BoardRecords::entry(*current, id) : nullptr;
}

void TodoListSource::contextReplaced() {
    watch(context());
    scheduleRefresh();
}

void TodoListSource::refreshNow() {
    ModelContext* current = context();
    if (current != m_watched)
        watch(current);
    QList<TodoListItem> items;
    if (current) {
        // Values, not records: the list keeps copies, and its index gives them in order.
        if (auto values = current->readValues(EntryFetch{m_predicate, standardEntryOrder(), {}})) {
            items.reserve(qsizetype(values->size()));
            for (const EntryValues& value : *values)
                items.append(TodoListItem::of(value));
        }
    }
    // The new list is in place before either signal goes out, so a slot that reads items() sees
    // it. Without a context, or when the read fails, the list becomes empty.
    if (items != m_items) {
        m_items = std::move(items);
        Q_EMIT itemsChanged();
    }
    Q_EMIT refreshed();
}

void TodoListSource::watch(ModelContext* context) {
    // Drops the former context's connection first, so only saves of the one watched now schedule a
    // refresh.
    disconnect(m_saveConnection);
    m_watched = context;
    if (context)
        m_saveConnection = connect(context, &ModelContext::didSave, this, &TodoListSource::scheduleRefresh);
}

void TodoListSource::scheduleRefresh() {
    m_refreshLater.request();
}

} // namespace varnik
