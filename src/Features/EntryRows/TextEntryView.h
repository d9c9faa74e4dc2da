#pragma once

#include "Features/Board/BoardEntrySnapshot.h"
#include "Features/Board/BoardKeyboardAction.h"
#include "Features/EntryRows/EntryViewEnvironment.h"
#include "RichText/AttributedString.h"
#include "Shared/Result.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace varnik {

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
    };

    explicit TextEntryView(Options options, QWidget* parent = nullptr);
    ~TextEntryView() override;

    // The row's model read the entry again.
    void setEntry(const BoardEntrySnapshot& entry);
    void setEditing(bool editing);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    Options m_options;
    QLabel* m_text = nullptr;
};

} // namespace varnik
