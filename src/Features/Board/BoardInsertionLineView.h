#pragma once

#include "AppState/AppPreferences.h"
#include "Features/Editor/RichTextAction.h"
#include "Models/EntryType.h"

#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;

namespace varnik {

// The last line of a board's list while nothing is composed: the entry-type menu and a prompt that starts
// a new text entry at the end of the list.
class BoardInsertionLineView final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        AppPreferences::BoardSpacing spacing = AppPreferences::BoardSpacing::compact;
        std::function<void(EntryType, std::optional<RichTextAction>)> onChoose = {};
        // Its Font Size sets the prompt's size, as the rows' text; none: the standard size.
        AppPreferences* preferences = nullptr;
    };

    explicit BoardInsertionLineView(Options options, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void mutePrompt();
    void applyFontSize();
    // Lines the menu up with the rows' content where the line has room for it and the prompt's longest
    // word; a narrower line gives up that indent before it would cut a word.
    void updateIndent();

    Options m_options;
    QWidget* m_menu = nullptr;
    QAbstractButton* m_prompt = nullptr;
};

} // namespace varnik
