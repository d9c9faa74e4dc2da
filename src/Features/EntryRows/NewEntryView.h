#pragma once

#include "App/AppPreferences.h"
#include "Features/Editor/RichTextAction.h"
#include "Features/EntryRows/EntryViewEnvironment.h"
#include "Models/EntryType.h"
#include "RichText/AttributedString.h"
#include "Shared/Result.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace varnik {

class RichTextEditor;

// The composer of a new entry: an editor that creates the entry on Return or when editing ends.
class NewEntryView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        EntryViewEnvironment environment;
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

    // Gives the composer's editor keyboard focus.
    void focusEditor();

private:
    void finish();

    Options m_options;
    RichTextEditor* m_editor = nullptr;
    bool m_finished = false;
};

} // namespace varnik
