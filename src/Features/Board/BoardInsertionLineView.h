#pragma once

#include "AppState/AppPreferences.h"
#include "Features/Editor/RichTextAction.h"
#include "Models/EntryType.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace varnik {

// The last line of a board's list while nothing is composed: the entry-type menu and a prompt that starts
// a new text entry at the end of the list.
class BoardInsertionLineView final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        AppPreferences::BoardSpacing spacing = AppPreferences::BoardSpacing::compact;
        std::function<void(EntryType, std::optional<RichTextAction>)> onChoose = {};
    };

    explicit BoardInsertionLineView(Options options, QWidget* parent = nullptr);

private:
    Options m_options;
};

} // namespace varnik
