#pragma once

#include "Services/Intents/CompleteTodoIntent.h"
#include "Services/Intents/WidgetBoardEntity.h"
#include "Shared/Result.h"

#include <QList>
#include <QUuid>

namespace varnik {

class ModelContext;

// The boards offered for the widget's configuration, read from the shared store, which it never writes.
// Each call opens its own container. Main thread only.
struct WidgetBoardQuery {
    CompleteTodoIntent::ContainerFactory openStore = CompleteTodoIntent::openExistingSharedStore;

    // The entities for the stored identifiers that still resolve to a visible board, in request order.
    Result<QList<WidgetBoardEntity>> entities(const QList<QUuid>& identifiers) const;
    // The boards offered for choice: load() on a context of its own.
    Result<QList<WidgetBoardEntity>> suggestedEntities() const;
    // Every visible board that is not archived, in board order.
    static Result<QList<WidgetBoardEntity>> load(ModelContext& context);
};

} // namespace varnik
