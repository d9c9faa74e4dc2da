#pragma once

#include "Features/Editor/DocumentConversion.h"
#include "Features/Editor/EditorCodeColouring.h"
#include "Features/Editor/EditorTextReader.h"
#include "Features/Editor/RichTextAction.h"
#include "Features/Editor/TableCellGeometry.h"
#include "Features/Editor/TableEditing.h"
#include "Models/EntryType.h"
#include "RichText/AttributedString.h"
#include "RichText/RichTextTableGrid.h"
#include "Shared/OncePerTurn.h"

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QScrollBar;
class QTextEdit;
class QToolButton;
class QVBoxLayout;

namespace varnik {

class AppPreferences;
class DocumentHighlighter;
class EditorFindBar;
class FormattingPanel;
class InsertLinkDialog;
class RichTextView;
class TableControlsView;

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
        // The selection (the click or drag that began the editing) in the first text the host sets.
        std::optional<Range> initialSelection = {};
        QMargins textContainerInset = {};
        // The text size preference, which the editor follows while it is open. None: the standard size.
        AppPreferences* preferences = nullptr;
        // Where code colours come from. None: the process's highlighter.
        std::optional<EditorCodeColouring::Source> codeColours = {};
    };

    explicit RichTextEditor(Options options, QWidget* parent = nullptr);
    ~RichTextEditor() override;

    AttributedString text() const;
    // The text as the editor holds it now, without a copy (valid until the next change).
    const AttributedString& currentText() const;
    // Replaces the text from outside: undo and redo are cleared. Writing back what the editor already
    // holds keeps the caret and selection.
    void setText(const AttributedString& text);

    bool isFocused() const;
    // True: the editor takes keyboard focus on the next turn of the event loop, unless it has taken it by
    // then some other way (keys typed in the meantime may already have moved it on) or a later call said
    // otherwise.
    void setFocused(bool focused);
    // The user's text size over the standard one: the text is shown magnified by it, and keeps its own
    // sizes.
    double textScale() const { return m_scale; }

    // Applies the command once for each new id.
    void apply(const RichTextCommand& command);
    // Applies an action at once (the formatting panel, the shortcuts and the "/" menu).
    void apply(const RichTextAction& action);

    // Tells the host the text now when an edit is still waiting for the next event-loop turn; call it
    // before reading the host's copy to end or save the edit.
    void publishPendingChange();

    QTextEdit& textView();

    // The language of the code block being edited, or none.
    std::optional<QString> codeLanguage() const;
    // The selection in text offsets.
    TextRange selectedRange() const;
    void setSelectedRange(TextRange range);

    // Table operations for the table controls; each is one undo step and stays within the content limits.
    void editTable(const RichTextTable::Grid::Edit& edit);
    void replaceTable(const RichTextTable::Grid& grid, std::optional<int> row, std::optional<int> column);
    // The document rectangles of a table's cells (viewport coordinates), by row and column.
    using CellGeometry = TableCellGeometry;
    QList<CellGeometry> cellGeometry(const TextTable* table) const;
    void scheduleTableControlsUpdate();
    void updateTableControls();
    // The formatting panel above the selection, or none.
    FormattingPanel* formattingPanel() const;
    void showFormatting();
    void hideFormatting();
    // The "Insert Link" sheet; its Insert applies a link command.
    void showLinkSheet();
    bool isShowingLinkSheet() const;
    // The find bar over the text (Ctrl+F): its matches highlighted, Escape closes it and selects the
    // current match.
    void showFind();
    void hideFind();
    EditorFindBar* findBar() const { return m_findBar; }
    bool isShowingFind() const;
    // Keeps the find bar on screen: at the top of the part of the editor the page around it shows.
    void placeFindBar();
    // The bar that scrolls a table wider than the editor sideways, or none while nothing is wider.
    QScrollBar* sidewaysBar() const;

    // The width the editor needs to show the longest word of its placeholder whole, its margins included.
    int placeholderWordWidth() const;

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void focusedChanged(bool focused);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Publish { ifChanged, always };
    struct RewriteOptions {
        bool joinPrevious = false;
    };

    DocumentConversion::Appearance appearance() const;
    void followTextSize();
    void showTextScale();
    // The text written again as it is, for a new look (colours, size); no edit of the text.
    void writeAgain();
    void documentChanged();
    // Typing in an emptied text goes on in the kind the text was (TextKind).
    void keepKind();
    // The first character typed in an emptied list gets the list's marker before it.
    void restoreListMarker();
    void forgetListMarker() {
        m_listMarker.clear();
        m_listMarkerPending = false;
    }
    void noteEdit(int from, int removed, int added);
    // The document was written anew: the next read takes all of it.
    void documentRewritten();
    void scheduleProcessing();
    void processChange(bool repair = true);
    bool rewrite(const AttributedString& text, TextRange selection) {
        return rewrite(text, selection, RewriteOptions{});
    }
    bool rewrite(const AttributedString& text, TextRange selection, RewriteOptions options);
    void setTypingAttributes(const TextAttributes& attributes);
    TextAttributes typingAttributes() const;
    bool withinLimits(const AttributedString& text) const;
    void undo(bool redo);
    bool submit();
    bool tab(bool backwards);
    bool pasteHtml(const QString& html);
    bool pasteRtf(const QByteArray& rtf);
    bool pasteText(const AttributedString& pasted);
    bool allowsReplacing(int from, int to, const QString& text);
    bool inTableCell() const;
    bool inCodeBlock() const;
    void applyTableOutcome(const TableEditing::Outcome& outcome);
    void updateCodeHeader();
    // Replaces the document's content with the text; the caller brackets it in an edit block.
    void writeDocument(const AttributedString& text);
    void updateMargin(bool hasTable);
    void updateLayoutForTables(const AttributedString& text);
    void updateSelectionFollowUp();
    void followSelection();
    // Over the drawn text: the tables' grid lines, then the table controls' outline.
    void paintTables(const QRect& exposed);
    void ensureFresh() const;
    void focusEnded();
    void endEditing();
    void chooseLanguage();
    // Scrolls the page around the editor, if any, to show the caret.
    void followCaret();
    // Scrolls a wide table sideways only as far as the caret's cell (or the caret outside tables) needs to be
    // seen whole, or its left edge where the cell is wider than the view.
    void showCaretCell();
    // Where the caret's cell (or the caret) lies across the document: its left and right, in pixels.
    std::pair<int, int> caretSpan() const;
    // The page's range changed: the caret is shown again while the page follows the editor's growth.
    void followGrowth();
    void stopFollowingGrowth();
    void dropCellFill();
    // The sideways bar sits under the text, or at the bottom of the page's view while the editor goes on
    // below it: a table wider than the editor can be scrolled from wherever it is seen.
    void placeSidewaysBar();
    // The scroll area whose page holds the editor, if any.
    QScrollArea* enclosingPage() const;
    bool scrollPage(bool down);
    // Scrolls the page to show the find bar's current match below the bar.
    void showCurrentMatch();
    void find(int step);

    Options m_options;
    RichTextView* m_textView = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_header = nullptr;
    QToolButton* m_languageButton = nullptr;
    QToolButton* m_copyButton = nullptr;
    DocumentHighlighter* m_highlighter = nullptr;
    EditorFindBar* m_findBar = nullptr;
    QScrollBar* m_sidewaysBar = nullptr;
    QPointer<QScrollArea> m_followedPage;
    QPointer<QScrollArea> m_pageForSidewaysBar;
    // Since the caret was last shown, the person has not scrolled the page.
    bool m_followsGrowth = false;
    QPointer<FormattingPanel> m_panel;
    QPointer<TableControlsView> m_tableControls;
    QPointer<InsertLinkDialog> m_linkSheet;

    // Where code colours come from; none without formatting.
    const EditorCodeColouring::Source m_codeColours;
    // The text as last read from the document, highlighted, with its offsets in the document.
    mutable EditorTextReader m_reader{m_codeColours.highlighter};
    // The tables were found complete in the text as last read whole, and reads since took single paragraphs,
    // which keep every table's cells: the repair has nothing to look at.
    mutable bool m_tablesComplete = false;
    // The viewport width the layout for the text's tables was set for, while reads since took single
    // paragraphs (the tables' widths come from their cells, not from the cells' text); none once a read took
    // the whole text.
    mutable std::optional<int> m_tableLayoutWidth;
    OncePerTurn m_processingLater{this, [this] { processChange(true); }};
    bool m_settingText = false;
    bool m_awaitingHostText = false;
    bool m_publishPending = false;
    OncePerTurn m_tableUpdateLater{this, [this] { updateTableControls(); }};
    OncePerTurn m_selectionFollowUpLater{this, [this] { followSelection(); }};
    // Once the view has its new width (the first one, or a resized window) and the tables their layout for
    // it.
    OncePerTurn m_caretCellLater{this, [this] { showCaretCell(); }};
    // The sideways scroll to keep, where the view scrolled by itself since (placing the caret while small).
    std::optional<int> m_sidewaysBaseline;
    std::optional<QUuid> m_lastCommandID;
    bool m_isFocused = false;
    // Counts the focus requests and focus gains: a deferred request acts only while it is the latest.
    quint64 m_focusRequest = 0;
    std::optional<QString> m_draftCodeLanguage;
    // The kind of the text as last seen with something in it, or as last chosen while it was empty.
    std::optional<TextAttributes> m_kind;
    // The marker of the list the text began with as last seen with something in it, and whether the text was
    // emptied since.
    QString m_listMarker;
    bool m_listMarkerPending = false;
    double m_scale = 1;
    mutable struct {
        int revision = -1;
        int width = -1;
        int height = 0;
    } m_heightCache;
};

} // namespace varnik
