/*
 * Turns boards into the identifier and name pairs that the widget's configuration works with. Both
 * member queries get a context through openContext(), read through BoardService and copy the
 * values out, so no result refers to a board. entities() resolves given identifiers, while
 * suggestedEntities() lists through load().
 */
#include "Services/Intents/WidgetBoardQuery.h"

#include "Models/Board.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "Services/BoardService.h"

namespace varnik {

namespace {

Result<std::unique_ptr<ModelContext>> openContext(const CompleteTodoIntent::ContainerFactory& openStore,
                                                  std::shared_ptr<ModelContainer>& container) {
    auto opened = openStore ? openStore()
                            : Result<std::shared_ptr<ModelContainer>>(
                                  Error(QStringLiteral("varnik.WidgetBoardQuery"), 1, {}));
    if (!opened)
        return opened.error();
    container = *opened;
    auto context = container->makeContext();
    context->setAutosaveEnabled(false);
    return context;
}

} // namespace

Result<QList<WidgetBoardEntity>> WidgetBoardQuery::entities(const QList<QUuid>& identifiers) const {
    // Declared before the context so that it is destroyed after it; openContext() fills it in.
    std::shared_ptr<ModelContainer> container;
    auto context = openContext(openStore, container);
    if (!context)
        return context.error();
    const BoardService boards{**context};
    QList<WidgetBoardEntity> result;
    for (const QUuid& identifier : identifiers) {
        auto board = boards.board(identifier);
        if (!board)
            return board.error();
        // An identifier without a board is skipped, not reported: three identifiers of which one
        // no longer resolves give two entities. A repeated identifier gives a repeated entity.
        if (*board)
            result.append(WidgetBoardEntity{identifier, (*board)->name()});
    }
    return result;
}

Result<QList<WidgetBoardEntity>> WidgetBoardQuery::suggestedEntities() const {
    std::shared_ptr<ModelContainer> container;
    auto context = openContext(openStore, container);
    if (!context)
        return context.error();
    return load(**context);
}

Result<QList<WidgetBoardEntity>> WidgetBoardQuery::load(ModelContext& context) {
    auto boards = BoardService{context}.boards();
    if (!boards)
        return boards.error();
    QList<WidgetBoardEntity> result;
    for (const Board* board : *boards) {
        if (!board->isArchived())
            result.append(WidgetBoardEntity{board->id(), board->name()});
    }
    return result;
}

} // namespace varnik
