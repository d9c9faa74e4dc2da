#pragma once

#include "AppState/AppPreferences.h"
#include "Features/Editor/RichTextAction.h"
#include "Features/EntryRows/EntryViewEnvironment.h"
#include "Models/EntryType.h"
#include "RichText/AttributedString.h"
#include "Shared/Result.h"

#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

namespace varnik {

class EditorCommitView;
class EntryInsertionMenu;
class RichTextEditor;
class TodoCompletionButton;

// The composer of a new entry: an editor that creates the entry on Return or when editing ends.
class NewEntryView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        EntryViewEnvironment environment;
        QUuid boardID; // the board the entry is made on
        AppPreferences::BoardSpacing boardSpacing = AppPreferences::BoardSpacing::compact;
        std::function<Status(const AttributedString&)> onCreate = [](const AttributedString&) {
            return Status();
        };
        std::function<void()> onCancel = [] {};
        AttributedString initialText = {};
        EntryType type = EntryType::text;
        std::function<void(const AttributedString&)> onContinue = {};
        std::function<void(EntryType, std::optional<RichTextAction>)> onChooseType = {};
        std::optional<RichTextAction> initialAction = {};
    };

    explicit NewEntryView(Options options, QWidget* parent = nullptr);
    ~NewEntryView() override;

    // Creates the entry from the text, or gives up when there is none; once only.
    void finish();
    // A kind chosen in the insertion menu or the editor's "/" menu.
    void chooseType(EntryType type, std::optional<RichTextAction> action);
    bool hasFinished() const { return m_finished; }
    // Space before the composer, to line it up with the rows' text; less where the composer is too narrow
    // for its placeholder's words beside it.
    void setLeadingIndent(int indent);
    // A table, or text that is not blank.
    static bool hasContent(const AttributedString& text);

protected:
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void submit(const AttributedString& before, const AttributedString& after);
    void failCreation(const Error& error);
    void updateMenu();
    // The placeholder and a todo's circle at the Font Size preference, as the rows show their text.
    void applyFontSize();
    void updateIndent();

    Options m_options;
    RichTextEditor* m_editor = nullptr;
    EntryInsertionMenu* m_menu = nullptr;
    TodoCompletionButton* m_circle = nullptr; // a todo composer's circle
    EditorCommitView* m_commitView = nullptr;
    int m_leadingIndent = 0;
    bool m_finished = false;
    bool m_choosingTableSize = false;
    bool m_showingError = false;
    bool m_acceptsEditorCallbacks = true;
};

} // namespace varnik
