#include "VarnikWidget/Plugin/VarnikWidgets.h"

#include "Persistence/Database.h"
#include "Persistence/ModelContainer.h"
#include "Services/Intents/WidgetBoardQuery.h"
#include "Services/Reminders/ReminderForwardingScheduler.h"
#include "Services/SharedStore/SharedStoreLocation.h"
#include "Services/WidgetRefreshService.h"
#include "Shared/Translate.h"
#include "Shared/UuidText.h"
#include "VarnikWidget/Plugin/TodoTimelineEntry.h"
#include "VarnikWidget/Plugin/TodoWidgetFace.h"

namespace varnik {

namespace {

// Moves the entry into a shared const object, so that holders can pass it around without copying
// it or changing it for one another.
WidgetTimelineEntryPointer wrapped(TodoWidgetEntry entry) {
    return std::make_shared<const TodoTimelineEntry>(std::move(entry));
}

} // namespace

VarnikWidgets::VarnikWidgets(QObject* parent)
    : QObject(parent) {}

QString VarnikWidgets::kind() const {
    return WidgetRefreshService::todoWidgetKind();
}

QString VarnikWidgets::displayName() const {
    return tr("Varnik Board Todos");
}

QString VarnikWidgets::widgetDescription() const {
    return tr("View and complete active todos from a board you choose.");
}

QList<WidgetFamily> VarnikWidgets::supportedFamilies() const {
    return WidgetFamilies::all();
}

void VarnikWidgets::prepareProcess() {
    // Completions made here must withdraw reminders through the application, which alone keeps them.
    ReminderScheduling::setShared(std::make_shared<ReminderForwardingScheduler>());
    SharedStoreLocation::install();
}

// Each choice's id is the board's UUID as text, the form boardConfiguration parses when the host
// hands the choice back.
Result<QList<WidgetChoice>> VarnikWidgets::suggestedChoices() {
    auto boards = WidgetBoardQuery{openStore}.suggestedEntities();
    if (!boards)
        return boards.error();
    QList<WidgetChoice> choices;
    for (const WidgetBoardEntity& board : *boards)
        choices.append({uuidText(board.id), board.displayTitle()});
    return choices;
}

// Three outcomes: an error when the provider fails, an empty optional when it names no board, and
// otherwise the board's id as text. Hence the double dereference, first of the result and then of
// the optional.
Result<std::optional<QString>> VarnikWidgets::shownChoiceID(const WidgetConfiguration& configuration) {
    auto shown = TodoTimelineProvider{openStore}.shownBoardID(boardConfiguration(configuration));
    if (!shown)
        return shown.error();
    return *shown ? std::optional(uuidText(**shown)) : std::nullopt;
}

// Without a choice the board stays unset. With one, the title comes from the configuration as the
// host stored it, not from the store, so it may be older than the board's present title.
TodoWidgetConfiguration VarnikWidgets::boardConfiguration(const WidgetConfiguration& configuration) {
    TodoWidgetConfiguration board;
    if (configuration.choice) {
        // A stored identifier that is no UUID names no board; the query then says the board is missing.
        const QUuid id = parseUuid(configuration.choice->id).value_or(QUuid());
        board.board = WidgetBoardEntity{id, configuration.choice->title};
    }
    return board;
}

WidgetTimelineEntryPointer VarnikWidgets::placeholder(const WidgetContext&) {
    return wrapped(TodoTimelineProvider::placeholder());
}

WidgetTimelineEntryPointer VarnikWidgets::snapshot(const WidgetConfiguration& configuration,
                                                   const WidgetContext& context) {
    return wrapped(TodoTimelineProvider{openStore}.snapshot(boardConfiguration(configuration), context));
}

WidgetTimeline VarnikWidgets::timeline(const WidgetConfiguration& configuration,
                                       const WidgetContext& context) {
    // Not const, so that the entry can be moved out; reloadAfter is a member of its own and is
    // still whole after that move.
    auto built = TodoTimelineProvider{openStore}.timeline(boardConfiguration(configuration), context);
    return {wrapped(std::move(built.entry)), dateTimeFromTimestamp(built.reloadAfter)};
}

std::unique_ptr<WidgetFace> VarnikWidgets::makeFace(WidgetFamily family) {
    return std::make_unique<TodoWidgetFace>(family);
}

// An action of another intent is answered with false before this returns and without opening the
// store. The callback may be empty, so both paths test it before calling.
void VarnikWidgets::perform(const WidgetAction& action, std::function<void(bool succeeded)> done) {
    if (action.intent != TodoWidgetFace::completeIntent()) {
        if (done)
            done(false);
        return;
    }
    CompleteTodoIntent intent;
    intent.todoID = action.argument;
    // The host's windows wait on this thread: another process's lock is waited for a frame or two only.
    if (openStore)
        intent.openStore = [open = openStore]() {
            // The closure holds its own copy of openStore and does not reach back into the
            // plug-in. The wait is set only once a container exists, so opening itself runs with
            // the factory's own setting, and a failed open is passed on as it came.
            auto container = open();
            if (container)
                (*container)->database().setLockWait(Database::interfaceLockWaitMilliseconds);
            return container;
        };
    // The host learns only whether it worked; the reason held in the status ends here.
    intent.perform([done = std::move(done)](Status status) {
        if (done)
            done(bool(status));
    });
}

} // namespace varnik
