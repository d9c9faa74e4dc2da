/*
 * Shows one text entry, either as display text or in an editor, with a single draft behind both.
 * Typing goes from the editor to m_draft, which stores it through onUpdate; the stored entry comes
 * back through setEntry(), which replaces the text only while the draft is clean. The view asks
 * for editing to begin or end through callbacks, and the editor is made and removed in
 * setEditing(). Before the draft is told to store on leaving, the editor must publish its pending
 * change, or the last typing could be missed. m_base holds a digest of the stored entry that the
 * current edit started from.
 */
#include "Features/EntryRows/TextEntryView.h"

#include "AppState/AppPreferences.h"
#include "Features/Common/CaptionFont.h"
#include "Features/Common/DraftFailureDialog.h"
#include "Features/Common/EntryTextDigest.h"
#include "Features/Common/SymbolPixmap.h"
#include "Features/Editor/DocumentConversion.h"
#include "Features/Editor/EditorCommitView.h"
#include "Features/EntryRows/EntryViewActions.h"
#include "Features/EntryRows/RichTextDisplayView.h"
#include "Features/EntryRows/TextEntryAccessibleWidget.h"
#include "Features/EntryRows/TextEntryDraft.h"
#include "Features/EntryRows/WidgetVisibility.h"
#include "Models/Entry.h"
#include "RichText/CodeSyntax.h"
#include "RichText/RichTextSerializer.h"
#include "RichText/TextFont.h"
#include "Services/UserFacingError.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace varnik {

TextEntryView::TextEntryView(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options)) {
    TextEntryAccessibleWidget::install();
    m_draft = new TextEntryDraft({.store =
                                      [this](const AttributedString& text) {
                                          // Only a successful store moves the base on. After a
                                          // refusal, m_base still describes the entry that the
                                          // unsaved text was made from.
                                          Status stored = m_options.onUpdate(text);
                                          if (stored)
                                              recordBase(); // what the editing goes on from
                                          return stored;
                                      }},
                                 this);
    connect(m_draft, &TextEntryDraft::storeFailed, this, &TextEntryView::showStoreError);
    connect(m_draft, &TextEntryDraft::refusalChanged, this, &TextEntryView::updateRefusalNote);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 5, 0, 5);
    m_layout->setSpacing(0);

    // The code block's header (language, Copy) is made when the text first shows a code block.

    m_display = new RichTextDisplayView(
        {.scale = scale(),
         .onSelect = [this] { m_options.onSelect(); },
         .onKey = [this](BoardKeyboardAction action) { return m_options.onKey(action); },
         .onSelection =
             [this](int location, int length) {
                 // Set before the callback, because the owner may call setEditing(true) from
                 // within it, and showEditor() then hands this range to the new editor.
                 m_initialSelection = RichTextEditor::Range{location, length};
                 m_options.onBeginEditing();
             }},
        this);
    m_display->setAccessibleDescription(tr("Click to edit; select text to format"));
    m_layout->addWidget(m_display);

    m_commitView = new EditorCommitView(this);
    m_commitView->commit = [this] { commitEditing(); };
    m_commitView->canLeave = [this] { return !hasUnsavedChanges(); };
    // Reports the edit only while the draft is dirty. The base goes along with the text, so the
    // edit can be matched with the stored entry it began from.
    m_commitView->unsaved = [this]() -> std::optional<UnsavedEdit> {
        if (!hasUnsavedChanges())
            return std::nullopt;
        return UnsavedEdit{.entryID = m_options.entry.id,
                           .boardID = m_options.entry.boardID,
                           .type = EntryType::text,
                           .text = m_draft->text(),
                           .base = m_base};
    };

    if (AppPreferences* preferences = m_options.environment.preferences)
        connect(preferences, &AppPreferences::fontSizeChanged, this,
                [this] { m_display->setScale(scale()); });

    // The draft must have its text before showEditor(), which fills the editor from it.
    load();
    if (m_options.isEditing)
        showEditor();
    updateDisplay();
}

TextEntryView::~TextEntryView() {
    // As a child widget the editor would otherwise be deleted by QWidget's destructor, after this
    // class's members are gone. It is deleted here instead, with its callbacks switched off, so
    // losing the focus on the way out can't start a commit on a half-destroyed view.
    m_acceptsEditorCallbacks = false;
    delete m_editor;
}

double TextEntryView::scale() const {
    const int points = m_options.environment.preferences ? int(m_options.environment.preferences->fontSize())
                                                         : int(AppPreferences::FontSize::standard);
    return points / systemFontSize;
}

AttributedString TextEntryView::storedText() const {
    // The store is asked first; when it has no such entry, the plain content of the snapshot
    // stands in, without formatting.
    const Entry* stored = EntryViewActions::entry(m_options.environment, m_options.entry.id);
    if (!stored)
        return RichTextSerializer::plainRichText(m_options.entry.content);
    return RichTextSerializer::richText(stored->richTextData(), stored->content());
}

// Compares from cheap to costly: whole texts first, then the bare strings, and the encoded bytes
// only when the strings agree. In doubt it answers false, which makes setEntry() refill the
// editor.
bool TextEntryView::editorHoldsStoredText(const AttributedString& stored) const {
    const AttributedString editing = m_editor->text();
    if (editing == stored)
        return true;
    // A text read from the store holds tables of its own (tables compare by identity) in their stored form:
    // the editor's text is the stored one when it stores as the same bytes.
    if (editing.string() != stored.string())
        return false;
    const Entry* entry = EntryViewActions::entry(m_options.environment, m_options.entry.id);
    // Without stored rich text there are no bytes to compare with, so texts that differ only in
    // attributes count as different.
    if (!entry || !entry->richTextData())
        return false;
    const Result<QByteArray> encoded = RichTextSerializer::encode(editing);
    return encoded && *encoded == *entry->richTextData();
}

void TextEntryView::load() {
    // Decoded by the row for the entry as it is now: taken once, later loads read the store again.
    const std::shared_ptr<const AttributedString> decoded = std::exchange(m_options.storedText, nullptr);
    m_draft->load(decoded ? *decoded : storedText());
}

AttributedString TextEntryView::displayedText() const {
    return m_draft->isLoaded() ? m_draft->text() : RichTextSerializer::plainRichText(m_options.entry.content);
}

bool TextEntryView::isHeading() const {
    return RichTextSerializer::headingLevel(displayedText()).has_value();
}

bool TextEntryView::hasUnsavedChanges() const {
    return m_draft->hasUnsavedChanges();
}

// The decoded text is used only when the id changes. For the same entry the store is read again,
// and only when the content or the modification date differs; otherwise just the display is
// refreshed.
void TextEntryView::setEntry(const BoardEntrySnapshot& entry,
                             std::shared_ptr<const AttributedString> decoded) {
    const bool sameEntry = entry.id == m_options.entry.id;
    const bool changed = !sameEntry || entry.content != m_options.entry.content ||
                         entry.updatedAt != m_options.entry.updatedAt;
    m_options.entry = entry;
    if (!sameEntry) {
        m_options.storedText = std::move(decoded);
        load();
    } else if (changed) {
        const AttributedString stored = storedText();
        // A dirty draft refuses the new text but still notes it as the stored one, for its later
        // check whether there is anything to store. Returning here also leaves m_base at the entry
        // the unsaved edit came from.
        if (!m_draft->reload(stored))
            return; // the unsaved draft wins until it is stored or discarded
        // Without an editor there is no edit to base; showEditor() records it when one begins.
        if (m_editor)
            recordBase();
        // Our own store read back: leave the editor (its caret and its undo history) alone when it already
        // holds it.
        if (m_editor && !editorHoldsStoredText(stored))
            m_editor->setText(stored);
    }
    updateDisplay();
}

void TextEntryView::setEditing(bool editing) {
    if (editing == m_options.isEditing)
        return;
    m_options.isEditing = editing;
    if (editing) {
        if (!m_draft->isLoaded())
            load();
        showEditor();
    } else {
        // The order matters: the editor's last change goes to the draft, the draft is stored, and
        // only then does the editor go. If the store fails, the editor is removed all the same,
        // but the text stays in the dirty draft, which keeps trying and fills the next editor.
        if (m_editor)
            m_editor->publishPendingChange();
        (void)m_draft->persistIfNeeded();
        removeEditor();
        m_initialSelection.reset();
    }
    updateDisplay();
}

void TextEntryView::recordBase() {
    const Entry* stored = EntryViewActions::entry(m_options.environment, m_options.entry.id);
    // With the entry absent from the store there is no base, and an unsaved edit is reported
    // without one.
    m_base = stored ? std::optional(EntryTextDigest::of(*stored)) : std::nullopt;
}

void TextEntryView::showEditor() {
    if (m_editor)
        return;
    // A draft still unsaved from before goes on from the entry as it was then.
    if (!m_draft->hasUnsavedChanges())
        recordBase();
    m_editor = new RichTextEditor(
        {.placeholder = QString(),
         .allowsFormatting = true,
         .onTextChange =
             [this](const AttributedString& text) {
                 // The flag is off while an editor is being torn down, so that what it reports
                 // then doesn't mark the draft dirty.
                 if (m_acceptsEditorCallbacks)
                     m_draft->change(text);
             },
         .onEditingEnded =
             [this] {
                 // An open alert can take the focus from the editor; that isn't the person leaving
                 // the text, so it must not commit.
                 if (m_acceptsEditorCallbacks && !m_showingError)
                     commitEditing();
             },
         .onSubmit = m_options.onSubmit
                         ? std::function<void(const AttributedString&, const AttributedString&)>(
                               [this](const AttributedString& before, const AttributedString& after) {
                                   if (m_acceptsEditorCallbacks)
                                       submit(before, after);
                               })
                         : nullptr,
         .initialSelection = m_initialSelection,
         // The shown text's place: edited, the text stays where it was shown.
         .textContainerInset = QMargins(0, 5, 0, 5),
         .preferences = m_options.environment.preferences},
        this);
    // Taken from the draft and not from the store, so text that could not be saved earlier is
    // still there when editing resumes.
    m_editor->setText(m_draft->text());
    m_layout->addWidget(m_editor);
    // The editor was just appended to the layout, so a note made during an earlier edit would sit
    // above it; taking it out and adding it again puts it last.
    if (m_refusalNote) { // below the text
        m_layout->removeWidget(m_refusalNote);
        m_layout->addWidget(m_refusalNote);
    }
    // A refusal may date from before this editor, when the note was hidden for want of one.
    updateRefusalNote();
    m_editor->setFocused(true);
}

void TextEntryView::updateRefusalNote() {
    const std::optional<Error>& refusal = m_draft->refusal();
    // The note needs both a refusal and an open editor. The label is made the first time both hold
    // and afterwards only shown or hidden.
    const bool shown = refusal && m_editor;
    if (shown && !m_refusalNote) {
        m_refusalNote = new QLabel(this);
        m_refusalNote->setTextFormat(Qt::PlainText);
        m_refusalNote->setWordWrap(true);
        // Said beside the text, never taking the keyboard from it.
        m_refusalNote->setFocusPolicy(Qt::NoFocus);
        m_refusalNote->setFont(CaptionFont::smaller(m_refusalNote->font(), 1.5));
        QPalette look = m_refusalNote->palette();
        look.setColor(QPalette::WindowText, QColor(0xff, 0x3b, 0x30)); // the red of refused text
        m_refusalNote->setPalette(look);
        m_refusalNote->setContentsMargins(0, 2, 0, 4);
        m_layout->addWidget(m_refusalNote);
    }
    if (!m_refusalNote)
        return;
    // Set on each update, since the reason may differ from one attempt to the next.
    if (shown)
        m_refusalNote->setText(tr("Unable to Save Text") + QStringLiteral(" \u2014 ") +
                               UserFacingError::message(*refusal));
    WidgetVisibility::set(*m_refusalNote, shown);
}

void TextEntryView::removeEditor() {
    if (!m_editor)
        return;
    // Hiding a focused editor can make it report the end of editing, so callbacks are off
    // meanwhile, and m_editor is already null for code that runs during the hiding. Deletion is
    // deferred because this can be reached from one of the editor's own callbacks, when a commit
    // leads the owner to call setEditing(false). The flag is set again for the next editor.
    m_acceptsEditorCallbacks = false;
    RichTextEditor* editor = std::exchange(m_editor, nullptr);
    editor->hide();
    editor->deleteLater();
    m_acceptsEditorCallbacks = true;
    updateRefusalNote();
}

void TextEntryView::makeCodeHeader() {
    m_codeHeader = new QWidget(this);
    auto* header = new QHBoxLayout(m_codeHeader);
    header->setContentsMargins(0, 0, 0, 8);
    m_language = new QToolButton(m_codeHeader);
    m_language->setAutoRaise(true);
    m_language->setPopupMode(QToolButton::InstantPopup);
    m_language->setAccessibleName(tr("Code language"));
    auto* languages = new QMenu(m_language);
    // The list comes from the highlighter: built when first opened, not for every row.
    connect(languages, &QMenu::aboutToShow, this, [this, languages] {
        // Filled at the first opening and kept; without this check each opening would add the
        // whole list again.
        if (!languages->isEmpty())
            return;
        for (const auto& language : CodeSyntax::languages()) {
            // A single & in a menu text marks a shortcut letter, so it is doubled: "A&B" is passed
            // as "A&&B" and reads as "A&B".
            languages->addAction(QString(language.name).replace(QLatin1Char('&'), QStringLiteral("&&")), this,
                                 [this, id = language.id] { changeCodeLanguage(id); });
        }
    });
    m_language->setMenu(languages);
    auto* copy = new QToolButton(m_codeHeader);
    copy->setAutoRaise(true);
    copy->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    copy->setText(tr("Copy"));
    copy->setIcon(SymbolPixmap::make(QStringLiteral("doc.on.doc"), palette().color(QPalette::PlaceholderText),
                                     12, devicePixelRatioF()));
    // The text is looked up at the click, so the copy holds what is displayed then and not what
    // was there when the header was made.
    connect(copy, &QToolButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(displayedText().string()); });
    header->addWidget(m_language);
    header->addStretch(1);
    header->addWidget(copy);
    for (QWidget* control : {static_cast<QWidget*>(m_language), static_cast<QWidget*>(copy)}) {
        control->setFont(CaptionFont::smaller(control->font(), 1.5));
    }
    // Index 0 puts the header above the display, which is already in the layout.
    m_layout->insertWidget(0, m_codeHeader);
}

// Brings header, margins and display in line with the current text and mode. It decides by whether
// an editor exists, so it has to run after showEditor() or removeEditor(), as setEditing() does.
void TextEntryView::updateDisplay() {
    const bool editing = m_editor != nullptr;
    m_commitView->setEndsEditingOnOutsideClick(m_options.isEditing);
    const AttributedString text = displayedText();
    const bool block = CodeSyntax::isBlock(text);
    const bool code = !editing && block;
    if (code && !m_codeHeader)
        makeCodeHeader();
    if (m_codeHeader)
        WidgetVisibility::set(*m_codeHeader, code);
    // The language at position 0 stands for the whole block; a block without one shows the title
    // of the automatic choice.
    if (code)
        m_language->setText(
            CodeSyntax::title(CodeSyntax::language(text, 0).value_or(CodeSyntax::autoLanguage)));
    // For a code block the margins make room for the card drawn in paintEvent(): the card starts 5
    // below the top edge, so a top margin of 17 leaves 12 inside it, the same as at the sides.
    // Plain text keeps just the outer 5.
    if (!editing)
        m_layout->setContentsMargins(code ? 12 : 0, code ? 17 : 5, code ? 12 : 0, code ? 17 : 5);
    else if (block)
        m_layout->setContentsMargins(0, 5, 0, 5); // the editor draws the card where the shown one was
    else
        m_layout->setContentsMargins(0, 0, 0, 0); // the editor's inset is the shown text's margin
    WidgetVisibility::set(*m_display, !editing);
    // The display is filled only while it is shown; changes made during editing reach it when this
    // runs again after the editor is gone.
    if (!editing)
        m_display->setRichText(text);
    // The card depends on the header's visibility, so the view itself has to be painted again.
    update();
}

int TextEntryView::firstLineMiddle() const {
    // isHidden() tells whether the header itself was hidden, so the answer also holds before the
    // view is on screen, where isVisible() would be false.
    const bool code = m_codeHeader && !m_codeHeader->isHidden();
    // 17 and 5 are the top margins set in updateDisplay() and must change together with them. For
    // plain text with its first line's middle at 9.6 in the display, the result is 5 + 10 = 15.
    const int top = code ? 17 + m_codeHeader->sizeHint().height() : 5;
    return top + qRound(m_display->firstLineMiddle());
}

void TextEntryView::commitEditing() {
    // While the alert of a failed store is up, a further commit is the same attempt.
    if (m_showingError)
        return;
    if (m_editor)
        m_editor->publishPendingChange();
    // Fails while anything is left unsaved; the draft has by then emitted storeFailed, which opens
    // the alert.
    if (!m_draft->commit())
        return; // the alert is up; editing stays open
    // A commit can also be asked for when the entry isn't being edited. A leftover draft is then
    // stored, but there is no editing to finish.
    if (!m_options.isEditing)
        return;
    m_initialSelection.reset();
    if (m_editor)
        m_editor->setFocused(false);
    m_options.onFinishEditing();
}

void TextEntryView::submit(const AttributedString& before, const AttributedString& after) {
    // Stopped first, so the autosave can't store the undivided text while the owner stores the two
    // parts.
    m_draft->cancelAutosave();
    if (!m_options.onSubmit)
        return;
    if (const Status status = m_options.onSubmit(before, after); !status) {
        // The draft keeps its text and stays dirty, so nothing is lost when the owner refuses the
        // two parts.
        showStoreError(status.error());
        return;
    }
    // The owner has stored both parts, so the draft must not store its whole text over them later.
    m_draft->markClean();
    if (m_editor)
        m_editor->setFocused(false);
}

void TextEntryView::discardChanges() {
    // Made clean before the owner hears that editing is over: closing the editor asks the draft to
    // store, and a clean draft has nothing to store. Any refusal is cleared with it, which hides
    // the note.
    m_draft->discard(storedText());
    recordBase();
    if (m_editor)
        m_editor->setText(m_draft->text());
    m_initialSelection.reset();
    if (m_editor)
        m_editor->setFocused(false);
    m_options.onFinishEditing();
    updateDisplay();
}

void TextEntryView::changeCodeLanguage(const QString& language) {
    const AttributedString changed = CodeSyntax::applying(language, true, displayedText());
    // The language goes straight to onUpdate, without the draft's pause. On failure the draft is
    // untouched, so the display keeps the old language.
    if (const Status status = m_options.onUpdate(changed); !status) {
        showStoreError(status.error());
        return;
    }
    // The clean draft takes the new text at once, so updateDisplay() shows it without waiting for
    // setEntry().
    if (!m_draft->hasUnsavedChanges())
        (void)m_draft->reload(changed);
    updateDisplay();
}

void TextEntryView::showStoreError(const Error& error) {
    // One alert at a time: while it is open, further failures add no second one, and
    // commitEditing() returns at once.
    if (m_showingError)
        return;
    m_showingError = true;
    // The dialog's callbacks may run after the view is gone, so they hold a guarded pointer that
    // turns null with it, and each checks it before use.
    const QPointer<TextEntryView> view(this);
    DraftFailureDialog::show(this, tr("Unable to Save Text"), UserFacingError::message(error),
                             {.onClose =
                                  [view] {
                                      if (!view)
                                          return;
                                      view->m_showingError = false;
                                      // Still editing: the keys go to the draft again (a click on another
                                      // row that could not end the editing may have taken the keyboard).
                                      if (view->m_options.isEditing && view->m_editor)
                                          view->m_editor->setFocused(true);
                                  },
                              .draft = [view] { return view ? view->m_draft->text() : AttributedString(); },
                              .onDiscard =
                                  [view] {
                                      if (view)
                                          view->discardChanges();
                                  }});
}

void TextEntryView::hideEvent(QHideEvent* event) {
    // Hiding the view stores its text just as leaving the editor does, but keeps the editor, so
    // editing can go on when the view is shown again.
    if (m_editor)
        m_editor->publishPendingChange();
    (void)m_draft->persistIfNeeded();
    QWidget::hideEvent(event);
}

void TextEntryView::paintEvent(QPaintEvent* event) {
    // The card is drawn only for a block shown with its header; during editing the header is
    // hidden and the editor draws its own.
    if (m_codeHeader && m_codeHeader->isVisible()) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The colour the editor's code card has, so the card keeps its look when the block is edited.
        const QColor fill =
            DocumentConversion::resolvedColor(TextColor::semantic(SemanticColor::quaternaryLabel),
                                              palette().color(QPalette::Base).lightness() < 128);
        QPainterPath shape;
        // Inset by 5 at top and bottom to match the outer margin of plain text: in a view 100 high
        // the card runs from 5 to 95.
        shape.addRoundedRect(QRectF(rect()).adjusted(0, 5, 0, -5), 8, 8);
        painter.fillPath(shape, fill);
    }
    QWidget::paintEvent(event);
}

} // namespace varnik
