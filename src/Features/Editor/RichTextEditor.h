#pragma once

#include "Features/Editor/RichTextAction.h"
#include "Models/EntryType.h"
#include "RichText/AttributedString.h"

#include <QMargins>
#include <QWidget>

#include <functional>
#include <optional>

class QTextEdit;

namespace varnik {

// The in-place editor of a text entry (or, without formatting, of a plain line). The host owns the
// text: it sets it with setText() and hears every edit through Options::onTextChange.
class RichTextEditor : public QWidget {
    Q_OBJECT
public:
    struct Range {
        int location = 0; // UTF-16 offsets
        int length = 0;
    };

    struct Options {
        QString placeholder;
        bool allowsFormatting = true;
        std::function<void(const AttributedString&)> onTextChange = {};
        std::function<void()> onEditingEnded = {};
        // Return outside a table and a code block, no input-method text pending: called with the text
        // before and after the selection (plain editor: the whole text and an empty text) instead of a
        // line break. None: Return breaks the line.
        std::function<void(const AttributedString& before, const AttributedString& after)> onSubmit = {};
        // Given: "/" in an empty editor opens the block menu, whose Text and Todo call it.
        std::function<void(EntryType)> onChooseType = {};
        // Escape, and Ctrl+Return inside a table or code block. None: onEditingEnded is called instead.
        std::function<void()> onEscape = {};
        std::optional<Range> initialSelection = {};
        QMargins textContainerInset = {};
    };

    explicit RichTextEditor(Options options, QWidget* parent = nullptr);
    ~RichTextEditor() override;

    AttributedString text() const;
    // Replaces the text from outside: undo and redo are cleared. Writing back what the editor already
    // holds keeps the caret and selection.
    void setText(const AttributedString& text);

    bool isFocused() const;
    // True: the editor takes keyboard focus on the next turn of the event loop.
    void setFocused(bool focused);

    // Applies the command once for each new id.
    void apply(const RichTextCommand& command);

    QTextEdit& textView();

Q_SIGNALS:
    void focusedChanged(bool focused);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Options m_options;
    QTextEdit* m_textView = nullptr;
    std::optional<QUuid> m_lastCommandID;
    bool m_isFocused = false;
    bool m_settingText = false;
};

} // namespace varnik
