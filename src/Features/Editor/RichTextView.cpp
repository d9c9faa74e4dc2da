#include "Features/Editor/RichTextView.h"

#include "Features/Common/BoardSymbols.h"
#include "Features/Common/ContentLimitDialog.h"
#include "Features/Editor/DocumentConversion.h"
#include "Features/Editor/TableControlsView.h"
#include "RichText/HeadingLevel.h"
#include "RichText/RichTextSerializer.h"
#include "Shared/EntryContentLimit.h"
#include "Shared/Translate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDesktopServices>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <limits>

#include <optional>

namespace varnik {

namespace {

bool isReturn(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

constexpr Qt::KeyboardModifiers commandModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

bool isUndoKey(const QKeyEvent* event) {
    const auto modifiers = event->modifiers() & (commandModifiers | Qt::ShiftModifier);
    return event->key() == Qt::Key_Z &&
           (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier));
}

bool isFormattingKey(const QKeyEvent* event) {
    return (event->modifiers() & (commandModifiers | Qt::ShiftModifier)) == Qt::ControlModifier &&
           (event->key() == Qt::Key_B || event->key() == Qt::Key_I || event->key() == Qt::Key_U);
}

// The RTF type a clipboard or drop offers, if any.
std::optional<QString> rtfFormat(const QMimeData& source) {
    for (const QString& type : {QStringLiteral("text/rtf"), QStringLiteral("application/rtf")}) {
        if (source.hasFormat(type))
            return type;
    }
    return std::nullopt;
}

// Ctrl+F: 0; F3: 1; Shift+F3: -1; none for other keys.
std::optional<int> findStep(const QKeyEvent& event) {
    const auto modifiers = event.modifiers() & (commandModifiers | Qt::ShiftModifier);
    if (event.key() == Qt::Key_F && modifiers == Qt::ControlModifier)
        return 0;
    if (event.key() == Qt::Key_F3 && (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier))
        return modifiers == Qt::ShiftModifier ? -1 : 1;
    return std::nullopt;
}

} // namespace

RichTextView::RichTextView(QWidget* parent)
    : QTextEdit(parent) {
    setAcceptRichText(true);
    setTabChangesFocus(false);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setLineWrapMode(QTextEdit::WidgetWidth);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_InputMethodEnabled);
    // Qt repaints an edited paragraph down to the next paragraph that kept its place, so a table right after
    // it is drawn again on every keystroke though nothing in it moved (and one right before it, too). The
    // view answers the layout's repaint requests itself, as QTextEdit does, and leaves such tables out.
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    disconnect(layout, &QAbstractTextDocumentLayout::update, nullptr, nullptr);
    connect(layout, &QAbstractTextDocumentLayout::update, this, &RichTextView::repaintContents);
    // Between these two signals the document lays the change out and asks for the repaint.
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int from, int, int added) { m_changedPositions = std::make_pair(from, from + added); });
    connect(document(), &QTextDocument::contentsChanged, this, [this] { m_changedPositions.reset(); });
}

RichTextView::~RichTextView() = default;

namespace {

// A paragraph of the root frame that Qt lays out where the flow puts it: not one it tucks into the border of
// the table before it (empty, or starting with a line separator).
bool isPlacedInFlow(const QTextBlock& block) {
    return block.isValid() && block.length() > 1 && block.text().front() != QChar::LineSeparator &&
           block.document()->frameAt(block.position()) == block.document()->rootFrame();
}

} // namespace

void RichTextView::repaintContents(const QRectF& rect) {
    const std::optional<std::pair<int, int>> changed = std::exchange(m_changedPositions, std::nullopt);
    if (!rect.isValid()) {
        viewport()->update();
        return;
    }
    QRectF area = rect;
    if (changed) {
        // A table the change did not write into keeps its look where it stays. Everything before the change
        // stays; after it, Qt ends the rectangle at the first paragraph that kept its place, and a table
        // before that paragraph stayed too. Only the tables' edges of the rectangle are cut: the paint event
        // draws all of the rectangle that bounds what was asked for.
        const auto [from, to] = *changed;
        const QTextDocument* document = this->document();
        for (QTextFrame* table : document->rootFrame()->childFrames()) {
            if (!qobject_cast<QTextTable*>(table))
                continue;
            // The first paragraph with text after the table: empty ones draw nothing. Before the change, only
            // those that end before it are passed over.
            const int limit = table->lastPosition() < from ? from : std::numeric_limits<int>::max();
            QTextBlock next = document->findBlock(table->lastPosition() + 1);
            while (next.isValid() && next.length() <= 1 && next.position() + next.length() <= limit &&
                   document->frameAt(next.position()) == document->rootFrame())
                next = next.next();
            if (table->lastPosition() < from) {
                if (isPlacedInFlow(next))
                    area.setTop(std::max(area.top(), next.layout()->position().y()));
            } else if (table->firstPosition() - 1 > to) {
                const QTextBlock previous = document->findBlock(table->firstPosition() - 1);
                if (!isPlacedInFlow(next) || area.bottom() > next.layout()->position().y() + 0.5 ||
                    document->frameAt(previous.position()) != document->rootFrame())
                    continue;
                const QTextLayout* layout = previous.layout();
                const double end =
                    layout->position().y() + (previous.length() > 1 ? layout->boundingRect().bottom() : 0);
                area.setBottom(std::min(area.bottom(), end));
            }
        }
    }
    // As QTextEdit repaints its contents.
    const int x = isRightToLeft() ? horizontalScrollBar()->maximum() - horizontalScrollBar()->value()
                                  : horizontalScrollBar()->value();
    const int y = verticalScrollBar()->value();
    const QRectF visible(x, y, viewport()->width(), viewport()->height());
    QRect dirty = area.intersected(visible).toAlignedRect();
    if (dirty.isEmpty())
        return;
    dirty.translate(-x, -y);
    viewport()->update(dirty);
}

void RichTextView::showContentLimit() {
    if (m_isShowingLimit)
        return;
    QWidget* host = window();
    if (!host || !isVisible()) {
        QApplication::beep();
        return;
    }
    m_isShowingLimit = true;
    ContentLimitDialog::show(*host, [view = QPointer<RichTextView>(this)] {
        if (!view)
            return;
        view->m_isShowingLimit = false;
        if (view->hooks.onContentLimitClosed)
            view->hooks.onContentLimitClosed();
    });
}

bool RichTextView::insertIfAllowed(const QString& text) {
    const QTextCursor cursor = textCursor();
    if (hooks.allowsReplacing &&
        !hooks.allowsReplacing(cursor.selectionStart(), cursor.selectionEnd(), text)) {
        showContentLimit();
        return false;
    }
    return true;
}

void RichTextView::clearHandleSelection() {
    if (m_tableControls)
        m_tableControls->clearSelectedAxis();
}

bool RichTextView::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // Keys the editor answers itself are kept from the window's shortcuts while it has focus.
        auto* key = static_cast<QKeyEvent*>(event);
        if (isUndoKey(key) || key->key() == Qt::Key_Escape || (isFormattingKey(key) && allowsFormatting) ||
            (findStep(*key) && hooks.onFind) ||
            (isReturn(key) && (key->modifiers() & Qt::ControlModifier) &&
             ((hooks.inTableCell && hooks.inTableCell()) || (hooks.inCodeBlock && hooks.inCodeBlock())))) {
            event->accept();
            return true;
        }
    }
    return QTextEdit::event(event);
}

void RichTextView::keyPressEvent(QKeyEvent* event) {
    clearHandleSelection();
    if (isUndoKey(event) && !m_hasPreedit) {
        if (hooks.onUndo)
            hooks.onUndo(event->modifiers() & Qt::ShiftModifier);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        if (hooks.onEscape)
            hooks.onEscape();
        return;
    }
    if (const auto step = findStep(*event); step && hooks.onFind) {
        hooks.onFind(*step);
        return;
    }
    if ((event->key() == Qt::Key_PageDown || event->key() == Qt::Key_PageUp) &&
        !(event->modifiers() & ~Qt::KeypadModifier) && hooks.onPage &&
        hooks.onPage(event->key() == Qt::Key_PageDown))
        return;
    const bool inCell = hooks.inTableCell && hooks.inTableCell();
    const bool inCode = hooks.inCodeBlock && hooks.inCodeBlock();
    if (isReturn(event) && (event->modifiers() & Qt::ControlModifier) && !m_hasPreedit &&
        (inCell || inCode)) {
        if (hooks.onEscape)
            hooks.onEscape();
        return;
    }
    if (isFormattingKey(event) && allowsFormatting) {
        if (hooks.onFormattingShortcut) {
            const auto kind = event->key() == Qt::Key_B   ? RichTextAction::Kind::bold
                              : event->key() == Qt::Key_I ? RichTextAction::Kind::italic
                                                          : RichTextAction::Kind::underline;
            hooks.onFormattingShortcut(RichTextAction{.kind = kind});
        }
        return;
    }
    if (!m_hasPreedit && !(event->modifiers() & commandModifiers)) {
        if (event->text() == QStringLiteral("/") && document()->isEmpty() && hasChooseType && !inCode) {
            showBlockMenu();
            return;
        }
        if (isReturn(event)) {
            if (inCell || inCode) {
                // A new paragraph inside the cell, or a new line of the code.
                if (insertIfAllowed(QStringLiteral("\n")))
                    textCursor().insertBlock();
                return;
            }
            if (event->modifiers() & Qt::ShiftModifier) {
                if (insertIfAllowed(QString(QChar::LineSeparator)))
                    textCursor().insertText(QString(QChar::LineSeparator));
                return;
            }
            if (hooks.onSubmit && hooks.onSubmit())
                return;
            if (insertIfAllowed(QStringLiteral("\n")))
                QTextEdit::keyPressEvent(event);
            return;
        }
        if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
            const bool backwards = event->key() == Qt::Key_Backtab;
            if (inCell && hooks.onTab && hooks.onTab(backwards))
                return;
            if (inCell || backwards)
                return; // Shift+Tab never inserts; Tab in a cell was answered above
        }
    }
    const QString text = event->text();
    if (!text.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) &&
        text[0].isPrint()) {
        if (!insertIfAllowed(text))
            return;
    } else if (event->key() == Qt::Key_Tab && !insertIfAllowed(QStringLiteral("\t"))) {
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void RichTextView::inputMethodEvent(QInputMethodEvent* event) {
    if (!event->commitString().isEmpty() && !insertIfAllowed(event->commitString())) {
        QInputMethodEvent withoutCommit(event->preeditString(), event->attributes());
        m_hasPreedit = !event->preeditString().isEmpty();
        QTextEdit::inputMethodEvent(&withoutCommit);
        return;
    }
    m_hasPreedit = !event->preeditString().isEmpty();
    QTextEdit::inputMethodEvent(event);
}

bool RichTextView::canInsertFromMimeData(const QMimeData* source) const {
    return source && (source->hasText() || (allowsFormatting && (source->hasHtml() || rtfFormat(*source))));
}

void RichTextView::insertFromMimeData(const QMimeData* source) {
    if (!source)
        return;
    // Only plain text, HTML and RTF are taken; anything else (images, files, other formats) is ignored.
    const bool useHtml = allowsFormatting && source->hasHtml();
    const std::optional<QString> rtf = allowsFormatting && !useHtml ? rtfFormat(*source) : std::nullopt;
    const QString format = useHtml ? QStringLiteral("text/html") : rtf.value_or(QStringLiteral("text/plain"));
    if (!useHtml && !rtf && !source->hasText())
        return;
    if (source->data(format).size() > EntryContentLimit::maximumEncodedSize) {
        showContentLimit();
        return;
    }
    if (useHtml || rtf) {
        if (useHtml && hooks.onPasteHtml && hooks.onPasteHtml(source->html()))
            return;
        if (rtf && hooks.onPasteRtf && hooks.onPasteRtf(source->data(*rtf)))
            return;
        if (!source->hasText())
            return;
    }
    const QString text = source->text();
    if (text.isEmpty())
        return;
    if (!insertIfAllowed(text))
        return;
    textCursor().insertText(text);
    ensureCursorVisible();
}

QMimeData* RichTextView::createMimeDataFromSelection() const {
    auto* data = new QMimeData;
    data->setText(textCursor().selection().toPlainText());
    if (allowsFormatting) {
        // The editor draws table grids itself; other applications get them as the tables' borders.
        QTextDocument copy;
        QTextCursor(&copy).insertFragment(textCursor().selection());
        DocumentConversion::addTableBorders(copy, hooks.isDark && hooks.isDark());
        data->setHtml(QTextDocumentFragment(&copy).toHtml());
    }
    return data;
}

QVariant RichTextView::loadResource(int, const QUrl&) {
    // Text never loads images or files: pasted HTML may name local files or remote addresses.
    return {};
}

void RichTextView::mousePressEvent(QMouseEvent* event) {
    clearHandleSelection();
    m_pressPosition = event->position().toPoint();
    QTextEdit::mousePressEvent(event);
}

void RichTextView::mouseReleaseEvent(QMouseEvent* event) {
    QTextEdit::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton ||
        (event->position().toPoint() - m_pressPosition).manhattanLength() > 3 || textCursor().hasSelection())
        return;
    const QString link = anchorAt(event->position().toPoint());
    if (link.isEmpty())
        return;
    if (RichTextSerializer::canOpenLink(link))
        QDesktopServices::openUrl(QUrl(link));
    else
        QApplication::beep();
}

void RichTextView::paintEvent(QPaintEvent* event) {
    QTextEdit::paintEvent(event);
    if (hooks.onPaint)
        hooks.onPaint(event->rect());
}

void RichTextView::showBlockMenu() {
    if (!hasChooseType || !document()->isEmpty())
        return;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto choose = [this](EntryType type) {
        if (hooks.onChooseType)
            hooks.onChooseType(type);
    };
    const auto shortcut = [this](const RichTextAction& action) {
        if (hooks.onFormattingShortcut)
            hooks.onFormattingShortcut(action);
    };
    // Each item carries its symbol, as the insertion menu's items do.
    const QColor text = menu->palette().color(QPalette::WindowText);
    const auto symbol = [text](const char* name) {
        return BoardSymbols::icon(QString::fromLatin1(name), text);
    };
    menu->addAction(symbol("text.alignleft"), varnik::tr("Text"), this, [this, choose, shortcut] {
        if (allowsFormatting)
            shortcut(RichTextAction{.kind = RichTextAction::Kind::normalText});
        choose(EntryType::text);
    });
    menu->addAction(symbol("checkmark.circle"), varnik::tr("Todo"), this,
                    [choose] { choose(EntryType::todo); });
    if (allowsFormatting) {
        menu->addAction(symbol("tablecells"), varnik::tr("Table"), this,
                        [shortcut] { shortcut(RichTextAction::table(3, 3)); });
        menu->addAction(symbol("chevron.left.forwardslash.chevron.right"), varnik::tr("Code Block"), this,
                        [shortcut] { shortcut(RichTextAction::codeBlock()); });
        for (const HeadingLevel level : allHeadingLevels)
            menu->addAction(symbol("textformat.size.larger"), title(level), this,
                            [shortcut, level] { shortcut(RichTextAction::heading(level)); });
    }
    // Below the line, or above it where the screen ends before the menu does: every item in reach, no
    // scroll arrows.
    const int x = int(document()->documentMargin());
    const QPoint below = viewport()->mapToGlobal(QPoint(x, 28));
    const QPoint lineTop = viewport()->mapToGlobal(QPoint(x, cursorRect().top()));
    const QScreen* screen =
        QGuiApplication::screenAt(below) ? QGuiApplication::screenAt(below) : this->screen();
    const QRect room = screen->availableGeometry();
    const int height = menu->sizeHint().height();
    QPoint at = below;
    if (below.y() + height > room.bottom() + 1)
        at.setY(lineTop.y() - height >= room.top() ? lineTop.y() - height
                                                   : std::max(room.top(), room.bottom() + 1 - height));
    menu->popup(at);
}

} // namespace varnik
