#pragma once

#include "Features/Editor/RichTextAction.h"
#include "Features/EntryRows/TableSizeChoice.h"
#include "Models/EntryType.h"

#include <QColor>
#include <QPointer>
#include <QToolButton>

#include <functional>
#include <optional>

class QMenu;

namespace varnik {

class TableSizePopover;

// The "+" button with the entry-type and insertion menu: text, todo, code block, a table of a chosen
// size, a heading.
class EntryInsertionMenu : public QToolButton {
    Q_OBJECT
public:
    struct Options {
        std::function<void(EntryType, std::optional<RichTextAction>)> onChoose = {};
        QString accessibilityTitle;
        std::function<void(bool shown)> onPresentationChange = {};
        // Under the pointer, a faint rounded fill behind the symbol (a board row's insert-below menu).
        bool drawsHoverFill = false;
    };

    explicit EntryInsertionMenu(Options options, QWidget* parent = nullptr);
    ~EntryInsertionMenu() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The menu's items with their symbols: the entry kinds, headings, a code block and the table sizes.
    void fill(QMenu& menu);
    // Opens the table size popover ("Custom Size…").
    void showTableSize();
    void choose(EntryType type, std::optional<RichTextAction> action);
    void presentationChanged(bool shown);

    Options m_options;
    TableSizeChoice m_lastTableSize;
    QPointer<TableSizePopover> m_tableSize;
    // The text colour the items' symbols were drawn in.
    QColor m_symbolColor;
};

} // namespace varnik
