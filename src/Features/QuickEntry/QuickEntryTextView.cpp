/*
 * Plain-text input that checks an edit against the entry limits before the document changes. Typed
 * characters, input method commits and pasted text each pass through allows(), which judges the
 * text as it would read afterwards; a refused edit leaves the text alone and goes to
 * showContentLimit(). Text put in by setContent() skips that check. Saving and cancelling are
 * handed to the onSave and onCancel callbacks.
 */
#include "Features/QuickEntry/QuickEntryTextView.h"

#include "Features/Common/ContentLimitDialog.h"
#include "Features/Common/SteadyScrollBar.h"
#include "Features/QuickEntry/QuickEntryKeys.h"
#include "Features/QuickEntry/QuickEntryPaste.h"
#include "Shared/EntryContentLimit.h"
#include "Shared/Translate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTextBlock>
#include <QTextLayout>

namespace varnik {

QuickEntryTextView::QuickEntryTextView(QWidget* parent)
    : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("quick-entry-input"));
    setTabChangesFocus(true);
    setFrameShape(QFrame::NoFrame);
    setBackgroundVisible(false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    SteadyScrollBar::keep(*this);
    document()->setDocumentMargin(8);
    setAccessibleName(tr("Todo Input"));
}

void QuickEntryTextView::configure(EntryType type, std::optional<HeadingLevel> heading, int bodyPointSize) {
    m_entryType = type;
    QFont font = this->font();
    if (type == EntryType::text && heading) {
        font.setPointSizeF(headingFontSize(heading));
        font.setBold(true);
    } else {
        font.setPointSize(bodyPointSize);
        font.setBold(false);
    }
    if (font != this->font())
        setFont(font);
    setAccessibleName(type == EntryType::todo ? tr("Todo Input") : tr("Text Input"));
}

// Preedit text lives in the layout of the caret's block, not in the document, so toPlainText()
// does not show it.
bool QuickEntryTextView::hasMarkedText() const {
    const QTextLayout* layout = textCursor().block().layout();
    return layout && !layout->preeditAreaText().isEmpty();
}

void QuickEntryTextView::setContent(const QString& text) {
    if (toPlainText() == text)
        return;
    setPlainText(text);
    moveCursor(QTextCursor::End);
}

// Unlike setContent(), this has no early return for equal text, so the undo history goes even when
// the input is already empty.
void QuickEntryTextView::clearAll() {
    setPlainText(QString()); // setPlainText also clears the undo history
    setTextCursor(QTextCursor(document()));
}

void QuickEntryTextView::showContentLimit() {
    if (m_isShowingLimit)
        return;
    if (!isVisible()) {
        QApplication::beep();
        return;
    }
    m_isShowingLimit = true;
    // The flag stays set until this callback runs. The input may be destroyed before then, hence
    // the guarded pointer.
    ContentLimitDialog::show(*window(), [input = QPointer<QuickEntryTextView>(this)] {
        if (input)
            input->m_isShowingLimit = false;
    });
}

// The selection counts as removed, since the new text replaces it: a selection from 3 to 8 is
// passed as start 3, length 5.
bool QuickEntryTextView::allows(const QString& replacement) const {
    const QTextCursor cursor = textCursor();
    return EntryContentLimit::allowsReplacing(
        toPlainText(), TextRange{cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()},
        replacement);
}

bool QuickEntryTextView::insertPlain(const QString& text) {
    if (!allows(text)) {
        showContentLimit();
        return false;
    }
    textCursor().insertText(text);
    ensureCursorVisible();
    return true;
}

void QuickEntryTextView::keyPressEvent(QKeyEvent* event) {
    switch (QuickEntryKeys::returnAction(event->key(), event->modifiers(), hasMarkedText(), m_entryType)) {
    case QuickEntryKeys::ReturnAction::save:
        onSave();
        return;
    case QuickEntryKeys::ReturnAction::lineBreak:
        insertPlain(QStringLiteral("\n"));
        return;
    case QuickEntryKeys::ReturnAction::inherited:
        break;
    }
    if (event->key() == Qt::Key_Escape && !hasMarkedText()) {
        onCancel();
        return;
    }
    const QString typed = event->text();
    // Backspace and control characters are not printable, so they skip the check and deleting
    // still works in a full entry. A paste shortcut also passes here and is checked in
    // insertFromMimeData().
    if (!typed.isEmpty() && typed.at(0).isPrint() && !allows(typed)) {
        showContentLimit();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void QuickEntryTextView::inputMethodEvent(QInputMethodEvent* event) {
    // Preedit text is not checked while composing; the limits apply once the input method commits.
    if (!event->commitString().isEmpty() && !allows(event->commitString())) {
        // The composition ends without inserting what would break the limits.
        QInputMethodEvent cleared;
        QPlainTextEdit::inputMethodEvent(&cleared);
        showContentLimit();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

// Accepts whatever is offered, so that insertFromMimeData() decides by content and can show the
// alert.
bool QuickEntryTextView::canInsertFromMimeData(const QMimeData* source) const {
    return source != nullptr;
}

void QuickEntryTextView::insertFromMimeData(const QMimeData* source) {
    if (!source)
        return;
    const QuickEntryPaste paste = QuickEntryPaste::decide(*source);
    switch (paste.outcome) {
    case QuickEntryPaste::Outcome::tooLarge:
        showContentLimit();
        return;
    case QuickEntryPaste::Outcome::insert:
        // The result is checked again here: a paste that is acceptable by itself can still push
        // the existing text past the limits.
        insertPlain(paste.text);
        return;
    case QuickEntryPaste::Outcome::nothing:
        return;
    }
}

bool QuickEntryTextView::focusNextPrevChild(bool next) {
    return QWidget::focusNextPrevChild(next);
}

} // namespace varnik
