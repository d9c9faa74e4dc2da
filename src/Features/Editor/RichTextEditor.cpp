#include "Features/Editor/RichTextEditor.h"

#include "AppState/AppPreferences.h"
#include "Features/Common/CaptionFont.h"
#include "Features/Common/KeyboardHold.h"
#include "Features/Common/SymbolPixmap.h"
#include "Features/Editor/DocumentHighlighter.h"
#include "Features/Editor/EditorCodeColouring.h"
#include "Features/Editor/EditorFindBar.h"
#include "Features/Editor/EditorTableLayout.h"
#include "Features/Editor/FormattingPanel.h"
#include "Features/Editor/InsertLinkDialog.h"
#include "Features/Editor/ListFormatting.h"
#include "Features/Editor/PastedHtml.h"
#include "Features/Editor/RichTextFormatting.h"
#include "Features/Editor/RichTextView.h"
#include "Features/Editor/TableCellGeometry.h"
#include "Features/Editor/TableControlsView.h"
#include "Features/Editor/TableGridLines.h"
#include "Features/Editor/TextKind.h"
#include "RichText/CodeSyntax.h"
#include "RichText/RichTextSerializer.h"
#include "RichText/RichTextTable.h"
#include "RichText/RtfReader.h"
#include "Shared/EntryContentLimit.h"
#include "Shared/Translate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace varnik {

namespace {

constexpr int codeCardPadding = 12;

// Pasted formatting keeps what an entry can hold: body-sized fonts with their bold and italic, links that
// may be opened, tables and code; sizes, colours and everything else from the other application go.
AttributedString pastedText(const AttributedString& pasted) {
    AttributedString result = pasted;
    result.transformRuns([](TextAttributes& attributes, TextRange) {
        if (attributes.font) {
            TextFont font = attributes.font->isFixedPitch() ? TextFont::monospaced() : TextFont::system();
            font.bold = attributes.font->bold;
            font.italic = attributes.font->italic;
            attributes.font = font;
        }
        attributes.foregroundColor.reset();
        attributes.backgroundColor.reset();
        attributes.attachment.reset();
        if (attributes.link && !RichTextSerializer::canOpenLink(*attributes.link))
            attributes.link.reset();
        if (attributes.paragraphStyle) {
            attributes.paragraphStyle->paragraphSpacingBefore = 0;
            attributes.paragraphStyle->lineSpacing = 0;
        }
    });
    return RichTextTable::repairingIncompleteTables(result, TextRange{0, 0}).text;
}

double scaleOf(const AppPreferences* preferences) {
    const auto size = preferences ? preferences->fontSize() : AppPreferences::FontSize::standard;
    return int(size) / systemFontSize;
}

bool isDark(const QPalette& palette) {
    return palette.color(QPalette::Base).lightness() < 128;
}

// The editor's own layout answers a host's layout with the height the editor's text needs: a host asks a
// child's layout, not the child, and the text view itself has no height for a width.
class EditorLayout final : public QVBoxLayout {
public:
    explicit EditorLayout(RichTextEditor& editor)
        : QVBoxLayout(&editor)
        , m_editor(editor) {}
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return m_editor.heightForWidth(width); }
    void setGeometry(const QRect& rect) override {
        QVBoxLayout::setGeometry(rect);
        m_editor.placeFindBar();
    }

private:
    RichTextEditor& m_editor;
};

// Formatting editors colour code: with the process's highlighter unless the host gives another source.
EditorCodeColouring::Source codeColoursOf(const RichTextEditor::Options& options) {
    if (!options.allowsFormatting)
        return {};
    return options.codeColours ? *options.codeColours : EditorCodeColouring::sharedSource();
}

} // namespace

RichTextEditor::RichTextEditor(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_codeColours(codeColoursOf(m_options)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_layout = new EditorLayout(*this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);

    m_header = new QWidget(this);
    auto* headerLayout = new QHBoxLayout(m_header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    m_languageButton = new QToolButton(m_header);
    m_languageButton->setAutoRaise(true);
    m_languageButton->setPopupMode(QToolButton::InstantPopup);
    m_languageButton->setFocusPolicy(Qt::NoFocus);
    m_languageButton->setAccessibleName(tr("Code language"));
    connect(m_languageButton, &QToolButton::pressed, this, &RichTextEditor::chooseLanguage);
    m_copyButton = new QToolButton(m_header);
    m_copyButton->setAutoRaise(true);
    m_copyButton->setFocusPolicy(Qt::NoFocus);
    m_copyButton->setText(tr("Copy"));
    m_copyButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_copyButton->setIcon(SymbolPixmap::make(
        QStringLiteral("doc.on.doc"), palette().color(QPalette::PlaceholderText), 12, devicePixelRatioF()));
    connect(m_copyButton, &QToolButton::clicked, this,
            [this] { QApplication::clipboard()->setText(text().string()); });
    // The caption of a shown code block, so the header keeps its height when the block is edited.
    m_header->setFont(CaptionFont::smaller(m_header->font(), 1.5));
    headerLayout->addWidget(m_languageButton);
    headerLayout->addStretch(1);
    headerLayout->addWidget(m_copyButton);
    m_header->hide();
    m_layout->addWidget(m_header);

    m_textView = new RichTextView(this);
    m_textView->setAccessibleName(tr("Text entry editor"));
    m_textView->allowsFormatting = m_options.allowsFormatting;
    m_textView->hasChooseType = bool(m_options.onChooseType);
    m_textView->setAcceptRichText(m_options.allowsFormatting);
    m_textView->setPlaceholderText(m_options.placeholder);
    m_textView->installEventFilter(this);
    m_textView->viewport()->installEventFilter(this);
    m_layout->addWidget(m_textView);
    // The text view's own bar would sit under the last line, out of the page's view in a tall entry: this one
    // stands in for it and stays in view (placeSidewaysBar). The text keeps the room under it
    // (heightForWidth).
    m_textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_sidewaysBar = new QScrollBar(Qt::Horizontal, this);
    m_sidewaysBar->setFocusPolicy(Qt::NoFocus);
    m_sidewaysBar->setAccessibleName(tr("Scroll the table sideways"));
    m_sidewaysBar->hide();
    QScrollBar* ownBar = m_textView->horizontalScrollBar();
    connect(ownBar, &QScrollBar::rangeChanged, this, [this, ownBar](int minimum, int maximum) {
        m_sidewaysBar->setRange(minimum, maximum);
        m_sidewaysBar->setPageStep(ownBar->pageStep());
        m_sidewaysBar->setSingleStep(ownBar->singleStep());
        placeSidewaysBar();
    });
    connect(ownBar, &QScrollBar::valueChanged, m_sidewaysBar, &QScrollBar::setValue);
    connect(m_sidewaysBar, &QScrollBar::valueChanged, ownBar, &QScrollBar::setValue);
    // A press anywhere in the editor (the code header's language menu and Copy, the card around the code)
    // is a press in the text: Qt then leaves the focus with the text, where a press on a control that takes
    // no focus would give it to the first page around the editor that does, which ends the editing.
    setFocusProxy(m_textView);

    QTextDocument* document = m_textView->document();
    m_scale = scaleOf(m_options.preferences);
    showTextScale();
    if (m_options.preferences)
        connect(m_options.preferences, &AppPreferences::fontSizeChanged, this,
                &RichTextEditor::followTextSize);
    const QMargins inset = m_options.textContainerInset;
    document->setDocumentMargin(std::max({inset.left(), inset.top(), inset.right(), inset.bottom(), 0}));
    if (m_options.allowsFormatting) {
        m_highlighter = new DocumentHighlighter(document);
        // The text never waits for the highlighter: code read before it was ready is coloured once it is.
        auto* colours = new QFutureWatcher<void>(this);
        connect(colours, &QFutureWatcherBase::finished, this, &RichTextEditor::scheduleProcessing);
        colours->setFuture(m_codeColours.ready);
    }

    auto& hooks = m_textView->hooks;
    hooks.allowsReplacing = [this](int from, int to, const QString& replacement) {
        return allowsReplacing(from, to, replacement);
    };
    hooks.inTableCell = [this] { return inTableCell(); };
    hooks.inCodeBlock = [this] { return inCodeBlock(); };
    hooks.onEscape = [this] {
        publishPendingChange();
        if (m_options.onEscape)
            m_options.onEscape();
        else
            endEditing();
    };
    hooks.onSubmit = [this] {
        publishPendingChange();
        return submit();
    };
    hooks.onChooseType = [this](EntryType type) {
        if (m_options.onChooseType)
            m_options.onChooseType(type);
    };
    hooks.onFormattingShortcut = [this](const RichTextAction& action) { apply(action); };
    hooks.onTab = [this](bool backwards) { return tab(backwards); };
    hooks.onPage = [this](bool down) { return scrollPage(down); };
    hooks.onUndo = [this](bool redo) { undo(redo); };
    hooks.onPasteHtml = [this](const QString& html) { return pasteHtml(html); };
    hooks.onPasteRtf = [this](const QByteArray& rtf) { return pasteRtf(rtf); };
    hooks.onPaint = [this](const QRect& exposed) { paintTables(exposed); };
    hooks.isDark = [this] { return isDark(palette()); };
    hooks.onFind = [this](int step) { find(step); };
    // The alert of a refused edit takes the keyboard for a moment; the editing goes on once it closes.
    hooks.onContentLimitClosed = [this] {
        if (m_isFocused)
            setFocused(true);
    };

    connect(document, &QTextDocument::contentsChange, this, &RichTextEditor::noteEdit);
    connect(document, &QTextDocument::contentsChanged, this, &RichTextEditor::documentChanged);
    connect(m_textView, &QTextEdit::selectionChanged, this, &RichTextEditor::updateSelectionFollowUp);
    connect(m_textView, &QTextEdit::cursorPositionChanged, this, &RichTextEditor::updateSelectionFollowUp);
    connect(m_textView, &QTextEdit::cursorPositionChanged, this, &RichTextEditor::followCaret);
    connect(m_textView, &QTextEdit::cursorPositionChanged, this, &RichTextEditor::dropCellFill);
    connect(m_textView->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        scheduleTableControlsUpdate();
        if (m_panel)
            showFormatting();
    });
    connect(document->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] {
        // The view lays a new text out in steps: a height measured before the last step is too short.
        m_heightCache.revision = -1;
        updateGeometry();
        scheduleTableControlsUpdate();
    });

    setText(AttributedString());
    // The initial selection waits for the host's text: in the empty document every place is its start.
    m_awaitingHostText = true;
}

RichTextEditor::~RichTextEditor() {
    if (m_panel)
        m_panel->deleteLater();
}

DocumentConversion::Appearance RichTextEditor::appearance() const {
    return DocumentConversion::Appearance{
        .dark = isDark(palette()),
        .systemFamily = QApplication::font().family(),
        .monospacedFamily = QFontDatabase::systemFont(QFontDatabase::FixedFont).family(),
        .scale = m_scale,
    };
}

void RichTextEditor::followTextSize() {
    const double scale = scaleOf(m_options.preferences);
    if (scale == m_scale)
        return;
    const TextAttributes typing = typingAttributes();
    m_scale = scale;
    showTextScale();
    writeAgain();
    // What the caret would type next (a bold word begun, an empty code block) keeps its look at the new size.
    if (selectedRange().length == 0)
        setTypingAttributes(typing);
}

void RichTextEditor::showTextScale() {
    // The text is shown at the size of the row it replaces: its sizes magnified, and with them what has
    // no size of its own (typing in an empty editor, the placeholder, tab stops).
    QFont body(appearance().systemFamily);
    body.setPointSizeF(systemFontSize * m_scale);
    m_textView->document()->setDefaultFont(body);
    QFont placeholder = m_textView->viewport()->font();
    placeholder.setPointSizeF(systemFontSize * m_scale);
    m_textView->viewport()->setFont(placeholder);
    m_textView->setTabStopDistance(defaultTabInterval * m_scale);
    m_heightCache = {};
    updateGeometry();
}

// ---- The text and its publication

void RichTextEditor::ensureFresh() const {
    if (m_reader.refresh(*m_textView->document()) == EditorTextReader::Read::whole) {
        m_tablesComplete = false;
        m_tableLayoutWidth.reset();
    }
}

void RichTextEditor::noteEdit(int from, int removed, int added) {
    if (!m_settingText)
        m_reader.noteEdit(from, removed, added);
}

void RichTextEditor::documentRewritten() {
    m_reader.noteRewrite();
}

AttributedString RichTextEditor::text() const {
    ensureFresh();
    if (!m_options.allowsFormatting)
        return RichTextSerializer::plainRichText(m_reader.text().string());
    return m_reader.text();
}

const AttributedString& RichTextEditor::currentText() const {
    ensureFresh();
    return m_reader.text();
}

void RichTextEditor::setText(const AttributedString& text) {
    ensureFresh();
    if (text == m_reader.text() && m_textView->document()->characterCount() > 0 && !m_reader.text().isEmpty())
        return;
    const TextRange selection = selectedRange();
    m_settingText = true;
    m_textView->document()->clearUndoRedoStacks();
    {
        QTextCursor bracket(m_textView->document());
        bracket.beginEditBlock();
        writeDocument(text);
        bracket.endEditBlock();
    }
    // The host's text replaces the history too: older steps would refer to ranges of another text.
    m_textView->document()->clearUndoRedoStacks();
    m_settingText = false;
    documentRewritten();
    ensureFresh();
    // The host's first text is the one the click or drag that began the editing was made in.
    const auto initial = std::exchange(m_awaitingHostText, false) ? m_options.initialSelection : std::nullopt;
    const int scrollX = m_textView->horizontalScrollBar()->value();
    setSelectedRange(initial ? TextRange{initial->location, initial->length} : selection);
    // The view scrolled to the caret at whatever size it has now (a new editor: not yet its own): it scrolls
    // once it has its size, and only as far as the caret's cell needs.
    m_textView->horizontalScrollBar()->setValue(scrollX);
    m_sidewaysBaseline = scrollX;
    m_caretCellLater.request();
    if (text.isEmpty())
        keepKind();
    m_publishPending = false;
    processChange(false);
}

void RichTextEditor::documentChanged() {
    m_heightCache.revision = -1;
    if (m_settingText)
        return;
    m_reader.noteChange();
    m_publishPending = true;
    // Before the next key: the document forgets what its text was once nothing of it is left.
    if (m_textView->document()->isEmpty())
        keepKind();
    scheduleProcessing();
}

void RichTextEditor::keepKind() {
    if (!m_options.allowsFormatting)
        return;
    // A list's marker comes back with the first character typed: an emptied composer stays empty until then.
    m_listMarkerPending = !m_listMarker.isEmpty();
    if (!m_kind)
        return;
    setTypingAttributes(*m_kind);
    if (m_kind->codeBlock)
        m_draftCodeLanguage = m_kind->codeLanguage;
}

void RichTextEditor::publishPendingChange() {
    // Keys that end or submit an edit may arrive in the same event-loop turn as the typing before them:
    // the host hears the last text before it hears the key.
    if (m_publishPending && !m_settingText)
        processChange(false);
}

void RichTextEditor::scheduleProcessing() {
    // Repairs and colouring change the document, so they never run inside its own change signal.
    m_processingLater.request();
}

void RichTextEditor::restoreListMarker() {
    QTextDocument* document = m_textView->document();
    if (!m_listMarkerPending || m_textView->hasPreedit())
        return;
    m_listMarkerPending = false;
    if (document->isEmpty()) {
        // Before the key that types into the emptied list: the marker and the letter are one typing, which
        // one undo takes away.
        m_textView->textCursor().insertText(m_listMarker);
        return;
    }
    // Text that came another way (a paste): the marker goes before it.
    QTextCursor cursor(document);
    cursor.setPosition(1);
    const QTextCharFormat format = cursor.charFormat();
    cursor.setPosition(0);
    cursor.joinPreviousEditBlock();
    cursor.insertText(m_listMarker, format);
    cursor.endEditBlock();
}

void RichTextEditor::processChange(bool repair) {
    m_processingLater.cancel();
    if (!m_textView->document()->isEmpty())
        restoreListMarker();
    ensureFresh();
    if (!m_reader.text().isEmpty()) {
        m_kind = TextKind::of(m_reader.text());
        m_listMarker = TextKind::listMarker(m_reader.text());
        m_listMarkerPending = false;
    }
    if (repair && m_options.allowsFormatting && !m_textView->hasPreedit() && !m_tablesComplete) {
        const auto repaired = RichTextTable::repairingIncompleteTables(m_reader.text(), selectedRange());
        if (repaired.text.string() == m_reader.text().string()) {
            m_tablesComplete = true;
        } else if (withinLimits(repaired.text)) {
            rewrite(repaired.text, repaired.selection, {.joinPrevious = true});
            ensureFresh();
        }
    }
    if (m_highlighter) {
        m_reader.colourPendingCode();
        const auto spans = EditorCodeColouring::spans(m_reader.text(), m_reader.map(), isDark(palette()));
        // Colouring is layout only: it is no edit of the text.
        const bool wasSettingText = m_settingText;
        m_settingText = true;
        m_highlighter->setSpans(spans);
        m_settingText = wasSettingText;
    }
    updateCodeHeader();
    if (m_tableLayoutWidth != m_textView->viewport()->width()) {
        updateLayoutForTables(m_reader.text());
        m_tableLayoutWidth = m_textView->viewport()->width();
    }
    scheduleTableControlsUpdate();
    if (m_findBar)
        m_findBar->refresh();
    if (m_publishPending) {
        m_publishPending = false;
        if (m_options.onTextChange)
            m_options.onTextChange(text());
    }
}

bool RichTextEditor::withinLimits(const AttributedString& text) const {
    return EntryContentLimit::isWithinLimits(text.string());
}

bool RichTextEditor::allowsReplacing(int from, int to, const QString& replacement) {
    const QTextDocument* document = m_textView->document();
    // Most keystrokes are far inside the limits: every character is at least one UTF-16 unit and at most
    // three UTF-8 bytes per unit, so no segmentation is needed.
    const qsizetype units = document->characterCount() - (to - from) + replacement.size();
    if (units <= EntryContentLimit::maximumLength && units * 3 <= EntryContentLimit::maximumEncodedSize)
        return true;
    ensureFresh();
    const qsizetype start = m_reader.map().offset(from);
    const qsizetype end = m_reader.map().offset(to);
    return EntryContentLimit::allowsReplacing(
        m_reader.text().string(), TextRange{start, std::max<qsizetype>(end - start, 0)}, replacement);
}

bool RichTextEditor::rewrite(const AttributedString& text, TextRange selection, RewriteOptions options) {
    ensureFresh();
    if (text.string() != m_reader.text().string() && !withinLimits(text)) {
        m_textView->showContentLimit();
        return false;
    }
    const int scrollX = m_textView->horizontalScrollBar()->value();
    const int scrollY = m_textView->verticalScrollBar()->value();
    QTextCursor bracket(m_textView->document());
    if (options.joinPrevious)
        bracket.joinPreviousEditBlock();
    else
        bracket.beginEditBlock();
    writeDocument(text);
    bracket.endEditBlock();
    documentRewritten();
    ensureFresh();
    setSelectedRange(selection);
    m_textView->horizontalScrollBar()->setValue(scrollX);
    m_textView->verticalScrollBar()->setValue(scrollY);
    return true;
}

TextRange RichTextEditor::selectedRange() const {
    ensureFresh();
    const QTextCursor cursor = m_textView->textCursor();
    const qsizetype start = m_reader.map().offset(cursor.selectionStart());
    const qsizetype end = m_reader.map().offset(cursor.selectionEnd());
    return TextRange{start, std::max<qsizetype>(end - start, 0)};
}

void RichTextEditor::setSelectedRange(TextRange range) {
    ensureFresh();
    const qint64 location = std::clamp<qint64>(range.location == TextRange::notFound ? 0 : range.location, 0,
                                               m_reader.text().length());
    const qint64 length = std::clamp<qint64>(range.length, 0, m_reader.text().length() - location);
    QTextCursor cursor(m_textView->document());
    cursor.setPosition(m_reader.map().position(location));
    if (length > 0)
        cursor.setPosition(m_reader.map().position(location + length), QTextCursor::KeepAnchor);
    m_textView->setTextCursor(cursor);
}

TextAttributes RichTextEditor::typingAttributes() const {
    return DocumentConversion::characterAttributes(m_textView->currentCharFormat());
}

void RichTextEditor::setTypingAttributes(const TextAttributes& attributes) {
    TextAttributes typing = attributes;
    typing.paragraphStyle.reset();
    m_textView->setCurrentCharFormat(DocumentConversion::charFormat(typing, appearance()));
}

void RichTextEditor::undo(bool redo) {
    QTextDocument* document = m_textView->document();
    if (redo ? !document->isRedoAvailable() : !document->isUndoAvailable())
        return;
    redo ? m_textView->redo() : m_textView->undo();
    // The caret the undo set forgot what the emptied text was.
    if (document->isEmpty())
        keepKind();
    // An undone text is coloured and published again, but never repaired: that would redo the edit.
    processChange(false);
}

// ---- Keys

bool RichTextEditor::inTableCell() const {
    if (!m_options.allowsFormatting)
        return false;
    return m_textView->textCursor().currentTable() != nullptr;
}

bool RichTextEditor::inCodeBlock() const {
    // The text as last processed: typing never turns an entry into a code block or back.
    return CodeSyntax::isBlock(m_reader.text()) || typingAttributes().codeBlock;
}

bool RichTextEditor::submit() {
    if (!m_options.onSubmit || m_textView->hasPreedit())
        return false;
    ensureFresh();
    AttributedString before;
    AttributedString after;
    if (m_options.allowsFormatting) {
        const TextRange selection = selectedRange();
        before = m_reader.text().substring(TextRange{0, selection.location});
        after = m_reader.text().substring(
            TextRange{rangeEnd(selection), m_reader.text().length() - rangeEnd(selection)});
    } else {
        before = text();
    }
    hideFormatting();
    m_options.onSubmit(before, after);
    return true;
}

bool RichTextEditor::tab(bool backwards) {
    ensureFresh();
    const auto outcome = backwards ? TableEditing::previousCell(m_reader.text(), selectedRange())
                                   : TableEditing::nextCell(m_reader.text(), selectedRange());
    if (outcome.refusal == TableEditing::Refusal::ignored)
        return true; // Shift+Tab in the first cell: nothing
    applyTableOutcome(outcome);
    return true;
}

bool RichTextEditor::pasteHtml(const QString& html) {
    const auto pasted = PastedHtml::readForEntry(html);
    if (!pasted) {
        m_textView->showContentLimit();
        return true;
    }
    return pasteText(pastedText(*pasted));
}

bool RichTextEditor::pasteRtf(const QByteArray& rtf) {
    const auto read = RtfReader::read(rtf);
    return read.ok() && pasteText(pastedText(*read));
}

bool RichTextEditor::pasteText(const AttributedString& pasted) {
    if (pasted.isEmpty())
        return false;
    ensureFresh();
    const TextRange selection = selectedRange();
    if (!EntryContentLimit::allowsReplacing(m_reader.text().string(), selection, pasted.string())) {
        m_textView->showContentLimit();
        return true;
    }
    AttributedString result = m_reader.text();
    result.replace(selection, pasted);
    rewrite(result, TextRange{selection.location + pasted.length(), 0});
    return true;
}

// ---- Commands

void RichTextEditor::apply(const RichTextCommand& command) {
    if (m_lastCommandID == command.id)
        return;
    m_lastCommandID = command.id;
    apply(command.action);
}

void RichTextEditor::apply(const RichTextAction& action) {
    using Kind = RichTextAction::Kind;
    ensureFresh();
    const TextRange selection = selectedRange();
    const bool caret = selection.length == 0;
    const auto applyTrait = [&](RichTextFormatting::Trait trait) {
        if (caret)
            setTypingAttributes(RichTextFormatting::toggledTrait(typingAttributes(), trait));
        else
            rewrite(RichTextFormatting::togglingTrait(m_reader.text(), selection, trait), selection);
    };
    const auto applyDecoration = [&](RichTextFormatting::Decoration decoration) {
        if (caret)
            setTypingAttributes(RichTextFormatting::toggledDecoration(typingAttributes(), decoration));
        else
            rewrite(RichTextFormatting::togglingDecoration(m_reader.text(), selection, decoration),
                    selection);
    };
    const auto applyCode = [&](const std::optional<QString>& language) {
        if (caret)
            setTypingAttributes(RichTextFormatting::toggledCode(typingAttributes(), language));
        else
            rewrite(RichTextFormatting::togglingCode(m_reader.text(), selection, language,
                                                     m_codeColours.highlighter()),
                    selection);
    };
    const auto applyHeading = [&](std::optional<HeadingLevel> level) {
        const TextAttributes typing = typingAttributes();
        if (!m_reader.text().isEmpty())
            rewrite(RichTextSerializer::applyingHeading(level, m_reader.text()), selection);
        setTypingAttributes(RichTextFormatting::headingTypingAttributes(level, typing));
        m_draftCodeLanguage.reset();
        m_kind = level ? std::optional(RichTextFormatting::headingTypingAttributes(level, {})) : std::nullopt;
        forgetListMarker();
    };
    const bool formatting = m_options.allowsFormatting;
    switch (action.kind) {
    case Kind::heading:
        if (formatting)
            applyHeading(action.headingLevel);
        break;
    case Kind::normalText:
        if (formatting)
            applyHeading(std::nullopt);
        break;
    case Kind::bold:
    case Kind::italic:
        if (formatting)
            applyTrait(action.kind == Kind::bold ? RichTextFormatting::Trait::bold
                                                 : RichTextFormatting::Trait::italic);
        break;
    case Kind::underline:
    case Kind::strikethrough:
        if (formatting)
            applyDecoration(action.kind == Kind::underline ? RichTextFormatting::Decoration::underline
                                                           : RichTextFormatting::Decoration::strikethrough);
        break;
    case Kind::code:
        if (formatting)
            applyCode(std::nullopt);
        break;
    case Kind::codeLanguage:
        if (formatting)
            applyCode(action.language);
        break;
    case Kind::codeBlock: {
        if (!formatting)
            break;
        const QString language = action.language.isEmpty() ? CodeSyntax::autoLanguage : action.language;
        if (!m_reader.text().isEmpty())
            rewrite(CodeSyntax::applying(language, true, m_reader.text(), m_codeColours.highlighter()),
                    selection);
        setTypingAttributes(CodeSyntax::attributes(language, true));
        m_draftCodeLanguage = language;
        m_kind = CodeSyntax::attributes(language, true);
        forgetListMarker();
        hideFormatting();
        updateCodeHeader();
        break;
    }
    case Kind::link:
        if (!formatting || !action.url.isValid())
            break;
        if (caret) {
            const auto inserted =
                RichTextFormatting::insertingLink(m_reader.text(), selection.location, action.url);
            rewrite(inserted.text, TextRange{inserted.caret, 0});
        } else {
            rewrite(RichTextFormatting::linking(m_reader.text(), selection, action.url), selection);
        }
        break;
    case Kind::table:
        if (formatting)
            applyTableOutcome(TableEditing::insertTable(m_reader.text(), selection, action.rows,
                                                        action.columns,
                                                        {.typingInCodeBlock = typingAttributes().codeBlock}));
        break;
    case Kind::tableRow:
        if (formatting)
            applyTableOutcome(TableEditing::appendRow(m_reader.text(), selection));
        break;
    case Kind::deleteTable:
        if (formatting) {
            applyTableOutcome(TableEditing::deleteTable(m_reader.text(), selection));
            setTypingAttributes(RichTextSerializer::plainRichText(QStringLiteral(" ")).attributesAt(0));
        }
        break;
    case Kind::tableColumn: {
        if (!formatting)
            break;
        const auto cell = TableEditing::activeCell(m_reader.text(), selection);
        if (cell && cell->table)
            editTable(RichTextTable::Grid::Edit::insertColumn(cell->table->numberOfColumns));
        break;
    }
    case Kind::lists:
        if (formatting) {
            const auto listed = ListFormatting::marking(m_reader.text(), selection, action.listMarker);
            rewrite(listed.text, listed.selection);
        }
        break;
    }
    // One publication per action, also when only the typing attributes changed.
    m_publishPending = true;
    scheduleProcessing();
    if (window() && !isShowingLinkSheet())
        m_textView->setFocus(Qt::OtherFocusReason);
}

void RichTextEditor::applyTableOutcome(const TableEditing::Outcome& outcome) {
    switch (outcome.refusal) {
    case TableEditing::Refusal::ignored:
        return;
    case TableEditing::Refusal::beep:
        QApplication::beep();
        return;
    case TableEditing::Refusal::contentLimit:
        m_textView->showContentLimit();
        return;
    case TableEditing::Refusal::none:
        break;
    }
    if (!outcome.rewritesText) {
        setSelectedRange(TextRange{outcome.caret, 0});
    } else if (rewrite(outcome.text, TextRange{outcome.caret, 0})) {
        if (outcome.caret < outcome.text.length()) {
            TextAttributes typing = outcome.text.attributesAt(outcome.caret);
            setTypingAttributes(typing);
        }
    }
    m_textView->ensureCursorVisible();
    scheduleTableControlsUpdate();
}

void RichTextEditor::editTable(const RichTextTable::Grid::Edit& edit) {
    if (m_textView->hasPreedit() || !m_options.allowsFormatting) {
        QApplication::beep();
        return;
    }
    ensureFresh();
    if (m_tableControls)
        m_tableControls->clearSelectedAxis();
    applyTableOutcome(TableEditing::editTable(m_reader.text(), selectedRange(), edit));
    m_publishPending = true;
    scheduleProcessing();
}

void RichTextEditor::replaceTable(const RichTextTable::Grid& grid, std::optional<int> row,
                                  std::optional<int> column) {
    if (m_textView->hasPreedit())
        return;
    ensureFresh();
    applyTableOutcome(TableEditing::replaceTable(m_reader.text(), selectedRange(), grid, row, column));
}

// ---- Tables on screen

QList<RichTextEditor::CellGeometry> RichTextEditor::cellGeometry(const TextTable* table) const {
    ensureFresh();
    auto cells = TableCellGeometry::measure(*m_textView->document(), m_reader.text(), m_reader.map(), table);
    const QPointF offset(-m_textView->horizontalScrollBar()->value(),
                         -m_textView->verticalScrollBar()->value());
    for (auto& cell : cells)
        cell.rect.translate(offset);
    return cells;
}

void RichTextEditor::paintTables(const QRect& exposed) {
    QTextDocument* document = m_textView->document();
    const bool hasTables = !document->rootFrame()->childFrames().isEmpty();
    const bool hasOverlay = m_tableControls && m_tableControls->isVisible();
    if (!hasTables && !hasOverlay)
        return;
    QPainter painter(m_textView->viewport());
    if (hasTables) {
        const QPoint scroll(m_textView->horizontalScrollBar()->value(),
                            m_textView->verticalScrollBar()->value());
        painter.save();
        painter.translate(-scroll);
        TableGridLines::paint(painter, *document, QRectF(exposed.translated(scroll)),
                              DocumentConversion::tableGridColor(isDark(palette())));
        painter.restore();
    }
    if (hasOverlay)
        m_tableControls->paintOverlay(painter);
}

void RichTextEditor::scheduleTableControlsUpdate() {
    if (!m_options.allowsFormatting)
        return;
    if (!m_tableControls && !EditorTableLayout::containsTableCell(m_reader.text()))
        return;
    m_tableUpdateLater.request();
}

void RichTextEditor::updateTableControls() {
    if (!m_tableControls) {
        m_tableControls = new TableControlsView(*this, m_textView->viewport());
        m_textView->setTableControls(m_tableControls);
    }
    m_tableControls->update();
}

void RichTextEditor::writeDocument(const AttributedString& text) {
    // The margin and the line width depend on the text, and changing either lays the document out again:
    // they are set while the document is empty, so only the new text is laid out, once, when the
    // caller's edit block ends.
    if (m_highlighter)
        m_highlighter->prepareForRewrite();
    QTextCursor all(m_textView->document());
    all.select(QTextCursor::Document);
    all.removeSelectedText();
    updateLayoutForTables(text);
    DocumentConversion::write(text, *m_textView->document(), appearance());
}

void RichTextEditor::updateMargin(bool hasTable) {
    const auto margins = EditorTableLayout::margins(m_options.textContainerInset, hasTable);
    const int margin = margins.document;
    QTextDocument* document = m_textView->document();
    if (document->documentMargin() != margin)
        document->setDocumentMargin(margin);
    const QMarginsF sides = margins.frame;
    QTextFrame* root = document->rootFrame();
    QTextFrameFormat format = root->frameFormat();
    if (format.leftMargin() == sides.left() && format.topMargin() == sides.top() &&
        format.rightMargin() == sides.right() && format.bottomMargin() == sides.bottom())
        return;
    format.setLeftMargin(sides.left());
    format.setTopMargin(sides.top());
    format.setRightMargin(sides.right());
    format.setBottomMargin(sides.bottom());
    // Layout only: no edit of the text.
    const bool wasSettingText = std::exchange(m_settingText, true);
    root->setFrameFormat(format);
    m_settingText = wasSettingText;
}

void RichTextEditor::updateLayoutForTables(const AttributedString& text) {
    const bool hasTable = m_options.allowsFormatting && EditorTableLayout::containsTableCell(text);
    updateMargin(hasTable);
    QTextDocument* document = m_textView->document();
    const int margin = int(document->documentMargin());
    const int needed = hasTable ? int(EditorTableLayout::lineWidth(text, margin, m_scale)) : 0;
    if (needed > m_textView->viewport()->width()) {
        if (m_textView->lineWrapMode() != QTextEdit::FixedPixelWidth ||
            m_textView->lineWrapColumnOrWidth() != needed) {
            m_textView->setLineWrapMode(QTextEdit::FixedPixelWidth);
            m_textView->setLineWrapColumnOrWidth(needed);
        }
    } else if (m_textView->lineWrapMode() != QTextEdit::WidgetWidth) {
        m_textView->setLineWrapMode(QTextEdit::WidgetWidth);
    }
}

// ---- Code header

std::optional<QString> RichTextEditor::codeLanguage() const {
    ensureFresh();
    if (CodeSyntax::isBlock(m_reader.text()))
        return CodeSyntax::language(m_reader.text(), 0);
    return m_draftCodeLanguage;
}

void RichTextEditor::updateCodeHeader() {
    const auto language = m_options.allowsFormatting ? codeLanguage() : std::nullopt;
    // The card behind the text is repainted only when the header comes or goes: an update of this widget
    // repaints all of the text view over it.
    const bool cardChanges = m_header->isHidden() == language.has_value();
    if (!language && !cardChanges)
        return;
    if (language) {
        m_languageButton->setText(CodeSyntax::title(*language) + QStringLiteral(" \u25BE"));
        m_header->show();
        // The card's padding counts the text's own margin, so code and header sit where a shown code
        // block has them.
        const QTextFrameFormat frame = m_textView->document()->rootFrame()->frameFormat();
        const auto padding = [](double inner) {
            return codeCardPadding - std::min(int(inner), codeCardPadding);
        };
        m_layout->setContentsMargins(padding(frame.leftMargin()), padding(frame.topMargin()),
                                     padding(frame.rightMargin()), padding(frame.bottomMargin()));
        m_header->layout()->setContentsMargins(codeCardPadding - padding(frame.leftMargin()), 0,
                                               codeCardPadding - padding(frame.rightMargin()), 0);
    } else {
        m_header->hide();
        m_layout->setContentsMargins(0, 0, 0, 0);
    }
    if (cardChanges)
        update();
}

void RichTextEditor::chooseLanguage() {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const auto& language : CodeSyntax::languages()) {
        QAction* item = menu->addAction(QString(language.name).replace(u'&', QStringLiteral("&&")));
        const QString id = language.id;
        connect(item, &QAction::triggered, this, [this, id] {
            apply(RichTextCommand{QUuid::createUuid(), RichTextAction::codeBlock(id)});
            setFocused(true);
        });
    }
    menu->popup(m_languageButton->mapToGlobal(QPoint(0, m_languageButton->height())));
    m_languageButton->setDown(false);
}

void RichTextEditor::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (!m_header->isVisible())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(card, DocumentConversion::resolvedColor(
                               TextColor::semantic(SemanticColor::quaternaryLabel), isDark(palette())));
}

void RichTextEditor::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Semantic colours follow the appearance: the same text is written again in the new colours.
    if (event->type() == QEvent::PaletteChange && !m_settingText)
        writeAgain();
}

void RichTextEditor::writeAgain() {
    const AttributedString current = text();
    const TextRange selection = selectedRange();
    m_settingText = true;
    QTextCursor bracket(m_textView->document());
    bracket.beginEditBlock();
    writeDocument(current);
    bracket.endEditBlock();
    m_textView->document()->clearUndoRedoStacks();
    m_settingText = false;
    documentRewritten();
    setSelectedRange(selection);
    processChange(false);
    m_publishPending = false;
}

void RichTextEditor::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateLayoutForTables(m_reader.text());
    scheduleTableControlsUpdate();
    placeSidewaysBar();
}

// ---- Size

int RichTextEditor::placeholderWordWidth() const {
    const QFontMetrics metrics = m_textView->viewport()->fontMetrics();
    int widest = 0;
    for (const QString& word : m_options.placeholder.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    const QMargins margins = m_layout->contentsMargins();
    return widest + int(std::ceil(2 * m_textView->document()->documentMargin())) + margins.left() +
           margins.right();
}

bool RichTextEditor::hasHeightForWidth() const {
    return true;
}

int RichTextEditor::heightForWidth(int width) const {
    QTextDocument* document = m_textView->document();
    if (m_heightCache.revision == document->revision() && m_heightCache.width == width)
        return m_heightCache.height;
    const QMargins margins = m_layout->contentsMargins();
    const int textWidth = std::max(width - margins.left() - margins.right(), 1);
    const double layoutWidth = std::max<double>(
        textWidth, EditorTableLayout::lineWidth(m_reader.text(), document->documentMargin(), m_scale));
    double height = 0;
    if (qFuzzyCompare(document->textWidth(), layoutWidth)) {
        // The width the view lays out at already: its own layout answers without a copy.
        height = document->size().height();
    } else {
        std::unique_ptr<QTextDocument> copy(document->clone());
        copy->setTextWidth(layoutWidth);
        height = copy->size().height();
    }
    // An empty editor shows its placeholder, which may be set larger than the text, on as many lines as
    // it wraps to in the editor's width (as the text view draws it: word by word inside the margins).
    if (document->isEmpty() && !m_options.placeholder.isEmpty()) {
        const double margin = document->documentMargin();
        const int room = std::max(1, textWidth - int(std::ceil(2 * margin)));
        const QRect wrapped = m_textView->viewport()->fontMetrics().boundingRect(
            QRect(0, 0, room, std::numeric_limits<int>::max() / 2), Qt::AlignTop | Qt::TextWordWrap,
            m_options.placeholder);
        height = std::max(height, wrapped.height() + 2 * margin);
    }
    const int minimum = minimumSizeHint().height();
    int total = std::max(int(std::ceil(height)), minimum) + margins.top() + margins.bottom();
    if (m_header->isVisible())
        total += m_header->sizeHint().height() + m_layout->spacing();
    if (isShowingFind())
        total += m_findBar->sizeHint().height() + m_layout->spacing();
    if (m_textView->lineWrapMode() == QTextEdit::FixedPixelWidth)
        total += m_textView->horizontalScrollBar()->sizeHint().height();
    m_heightCache = {document->revision(), width, total};
    return total;
}

QSize RichTextEditor::sizeHint() const {
    const int width = this->width() > 0 ? this->width() : 400;
    return QSize(width, heightForWidth(width));
}

QSize RichTextEditor::minimumSizeHint() const {
    const QMargins inset = m_options.textContainerInset;
    const double base = inset.isNull() ? systemFontSize + 4 : EditorTableLayout::tableInset;
    return QSize(0, int(std::ceil(base * m_scale)));
}

// ---- Focus

bool RichTextEditor::isFocused() const {
    return m_isFocused;
}

void RichTextEditor::setFocused(bool focused) {
    const quint64 request = ++m_focusRequest;
    if (!focused) {
        if (m_textView->hasFocus())
            m_textView->clearFocus();
        return;
    }
    QPointer<RichTextView> view = m_textView;
    // The keys typed meanwhile are for the editor that takes the keyboard here.
    QTimer::singleShot(0, this, [this, view, request, hold = KeyboardHold(window()->windowHandle())] {
        // Answered already: the text took the keyboard since (handed over to it while keys typed right
        // after opening it were still queued, and those may have moved it on: Escape, Tab), or a later
        // call asked otherwise.
        if (!view || request != m_focusRequest || view->hasFocus())
            return;
        // One editor holds the focus in a window: never take it from another editor that has it, nor
        // from this editor's own find bar.
        if (QWidget* current = view->window()->focusWidget();
            (qobject_cast<RichTextView*>(current) && current != view) || (current && isAncestorOf(current)))
            return;
        view->setFocus(Qt::OtherFocusReason);
    });
}

void RichTextEditor::endEditing() {
    hideFormatting();
    if (m_textView->hasFocus())
        m_textView->clearFocus();
    else
        focusEnded();
}

void RichTextEditor::focusEnded() {
    QPointer<RichTextEditor> self = this;
    // The keys typed meanwhile act once the editing has ended (a closed composer no longer takes them).
    QTimer::singleShot(0, this, [self, hold = KeyboardHold(window()->windowHandle())] {
        if (!self || self->m_textView->hasFocus() || self->isShowingLinkSheet() ||
            self->m_textView->isShowingLimit() || !self->m_isFocused)
            return;
        // Between the text and its find bar the editing goes on.
        if (self->m_findBar && self->m_findBar->isAncestorOf(QApplication::focusWidget()))
            return;
        self->publishPendingChange();
        self->m_isFocused = false;
        self->hideFormatting();
        Q_EMIT self->focusedChanged(false);
        if (self->m_options.onEditingEnded)
            self->m_options.onEditingEnded();
    });
}

bool RichTextEditor::eventFilter(QObject* watched, QEvent* event) {
    if (m_findBar && watched == &m_findBar->field() && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        focusEnded();
    if (watched == m_textView->viewport() && event->type() == QEvent::Resize)
        m_caretCellLater.request();
    // QTextEdit scrolls to the caret when first shown, at whatever size it has then: the scroll from before
    // stands, and moves only as far as the caret's cell needs once the view has its size.
    if (watched == m_textView && event->type() == QEvent::Show) {
        if (!m_sidewaysBaseline)
            m_sidewaysBaseline = m_textView->horizontalScrollBar()->value();
        m_caretCellLater.request();
    }
    if (watched == m_textView && event->type() == QEvent::KeyPress && m_listMarkerPending &&
        m_textView->document()->isEmpty()) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        const bool typesText =
            !key->text().isEmpty() && key->text().front().isPrint() &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (typesText)
            restoreListMarker();
    }
    if (watched == m_textView) {
        if (event->type() == QEvent::FocusIn)
            ++m_focusRequest;
        if (event->type() == QEvent::FocusIn && !m_isFocused) {
            m_isFocused = true;
            // The caret was placed (where a click began the editing) before the editor took the keyboard: the
            // page shows it now, and follows while the editor settles into its height.
            QMetaObject::invokeMethod(this, &RichTextEditor::followCaret, Qt::QueuedConnection);
            Q_EMIT focusedChanged(true);
        } else if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason)
                focusEnded();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- The page follows the caret

void RichTextEditor::dropCellFill() {
    // In an empty table cell the caret takes the cell's own format, and with it the header row's fill: every
    // letter typed there would carry a background that the text does not have and that is gone once saved.
    // A letter has a background only where the text gives it one (a colour name of its own).
    QTextCharFormat format = m_textView->currentCharFormat();
    if (!format.hasProperty(QTextFormat::BackgroundBrush) ||
        format.hasProperty(DocumentConversion::backgroundNameProperty))
        return;
    format.clearBackground();
    m_textView->setCurrentCharFormat(format);
}

void RichTextEditor::followCaret() {
    if (!m_textView->hasFocus())
        return;
    // The page that scrolls this editor: the nearest scroll area around it. It also follows when the editor
    // grows (a new line made it taller), which happens a few event-loop turns after the keystroke, until the
    // person scrolls the page: its range changes too as the rows coming into view are measured, and the page
    // then goes where the person scrolls it.
    QScrollArea* page = enclosingPage();
    if (!page)
        return;
    if (m_followedPage != page) {
        m_followedPage = page;
        connect(page->verticalScrollBar(), &QScrollBar::rangeChanged, this, &RichTextEditor::followGrowth,
                Qt::UniqueConnection);
        connect(page->verticalScrollBar(), &QScrollBar::actionTriggered, this,
                &RichTextEditor::stopFollowingGrowth, Qt::UniqueConnection);
    }
    m_followsGrowth = true;
    const QRect caret = m_textView->cursorRect();
    const QPoint center = m_textView->viewport()->mapTo(page->widget(), caret.center());
    page->ensureVisible(center.x(), center.y(), 8, caret.height() / 2 + 8);
}

std::pair<int, int> RichTextEditor::caretSpan() const {
    const int scrollX = m_textView->horizontalScrollBar()->value();
    const QRect caret = m_textView->cursorRect();
    std::pair<int, int> span{caret.left() + scrollX, caret.right() + 1 + scrollX};
    if (!inTableCell())
        return span;
    ensureFresh();
    const auto cell = TableEditing::currentCell(m_reader.text(), selectedRange());
    if (!cell || !cell->table)
        return span;
    for (const auto& shown : cellGeometry(cell->table.get())) {
        if (shown.row == cell->startingRow && shown.column == cell->startingColumn) {
            const QRect rect = shown.rect.toAlignedRect();
            // The first column with the row handles before it.
            const int left = shown.column == 0 ? 0 : rect.left() + scrollX;
            return {left, rect.right() + 1 + scrollX};
        }
    }
    return span;
}

void RichTextEditor::showCaretCell() {
    // Not shown yet, the view has no size of its own: its resize once shown asks again.
    if (!m_textView->isVisible())
        return;
    QScrollBar* bar = m_textView->horizontalScrollBar();
    const std::optional<int> baseline = std::exchange(m_sidewaysBaseline, std::nullopt);
    if (bar->maximum() <= 0)
        return;
    const auto [left, right] = caretSpan();
    const int width = m_textView->viewport()->width();
    int value = baseline.value_or(bar->value());
    if (right > value + width)
        value = right - width;
    if (left < value)
        value = left;
    bar->setValue(value);
}

void RichTextEditor::followGrowth() {
    if (m_followsGrowth)
        followCaret();
}

void RichTextEditor::stopFollowingGrowth() {
    m_followsGrowth = false;
}

bool RichTextEditor::scrollPage(bool down) {
    // The editor is as tall as its text and never scrolls itself: the Page keys scroll the list it stands
    // in, as the wheel does, and leave the caret and the editing where they are.
    QScrollArea* page = enclosingPage();
    if (!page)
        return false;
    page->verticalScrollBar()->triggerAction(down ? QAbstractSlider::SliderPageStepAdd
                                                  : QAbstractSlider::SliderPageStepSub);
    return true;
}

QScrollArea* RichTextEditor::enclosingPage() const {
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* page = qobject_cast<QScrollArea*>(up))
            return page->widget() && page->widget()->isAncestorOf(this) ? page : nullptr;
    }
    return nullptr;
}

void RichTextEditor::placeFindBar() {
    if (!isShowingFind())
        return;
    // The bar keeps its place above the text while the editor's top is in view, and stays at the top of
    // the page's view while the page shows a part further down: it never leaves the screen with the text.
    int top = m_layout->contentsRect().top();
    if (const QScrollArea* page = enclosingPage()) {
        const int visibleTop = mapFrom(page->viewport(), QPoint(0, 0)).y();
        top = std::max(top, std::min(visibleTop, height() - m_findBar->height()));
    }
    if (m_findBar->y() != top)
        m_findBar->move(m_findBar->x(), top);
    m_findBar->raise();
}

QScrollBar* RichTextEditor::sidewaysBar() const {
    return m_sidewaysBar->isHidden() ? nullptr : m_sidewaysBar;
}

void RichTextEditor::placeSidewaysBar() {
    if (m_sidewaysBar->maximum() <= 0 || m_textView->lineWrapMode() != QTextEdit::FixedPixelWidth) {
        m_sidewaysBar->hide();
        return;
    }
    const QRect text = m_textView->geometry();
    const int height = m_sidewaysBar->sizeHint().height();
    int top = text.bottom() + 1 - height;
    if (QScrollArea* page = enclosingPage()) {
        if (m_pageForSidewaysBar != page) {
            m_pageForSidewaysBar = page;
            connect(page->verticalScrollBar(), &QScrollBar::valueChanged, this,
                    &RichTextEditor::placeSidewaysBar, Qt::UniqueConnection);
        }
        const int visibleBottom = mapFrom(page->viewport(), QPoint(0, page->viewport()->height())).y();
        top = std::max(text.top(), std::min(top, visibleBottom - height));
    }
    m_sidewaysBar->setGeometry(text.left(), top, text.width(), height);
    m_sidewaysBar->show();
    m_sidewaysBar->raise();
}

void RichTextEditor::showCurrentMatch() {
    const std::optional<TextRange> match = m_findBar ? m_findBar->currentMatch() : std::nullopt;
    QScrollArea* page = enclosingPage();
    if (!match || !page || !isShowingFind())
        return;
    // The page shows the match below the bar that stays at its top.
    QTextCursor cursor(m_textView->document());
    cursor.setPosition(int(match->location));
    const QRect shown = m_textView->cursorRect(cursor);
    const QPoint center = m_textView->viewport()->mapTo(page->widget(), shown.center());
    page->ensureVisible(center.x(), center.y(), 8, shown.height() / 2 + m_findBar->height() + 8);
    placeFindBar();
}

// ---- Find

bool RichTextEditor::isShowingFind() const {
    return m_findBar && !m_findBar->isHidden();
}

void RichTextEditor::find(int step) {
    if (step == 0 || !isShowingFind())
        showFind();
    else
        m_findBar->step(step);
}

void RichTextEditor::showFind() {
    if (!m_findBar) {
        m_findBar = new EditorFindBar(*m_textView, this);
        m_findBar->hide();
        m_findBar->onClose = [this] { hideFind(); };
        m_findBar->onMatchesShown = [this] { showCurrentMatch(); };
        m_findBar->field().installEventFilter(this);
        // Drawn over the text while it stays at the top of the page's view.
        m_findBar->setAutoFillBackground(true);
        m_layout->insertWidget(0, m_findBar);
    }
    if (QScrollArea* page = enclosingPage()) {
        connect(page->verticalScrollBar(), &QScrollBar::valueChanged, this, &RichTextEditor::placeFindBar,
                Qt::UniqueConnection);
        // The bar's own room moves the text down a few turns later: the match is shown again then.
        connect(page->verticalScrollBar(), &QScrollBar::rangeChanged, this, &RichTextEditor::showCurrentMatch,
                Qt::UniqueConnection);
    }
    // A selection within one line is what a person wants to find.
    const QTextCursor cursor = m_textView->textCursor();
    const QString selected = cursor.selectedText();
    const bool oneLine =
        !selected.contains(QChar::ParagraphSeparator) && !selected.contains(QChar::LineSeparator);
    const bool wasHidden = m_findBar->isHidden();
    hideFormatting();
    m_findBar->show();
    m_findBar->begin(oneLine ? selected : QString());
    m_findBar->refresh();
    if (wasHidden) {
        m_heightCache.revision = -1;
        updateGeometry();
    }
    placeFindBar();
}

void RichTextEditor::hideFind() {
    if (!isShowingFind())
        return;
    const std::optional<TextRange> match = m_findBar->currentMatch();
    m_findBar->hide();
    m_findBar->clearMatches();
    m_heightCache.revision = -1;
    updateGeometry();
    m_textView->setFocus(Qt::OtherFocusReason);
    if (match) {
        QTextCursor cursor(m_textView->document());
        cursor.setPosition(int(match->location));
        cursor.setPosition(int(rangeEnd(*match)), QTextCursor::KeepAnchor);
        m_textView->setTextCursor(cursor);
    }
}

// ---- The formatting panel and the link sheet

void RichTextEditor::updateSelectionFollowUp() {
    m_selectionFollowUpLater.request();
}

void RichTextEditor::followSelection() {
    const QTextCursor cursor = m_textView->textCursor();
    if (!cursor.hasSelection() && cursor.currentTable()) {
        // The caret in a cell types at the body size, whatever heading font it came from.
        QTextCharFormat format = m_textView->currentCharFormat();
        if (format.hasProperty(QTextFormat::FontPointSize) &&
            DocumentConversion::characterAttributes(format).font->pointSize != systemFontSize) {
            DocumentConversion::setPointSize(format, systemFontSize, appearance());
            m_textView->setCurrentCharFormat(format);
        }
    }
    showFormatting();
    scheduleTableControlsUpdate();
}

FormattingPanel* RichTextEditor::formattingPanel() const {
    return m_panel;
}

void RichTextEditor::showFormatting() {
    const QTextCursor cursor = m_textView->textCursor();
    // The caret alone shows no panel: a keystroke need not read the text for it.
    if (!cursor.hasSelection() || !m_textView->window() || !m_textView->hasFocus() ||
        !m_options.allowsFormatting) {
        hideFormatting();
        return;
    }
    ensureFresh();
    if (CodeSyntax::isBlock(m_reader.text()) || typingAttributes().codeBlock) {
        hideFormatting();
        return;
    }
    QTextCursor start(m_textView->document());
    start.setPosition(cursor.selectionStart());
    const QRect line = m_textView->cursorRect(start);
    if (!m_textView->viewport()->rect().intersects(line)) {
        hideFormatting();
        return;
    }
    if (!m_panel) {
        m_panel = new FormattingPanel(m_textView->window());
        m_panel->onAction = [self = QPointer<RichTextEditor>(this)](const RichTextAction& action) {
            if (self)
                self->apply(action);
        };
        m_panel->onLink = [self = QPointer<RichTextEditor>(this)] {
            if (!self)
                return;
            self->hideFormatting();
            self->showLinkSheet();
        };
    }
    const QRect global(m_textView->viewport()->mapToGlobal(line.topLeft()), line.size());
    m_panel->placeAbove(global);
}

void RichTextEditor::hideFormatting() {
    if (m_panel) {
        m_panel->hide();
        m_panel->deleteLater();
        m_panel = nullptr;
    }
}

void RichTextEditor::showLinkSheet() {
    if (m_linkSheet)
        return;
    m_linkSheet = new InsertLinkDialog(window());
    connect(m_linkSheet, &InsertLinkDialog::linkChosen, this, [this](const QUrl& url) {
        apply(RichTextCommand{QUuid::createUuid(),
                              RichTextAction{.kind = RichTextAction::Kind::link, .url = url}});
    });
    connect(m_linkSheet, &QDialog::finished, this, [this] {
        if (m_linkSheet)
            m_linkSheet->deleteLater();
        m_linkSheet = nullptr;
        setFocused(true);
    });
    m_linkSheet->open();
}

bool RichTextEditor::isShowingLinkSheet() const {
    return m_linkSheet != nullptr;
}

QTextEdit& RichTextEditor::textView() {
    return *m_textView;
}

} // namespace varnik
