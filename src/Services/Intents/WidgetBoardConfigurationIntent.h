#pragma once

#include "Services/Intents/CompleteTodoIntent.h"
#include "Shared/Result.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace varnik {

class ModelContext;

// A board the widget can be set to show.
struct WidgetBoardEntity {
    // The identifier the configuration stores (for a merged board, the stored one, not its target's).
    QUuid id;
    QString name;

    static QString typeDisplayName(); // "Board"
    QString displayTitle() const { return name; }

    friend bool operator==(const WidgetBoardEntity&, const WidgetBoardEntity&) = default;
};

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

// The widget's one setting: which board it shows (the Inbox when none is chosen).
struct TodoWidgetConfiguration {
    std::optional<WidgetBoardEntity> board;

    static QString title();               // "Board"
    static QString boardParameterTitle(); // "Board"
    // "Show todos from " followed by the chosen board (the parameter's title while none is chosen).
    QString parameterSummary() const;
};

} // namespace varnik
