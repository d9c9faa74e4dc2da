#include "Features/Upcoming/UpcomingView.h"

#include "Features/Common/AlertDialog.h"
#include "Features/Common/BoardKeyboardAction.h"
#include "Features/Common/ContentUnavailableView.h"
#include "Features/Common/SymbolMenu.h"
#include "Features/Sidebar/PaneTitleWidget.h"
#include "Features/Upcoming/TodoListScrollView.h"
#include "Features/Upcoming/UpcomingEntryRow.h"
#include "Services/Reminders/ScheduleClock.h"
#include "Services/UserFacingError.h"
#include "Shared/ListMotion.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QVBoxLayout>

namespace varnik {

UpcomingView::UpcomingView(Options options, QWidget* parent)
    : TodoListPane(parent)
    , m_options(std::move(options)) {
    setObjectName(QStringLiteral("upcomingView"));
    m_controller = new UpcomingController({.contextSource = m_options.environment.contextSource,
                                           .undoManager = m_options.environment.undoManager,
                                           .commitEditors = m_options.commitEditors},
                                          this);
    buildFrame(*m_controller, {.symbolName = QStringLiteral("calendar"),
                               .title = tr("Upcoming"),
                               .tint = QColor(0xff, 0x95, 0x00),
                               .rowsPerPage = 4});
    m_list->setEntranceMotion(ListMotion::durationMs, ListMotion::list(), true);
    m_list->setRowBuilder([this](const QUuid& id, QWidget* existing) { return buildRow(id, existing); });
    m_empty =
        new ContentUnavailableView(QStringLiteral("calendar"), tr("No upcoming todos."), QString(), this);
    m_layout->addWidget(m_empty, 1);

    connect(m_controller, &UpcomingController::changed, this, &UpcomingView::regroup);
    if (ScheduleClock* clock = ScheduleClock::shared())
        connect(clock, &ScheduleClock::nowChanged, this, &UpcomingView::regroup);
    // The signals above report later changes only, so the first content has to be drawn here.
    regroup();
}

UpcomingView::~UpcomingView() = default;

// The keyboard order is built from the very groups that are drawn, so key movement matches the
// screen. rebuild reads m_groups and therefore comes last.
void UpcomingView::regroup() {
    m_groups = m_controller->groups(ScheduleClock::sharedNow());
    m_keyboardOrder = KeyboardOrder(UpcomingController::keyboardIDs(m_groups));
    rebuild();
}

void UpcomingView::rebuild() {
    const std::optional<QUuid>& selected = m_controller->selectedEntryID();
    QList<TodoListScrollView::Item> items;
    m_items.clear();
    for (const UpcomingGroup& group : std::as_const(m_groups)) {
        items.append({.title = title(group.section)});
        for (const TodoListItem& item : group.entries) {
            items.append({.id = item.id()});
            m_items.insert(item.id(), item);
        }
    }
    m_list->setPinned(m_controller->editingID());
    m_list->setItems(std::move(items));
    selectionDrawn(selected);

    m_empty->setVisible(m_groups.isEmpty());
    m_list->setVisible(!m_groups.isEmpty());
    if (selected)
        m_list->reveal(*selected);
    else
        m_list->stopFollowing();
    showErrorIfAny();
}

// Makes a row when `existing` is null, otherwise updates the one passed in. The callbacks capture
// `id` once, at construction, so `existing` must be a row built here for the same id; setItem does
// not rebind them.
QWidget* UpcomingView::buildRow(const QUuid& id, QWidget* existing) {
    const TodoListItem item = m_items.value(id);
    // The cast is unchecked: the list may hand back only widgets that this method returned.
    auto* row = static_cast<UpcomingEntryRow*>(existing);
    if (!row)
        row = new UpcomingEntryRow(
            m_options.environment, item,
            {.onSelect =
                 [this, id] {
                     m_controller->setSelectedEntryID(id);
                     m_list->giveKeysToPane(id, *this);
                 },
             .onBeginEditing = [this, id] { m_controller->beginEditing(id); },
             .onFinishEditing =
                 [this, id] {
                     // The editor held the keys: they go back to the list, never on to the sidebar.
                     const QWidget* shown = m_list->row(id);
                     // Focus is checked before editing ends, because ending it can take the focus
                     // away from the editor. If the row is not built or the focus is elsewhere,
                     // the focus is left alone.
                     const bool hadKeys = shown && shown->isAncestorOf(QApplication::focusWidget());
                     m_controller->setEditingID(std::nullopt);
                     if (hadKeys)
                         setFocus(Qt::OtherFocusReason);
                 },
             .onComplete = [this, id] { return m_controller->complete(id); },
             .onUpdate = [this, id](const QString& text) { return m_controller->updateText(id, text); },
             .onOpenBoard = [this, id] { m_options.openEntry(id); },
             .onContextMenu = [this, id](const QPoint& at) { showContextMenu(id, at); }},
            m_list->content());
    else if (row->item() != item)
        row->setItem(item); // a kept row is measured again only when its todo changed
    row->setSelected(m_controller->selectedEntryID() == id);
    row->setEditing(m_controller->editingID() == id);
    return row;
}

void UpcomingView::markSelected(const QUuid& id, bool selected) {
    if (auto* row = static_cast<UpcomingEntryRow*>(m_list->row(id)))
        row->setSelected(selected);
}

void UpcomingView::followSelection() {
    const std::optional<QUuid>& selected = m_controller->selectedEntryID();
    if (!selected)
        m_list->stopFollowing();
    else
        m_list->reveal(*selected);
}

bool UpcomingView::handleKey(const BoardKeyboardAction& action) {
    return !m_controller->editingID() && m_controller->handleKey(action, m_keyboardOrder);
}

void UpcomingView::showContextMenu(const QUuid& id, const QPoint& globalPosition) {
    auto* menu = new QMenu(this);
    // popup returns at once, so the menu must outlive this method; it lives on the heap and
    // deletes itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Read once as the menu opens; an oversized entry keeps its Edit item, but disabled.
    const bool oversized = m_controller->isOversized(id);
    using SymbolMenu::Role;
    QAction* edit = SymbolMenu::addItem(*menu, QStringLiteral("pencil"), tr("Edit"));
    connect(edit, &QAction::triggered, this, [this, id] { m_controller->beginEditing(id); });
    edit->setEnabled(!oversized);
    connect(SymbolMenu::addItem(*menu, QStringLiteral("checkmark"), tr("Complete")), &QAction::triggered,
            this, [this, id] {
                // A failure is shown here, whereas the row's onComplete hands the status back to
                // the row.
                if (const Status status = m_controller->complete(id); !status)
                    m_controller->showError(status.error());
            });
    connect(SymbolMenu::addItem(*menu, QStringLiteral("rectangle.stack"), tr("Open in Board")),
            &QAction::triggered, this, [this, id] { m_options.openEntry(id); });
    menu->addSeparator();
    connect(SymbolMenu::addItem(*menu, QStringLiteral("trash"), tr("Delete"), Role::destructive),
            &QAction::triggered, this, [this, id] {
                if (const Status status = m_controller->deleteEntry(id); !status)
                    m_controller->showError(status.error());
            });
    menu->popup(globalPosition);
}

} // namespace varnik
