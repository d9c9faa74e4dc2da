/*
 * Runs the life of one draft, from the first focus to a created entry, a cancel or a change of
 * type. Return, the end of editing, hiding and the window's commit lead to the owner's callbacks,
 * and m_finished makes sure that only the first of them counts. A failed creation clears that flag
 * again and raises m_showingError, which holds further attempts off until the alert closes. While
 * the table size popover is open, m_choosingTableSize holds creation off in the same way. Menu
 * choices are accepted only while the draft is blank.
 */
#include "Features/EntryRows/NewEntryView.h"

#include "Features/Common/DraftFailureDialog.h"
#include "Features/Common/KeyboardHold.h"
#include "Features/Editor/EditorCommitView.h"
#include "Features/Editor/RichTextEditor.h"
#include "Features/EntryRows/EntryInsertionMenu.h"
#include "Features/EntryRows/TodoCompletionButton.h"
#include "RichText/RichTextSerializer.h"
#include "RichText/RichTextTable.h"
#include "Services/UserFacingError.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>

namespace varnik {

namespace {

// The editor's margin around its text.
constexpr int editorInset = 6;

} // namespace

// A table counts even when its cells are empty, while spaces and line breaks alone do not: "  \n"
// trims to nothing.
bool NewEntryView::hasContent(const AttributedString& text) {
    return RichTextSerializer::containsTable(text) || !text.string().trimmed().isEmpty();
}

NewEntryView::NewEntryView(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options)) {
    auto* layout = new QHBoxLayout(this);
    // The editor's own margin around its text (below) counts: the composer's text starts where a row's
    // text does, at the row's padding and its text's inset.
    const int padding =
        (m_options.boardSpacing == AppPreferences::BoardSpacing::comfortable ? 6 : 2) + 5 - editorInset;
    // Comfortable spacing gives 6 + 5 - 6 = 5 pixels above and below, any other spacing 2 + 5 - 6
    // = 1.
    layout->setContentsMargins(0, padding, 0, padding);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignTop);
    if (m_options.onChooseType) {
        m_menu = new EntryInsertionMenu(
            {.onChoose = [this](EntryType type,
                                std::optional<RichTextAction> action) { chooseType(type, action); },
             .accessibilityTitle = tr("Choose entry type"),
             .onPresentationChange =
                 [this](bool shown) {
                     // The popover takes the focus, which ends editing; this flag keeps finish()
                     // from creating or cancelling the draft then. The editor is checked because
                     // the menu is built before it.
                     m_choosingTableSize = shown;
                     if (!shown && m_editor)
                         m_editor->setFocused(true);
                 }},
            this);
        // Level with a row's insert button, which sits a little below the row's top.
        auto* menuColumn = new QVBoxLayout();
        menuColumn->setContentsMargins(0, editorInset - 2, 0, 0);
        menuColumn->addWidget(m_menu);
        menuColumn->addStretch(1);
        layout->addLayout(menuColumn);
    }
    if (m_options.type == EntryType::todo) {
        // The circle a todo row shows, in the place it has there; it takes no clicks.
        auto* circle = new TodoCompletionButton(this);
        m_circle = circle;
        circle->setFocusPolicy(Qt::NoFocus);
        circle->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* circleColumn = new QVBoxLayout();
        circleColumn->setContentsMargins(m_menu ? 6 : 0, editorInset - 2, 0, 0);
        circleColumn->addWidget(circle);
        circleColumn->addStretch(1);
        layout->addLayout(circleColumn);
        layout->addSpacing(2);
    }
    const bool isTodo = m_options.type == EntryType::todo;
    // The submit and type handlers are null when the owner gave no onContinue or onChooseType. All
    // the handlers that are set check m_acceptsEditorCallbacks first, which the destructor clears.
    m_editor = new RichTextEditor(
        {.placeholder = isTodo ? tr("Todo") : tr("Write, or type / for commands…"),
         .allowsFormatting = !isTodo,
         .onTextChange =
             [this](const AttributedString&) {
                 if (m_acceptsEditorCallbacks)
                     updateMenu();
             },
         .onEditingEnded =
             [this] {
                 if (m_acceptsEditorCallbacks && !m_showingError)
                     finish();
             },
         .onSubmit = m_options.onContinue
                         ? std::function<void(const AttributedString&, const AttributedString&)>(
                               [this](const AttributedString& before, const AttributedString& after) {
                                   if (m_acceptsEditorCallbacks)
                                       submit(before, after);
                               })
                         : nullptr,
         .onChooseType = m_options.onChooseType ? std::function<void(EntryType)>([this](EntryType type) {
             if (m_acceptsEditorCallbacks)
                 chooseType(type, std::nullopt);
         })
                                                : nullptr,
         .textContainerInset = QMargins(editorInset, editorInset, editorInset, editorInset),
         .preferences = m_options.environment.preferences},
        this);
    // Text right after the menu: the menu's gap is the editor's own margin, so the text starts where a
    // row's text does.
    layout->addWidget(m_editor, 1);
    // The window reaches the draft through these hooks. After a failed creation m_finished is
    // false again, so canLeave refuses and unsaved still hands out the text.
    m_commitView = new EditorCommitView(this);
    m_commitView->commit = [this] { finish(); };
    m_commitView->canLeave = [this] { return m_finished; };
    m_commitView->unsaved = [this]() -> std::optional<UnsavedEdit> {
        if (m_finished || !hasContent(m_editor->text()))
            return std::nullopt;
        return UnsavedEdit{.boardID = m_options.boardID, .type = m_options.type, .text = m_editor->text()};
    };
    m_commitView->setEndsEditingOnOutsideClick(true);

    applyFontSize();
    if (AppPreferences* preferences = m_options.environment.preferences)
        connect(preferences, &AppPreferences::fontSizeChanged, this, &NewEntryView::applyFontSize);

    m_editor->setText(m_options.initialText);
    updateMenu();
    if (const auto action = m_options.initialAction) {
        // A table replaces the initial text, while any other action is applied to it. The timer
        // also keeps onCreate from being called inside this constructor, before the owner has the
        // composer.
        if (action->kind == RichTextAction::Kind::table) {
            m_editor->setText(RichTextTable::make(action->rows, action->columns));
            // Created as soon as the composer is on screen; the keys typed meanwhile go to the table's
            // editor.
            QTimer::singleShot(0, this, [this, hold = KeyboardHold(window()->windowHandle())] { finish(); });
        } else {
            m_editor->apply({.id = QUuid::createUuid(), .action = *action});
        }
    }
    m_editor->setFocused(!m_finished);
}

NewEntryView::~NewEntryView() {
    // Destroying a focused editor can end editing and call back. The flag goes first, and the
    // editor is deleted here while the members its handlers use still exist, not later by
    // QWidget's destructor.
    m_acceptsEditorCallbacks = false;
    delete m_editor;
}

// Sets no font itself; it only works out the indent again, which depends on the width of the
// placeholder's words.
void NewEntryView::applyFontSize() {
    // Once the editor's placeholder has the new size too.
    QTimer::singleShot(0, this, &NewEntryView::updateIndent);
}

void NewEntryView::setLeadingIndent(int indent) {
    m_leadingIndent = indent;
    updateIndent();
}

void NewEntryView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateIndent();
}

void NewEntryView::updateIndent() {
    // Beside the editor: the menu and a todo's circle with its spacing (as laid out above).
    int beside = m_menu ? m_menu->sizeHint().width() : 0;
    // The 6 and the 2 repeat the circle's margin and spacing from the constructor and must change
    // together with them.
    if (m_circle)
        beside += (m_menu ? 6 : 0) + m_circle->width() + 2;
    const int room = width() - beside - m_editor->placeholderWordWidth();
    // With a width of 300, 50 beside the editor and words 200 wide, the room is 50, so a wanted
    // indent of 80 becomes 50. Negative room gives 0. The wanted indent must not be negative, as
    // std::clamp needs its lower bound to be no greater than its upper.
    const int indent = std::clamp(room, 0, m_leadingIndent);
    if (contentsMargins().left() != indent)
        setContentsMargins(indent, 0, 0, 0);
}

void NewEntryView::updateMenu() {
    if (m_menu)
        m_menu->setEnabled(!hasContent(m_editor->text()));
}

void NewEntryView::finish() {
    // While the alert of a failed attempt is up, a further request (the window's commit before it leaves,
    // after the click that failed) is the same attempt: it neither tries again nor alerts again.
    if (m_finished || m_choosingTableSize || m_showingError)
        return;
    const AttributedString draft = m_editor->text();
    // Set before the callbacks, since they may hide the composer or move the focus and so come
    // back here. Nothing of the composer is used after a successful onCreate.
    m_finished = true;
    if (!hasContent(draft)) {
        m_options.onCancel();
        return;
    }
    if (const Status status = m_options.onCreate(draft); !status)
        failCreation(status.error());
}

// Creates the entry from the text before the split and passes the rest on: "Buy milk" and "eggs"
// create "Buy milk" and give "eggs" to onContinue. The composer must outlive onCreate, as its
// options are read again afterwards.
void NewEntryView::submit(const AttributedString& before, const AttributedString& after) {
    if (m_finished || m_showingError)
        return;
    if (hasContent(before)) {
        m_finished = true;
        if (const Status status = m_options.onCreate(before); !status) {
            failCreation(status.error());
            return;
        }
        if (m_options.onContinue)
            m_options.onContinue(after);
        return;
    }
    if (m_options.type == EntryType::todo && !hasContent(m_editor->text())) {
        chooseType(EntryType::text, std::nullopt);
        return;
    }
    // With nothing before the split there is no entry to make, so only the blank part is dropped
    // and the rest stays in the editor.
    m_editor->setText(after);
}

void NewEntryView::chooseType(EntryType type, std::optional<RichTextAction> action) {
    // Typed text is never replaced by a choice, even one that does not come through the disabled
    // menu.
    if (hasContent(m_editor->text()))
        return;
    if (type == m_options.type) {
        if (action && action->kind == RichTextAction::Kind::table) {
            m_editor->setText(RichTextTable::make(action->rows, action->columns));
            finish();
        } else if (action) {
            m_editor->apply({.id = QUuid::createUuid(), .action = *action});
        }
    } else {
        // This composer ends without creating or cancelling anything; the owner takes over with
        // the new type and the action.
        m_finished = true;
        if (m_options.onChooseType)
            m_options.onChooseType(type, action);
    }
    // Runs after the callbacks above, so the owner must not delete the composer directly inside
    // them.
    m_editor->setFocused(!m_finished);
}

void NewEntryView::failCreation(const Error& error) {
    // Open again, so the user can correct the text and retry. The error flag is raised before the
    // dialog appears, because the dialog takes the focus and would otherwise start another
    // attempt. The handlers hold a QPointer as the dialog may outlive the composer.
    m_finished = false;
    m_showingError = true;
    const QPointer<NewEntryView> view(this);
    DraftFailureDialog::show(this, tr("Unable to Create Entry"), UserFacingError::message(error),
                             {.onClose =
                                  [view] {
                                      if (view) {
                                          view->m_showingError = false;
                                          view->m_editor->setFocused(true);
                                      }
                                  },
                              .draft = [view] { return view ? view->m_editor->text() : AttributedString(); },
                              .onDiscard =
                                  [view] {
                                      if (!view)
                                          return;
                                      // Finished before the focus goes, so that the end of editing
                                      // does not create the draft being discarded.
                                      view->m_finished = true;
                                      view->m_editor->setFocused(false);
                                      view->m_options.onCancel();
                                  }});
}

void NewEntryView::hideEvent(QHideEvent* event) {
    // Hiding counts as the end of editing: a draft with content is created and a blank one
    // cancelled.
    if (!m_showingError)
        finish();
    QWidget::hideEvent(event);
}

} // namespace varnik
