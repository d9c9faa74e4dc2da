/*
 * Describes the context menu of one entry and carries out the item chosen from it. The description
 * is a copy of values taken when the menu is requested, so perform looks the entry up again by id,
 * directly or through the methods it calls. Failures come back as a Status, except for moving up
 * or down, where move reports them itself.
 */
#include "Features/Board/BoardController.h"

#include "Features/Common/BoardEntrySnapshot.h"
#include "Models/Entry.h"
#include "RichText/CodeSyntax.h"
#include "RichText/RichTextSerializer.h"
#include "Shared/EntryServiceError.h"

namespace varnik {

EntryContextMenuModel BoardController::contextMenu(const QUuid& id, bool canMoveUp, bool canMoveDown) const {
    EntryContextMenuModel model;
    model.isEditing = m_state.editing && m_state.editing->isEntry(id);
    model.canReorder = canReorder();
    model.canMoveUp = canMoveUp;
    model.canMoveDown = canMoveDown;
    model.destinationBoards = destinationBoards();
    // For an unknown id the type and the size flag keep the model's defaults.
    if (const Entry* shown = entry(id)) {
        const std::optional<QByteArray>& formatted = shown->richTextData();
        model.type = shown->type();
        model.isOversized =
            BoardEntrySnapshot::isOversized(shown->content(), formatted ? formatted->size() : 0);
    }
    return model;
}

Status BoardController::perform(const QUuid& id, const EntryContextMenuModel::Item& item) {
    using Command = EntryContextMenuModel::Command;
    // Shared by the commands that restyle text: it reads the stored rich text, passes it through
    // the transform and saves the result with updateText. The entry is fetched when the command
    // runs, so one that has gone yields an error.
    const auto turnedInto = [&](const std::function<AttributedString(const AttributedString&)>& transform) {
        const Entry* shown = entry(id);
        if (!shown)
            return Status(EntryServiceError::entryUnavailable);
        return updateText(id,
                          transform(RichTextSerializer::richText(shown->richTextData(), shown->content())));
    };
    switch (item.command) {
    case Command::none:
        return {};
    case Command::edit:
        beginEditing(id);
        return {};
    case Command::turnIntoText:
        return turnedInto([](const AttributedString& text) {
            return RichTextSerializer::applyingHeading(std::nullopt, text);
        });
    case Command::turnIntoCodeBlock:
        return turnedInto([](const AttributedString& text) {
            return CodeSyntax::applying(QStringLiteral("auto"), true, text);
        });
    case Command::turnIntoHeading:
        // The level is copied into the lambda, which therefore does not depend on the item.
        return turnedInto([level = item.headingLevel](const AttributedString& text) {
            return RichTextSerializer::applyingHeading(level, text);
        });
    case Command::convertToTodo:
        return changeType(id, EntryType::todo);
    case Command::convertToText:
        return changeType(id, EntryType::text);
    case Command::complete:
        return completeTodo(id);
    case Command::moveUp:
    case Command::moveDown:
        // The row is selected first, without asking for the focus. An offset of -1 moves it one
        // place up and 1 one place down; move returns nothing, so the command itself reports
        // success in either case.
        select(id, false);
        move(id, item.command == Command::moveUp ? -1 : 1);
        return {};
    case Command::moveToBoard:
        return moveToBoard(id, item.boardID);
    case Command::remove:
        return deleteEntry(id);
    }
    return {};
}

} // namespace varnik
