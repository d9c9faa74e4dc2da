#pragma once

#include "Features/Common/BoardEntrySnapshot.h"
#include "Features/Common/BoardKeyboardAction.h"
#include "Features/Editor/RichTextEditor.h"
#include "Features/EntryRows/EntryViewEnvironment.h"
#include "RichText/AttributedString.h"
#include "Shared/Result.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace varnik {

class EditorCommitView;
class RichTextDisplayView;
class TextEntryDraft;

// One text entry in a row: its read-only display, or its editor while the row edits it.
class TextEntryView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        EntryViewEnvironment environment;
        BoardEntrySnapshot entry;
        bool isEditing = false;
        std::function<void()> onBeginEditing = [] {};
        std::function<void()> onFinishEditing = [] {};
        std::function<Status(const AttributedString&)> onUpdate = [](const AttributedString&) {
            return Status();
        };
        std::function<void()> onSelect = [] {};
        std::function<bool(BoardKeyboardAction)> onKey = [](BoardKeyboardAction) { return false; };
        std::function<Status(const AttributedString& before, const AttributedString& after)> onSubmit = {};
        // The entry's stored formatted text as the row has already decoded it; none: read from the store.
        std::shared_ptr<const AttributedString> storedText = {};
    };

    explicit TextEntryView(Options options, QWidget* parent = nullptr);
    ~TextEntryView() override;

    // The row's model read the entry again; `decoded` is its formatted text when the row decoded it already.
    void setEntry(const BoardEntrySnapshot& entry, std::shared_ptr<const AttributedString> decoded = {});
    void setEditing(bool editing);

    // Stores the draft and, when nothing is left unsaved, ends editing.
    void commitEditing();
    bool hasUnsavedChanges() const;
    // The text shown or edited.
    AttributedString displayedText() const;
    // Whether the text is a heading, which assistive technology is told.
    bool isHeading() const;
    RichTextEditor* editor() const { return m_editor; }
    // How far below the view's top the middle of the first line of its text lies, as shown (the editor
    // keeps the text where it was shown).
    int firstLineMiddle() const;

protected:
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    AttributedString storedText() const;
    // Whether the editor holds the text stored for the entry (which is `stored`, read from the store).
    bool editorHoldsStoredText(const AttributedString& stored) const;
    void load();
    // Notes what the entry is now, as the text the editor goes on from.
    void recordBase();
    void showEditor();
    void removeEditor();
    void submit(const AttributedString& before, const AttributedString& after);
    void discardChanges();
    void changeCodeLanguage(const QString& language);
    void showStoreError(const Error& error);
    // The refused store said beside the editor while the draft waits to be stored.
    void updateRefusalNote();
    // The header of a code block: its language menu and Copy; made for the first code block shown.
    void makeCodeHeader();
    void updateDisplay();
    double scale() const;

    Options m_options;
    TextEntryDraft* m_draft = nullptr;
    std::optional<RichTextEditor::Range> m_initialSelection;
    std::optional<QByteArray> m_base; // what the entry was when the editing began or was last stored
    bool m_showingError = false;
    bool m_acceptsEditorCallbacks = true;

    QVBoxLayout* m_layout = nullptr;
    QWidget* m_codeHeader = nullptr;
    QToolButton* m_language = nullptr;
    RichTextDisplayView* m_display = nullptr;
    RichTextEditor* m_editor = nullptr;
    EditorCommitView* m_commitView = nullptr;
    QLabel* m_refusalNote = nullptr;
};

} // namespace varnik
