#pragma once

#include "Models/EntryType.h"
#include "RichText/HeadingLevel.h"

#include <QPlainTextEdit>

#include <functional>
#include <optional>

namespace varnik {

// The Quick Entry panel's text input: plain text only, within the entry limits. Return saves a todo draft
// and breaks a text draft's line, Shift+Return always breaks the line, Tab moves the focus instead of
// typing a tab, and a paste inserts plain text only (rich text over 1 MiB is refused). Its undo history is
// its own. While an input method composes, keys stay with the input method. An edit past the limits is
// refused with the "Entry too large" alert.
class QuickEntryTextView final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit QuickEntryTextView(QWidget* parent = nullptr);

    std::function<void()> onSave = [] {};
    std::function<void()> onCancel = [] {};

    EntryType entryType() const { return m_entryType; }
    // The font follows the type and heading: a heading's bold size, else the body size in points.
    void configure(EntryType type, std::optional<HeadingLevel> heading, int bodyPointSize);
    // True while an input method holds uncommitted (preedit) text.
    bool hasMarkedText() const;
    // Replaces the text when it differs, caret at the end; equal text leaves caret and history alone.
    void setContent(const QString& text);
    // Empties the text, the selection and the undo history.
    void clearAll();
    // Why an edit was refused for the entry limits: the "Entry too large" alert over the panel, once while it
    // shows; a beep when the input is not on screen.
    void showContentLimit();
    bool isShowingLimit() const { return m_isShowingLimit; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Inserts plain text over the selection when the result stays within the limits.
    bool insertPlain(const QString& text);
    bool allows(const QString& replacement) const;

    EntryType m_entryType = EntryType::todo;
    bool m_isShowingLimit = false;
};

} // namespace varnik
