#pragma once

#include "Features/Editor/RichTextAction.h"
#include "Models/EntryType.h"

#include <QToolButton>

#include <functional>
#include <optional>

namespace varnik {

// The "+" button with the entry-type and insertion menu: text, todo, code block, a table of a chosen
// size, a heading.
class EntryInsertionMenu : public QToolButton {
    Q_OBJECT
public:
    struct Options {
        std::function<void(EntryType, std::optional<RichTextAction>)> onChoose = {};
        QString accessibilityTitle;
        std::function<void(bool shown)> onPresentationChange = {};
    };

    explicit EntryInsertionMenu(Options options, QWidget* parent = nullptr);
    ~EntryInsertionMenu() override;

private:
    Options m_options;
};

} // namespace varnik
