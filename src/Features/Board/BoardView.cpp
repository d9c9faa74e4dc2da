/*
 * Builds a board's page and keeps it in step with the store. In one direction, read() copies the
 * board into a Values snapshot and refresh() updates the widgets when that snapshot differs from
 * m_values. In the other, a handler asks the window's open editors to commit, lets withBoard()
 * look the board up afresh and run the change, and passes a failed Status to report(). Renaming
 * swaps the name button for the name field while m_isRenaming is set, and m_isShowingError keeps a
 * rename from being finished again while an alert is open.
 */
#include "Features/Board/BoardView.h"

#include "AppState/StoreHub.h"
#include "AppState/WindowNavigator.h"
#include "Features/Board/BoardAppearancePopover.h"
#include "Features/Board/BoardDeletionDialog.h"
#include "Features/Board/BoardErrorDialog.h"
#include "Features/Common/AlertDialog.h"
#include "Features/Common/BoardRecords.h"
#include "Features/Common/BoardSymbols.h"
#include "Features/Common/SymbolView.h"
#include "Features/Common/TrailingEdgeMenu.h"
#include "Features/Editor/EditorCommitView.h"
#include "Models/Board.h"
#include "Persistence/ModelContext.h"
#include "Services/BoardService.h"
#include "Services/UserFacingError.h"
#include "Shared/BoardNameLimit.h"
#include "Shared/DisplayText.h"
#include "Shared/EntryServiceError.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace varnik {

namespace {

// Scales the widget's own font, so a 9 pt base gives an 18 pt header.
QFont headerFont(const QFont& base) {
    QFont font = base;
    font.setPointSizeF(font.pointSizeF() * 2);
    font.setWeight(QFont::DemiBold);
    return font;
}

// The rename field: Escape cancels, losing the focus finishes.
class BoardNameField final : public QLineEdit {
public:
    // Both callbacks are called without a check, so neither may be empty.
    BoardNameField(std::function<void()> onCancel, std::function<void()> onFocusLost, QWidget* parent)
        : QLineEdit(parent)
        , m_onCancel(std::move(onCancel))
        , m_onFocusLost(std::move(onFocusLost)) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Only a bare Escape cancels. Returning without the base call leaves the event accepted,
        // so the key does not travel on to the parent widgets.
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            m_onCancel();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override {
        QLineEdit::focusOutEvent(event);
        // A popup such as the field's own context menu, or a switch to another window, takes the
        // focus only for a while. Finishing then would close the field in the middle of an edit.
        if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
            m_onFocusLost();
    }

private:
    std::function<void()> m_onCancel;
    std::function<void()> m_onFocusLost;
};

// The board's name in the header: the whole name where it fits, else elided at its end, so a long name
// never makes the page wider than its window.
class BoardNameButton final : public QPushButton {
public:
    using QPushButton::QPushButton;

    // The smaller of the two widths wins: a name 300 px wide may be squeezed to the width of "M…",
    // while a name narrower than that keeps its own width as the minimum.
    QSize minimumSizeHint() const override {
        const QSize hint = QPushButton::minimumSizeHint();
        return {std::min(hint.width(), fontMetrics().horizontalAdvance(QStringLiteral("M\u2026"))),
                hint.height()};
    }

protected:
    // Draws the text alone, without the style's button. The same flags serve measuring and
    // drawing: with TextShowMnemonic the "&&" that refresh() puts in the text counts and shows as
    // one '&'.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, width(), flags);
        style()->drawItemText(&painter, rect(), flags, palette(), isEnabled(), shown, QPalette::ButtonText);
    }
};

} // namespace

BoardView::BoardView(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options)) {
    setObjectName(QStringLiteral("boardView"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(16);

    auto* header = new QHBoxLayout();
    header->setContentsMargins(26, 12, 32, 0);
    header->setSpacing(8);
    const QFont font = headerFont(this->font());

    m_iconButton = new QToolButton(this);
    m_iconButton->setObjectName(QStringLiteral("boardIconButton"));
    m_iconButton->setAutoRaise(true);
    m_iconButton->setIconSize(QSize(26, 26));
    m_iconButton->setAccessibleName(tr("Change Board Icon and Color"));
    m_iconButton->setToolTip(tr("Change board icon and color"));
    connect(m_iconButton, &QToolButton::clicked, this, &BoardView::chooseAppearance);
    header->addWidget(m_iconButton);

    m_nameButton = new BoardNameButton(this);
    m_nameButton->setObjectName(QStringLiteral("boardNameButton"));
    m_nameButton->setFlat(true);
    m_nameButton->setFont(font);
    m_nameButton->setToolTip(tr("Click to rename board"));
    // A click leaves the focus where it was, so an open editor does not lose it before
    // beginRenaming() has asked the editors to commit.
    m_nameButton->setFocusPolicy(Qt::NoFocus);
    m_nameButton->setStyleSheet(
        QStringLiteral("QPushButton { border: none; text-align: left; padding: 0px; }"));
    // Preferred lets the layout shrink the button below its size hint, down to minimumSizeHint(),
    // and paintEvent() then elides the name.
    m_nameButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(m_nameButton, &QPushButton::clicked, this, &BoardView::beginRenaming);
    header->addWidget(m_nameButton);

    m_nameField = new BoardNameField([this] { cancelRenaming(); }, [this] { finishRenaming(); }, this);
    m_nameField->setObjectName(QStringLiteral("boardNameField"));
    m_nameField->setPlaceholderText(tr("Board name"));
    m_nameField->setAccessibleName(tr("Board name"));
    m_nameField->setMaxLength(int(BoardNameLimit::maximumLength)); // the bound a backup's names are held to
    m_nameField->setFont(font);
    m_nameField->setMinimumWidth(160);
    m_nameField->setMaximumWidth(480);
    m_nameField->setFrame(false);
    m_nameField->setStyleSheet(
        QStringLiteral("QLineEdit { border: none; border-bottom: 1px solid palette(highlight); "
                       "background: transparent; }"));
    // The field and the button stand side by side in the header, and just one of them is visible
    // at a time.
    m_nameField->hide();
    connect(m_nameField, &QLineEdit::returnPressed, this, &BoardView::finishRenaming);
    header->addWidget(m_nameField);
    // Takes part in the window's commit of open editors while the name is edited, and a click anywhere
    // outside the field finishes the rename.
    m_nameCommit = new EditorCommitView(m_nameField);
    m_nameCommit->commit = [this] { finishRenaming(); };
    // A failed save leaves m_isRenaming set, so after commit this still answers no and the window
    // stays with the open field.
    m_nameCommit->canLeave = [this] { return !m_isRenaming; };
    m_nameCommit->setEndsEditingOnOutsideClick(true);
    m_nameCommit->hide();
    header->addStretch(1);

    m_optionsButton = new QToolButton(this);
    m_optionsButton->setObjectName(QStringLiteral("boardOptionsButton"));
    m_optionsButton->setAccessibleName(tr("Board options"));
    m_optionsButton->setToolTip(tr("Board options"));
    m_optionsButton->setAutoRaise(true);
    m_optionsButton->setIconSize(QSize(20, 20));
    m_optionsButton->setPopupMode(QToolButton::InstantPopup);
    m_optionsButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    auto* menu = new TrailingEdgeMenu(*m_optionsButton);
    m_archiveAction = menu->addAction(tr("Archive"));
    m_archiveAction->setObjectName(QStringLiteral("archiveBoard"));
    // One action serves both directions: it asks for the opposite of the state last read, and
    // refresh() gives it the matching text.
    connect(m_archiveAction, &QAction::triggered, this, [this] { setArchived(!m_values.isArchived); });
    menu->addSeparator();
    // This red is fixed, unlike the colours in showIcons(), so a palette change need not draw the
    // symbol again.
    QAction* remove =
        menu->addAction(BoardSymbols::icon(QStringLiteral("trash"), QColor(255, 59, 48)), tr("Delete"));
    remove->setObjectName(QStringLiteral("deleteBoard"));
    connect(remove, &QAction::triggered, this, &BoardView::confirmDelete);
    m_optionsButton->setMenu(menu);
    header->addWidget(m_optionsButton);
    page->addLayout(header);

    // "Archived board" after its symbol, both in the secondary colour.
    m_archivedNoteRow = new QWidget(this);
    auto* noteLayout = new QHBoxLayout(m_archivedNoteRow);
    noteLayout->setContentsMargins(32, 0, 32, 0);
    noteLayout->setSpacing(6);
    noteLayout->addWidget(new SymbolView(
        {.name = QStringLiteral("archivebox"), .colorRole = QPalette::PlaceholderText}, m_archivedNoteRow));
    m_archivedNote = new QLabel(m_archivedNoteRow);
    m_archivedNote->setObjectName(QStringLiteral("archivedNote"));
    m_archivedNote->setTextFormat(Qt::PlainText);
    m_archivedNote->setText(tr("Archived board"));
    m_archivedNote->setForegroundRole(QPalette::PlaceholderText);
    noteLayout->addWidget(m_archivedNote, 1);
    page->addWidget(m_archivedNoteRow);

    m_content = new BoardContentView(m_options, this);
    page->addWidget(m_content, 1);

    // Comes after all widgets are built, because refresh() writes to them without null checks.
    m_options.store.refreshOncePerTurn(this, [this] { refresh(); });
    m_values.exists = true; // so the first read is applied
    // A missing board differs from these values in `exists`, and a present one in its name, since
    // an ordinary name is not a lone control character. Either way refresh() gets past its
    // comparison.
    m_values.name = QStringLiteral("\x01");
    refresh();
}

BoardView::~BoardView() = default;

// Without a context or a board the result is a default Values, with `exists` false and an empty
// name. The board pointer is not kept beyond this call.
BoardView::Values BoardView::read() const {
    Values values;
    ModelContext* context = m_options.store.contextPointer();
    const Board* board = context ? BoardRecords::board(*context, m_options.boardID) : nullptr;
    if (!board)
        return values;
    values.exists = true;
    values.name = board->name();
    values.isArchived = board->isArchived();
    // Either mark is enough to protect a board, and refresh() then hides the whole options button,
    // and with it Archive and Delete.
    values.isProtected = board->isSystem() || board->systemIdentifier().has_value();
    values.icon = board->icon();
    values.iconColor = board->iconColor();
    values.iconSystemName = board->iconSystemName();
    return values;
}

void BoardView::refresh() {
    const Values values = read();
    if (values == m_values)
        return;
    // Stored before showIcons() runs, which takes its icon, colour and archived state from
    // m_values.
    m_values = values;
    // The shortened form is for display only. m_values keeps the full name, which renaming starts
    // from and compares with.
    const QString shown = DisplayText::bounded(values.name);
    // A button reads a single '&' as a mnemonic mark, so "R&D" is set as "R&&D". The accessible
    // name and the window title take the text undoubled.
    m_nameButton->setText(QString(shown).replace(u'&', QStringLiteral("&&")));
    m_nameButton->setAccessibleName(tr("Rename %1").arg(shown));
    setWindowTitle(shown);
    showIcons();
    m_optionsButton->setVisible(values.exists && !values.isProtected);
    m_archiveAction->setText(values.isArchived ? tr("Restore Board") : tr("Archive"));
    m_archivedNoteRow->setVisible(values.isArchived);
    // A popover that has been created follows changes made elsewhere while it is open.
    if (m_popover)
        m_popover->setBoard(values.icon, values.iconColor, values.iconSystemName);
}

void BoardView::showIcons() {
    const QColor tint = BoardSymbols::iconTint(m_values.iconColor, palette().color(QPalette::Highlight));
    m_iconButton->setIcon(BoardSymbols::icon(m_values.iconSystemName, tint));
    m_optionsButton->setIcon(
        BoardSymbols::icon(QStringLiteral("ellipsis.circle"), palette().color(QPalette::WindowText)));
    m_archiveAction->setIcon(BoardSymbols::icon(m_values.isArchived ? QStringLiteral("arrow.uturn.backward")
                                                                    : QStringLiteral("archivebox"),
                                                palette().color(QPalette::WindowText)));
}

void BoardView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The symbols are drawn in the palette's colours: a switch between light and dark draws them again.
    if (event->type() == QEvent::PaletteChange && m_archiveAction)
        showIcons();
}

// The board is looked up for each change instead of being remembered, so one deleted in the
// meantime gives an error and not a stale pointer. The change's own Status is returned as it is.
Status BoardView::withBoard(const std::function<Status(const BoardService&, Board&)>& change) const {
    ModelContext* context = m_options.store.contextPointer();
    Board* board = context ? BoardRecords::board(*context, m_options.boardID) : nullptr;
    if (!board)
        return EntryServiceError::entryUnavailable;
    return change(BoardService{*context}, *board);
}

bool BoardView::commitEditors() const {
    // Without a navigator there are no window editors to ask, and the change may go ahead.
    return !m_options.windows || m_options.windows->commitEditors(WindowNavigator::Editors::all);
}

void BoardView::report(const Status& status) {
    // A failure that arrives while an alert is open is dropped, so alerts do not pile up.
    if (status || m_isShowingError)
        return;
    // Set before the alert opens: the alert can take the focus from the name field, and
    // finishRenaming() must then return instead of trying the same save again.
    m_isShowingError = true;
    AlertDialog* dialog = BoardErrorDialog::open(UserFacingError::message(status.error()), this);
    connect(dialog, &QDialog::finished, this, [this] {
        // Cleared before the focus goes back, so the next Return or focus loss can save again.
        m_isShowingError = false;
        // Back to the field for a correction or for Escape.
        if (m_isRenaming)
            m_nameField->setFocus(Qt::OtherFocusReason);
    });
}

void BoardView::beginRenaming() {
    if (!commitEditors())
        return;
    // Taken from m_values and not from the button, whose text may be shortened and has its '&'
    // doubled.
    m_nameField->setText(m_values.name);
    m_isRenaming = true;
    m_nameButton->hide();
    m_nameField->show();
    m_nameField->setFocus(Qt::MouseFocusReason);
    // With everything selected, typing replaces the old name at once.
    m_nameField->selectAll();
}

void BoardView::finishRenaming() {
    // Return, a lost focus, an outside click and the window's commit can all end up here for the
    // same edit. Once one of them has finished it, the others stop at this line.
    if (!m_isRenaming || m_isShowingError)
        return;
    const QString typed = m_nameField->text();
    // Trimming only decides whether there is something to save: " Plans " typed over "Plans" ends
    // the rename without a change. A differing text goes to the service as typed, and an emptied
    // field counts as differing from "Plans".
    if (typed.trimmed() != m_values.name) {
        const Status renamed = withBoard([&](const BoardService& boards, Board& board) {
            return boards.renameBoard(board, typed, now());
        });
        if (!renamed) {
            // Returning here keeps m_isRenaming set and the field visible with the typed text,
            // ready for a correction.
            report(renamed);
            return;
        }
        // Read at once instead of waiting for the store's notice, so the button does not reappear
        // with the old name.
        refresh();
    }
    // Cleared before the field is hidden: hiding it takes its focus away, which calls
    // finishRenaming() again, and that call must find nothing left to do.
    m_isRenaming = false;
    m_nameField->hide();
    m_nameButton->show();
}

void BoardView::cancelRenaming() {
    // As in finishRenaming(), the flag goes first. Otherwise the focus lost by hiding the field
    // would save the very text being cancelled.
    m_isRenaming = false;
    m_nameField->setText(m_values.name);
    m_nameField->hide();
    m_nameButton->show();
}

void BoardView::chooseAppearance() {
    // Created on first use and then reused. The QPointer turns null if the popover is destroyed,
    // and the next call makes a new one.
    if (!m_popover) {
        m_popover = new BoardAppearancePopover(
            {.onSelectIcon = [this](std::optional<QString> icon) { setIcon(icon); },
             .onSelectColor = [this](std::optional<QString> color) { setIconColor(color); }},
            this);
    }
    // Given on each opening, since a popover just created has not been through refresh().
    m_popover->setBoard(m_values.icon, m_values.iconColor, m_values.iconSystemName);
    m_popover->popup(*m_iconButton);
}

// Only asks for the change. The button is redrawn when the store's notice leads to refresh(), and
// an empty optional is passed to the service unchanged.
void BoardView::setIcon(const std::optional<QString>& icon) {
    if (!commitEditors())
        return;
    report(withBoard(
        [&](const BoardService& boards, Board& board) { return boards.setIcon(icon, board, now()); }));
}

void BoardView::setIconColor(const std::optional<QString>& color) {
    if (!commitEditors())
        return;
    report(withBoard(
        [&](const BoardService& boards, Board& board) { return boards.setIconColor(color, board, now()); }));
}

void BoardView::setArchived(bool archived) {
    if (!commitEditors())
        return;
    const Status changed = withBoard(
        [&](const BoardService& boards, Board& board) { return boards.setArchived(archived, board, now()); });
    if (!changed) {
        report(changed);
        return;
    }
    // Reached only after a successful change. Archiving leads on to the archived boards, while
    // restoring stays on this page.
    if (archived && m_options.windows)
        m_options.windows->navigate(SidebarSelection::archived());
}

void BoardView::confirmDelete() {
    if (!commitEditors())
        return;
    ModelContext* context = m_options.store.contextPointer();
    const Board* board = context ? BoardRecords::board(*context, m_options.boardID) : nullptr;
    if (!board)
        return;
    // The answer comes after this function has returned, and the view may be gone by then, so the
    // callback holds a guarded pointer.
    BoardDeletionDialog::open(this, board->deletionMessage(), [view = QPointer(this)] {
        if (view)
            view->deleteBoard();
    });
}

void BoardView::deleteBoard() {
    // Asked a second time, because an editor may have been opened since confirmDelete().
    // withBoard() likewise finds the board again and reports an error if it has gone.
    if (!commitEditors())
        return;
    report(withBoard([&](const BoardService& boards, Board& board) { return boards.deleteBoard(board); }));
}

} // namespace varnik
