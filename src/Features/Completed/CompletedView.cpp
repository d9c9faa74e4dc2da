#include "Features/Completed/CompletedView.h"

#include "Features/Common/AlertDialog.h"
#include "Features/Common/ContentUnavailableView.h"
#include "Features/Common/ElidedNameMenu.h"
#include "Features/Completed/CompletedSectionTitle.h"
#include "Features/Completed/CompletedTodoRow.h"
#include "Features/Sidebar/PaneTitleWidget.h"
#include "Features/Upcoming/TodoListScrollView.h"
#include "Services/Reminders/ScheduleClock.h"
#include "Shared/DisplayText.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace varnik {

namespace {

// About one frame.
constexpr int queryDelayMs = 16;

// Stores the enum's number as the item's data, so the handlers and updateFilterBar() match entries
// by value and do not depend on their order or titles.
template <typename Value, size_t N> void fillPicker(QComboBox* picker, const std::array<Value, N>& values) {
    for (const Value value : values)
        picker->addItem(CompletedFilter::title(value), int(value));
}

QDate dateOf(Timestamp t) {
    return dateTimeFromTimestamp(t).toLocalTime().date();
}

// Twelve hours after the day begins, well away from both midnights, so dateOf() gives the same
// date back. A day that skips an hour in the morning gives 13:00, still the same day.
Timestamp timestampOf(const QDate& date) {
    return timestampFromDateTime(date.startOfDay().addSecs(12 * 3600));
}

} // namespace

CompletedView::CompletedView(Options options, QWidget* parent)
    : TodoListPane(parent)
    , m_options(std::move(options)) {
    setObjectName(QStringLiteral("completedView"));
    m_controller = new CompletedController({.contextSource = m_options.environment.contextSource,
                                            .undoManager = m_options.environment.undoManager},
                                           this);
    // buildFilterBar() runs while the arguments are made, so the bar's controls and m_queryDelay
    // exist before updateFilterBar() uses them below.
    buildFrame(*m_controller, {.symbolName = QStringLiteral("checkmark.circle"),
                               .title = tr("Completed"),
                               .tint = QColor(0x34, 0xc7, 0x59),
                               .rowsPerPage = 6,
                               .aboveList = buildFilterBar()});
    m_list->setEntranceMotion(150, QEasingCurve::OutCubic);
    m_list->setRowBuilder([this](const QUuid& id, QWidget* existing) { return buildRow(id, existing); });
    m_noneYet = new ContentUnavailableView(QStringLiteral("checkmark.circle"), tr("No completed todos yet."),
                                           QString(), this);
    m_noMatch = new ContentUnavailableView(QStringLiteral("checkmark.circle"),
                                           tr("No matching completed todos"), QString(), this);
    m_layout->addWidget(m_noneYet, 1);
    m_layout->addWidget(m_noMatch, 1);

    connect(m_controller, &CompletedController::changed, this, [this] {
        updateFilterBar();
        rebuild();
    });
    // The section titles are worded relative to today(), so the controller recomputes as the clock
    // moves on. Without a shared clock the view still works, but does not follow the time.
    if (ScheduleClock* clock = ScheduleClock::shared())
        connect(clock, &ScheduleClock::nowChanged, m_controller, &CompletedController::recompute);
    // The first fill is made by hand, as the signal was connected only just above.
    updateFilterBar();
    rebuild();
}

CompletedView::~CompletedView() = default;

// Creates the controls, wires them to the filter and returns the bar for the frame to place. The
// pickers listen to activated, which Qt emits for a person's choice but not for setCurrentIndex().
// The search field and the date fields also signal when code sets them, which is why those changes
// rely on m_updatingBar.
QWidget* CompletedView::buildFilterBar() {
    auto* bar = new QWidget(this);
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    m_search = new QLineEdit(bar);
    m_search->setPlaceholderText(tr("Search completed entries"));
    m_search->setAccessibleName(tr("Search completed entries"));
    m_search->setClearButtonEnabled(true);
    // Focus and key events go to the field itself, so the view sees them only through
    // eventFilter().
    m_search->installEventFilter(this);
    m_queryDelay = new QTimer(this);
    m_queryDelay->setSingleShot(true);
    m_queryDelay->setInterval(queryDelayMs);
    // Reads the field when the timer fires, not when the key was pressed, so the latest text is
    // applied.
    connect(m_queryDelay, &QTimer::timeout, this,
            [this] { editFilter([&](CompletedFilter& filter) { filter.query = m_search->text(); }); });
    // Starting a running timer begins its wait again, so letters less than 16 ms apart lead to one
    // filtering. Text set by updateFilterBar() came from the filter and needs no delay or second
    // pass.
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        if (!m_updatingBar)
            m_queryDelay->start();
    });
    column->addWidget(m_search);

    const auto picker = [&](const QString& accessibleName) {
        auto* box = new QComboBox(bar);
        box->setAccessibleName(accessibleName);
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        return box;
    };
    m_boardPicker = picker(tr("Filter by board"));
    // Board names are the person's: a long one is cut short rather than widen the pane (its items end in
    // "…" with the whole name in their tooltips).
    m_boardPicker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_boardPicker->setMinimumContentsLength(18);
    m_periodPicker = picker(tr("Filter by completion date"));
    fillPicker(m_periodPicker, CompletedFilter::allPeriods);
    m_schedulePicker = picker(tr("Filter by due date"));
    fillPicker(m_schedulePicker, CompletedFilter::allSchedules);
    m_statusPicker = picker(tr("Filter by board status"));
    fillPicker(m_statusPicker, CompletedFilter::allBoardStatuses);
    m_clear = new QPushButton(tr("Clear Filters"), bar);
    // "All boards" was added without data, so its QVariant is invalid and clears the board from
    // the filter.
    connect(m_boardPicker, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_boardPicker->itemData(index);
        editFilter([&](CompletedFilter& filter) {
            filter.boardID = id.isValid() ? std::optional(id.toUuid()) : std::nullopt;
        });
    });
    connect(m_periodPicker, &QComboBox::activated, this, [this](int index) {
        editFilter([&](CompletedFilter& filter) {
            filter.period = CompletedFilter::Period(m_periodPicker->itemData(index).toInt());
        });
    });
    connect(m_schedulePicker, &QComboBox::activated, this, [this](int index) {
        editFilter([&](CompletedFilter& filter) {
            filter.schedule = CompletedFilter::Schedule(m_schedulePicker->itemData(index).toInt());
        });
    });
    connect(m_statusPicker, &QComboBox::activated, this, [this](int index) {
        editFilter([&](CompletedFilter& filter) {
            filter.boardStatus = CompletedFilter::BoardStatus(m_statusPicker->itemData(index).toInt());
        });
    });
    // The timer is stopped first. Otherwise a pending query would be applied after the reset, and
    // updateFilterBar() would leave its text in the field.
    connect(m_clear, &QPushButton::clicked, this, [this] {
        m_queryDelay->stop();
        m_controller->setFilter(CompletedFilter());
    });
    m_pickers = new QGridLayout;
    m_pickers->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_pickers);
    arrangePickers();

    m_rangeRow = new QWidget(bar);
    auto* range = new QHBoxLayout(m_rangeRow);
    range->setContentsMargins(0, 0, 0, 0);
    m_from = new QDateEdit(m_rangeRow);
    m_from->setCalendarPopup(true);
    m_through = new QDateEdit(m_rangeRow);
    m_through->setCalendarPopup(true);
    range->addWidget(new QLabel(tr("From"), m_rangeRow));
    range->addWidget(m_from);
    range->addWidget(new QLabel(tr("Through"), m_rangeRow));
    range->addWidget(m_through);
    range->addStretch(1);
    // With Through on 3 May, moving From to 10 May puts both filter dates on 10 May. The days are
    // compared, not the timestamps, and updateFilterBar() carries the new end to the Through
    // field.
    connect(m_from, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        editFilter([&](CompletedFilter& filter) {
            filter.startDate = timestampOf(date);
            // Through never lies before From.
            if (dateOf(filter.endDate) < date)
                filter.endDate = filter.startDate;
        });
    });
    // No check against From is needed here, as updateFilterBar() makes From the field's minimum
    // date.
    connect(m_through, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        editFilter([&](CompletedFilter& filter) { filter.endDate = timestampOf(date); });
    });
    column->addWidget(m_rangeRow);
    return bar;
}

// Puts the controls in one row when they fit and in two otherwise. Widths of 160, 120, 120, 120
// and 100 with a spacing of 6 add up to 650, which needs a view at least 714 wide. A width of 0
// counts as one row.
void CompletedView::arrangePickers() {
    const QList<QWidget*> order{m_boardPicker, m_periodPicker, m_schedulePicker, m_statusPicker, m_clear};
    int oneRowWidth = 0;
    for (QWidget* widget : order)
        oneRowWidth += widget->sizeHint().width() + m_pickers->horizontalSpacing();
    const bool oneRow = oneRowWidth <= width() - 64 || width() == 0;
    // Resizing calls this repeatedly, so an unchanged arrangement is left alone. The count matters
    // on the first call: m_pickersInOneRow starts as true while the grid is still empty.
    if (oneRow == m_pickersInOneRow && m_pickers->count() > 0)
        return;
    m_pickersInOneRow = oneRow;
    for (QWidget* widget : order)
        m_pickers->removeWidget(widget);
    // A stretch belongs to the column, not to a widget, and outlives the removal above. The six
    // columns cover both arrangements, which stretch column 5 or column 3; a leftover one would
    // pull the controls apart.
    for (int column = 0; column < 6; ++column)
        m_pickers->setColumnStretch(column, 0);
    if (oneRow) {
        for (int i = 0; i < int(order.size()); ++i)
            m_pickers->addWidget(order[i], 0, i, Qt::AlignLeft);
        // The empty column after the last control takes the spare width and keeps the controls at
        // the left.
        m_pickers->setColumnStretch(int(order.size()), 1);
    } else {
        m_pickers->addWidget(m_boardPicker, 0, 0, Qt::AlignLeft);
        m_pickers->addWidget(m_periodPicker, 0, 1, Qt::AlignLeft);
        m_pickers->addWidget(m_schedulePicker, 1, 0, Qt::AlignLeft);
        m_pickers->addWidget(m_statusPicker, 1, 1, Qt::AlignLeft);
        m_pickers->addWidget(m_clear, 1, 2, Qt::AlignLeft);
        m_pickers->setColumnStretch(3, 1);
    }
}

void CompletedView::updateFilterBar() {
    // setText() and setDate() below emit signals. Without this flag their handlers would write to
    // the filter while the bar is only partly updated.
    m_updatingBar = true;
    const CompletedFilter& filter = m_controller->filter();
    // A query still waiting to be applied is the person's latest text: it stays.
    if (!m_queryDelay->isActive() && m_search->text() != filter.query)
        m_search->setText(filter.query);
    std::vector<std::pair<QUuid, QString>> boards;
    for (const BoardSnapshot& board : m_controller->visibleBoards())
        boards.emplace_back(board.id, board.name);
    // The count covers the first call without boards: both lists are then empty and equal, yet
    // "All boards" still has to be added.
    if (boards != m_pickerBoards || m_boardPicker->count() == 0) {
        m_pickerBoards = std::move(boards);
        m_boardPicker->clear();
        m_boardPicker->addItem(tr("All boards"));
        for (const auto& [id, name] : m_pickerBoards)
            ElidedNameMenu::addItem(*m_boardPicker, DisplayText::bounded(name),
                                    id); // the stored name, as typed
    }
    // findData() gives -1 for a board that is not listed; max() turns that into entry 0 instead of
    // leaving the picker blank.
    m_boardPicker->setCurrentIndex(filter.boardID ? std::max(0, m_boardPicker->findData(*filter.boardID))
                                                  : 0);
    m_periodPicker->setCurrentIndex(m_periodPicker->findData(int(filter.period)));
    m_schedulePicker->setCurrentIndex(m_schedulePicker->findData(int(filter.schedule)));
    m_statusPicker->setCurrentIndex(m_statusPicker->findData(int(filter.boardStatus)));
    m_clear->setEnabled(filter.isActive());
    m_rangeRow->setVisible(filter.period == CompletedFilter::Period::custom);
    m_from->setDate(dateOf(filter.startDate));
    // The minimum goes first. When the range moves from 10–12 May to 1–5 May, setting 5 May under
    // the old minimum would be held back at 10 May.
    m_through->setMinimumDate(dateOf(filter.startDate));
    m_through->setDate(dateOf(filter.endDate));
    m_updatingBar = false;
}

void CompletedView::showEntry(const std::optional<QUuid>& entryID) {
    if (entryID)
        m_queryDelay->stop();
    // Each request scrolls to its entry, also one for the entry scrolled to before.
    m_scrolledTo.reset();
    // Set before show(), because a change signalled from there rebuilds the list and
    // followScrollTarget() then uses the flag.
    m_centresTarget = entryID.has_value();
    m_controller->show(entryID);
    // A query typed but not yet applied goes with the filter, also when the list itself had nothing to
    // change.
    if (entryID)
        updateFilterBar();
    // The entry shown is the selection the keys act on (Ctrl+Return restores it, Delete deletes it).
    if (entryID)
        setFocus(Qt::OtherFocusReason);
}

// Changes a copy of the current filter and hands it back whole, so the settings the caller does
// not touch are kept. The change runs before this returns, which lets callers capture their locals
// by reference.
void CompletedView::editFilter(const std::function<void(CompletedFilter&)>& change) {
    if (m_updatingBar)
        return;
    CompletedFilter filter = m_controller->filter();
    change(filter);
    m_controller->setFilter(filter);
}

void CompletedView::rebuild() {
    const std::optional<QUuid>& selected = m_controller->selectedEntryID();
    const LocalCalendar& calendar = m_controller->calendar();
    QList<TodoListScrollView::Item> items;
    m_items.clear();
    for (const CompletedTodoGroup& group : m_controller->groups()) {
        items.append({.title = completedSectionTitle(calendar.date(group.date), m_controller->today())});
        for (const TodoListItem& item : group.entries) {
            items.append({.id = item.id()});
            m_items.insert(item.id(), item);
        }
    }
    // The list may ask buildRow() for rows from here on, so m_items is filled beforehand.
    m_list->setItems(std::move(items));
    selectionDrawn(selected);

    const bool empty = m_controller->groups().isEmpty();
    m_list->setVisible(!empty);
    m_noneYet->setVisible(empty && !m_controller->hasCompletedTodos());
    m_noMatch->setVisible(empty && m_controller->hasCompletedTodos());
    followScrollTarget();
    showErrorIfAny();
}

// Makes a row when there is none, or refreshes the existing one. An existing row must belong to
// the same id, since its callbacks captured that id when it was made and setItem() does not
// replace them.
QWidget* CompletedView::buildRow(const QUuid& id, QWidget* existing) {
    const TodoListItem item = m_items.value(id);
    auto* row = static_cast<CompletedTodoRow*>(existing);
    if (!row)
        row = new CompletedTodoRow(
            m_options.environment, item,
            {.onSelect =
                 [this, id] {
                     // The pane's keys act on the controller's selection, so it is set before the
                     // pane receives them.
                     m_controller->setSelectedEntryID(id);
                     m_list->giveKeysToPane(id, *this);
                 },
             .onRestore = [this, id] { return m_controller->restore(id); },
             .onDelete = [this, id] { return m_controller->deleteEntry(id); },
             .onFilterBoard = [this](const QUuid& boardID) { m_controller->filterByBoard(boardID); }},
            m_list->content());
    else if (row->item() != item)
        row->setItem(item); // a kept row is measured again only when its todo changed
    // Set on both paths: a new row starts unselected, and a kept one may have missed a change.
    row->setSelected(m_controller->selectedEntryID() == id);
    return row;
}

void CompletedView::followScrollTarget() {
    const std::optional<QUuid>& selected = m_controller->selectedEntryID();
    const std::optional<QUuid>& target = m_controller->scrollTargetID();
    // The target stays in view while it is the selection; a click elsewhere or Escape lets it go, and the
    // keys selecting it again bring it back.
    if (!target || target != selected) {
        m_scrolledTo.reset();
        m_list->stopFollowing();
        return;
    }
    // A rebuild that keeps the target does not start the scroll again.
    if (target == m_scrolledTo)
        return;
    // std::exchange() clears the flag as it reads it, so centring holds for one target. Otherwise
    // a viewport 600 high gives a margin of 200.
    m_scrolledTo = target;
    // A todo asked for (a search result, a link) comes to the middle of the list, where the list reaches
    // that far; one the keys moved to keeps a third of the view around it.
    if (std::exchange(m_centresTarget, false))
        m_list->reveal(*target, 0, true);
    else
        m_list->reveal(*target, m_list->viewport()->height() / 3);
}

void CompletedView::markSelected(const QUuid& id, bool selected) {
    if (auto* row = static_cast<CompletedTodoRow*>(m_list->row(id)))
        row->setSelected(selected);
}

void CompletedView::followSelection() {
    followScrollTarget();
}

bool CompletedView::handleKey(const BoardKeyboardAction& action) {
    return m_controller->handleKey(action);
}

void CompletedView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrangePickers();
}

// Focus is only noted and passed on, so the field still handles it. Escape ends here: returning
// true keeps the key from the field.
bool CompletedView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_search && event->type() == QEvent::FocusIn)
        m_controller->prepareSearch();
    // Escape in the search field gives the keyboard back to the list and keeps the text.
    if (watched == m_search && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace varnik
