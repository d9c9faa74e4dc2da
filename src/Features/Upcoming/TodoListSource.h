#pragma once

#include "Features/Upcoming/TodoListItem.h"
#include "Persistence/FetchDescriptor.h"
#include "Shared/OncePerTurn.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

namespace varnik {

class Entry;
class ModelContext;

// The todos of every board that a predicate selects, as value snapshots that follow the store: after a
// save of the interface context or its replacement they are read again once, on the next event-loop
// turn, so a refresh never runs inside the action that caused it.
class TodoListSource : public QObject {
    Q_OBJECT
public:
    using ContextSource = std::function<ModelContext*()>;

    TodoListSource(ContextSource contextSource, EntryPredicate predicate, QObject* parent = nullptr);

    const QList<TodoListItem>& items() const { return m_items; }
    ModelContext* context() const { return m_contextSource ? m_contextSource() : nullptr; }
    // The record of the entry in the current context; null when there is none.
    Entry* entry(const QUuid& id) const;

    // Open todos with a due day, a due date or a reminder.
    static EntryPredicate upcomingTodos();
    static EntryPredicate completedTodos();

public Q_SLOTS:
    void contextReplaced();
    void refreshNow();

Q_SIGNALS:
    void itemsChanged();
    // After every refresh, changed or not (other records, such as boards, may have changed).
    void refreshed();

private:
    void watch(ModelContext* context);
    void scheduleRefresh();

    ContextSource m_contextSource;
    EntryPredicate m_predicate;
    QPointer<ModelContext> m_watched;
    QMetaObject::Connection m_saveConnection;
    OncePerTurn m_refreshLater{this, [this] { refreshNow(); }};
    QList<TodoListItem> m_items;
};

} // namespace varnik
