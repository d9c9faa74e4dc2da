/*
 * Works out which editing commands the focused widget can take and carries them out on it. Both
 * states and textUndo find the kind of widget by casting, and perform asks states again before it
 * acts, so a command that has become unavailable since the menu was last updated does nothing. No
 * state is kept between calls; each answer reflects the widget and the clipboard at that moment.
 */
#include "App/EditCommands.h"

#include "Features/Board/BoardContentView.h"
#include "Features/Board/BoardEntryListView.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>

namespace varnik {

namespace {

// The board whose entry list is `focus` itself.
BoardContentView* boardOfList(QWidget* focus) {
    // The nearest enclosing board decides. A text field inside a board reaches the same board but
    // is not its list, so it yields null, as does a null focus.
    for (QWidget* widget = focus; widget; widget = widget->parentWidget()) {
        if (auto* board = qobject_cast<BoardContentView*>(widget))
            return &board->list() == focus ? board : nullptr;
    }
    return nullptr;
}

bool clipboardHasText() {
    // The clipboard can return no data object at all, hence the null test. Line edits need this
    // check because, unlike the text editors, they offer no public canPaste.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

// A rich or a plain text editor.
template <typename Editor> EditCommands::States textStates(const Editor& edit) {
    const bool selected = edit.textCursor().hasSelection();
    // Read-only text can still be copied: with a selection in it, cut and paste are false while
    // copy and selectAll are true.
    return {.cut = selected && !edit.isReadOnly(),
            .copy = selected,
            .paste = !edit.isReadOnly() && edit.canPaste(),
            .selectAll = !edit.document()->isEmpty()};
}

// No value means the widget has no undo of its own to offer; an editable text without history
// gives a value with both flags false.
template <typename Editor> std::optional<EditCommands::TextUndo> documentUndo(const Editor& edit) {
    if (edit.isReadOnly())
        return std::nullopt;
    return EditCommands::TextUndo{.canUndo = edit.document()->isUndoAvailable(),
                                  .canRedo = edit.document()->isRedoAvailable()};
}

} // namespace

std::optional<EditCommands::TextUndo> EditCommands::textUndo(QWidget* focus) {
    if (const auto* line = qobject_cast<const QLineEdit*>(focus)) {
        if (line->isReadOnly())
            return std::nullopt;
        return TextUndo{.canUndo = line->isUndoAvailable(), .canRedo = line->isRedoAvailable()};
    }
    if (const auto* edit = qobject_cast<const QTextEdit*>(focus))
        return documentUndo(*edit);
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(focus))
        return documentUndo(*plain);
    return std::nullopt;
}

bool EditCommands::States::allows(Command command) const {
    switch (command) {
    case Command::cut:
        return cut;
    case Command::copy:
        return copy;
    case Command::paste:
        return paste;
    case Command::selectAll:
        return selectAll;
    }
    return false;
}

EditCommands::States EditCommands::states(QWidget* focus) {
    if (const auto* line = qobject_cast<const QLineEdit*>(focus)) {
        // A password field never gives its text away.
        const bool selected = line->hasSelectedText() && line->echoMode() == QLineEdit::Normal;
        return {.cut = selected && !line->isReadOnly(),
                .copy = selected,
                .paste = !line->isReadOnly() && clipboardHasText(),
                .selectAll = !line->text().isEmpty()};
    }
    if (const auto* edit = qobject_cast<const QTextEdit*>(focus))
        return textStates(*edit);
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(focus))
        return textStates(*plain);
    if (const BoardContentView* board = boardOfList(focus))
        return {.selectAll = board->canSelectAllEntries()};
    return {};
}

void EditCommands::perform(Command command, QWidget* focus) {
    // Also stops a null focus, for which states allows nothing, so the code below can rely on
    // having a widget.
    if (!states(focus).allows(command))
        return;
    if (command == Command::selectAll) {
        if (BoardContentView* board = boardOfList(focus)) {
            board->selectAllEntries();
            return;
        }
    }
    // Line edits and both text editors have these as slots of the same names.
    const char* slot = command == Command::cut     ? "cut"
                       : command == Command::copy  ? "copy"
                       : command == Command::paste ? "paste"
                                                   : "selectAll";
    // Called by name because the three classes share no base class that declares these slots.
    QMetaObject::invokeMethod(focus, slot);
}

} // namespace varnik
