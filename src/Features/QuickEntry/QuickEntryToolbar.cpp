/*
 * Shows the draft's settings as a row of controls and writes the person's choices back to it.
 * Choices go out through the setters of QuickEntryState, and refresh() reads the draft back and
 * sets the controls from it. The row does not connect to the draft's `changed` signal itself, so
 * refresh() has to be called after a change. Rows of the board picker match m_boards by index,
 * which is why setBoards() replaces the list and refreshes in one step. The schedule popover and
 * the file chooser open one at a time each, and report through callbacks that also return the
 * focus to the text.
 */
#include "Features/QuickEntry/QuickEntryToolbar.h"

#include "Features/Common/BoardSymbols.h"
#include "Features/Common/ElidedNameMenu.h"
#include "Features/Common/FileChooserDialog.h"
#include "Features/Common/PickerMenu.h"
#include "Features/Common/Popover.h"
#include "Features/Common/SymbolPixmap.h"
#include "Features/EntryRows/TodoScheduleEditor.h"
#include "Features/QuickEntry/QuickEntryState.h"
#include "Shared/AttachmentError.h"
#include "Shared/DisplayText.h"
#include "Shared/Timestamp.h"
#include "Shared/Translate.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace varnik {

// The draft is held by reference and must outlive this row.
QuickEntryToolbar::QuickEntryToolbar(QuickEntryState& state, EntryViewEnvironment environment,
                                     std::function<void()> onFocusInput, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_environment(std::move(environment))
    , m_onFocusInput(std::move(onFocusInput)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(12);

    m_traySymbol = new QLabel(this);
    m_traySymbol->setObjectName(QStringLiteral("quick-entry-tray"));
    layout->addWidget(m_traySymbol);

    m_boardPicker = new PickerMenu(this);
    m_boardPicker->setObjectName(QStringLiteral("quick-entry-board-picker"));
    m_boardPicker->setAccessibleName(tr("Board Picker"));
    m_boardPicker->setMaximumWidth(220);
    m_boardPicker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(m_boardPicker, &QComboBox::activated, this, [this](int index) {
        // With no boards the picker still has one row, the "No boards available" text. Choosing it
        // gives index 0 against a size of 0, so it stops here.
        if (m_updating || index < 0 || index >= int(m_boards.size()))
            return;
        m_state.setSelectedBoardID(m_boards[size_t(index)].id);
        // The keys that follow are the text's: left in the picker, a space would reopen it and letters
        // would silently choose another board.
        m_onFocusInput();
    });
    layout->addWidget(m_boardPicker);
    layout->addStretch(1);

    m_scheduleButton = new QToolButton(this);
    m_scheduleButton->setObjectName(QStringLiteral("quick-entry-schedule"));
    m_scheduleButton->setText(tr("Schedule"));
    m_scheduleButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_scheduleButton->setAutoRaise(true);
    connect(m_scheduleButton, &QToolButton::clicked, this, &QuickEntryToolbar::showSchedule);
    layout->addWidget(m_scheduleButton);

    m_styleLabel = new QLabel(tr("Text Style"), this);
    layout->addWidget(m_styleLabel);
    m_stylePicker = new PickerMenu(this);
    m_stylePicker->setObjectName(QStringLiteral("quick-entry-text-style"));
    m_stylePicker->setAccessibleName(tr("Text Style"));
    m_stylePicker->setToolTip(tr("Style for the entire text entry"));
    m_stylePicker->setMaximumWidth(180);
    // Each row carries a raw value as its data, with 0 for Body. refresh() also uses that raw
    // value as the row index, so the levels must be listed in the order of their raw values,
    // counting up from 1.
    m_stylePicker->addItem(tr("Body"), 0);
    for (const HeadingLevel level : allHeadingLevels)
        m_stylePicker->addItem(title(level), rawValue(level));
    m_styleLabel->setBuddy(m_stylePicker);
    connect(m_stylePicker, &QComboBox::activated, this, [this](int index) {
        if (!m_updating)
            m_state.setHeading(headingLevelFromRawValue(m_stylePicker->itemData(index).toInt()));
    });
    layout->addWidget(m_stylePicker);

    m_attachButton = new QToolButton(this);
    m_attachButton->setObjectName(QStringLiteral("quick-entry-attach"));
    // The paperclip alone; the words stay for assistive technology.
    m_attachButton->setText(tr("Attach Files…"));
    m_attachButton->setAccessibleName(tr("Attach Files…"));
    m_attachButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_attachButton->setAutoRaise(true);
    connect(m_attachButton, &QToolButton::clicked, this, &QuickEntryToolbar::chooseFiles);
    layout->addWidget(m_attachButton);
    // Comes last because refresh() touches all the controls created above.
    refresh();
}

// Left to the QWidget destructor, the popover would outlive this class's members, while its
// callbacks still capture this row and use them. Deleting it here comes before that.
QuickEntryToolbar::~QuickEntryToolbar() {
    if (m_schedulePopover)
        delete m_schedulePopover.data();
}

void QuickEntryToolbar::setBoards(const std::vector<QuickEntryBoard>& activeBoards) {
    m_boards = activeBoards;
    refresh();
}

void QuickEntryToolbar::refresh() {
    // While this is set, the picker handlers and changeEvent() ignore what the rebuild itself
    // causes.
    m_updating = true;
    const QColor symbolColor = palette().color(QPalette::PlaceholderText);
    const int symbolSize = fontMetrics().height();
    m_traySymbol->setPixmap(
        SymbolPixmap::make(QStringLiteral("tray"), symbolColor, symbolSize, devicePixelRatioF()));
    // Clearing drops the current choice too, so the index is set again once the rows are back.
    m_boardPicker->clear();
    if (m_boards.empty())
        m_boardPicker->addItem(tr("No boards available"));
    for (const QuickEntryBoard& board : m_boards)
        ElidedNameMenu::addItem(*m_boardPicker,
                                QIcon(SymbolPixmap::make(board.iconName, palette().color(QPalette::Text),
                                                         symbolSize, devicePixelRatioF())),
                                DisplayText::bounded(board.name), {});
    m_boardPicker->setEnabled(!m_boards.empty());
    // A chosen board that is not listed shows as no choice, never as the first board.
    const auto chosen = std::find_if(m_boards.begin(), m_boards.end(), [this](const QuickEntryBoard& board) {
        // An empty selection equals no board's identifier, so it ends up as "not found".
        return board.id == m_state.selectedBoardID();
    });
    // With three boards and the second chosen the index is 1; if the chosen one is not listed it
    // is -1. With no boards it is 0, so the "No boards available" row shows.
    m_boardPicker->setCurrentIndex(chosen != m_boards.end() ? int(chosen - m_boards.begin())
                                   : m_boards.empty()       ? 0
                                                            : -1);

    const bool todo = m_state.entryType() == EntryType::todo;
    const TodoSchedule& schedule = m_state.schedule();
    m_scheduleButton->setVisible(todo);
    m_scheduleButton->setToolTip(
        schedule.isEmpty() ? tr("Schedule…")
                           : schedule.accessibilityLabel(false, now(), QTimeZone::systemTimeZone()));
    m_scheduleButton->setForegroundRole(schedule.isEmpty() ? QPalette::PlaceholderText : QPalette::Highlight);
    const QColor scheduleColor =
        this->palette().color(schedule.isEmpty() ? QPalette::PlaceholderText : QPalette::Highlight);
    // This local hides the palette() method for the rest of the function, so the row's own palette
    // is read through this->.
    QPalette palette = m_scheduleButton->palette();
    palette.setColor(QPalette::ButtonText, scheduleColor);
    m_scheduleButton->setPalette(palette);
    m_scheduleButton->setIcon(BoardSymbols::icon(QStringLiteral("calendar"), scheduleColor));
    m_attachButton->setIcon(
        BoardSymbols::icon(QStringLiteral("paperclip"), this->palette().color(QPalette::ButtonText)));

    m_styleLabel->setVisible(!todo);
    m_stylePicker->setVisible(!todo);
    // Headings and attachments exclude each other: files in the draft lock the style here, and a
    // chosen heading hides the attach button below.
    m_stylePicker->setEnabled(m_state.attachments().isEmpty());
    const auto heading = m_state.heading();
    m_stylePicker->setCurrentIndex(heading ? rawValue(*heading) : 0);

    const bool severalTodos = todo && QuickEntryState::todoContents(m_state.content()).size() >= 2;
    m_attachButton->setVisible(todo || !heading);
    // The draft runs one file read at a time, so the button also waits for the current read.
    m_attachButton->setEnabled(m_state.attachments().size() < EntryAttachment::maximumCount &&
                               !m_state.isAttachingFiles() && !severalTodos);
    m_attachButton->setToolTip(severalTodos ? Error(AttachmentError::multipleTodos).errorDescription()
                                            : tr("Up to 3 files per entry · 10 MB per file"));
    m_updating = false;
    if (!todo)
        closeSchedule();
}

void QuickEntryToolbar::changeEvent(QEvent* event) {
    // The symbols and the schedule button's colour are drawn from the palette: a switch of appearance
    // draws them again.
    if (event->type() == QEvent::PaletteChange && !m_updating)
        refresh();
    QWidget::changeEvent(event);
}

// A second call while the popover is open does nothing. The editor starts from the schedule as it
// is now and does not follow later changes to the draft.
void QuickEntryToolbar::showSchedule() {
    if (m_schedulePopover)
        return;
    auto* popover = new Popover(this);
    popover->setObjectName(QStringLiteral("quick-entry-schedule-popover"));
    // When the popover is closed by other means it deletes itself, the guarded pointer becomes
    // null and the next click can open a new one.
    popover->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(popover->content());
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(
        new TodoScheduleEditor(TodoScheduleEditor::Options{.environment = m_environment,
                                                           .original = m_state.schedule(),
                                                           .onSave =
                                                               [this](const TodoSchedule& edited) {
                                                                   m_state.setSchedule(edited);
                                                                   // setSchedule() returns nothing that could report a
                                                                   // failure, so a default Status is handed back.
                                                                   return Status();
                                                               },
                                                           .onClose = [this] { closeSchedule(); }},
                               popover));
    m_schedulePopover = popover;
    // Kept within the panel and the screen even though the button sits near the panel's right edge.
    popover->showAt(m_scheduleButton);
}

void QuickEntryToolbar::closeSchedule() {
    if (!m_schedulePopover)
        return;
    QWidget* popover = m_schedulePopover;
    // Cleared before hiding, so that a nested call during hide() returns at once and
    // isShowingSchedule() is already false.
    m_schedulePopover = nullptr;
    popover->hide();
    // The call may come from the editor's own onClose, inside the popover. Deleting at once would
    // destroy the object whose code is still running, so deletion waits for the event loop.
    popover->deleteLater();
    m_onFocusInput();
}

void QuickEntryToolbar::chooseFiles() {
    if (m_fileDialog)
        return;
    auto* dialog = FileChooserDialog::make(window(), tr("Attach Files…"));
    dialog->setFileMode(QFileDialog::ExistingFiles);
    m_fileDialog = dialog;
    // Qt's own chooser (used where the desktop offers none) reports files, not URLs: read the choice on
    // accept.
    connect(dialog, &QDialog::accepted, this, [this, dialog = QPointer<QFileDialog>(dialog)] {
        // The chooser may be gone by the time this runs; that counts as an empty choice, and just
        // the focus moves.
        const QList<QUrl> urls = dialog ? dialog->selectedUrls() : QList<QUrl>();
        if (!urls.isEmpty())
            m_state.attachFiles(urls);
        // The files are read off the main thread, so the focus returns to the text without waiting
        // for the result.
        m_onFocusInput();
    });
    connect(dialog, &QFileDialog::rejected, this, [this] { m_onFocusInput(); });
    // open() returns immediately; the outcome arrives through the two connections above, which
    // must therefore be in place first.
    dialog->open();
}

} // namespace varnik
