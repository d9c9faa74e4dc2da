/*
 * Keeps the board selector, its menu and the entry list below in step with the store and the
 * stored choice of board. Store refreshes and changes of that choice both lead to reload, which
 * reads the active boards again, resolves the choice among them and then updates the menu and the
 * content. A pick in the menu only writes the preference; the change signal brings the new board
 * in. The selector, the menu and the content all read m_shown, so it must be settled before they
 * are updated.
 */
#include "Features/DesktopBoard/DesktopBoardView.h"

#include "AppState/AppPreferences.h"
#include "AppState/StoreHub.h"
#include "AppState/WindowNavigator.h"
#include "Features/Board/BoardErrorDialog.h"
#include "Features/Common/BoardSymbols.h"
#include "Features/Common/ElidedNameMenu.h"
#include "Features/Common/TrailingEdgeMenu.h"
#include "Features/DesktopBoard/DesktopBoardContentView.h"
#include "Models/Board.h"
#include "Services/BoardService.h"
#include "Services/UserFacingError.h"
#include "Shared/DisplayText.h"
#include "Shared/Timestamp.h"
#include "Shared/Translate.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace varnik {

namespace {

// The header's tint: the accent colour at 7 % over the window background.
class DesktopBoardHeader final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Read from the palette at each paint, so a changed accent colour shows with the next
        // repaint.
        QColor tint = palette().color(QPalette::Highlight);
        tint.setAlphaF(0.07);
        painter.fillRect(rect(), tint);
    }
};

} // namespace

DesktopBoardView::DesktopBoardView(StoreHub& store, AppPreferences& preferences, WindowNavigator& windows,
                                   QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_preferences(preferences)
    , m_windows(windows) {
    setObjectName(QStringLiteral("desktop-board-view"));
    // fitSelector takes this minimum width as its floor, even if the widget is narrower for the
    // moment.
    setMinimumSize(280, 240);
    // Deletes made in this window are undone here, as Edit > Undo does in the main window.
    auto* undo = new QShortcut(QKeySequence::Undo, this, [this] { m_undo.undo(); });
    // The keys work wherever the focus is in this window, but not in the application's other
    // windows.
    undo->setContext(Qt::WindowShortcut);
    auto* redo = new QShortcut(QKeySequence::Redo, this, [this] { m_undo.redo(); });
    redo->setContext(Qt::WindowShortcut);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* header = new DesktopBoardHeader(this);
    m_header = header;
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(12, 6, 12, 6);
    auto* logo = new QLabel(header);
    logo->setPixmap(QIcon(QStringLiteral(":/icons/varnik.svg")).pixmap(22, 22));
    // fitSelector counts this width as a literal 22, so the two must change together.
    logo->setFixedSize(22, 22);
    headerLayout->addWidget(logo);

    m_selector = new QToolButton(header);
    m_selector->setObjectName(QStringLiteral("desktop-board-selector"));
    m_selector->setAccessibleName(tr("Board Selector"));
    m_selector->setPopupMode(QToolButton::InstantPopup);
    m_selector->setAutoRaise(true);
    // Removes Qt's own menu arrow; fitSelector puts a chevron into the text instead.
    m_selector->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    QFont selectorFont = m_selector->font();
    selectorFont.setWeight(QFont::DemiBold);
    m_selector->setFont(selectorFont);
    // A tool button does not take ownership of its menu, so the selector is made the parent here.
    m_boardMenu = new QMenu(m_selector);
    m_selector->setMenu(m_boardMenu);
    headerLayout->addWidget(m_selector);
    headerLayout->addStretch(1);

    auto* more = new QToolButton(header);
    more->setObjectName(QStringLiteral("desktop-board-more"));
    more->setAccessibleName(tr("Desktop Board More Menu"));
    more->setText(QStringLiteral("⋯"));
    // fitSelector counts this width as a literal 24.
    more->setFixedSize(24, 24);
    more->setAutoRaise(true);
    more->setPopupMode(QToolButton::InstantPopup);
    more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    m_windowMenu = new TrailingEdgeMenu(*more);
    more->setMenu(m_windowMenu);
    QAction* openMain = m_windowMenu->addAction(tr("Open Main App"));
    connect(openMain, &QAction::triggered, this, [this] { m_windows.showMainWindow(); });
    m_windowMenu->addSeparator();
    QAction* onTop = m_windowMenu->addAction(tr("Always on Top"));
    onTop->setCheckable(true);
    onTop->setChecked(m_preferences.desktopBoardAlwaysOnTop());
    // Menu item and preference drive each other. setChecked emits toggled only when the state
    // really changes, which ends the round trip, and the initial state is set before connecting so
    // that it writes nothing back.
    connect(onTop, &QAction::toggled, &m_preferences, &AppPreferences::setDesktopBoardAlwaysOnTop);
    connect(&m_preferences, &AppPreferences::desktopBoardAlwaysOnTopChanged, onTop, &QAction::setChecked);
    QAction* onLaunch = m_windowMenu->addAction(tr("Show on Launch"));
    onLaunch->setCheckable(true);
    onLaunch->setChecked(m_preferences.desktopBoardShowOnLaunch());
    connect(onLaunch, &QAction::toggled, &m_preferences, &AppPreferences::setDesktopBoardShowOnLaunch);
    connect(&m_preferences, &AppPreferences::desktopBoardShowOnLaunchChanged, onLaunch, &QAction::setChecked);
    m_windowMenu->addSeparator();
    QAction* close = m_windowMenu->addAction(tr("Close Desktop Board"));
    connect(close, &QAction::triggered, this, [this] { m_windows.closeDesktopBoard(); });
    headerLayout->addWidget(more);
    root->addWidget(header);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    root->addWidget(divider);

    m_contentHost = new QWidget(this);
    auto* contentLayout = new QVBoxLayout(m_contentHost);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    // Left visible from the start: if the first reload finds no board, showContent sees an
    // unchanged empty key and returns before it reaches this label.
    m_empty = new QLabel(tr("No boards available."), m_contentHost);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setForegroundRole(QPalette::PlaceholderText);
    contentLayout->addWidget(m_empty);
    root->addWidget(m_contentHost, 1);

    connect(&m_preferences, &AppPreferences::desktopBoardSelectedBoardIDChanged, this,
            &DesktopBoardView::reload);
    // Content built over replaced data is built again.
    connect(&m_windows, &WindowNavigator::dataReplaced, this, [this] {
        // With the key empty, a shown board no longer matches it, so showContent replaces the
        // widget even though the board's ID is the same.
        m_contentKey.reset();
        showContent();
    });
    m_store.refreshOncePerTurn(this, [this] { reload(); });
    // Comes last because it measures the header's layout and fills the selector, the menu and the
    // content host built above.
    reload();
}

DesktopBoardView::~DesktopBoardView() = default;

std::optional<QUuid> DesktopBoardView::shownBoardID() const {
    return m_shown ? std::optional(m_shown->id) : std::nullopt;
}

void DesktopBoardView::reload() {
    ModelContext* context = m_store.contextPointer();
    // Nothing is cleared until the read has succeeded, so without a context the last boards, menu
    // and content stay as they are.
    if (!context)
        return;
    const auto boards = BoardService{*context}.boards();
    // Only a list that loaded decides the board; a failed read changes nothing and writes nothing.
    if (!boards)
        return;
    m_boards.clear();
    std::vector<BoardPreferences::Candidate> candidates;
    for (const Board* board : BoardService::activeBoards(*boards)) {
        // Shown only: the selector, its menu and the board's heading.
        m_boards.push_back(
            {board->id(), DisplayText::bounded(board->name()), board->isSystem(), board->systemIdentifier()});
        candidates.push_back(BoardPreferences::Candidate::of(*board));
    }
    const auto resolved = BoardPreferences::idOf(m_preferences.selectedBoard(candidates));
    // Stays empty when no listed board has the resolved ID, which the rest of the class takes as
    // no board shown.
    m_shown.reset();
    for (const ShownBoard& board : m_boards) {
        if (board.id == resolved)
            m_shown = board;
    }
    // The choice follows the board actually shown; with no active board the stored choice is kept for
    // when the boards are back.
    if (m_shown && m_preferences.desktopBoardSelectedBoardID() != m_shown->id)
        m_preferences.setDesktopBoardSelectedBoardID(m_shown->id);
    // Writing the choice can enter reload again through its change signal, and that refills
    // m_boards and m_shown. The write therefore has to stay after the loop over m_boards, and
    // these steps then work on the refilled state.
    rebuildBoardMenu();
    showContent();
}

void DesktopBoardView::rebuildBoardMenu() {
    fitSelector();
    m_selector->setEnabled(!m_boards.empty());
    // Also deletes the actions the menu owns, and their connections with them, so repeated
    // rebuilds do not pile up.
    m_boardMenu->clear();
    // Only the shown board carries a mark: a check mark, not a check box on every board.
    const QColor symbolColor = m_boardMenu->palette().color(QPalette::WindowText);
    for (const ShownBoard& board : m_boards) {
        QAction* item = ElidedNameMenu::addAction(*m_boardMenu, board.name);
        if (m_shown && board.id == m_shown->id)
            item->setIcon(BoardSymbols::icon(QStringLiteral("checkmark"), symbolColor));
        // The ID is copied because board refers into m_boards, which the next reload clears.
        connect(item, &QAction::triggered, this, [this, id = board.id] { choose(id); });
    }
    // Either mark of a system board, the flag or an identifier, is enough to withhold Archive.
    if (m_shown && !m_shown->isSystem && !m_shown->systemIdentifier) {
        m_boardMenu->addSeparator();
        QAction* archive = m_boardMenu->addAction(
            BoardSymbols::icon(QStringLiteral("archivebox"), symbolColor), tr("Archive"));
        connect(archive, &QAction::triggered, this, &DesktopBoardView::archiveShownBoard);
    }
}

void DesktopBoardView::fitSelector() {
    QString name = m_shown ? m_shown->name : tr("Select a Board");
    const QString chevron = QStringLiteral("  ▾");
    const QFontMetrics metrics = m_selector->fontMetrics();
    // What the selector draws around its text, measured with its whole text.
    m_selector->setText(QStringLiteral("x") + chevron);
    // Only the x is subtracted, so the chevron counts with the frame and padding and not as part
    // of the name.
    const int around = m_selector->sizeHint().width() - metrics.horizontalAdvance(QStringLiteral("x"));
    // Beside it: the logo, the window menu, the spacer of at least 8 and the spacing between them.
    const auto* layout = m_header->layout();
    const QMargins margins = layout->contentsMargins();
    const int spacing = std::max(layout->spacing(), 0);
    // With a spacing of 6, for example, this is 12 + 12 + 22 + 24 + 8 + 18 = 96. At a width of 280
    // and with 40 around the text, 144 pixels are left for the name.
    const int beside = margins.left() + margins.right() + 22 + 24 + 8 + 3 * spacing;
    const int room = std::max(width(), minimumWidth()) - beside - around;
    const QString shown = ElidedNameMenu::elided(name, metrics, room);
    // The full name is offered as a tooltip only when the selector had to shorten it.
    m_selector->setToolTip(shown == name ? QString() : name);
    name = shown;
    // A single & would be taken as a shortcut mark, so "R&D" is set as "R&&D" and drawn as "R&D".
    // Doubling comes after the eliding, which must measure the name as it is drawn.
    m_selector->setText(name.replace(QLatin1Char('&'), QStringLiteral("&&")) + chevron);
}

void DesktopBoardView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitSelector();
}

void DesktopBoardView::showContent() {
    const std::optional<QUuid> key = m_shown ? std::optional(m_shown->id) : std::nullopt;
    // For the same board the widget is kept, so a refresh does not throw away its state; only a
    // possibly changed name is passed on.
    if (key == m_contentKey) {
        if (m_content && m_shown)
            DesktopBoardContentView::rename(m_content, m_shown->name);
        return;
    }
    m_contentKey = key;
    if (m_content) {
        m_content->hide();
        // Deletion waits for the event loop, since a handler of the old content may still be
        // running. Hiding it first keeps it from showing beside its successor until then.
        m_content->deleteLater();
    }
    // The QPointer would clear itself only at the actual deletion, so it is reset by hand for the
    // case that no new content follows.
    m_content = nullptr;
    m_empty->setVisible(!m_shown);
    if (m_shown) {
        m_content = DesktopBoardContentView::make(m_store, m_shown->id, &m_windows, &m_undo, &m_preferences,
                                                  m_contentHost);
        m_contentHost->layout()->addWidget(m_content);
    }
}

void DesktopBoardView::choose(const QUuid& boardID) {
    // If an editor cannot be committed, the preference is not written, and so the shown board and
    // its check mark stay.
    if (!m_windows.commitEditors(WindowNavigator::Editors::desktopBoard))
        return;
    m_preferences.setDesktopBoardSelectedBoardID(boardID);
}

void DesktopBoardView::createEntry(EntryType type) {
    if (m_content)
        DesktopBoardContentView::newEntry(m_content, type);
}

void DesktopBoardView::archiveShownBoard() {
    // Both windows may have editors open, and their changes are committed before the board is
    // archived. The main window goes first: if it refuses, this window's editors are not touched,
    // but if this window refuses, the main window's are already committed.
    if (!m_shown || !m_windows.commitEditors(WindowNavigator::Editors::mainWindow) ||
        !m_windows.commitEditors(WindowNavigator::Editors::desktopBoard))
        return;
    ModelContext* context = m_store.contextPointer();
    if (!context)
        return;
    const BoardService service{*context};
    // m_shown is only a display copy with a bounded name, so the real board is read again. A
    // failed read is reported, while a board that no longer exists is passed over silently.
    const auto board = service.board(m_shown->id);
    if (!board) {
        showError(UserFacingError::message(board.error()));
        return;
    }
    if (!*board)
        return; // gone meanwhile: the next refresh shows the fallback board
    // Only failure needs a step here; after success, the next reload finds the board missing from
    // the active ones and resolves the choice anew.
    if (const Status archived = service.setArchived(true, **board, now()); !archived)
        showError(UserFacingError::message(archived.error()));
}

void DesktopBoardView::showError(const QString& message) {
    BoardErrorDialog::open(message, this);
}

} // namespace varnik
