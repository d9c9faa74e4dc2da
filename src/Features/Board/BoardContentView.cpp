#include "Features/Board/BoardContentView.h"

#include "AppState/StoreHub.h"
#include "AppState/WindowNavigator.h"
#include "Features/Board/BoardEntryListView.h"
#include "Features/Board/BoardEntryRow.h"
#include "Features/Board/BoardErrorDialog.h"
#include "Features/Board/BoardInsertionLineView.h"
#include "Features/Board/BoardSelectionToolbar.h"
#include "Features/Board/BoardStateRules.h"
#include "Features/Board/ComposerPlacement.h"
#include "Features/Common/AlertDialog.h"
#include "Features/Common/DragEdgeScrollBar.h"
#include "Features/Common/EntryDragPayload.h"
#include "Features/Common/FocuslessScrollBar.h"
#include "Features/Common/KeyboardHold.h"
#include "Features/Common/SteadyScrollBar.h"
#include "Features/EntryRows/NewEntryView.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace varnik {

namespace {

// An editable text has the focus: a click beside the list then leaves the selection alone.
bool isEditableText(const QWidget* widget) {
    if (const auto* edit = qobject_cast<const QTextEdit*>(widget))
        return !edit->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return !line->isReadOnly();
    return false;
}

EntryInsertion insertionOf(const std::optional<RichTextAction>& action) {
    EntryInsertion insertion;
    if (action && action->kind == RichTextAction::Kind::table)
        insertion.table = EntryInsertion::TableSize{action->rows, action->columns};
    else
        insertion.editorAction = action;
    return insertion;
}

} // namespace

BoardContentView::BoardContentView(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_model([&store = m_options.store] { return store.contextPointer(); }, m_options.boardID)
    , m_controller(BoardController::Dependencies{
                       .contextSource = [&store = m_options.store] { return store.contextPointer(); },
                       .undoManager = m_options.undoManager,
                       .reminders = m_options.reminders,
                       .commitEditors =
                           [this] {
                               WindowNavigator* windows = m_options.windows;
                               if (!windows)
                                   return true;
                               return windows->commitEditors(m_options.compact
                                                                 ? WindowNavigator::Editors::desktopBoard
                                                                 : WindowNavigator::Editors::mainWindow);
                           }},
                   m_options.boardID)
    , m_completion(TodoCompletionPresentation::liveBoardIn(
          [&store = m_options.store] { return store.contextPointer(); })) {
    setObjectName(QStringLiteral("boardContent"));
    auto* layout = new QVBoxLayout(this);
    if (m_options.compact)
        layout->setContentsMargins(10, 10, 10, 10);
    else
        layout->setContentsMargins(26, 0, 26, 26);
    layout->setSpacing(m_options.compact ? 8 : 16);

    m_toolbar = new BoardSelectionToolbar(this);
    m_toolbar->onSelectAll = [this] { m_controller.selectAllEntries(); };
    m_toolbar->onDeselectAll = [this] { m_controller.handleKey(BoardKeyboardAction::clearSelection()); };
    m_toolbar->onComplete = [this] { m_controller.completeSelected(); };
    m_toolbar->onDelete = [this] { m_controller.deleteSelected(); };
    layout->addWidget(m_toolbar);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("boardScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SteadyScrollBar::keep(*m_scroll);
    FocuslessScrollBar::keepAway(*m_scroll);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_list = new BoardEntryListView(*m_scroll);
    m_list->buildWidget = [this](const QUuid& key) { return buildSlot(key); };
    m_list->reuseWidget = [this](QWidget& spare, const QUuid& key) { return reuseRow(spare, key); };
    m_list->keepWidget = [this](const QUuid& key) {
        const auto& editing = m_controller.state().editing;
        // The composer, an open editor and a row whose drag is under way stay built.
        return key == BoardEntryListView::composerKey() || (editing && editing->isEntry(key)) ||
               m_controller.state().draggedEntryID == key;
    };
    // A todo row that goes (completed, deleted, moved) leaves with its transition; text rows go at once.
    m_list->leavesWithTransition = [this](const QUuid& key) {
        const BoardEntryRow* leaving = row(key);
        return leaving && leaving->entryType() == EntryType::todo;
    };
    m_list->onKey = [this](QKeyEvent& event) { return handleKey(event); };
    m_list->onFocusChange = [this](bool focused) { m_controller.setBoardFocused(focused); };
    m_list->onBlankClick = [this] { blankClick(); };
    m_scroll->setWidget(m_list);
    // A row dragged to an edge reaches the places out of view.
    DragEdgeScrollBar::attach(*m_scroll, [this](const QMimeData& mime) {
        return m_controller.state().draggedEntryID && mime.hasFormat(EntryDragPayload::mimeType());
    });
    // Scrolling carries the rows away from a still pointer without telling them.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        for (const QPointer<QWidget>& widget : m_list->widgets()) {
            if (auto* shown = qobject_cast<BoardEntryRow*>(widget.data()); shown && shown->isHovered())
                shown->refreshHover();
        }
    });
    layout->addWidget(m_scroll, 1);

    // Ctrl+Shift+N opens a text composer wherever the focus is in this window. Ctrl+Shift+T is the
    // application's New Todo, which in the Desktop Board window comes back here as newEntry.
    auto* newText = new QAction(this);
    newText->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    newText->setShortcutContext(Qt::WindowShortcut);
    connect(newText, &QAction::triggered, this, [this] { newEntry(EntryType::text); });
    addAction(newText);

    connect(&m_model, &BoardEntriesModel::activeEntriesChanged, &m_controller,
            &BoardController::entriesChanged);
    connect(&m_options.store, &StoreHub::contextReplaced, &m_model, &BoardEntriesModel::contextReplaced);
    connect(&m_model, &QAbstractItemModel::modelReset, this, [this] { scheduleSync(); });
    connect(&m_model, &QAbstractItemModel::rowsInserted, this, [this] { scheduleSync(); });
    connect(&m_model, &QAbstractItemModel::rowsRemoved, this, [this] { scheduleSync(); });
    connect(&m_model, &QAbstractItemModel::rowsMoved, this, [this] { scheduleSync(); });
    connect(&m_model, &QAbstractItemModel::dataChanged, this, [this] { scheduleSync(); });
    connect(&m_completion, &TodoCompletionPresentation::retainedEntriesChanged, this,
            [this] { scheduleSync(); });
    m_heardState = m_controller.state();
    connect(&m_controller, &BoardController::stateChanged, this, [this] {
        // The keys after an arrow key act on the state alone, so they need not wait for the rows to follow:
        // a held key's repeats, arriving together, move the selection at once and the rows once.
        const BoardState& state = m_controller.state();
        scheduleSync(BoardStateRules::movesSelectionOnly(m_heardState, state) ? KeyHold::none
                                                                              : KeyHold::untilSynced);
        m_heardState = state;
        updateFocus();
        showError();
    });
    if (m_options.preferences) {
        connect(m_options.preferences, &AppPreferences::boardSpacingChanged, this, [this] {
            m_composerIdentity.reset();
            m_list->releaseWidget(BoardEntryListView::composerKey());
            for (const QPointer<QWidget>& widget : m_list->widgets()) {
                if (auto* row = qobject_cast<BoardEntryRow*>(widget.data()))
                    row->setSpacing(spacing());
            }
            scheduleSync();
        });
    }
    sync();
}

BoardContentView::~BoardContentView() {
    // The rows and the composer go first, while the controller they report to still exists (a composer may
    // save its draft as it closes); their reports no longer reach this view.
    disconnect(&m_controller, nullptr, this, nullptr);
    disconnect(&m_model, nullptr, this, nullptr);
    disconnect(&m_completion, nullptr, this, nullptr);
    delete m_scroll;
    m_scroll = nullptr;
    m_list = nullptr;
}

EntryViewEnvironment BoardContentView::environment() const {
    return EntryViewEnvironment{
        .contextSource = [&store = m_options.store] { return store.contextPointer(); },
        .undoManager = m_options.undoManager,
        .reminders = m_options.reminders,
        .preferences = m_options.preferences};
}

AppPreferences::BoardSpacing BoardContentView::spacing() const {
    return m_options.preferences ? m_options.preferences->boardSpacing()
                                 : AppPreferences::BoardSpacing::compact;
}

BoardEntryRow* BoardContentView::row(const QUuid& id) const {
    return qobject_cast<BoardEntryRow*>(m_list->widget(id));
}

QWidget* BoardContentView::composer() const {
    return m_list->widget(BoardEntryListView::composerKey());
}

void BoardContentView::setBoardID(const QUuid& boardID) {
    if (boardID == m_controller.boardID())
        return;
    m_options.boardID = boardID;
    m_displayed.clear();
    m_list->reset();
    m_controller.setBoardID(boardID);
    m_model.setBoardID(boardID);
    sync();
}

void BoardContentView::applyNavigation(const std::optional<QUuid>& entryID,
                                       const std::optional<EntryType>& newEntryType) {
    if (m_options.compact)
        return;
    // The request may name an entry saved a moment ago: read the rows first.
    m_model.refreshNow();
    m_requested = entryID;
    m_controller.applyNavigation(entryID, newEntryType);
}

void BoardContentView::scheduleSync(KeyHold hold) {
    m_syncLater.request();
    // The keys typed meanwhile act on the rows, the editor and the focus the state asks for.
    if (hold == KeyHold::untilSynced && !m_syncHold.isHolding())
        m_syncHold = KeyboardHold(window()->windowHandle());
}

void BoardContentView::syncNow() {
    m_model.refreshNow();
    sync();
}

QList<QUuid> BoardContentView::displayed() const {
    QList<QUuid> shown = m_model.ids();
    // A just-completed todo keeps its place among the rows while it lingers.
    for (const BoardEntrySnapshot& retained : m_completion.shownRetainedEntries()) {
        if (shown.contains(retained.id) || retained.boardID != m_controller.boardID())
            continue;
        const qsizetype before = m_displayed.indexOf(retained.id);
        qsizetype at = before < 0 ? shown.size() : 0;
        for (qsizetype i = before - 1; i >= 0; --i) {
            if (const qsizetype found = shown.indexOf(m_displayed.at(i)); found >= 0) {
                at = found + 1;
                break;
            }
        }
        shown.insert(at, retained.id);
    }
    return shown;
}

void BoardContentView::sync() {
    m_syncLater.cancel();
    // Released once this sync is done; one asked for while it runs holds the keys again.
    const KeyboardHold syncing = std::exchange(m_syncHold, {});
    const BoardState& state = m_controller.state();
    m_displayed = displayed();

    // The composer is made anew for every new draft identity and when it turns into the insertion line.
    const std::optional<QUuid> identity =
        state.isComposing() ? std::optional(state.newEntryID) : std::nullopt;
    if (identity != m_composerIdentity || !composer()) {
        m_list->releaseWidget(BoardEntryListView::composerKey());
        m_composerIdentity = identity;
    }

    indexDisplayed();
    const std::optional<qsizetype> slot =
        ComposerPlacement::slotIndex(state.editing, m_displayed, m_model.ids());
    if (slot != m_slotsComposerAt) {
        QList<BoardEntryListView::Slot> slots;
        slots.reserve(m_displayed.size() + 1);
        for (qsizetype i = 0; i < m_displayed.size(); ++i) {
            if (slot == i)
                slots.append({BoardEntryListView::composerKey()});
            slots.append({m_displayed.at(i)});
        }
        if (slot == m_displayed.size())
            slots.append({BoardEntryListView::composerKey()});
        m_slots = std::move(slots);
        m_slotsComposerAt = slot;
    }

    // Rows that stay keep their widgets; refresh what they show before the layout measures them. Only
    // the rows near the view have one.
    const QHash<QUuid, QPointer<QWidget>> widgets = m_list->widgets();
    for (auto it = widgets.cbegin(); it != widgets.cend(); ++it) {
        auto* shown = qobject_cast<BoardEntryRow*>(it.value().data());
        const qsizetype index = shown ? displayedIndexOf(it.key()) : -1;
        if (index >= 0)
            updateRow(*shown, int(index));
    }
    // The same list as last time is compared at no cost.
    m_list->setSlots(m_slots);

    m_toolbar->setValues({.allSelected = m_controller.allEntriesSelected(),
                          .canSelect = canSelectAllEntries(),
                          .checkedCount = int(state.selectedEntryIDs.size()),
                          .canComplete = m_controller.canCompleteSelected(),
                          .canDelete = m_controller.canDeleteSelected()});

    // A new selection comes into view once its row is listed: an entry just created (a table, the second
    // half of a split) joins the rows when the model next reads the store.
    const bool selectionMoved = state.selectedEntryID != m_lastSelection &&
                                (!state.selectedEntryID || displayedIndexOf(*state.selectedEntryID) >= 0);
    // An entry asked for (search, a notification, a link) comes to the middle, also when it was selected
    // already; one the keys or a click selected comes just into view.
    const bool requested =
        m_requested && state.selectedEntryID == m_requested && displayedIndexOf(*m_requested) >= 0;
    if (selectionMoved || requested) {
        m_lastSelection = state.selectedEntryID;
        // A row clicked in stays where it is while any of it is in view: what was clicked (a table's cell, a
        // word) stays under the pointer, also in a row taller than the view.
        const bool clickedInView = !requested && state.selectedWherePointed && state.selectedEntryID &&
                                   m_list->isInView(*state.selectedEntryID);
        if (state.selectedEntryID && !clickedInView)
            m_list->ensureVisible(*state.selectedEntryID, requested);
    }
    if (requested || !m_requested || state.selectedEntryID != m_requested)
        m_requested.reset();
    // Every composer that opens comes into view, the next one after Return too; it is what the person
    // writes in, so it stays in view after the entry saved just above it.
    if (identity != m_shownComposer || (selectionMoved && identity)) {
        m_shownComposer = identity;
        if (identity)
            m_list->ensureVisible(BoardEntryListView::composerKey());
    }
}

void BoardContentView::indexDisplayed() {
    if (m_displayed.constData() == m_indexedDisplayed.constData() &&
        m_displayed.size() == m_indexedDisplayed.size())
        return;
    // Holding the list keeps its data from being freed and another list made at the same address.
    m_indexedDisplayed = m_displayed;
    m_displayedIndex.clear();
    m_displayedIndex.reserve(m_displayed.size());
    for (qsizetype i = 0; i < m_displayed.size(); ++i)
        m_displayedIndex.insert(m_displayed.at(i), i);
    m_slotsComposerAt = -1; // the slots follow the new list
}

qsizetype BoardContentView::displayedIndexOf(const QUuid& id) {
    indexDisplayed();
    return m_displayedIndex.value(id, -1);
}

QWidget* BoardContentView::buildSlot(const QUuid& key) {
    if (key == BoardEntryListView::composerKey())
        return buildComposer();
    return buildRow(key);
}

QWidget* BoardContentView::buildComposer() {
    const BoardState& state = m_controller.state();
    // The list may build the slot between a change of the state and the sync that follows it (a page shown
    // for the first time lays its rows out then): the widget is the one for the state it was built from.
    m_composerIdentity = state.isComposing() ? std::optional(state.newEntryID) : std::nullopt;
    if (!state.isComposing()) {
        return new BoardInsertionLineView({.spacing = spacing(),
                                           .onChoose =
                                               [this](EntryType type, std::optional<RichTextAction> action) {
                                                   m_controller.beginNew(type, std::nullopt,
                                                                         insertionOf(action));
                                               },
                                           .preferences = m_options.preferences},
                                          m_list);
    }
    const EntryType type = state.editing->type;
    auto* view = new NewEntryView(
        NewEntryView::Options{
            .environment = environment(),
            .boardID = m_controller.boardID(),
            .boardSpacing = spacing(),
            .onCreate =
                [this, type](const AttributedString& text) { return m_controller.saveNewEntry(text, type); },
            .onCancel = [this] { m_controller.cancelComposer(); },
            .initialText = state.newTextContent,
            .type = type,
            .onContinue = [this,
                           type](const AttributedString& rest) { m_controller.continueComposer(type, rest); },
            .onChooseType =
                [this](EntryType chosen, std::optional<RichTextAction> action) {
                    m_controller.switchDraftType(chosen, action);
                },
            .initialAction = state.newEntryAction},
        m_list);
    view->setObjectName(QStringLiteral("newEntry"));
    // Lined up with the rows' text.
    view->setLeadingIndent(62);
    return view;
}

std::pair<BoardEntrySnapshot, BoardEntrySnapshot::Heavy> BoardContentView::rowValues(const QUuid& id) const {
    if (const auto at = m_model.rowOf(id))
        return {m_model.snapshot(*at), m_model.heavy(*at)};
    if (const auto retained = lingering(id))
        return {*retained, {}};
    return {};
}

bool BoardContentView::reuseRow(QWidget& spare, const QUuid& id) {
    auto* reused = qobject_cast<BoardEntryRow*>(&spare);
    const qsizetype index = displayedIndexOf(id);
    if (!reused || index < 0)
        return false;
    const auto [snapshot, heavy] = rowValues(id);
    // A row of another kind would make its entry view anew: building a row costs no more.
    if (reused->entryType() != snapshot.type)
        return false;
    reused->setSpacing(spacing());
    reused->setEntry(snapshot, heavy);
    updateRow(*reused, int(index));
    return true;
}

BoardEntryRow* BoardContentView::buildRow(const QUuid& id) {
    const qsizetype index = displayedIndexOf(id);
    if (index < 0)
        return nullptr;
    const auto [snapshot, heavy] = rowValues(id);
    auto* built = new BoardEntryRow({.environment = environment(),
                                     .controller = &m_controller,
                                     .completion = &m_completion,
                                     .spacing = spacing(),
                                     .entry = snapshot,
                                     .heavy = heavy,
                                     .flags = {}},
                                    m_list);
    updateRow(*built, int(index));
    return built;
}

void BoardContentView::updateRow(BoardEntryRow& shown, int index) {
    const BoardState& state = m_controller.state();
    const QUuid& id = shown.entryID();
    const auto at = m_model.rowOf(id);
    if (at)
        shown.setEntry(m_model.snapshot(*at), m_model.heavy(*at));
    else if (const auto retained = lingering(id))
        shown.setEntry(*retained, shown.heavy());
    std::optional<EntryPlacement> placement;
    if (state.dropIndicator && state.dropIndicator->entryID == id)
        placement = state.dropIndicator->placement;
    shown.setFlags({.isSelected = state.isSelected(id),
                    .isEditing = state.editing && state.editing->isEntry(id),
                    .canReorder = !state.editing,
                    .isChecked = state.selectedEntryIDs.contains(id),
                    .canMoveUp = index != 0,
                    .canMoveDown = index != m_displayed.size() - 1,
                    .isDragging = state.draggedEntryID.has_value(),
                    .dropPlacement = placement,
                    .isLingering = !at.has_value()});
}

std::optional<BoardEntrySnapshot> BoardContentView::lingering(const QUuid& id) const {
    for (const BoardEntrySnapshot& retained : m_completion.shownRetainedEntries()) {
        if (retained.id == id)
            return retained;
    }
    return std::nullopt;
}

bool BoardContentView::handleKey(QKeyEvent& event) {
    if (const auto action = BoardKeyboardAction::fromEvent(event))
        return m_controller.handleKey(*action);
    if (event.matches(QKeySequence::SelectAll))
        return m_controller.handleKeyEquivalent(BoardKeyEquivalent::selectAll);
    return false;
}

void BoardContentView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    blankClick();
}

void BoardContentView::blankClick() {
    // Decided once the click has been delivered and has moved the focus where it goes.
    QTimer::singleShot(0, this, [this, hold = KeyboardHold(window()->windowHandle())] {
        QWidget* focused = QApplication::focusWidget();
        if (focused && focused->window() == window() && isEditableText(focused))
            return;
        if (m_controller.blankClick() && focused && window()->isAncestorOf(focused))
            focused->clearFocus();
    });
}

void BoardContentView::newEntry(EntryType type) {
    if (m_controller.isNewEntryCommandEnabled())
        m_controller.beginNew(type, m_controller.state().selectedEntryID);
}

void BoardContentView::focusEntries() {
    m_list->setFocus(Qt::ActiveWindowFocusReason);
}

bool BoardContentView::canSelectAllEntries() const {
    return !m_controller.state().editing && m_model.rowCount() > 0;
}

void BoardContentView::selectAllEntries() {
    if (canSelectAllEntries())
        m_controller.handleKeyEquivalent(BoardKeyEquivalent::selectAll);
}

void BoardContentView::updateFocus() {
    if (!m_controller.keyViewWantsFocus() || m_list->hasFocus())
        return;
    QTimer::singleShot(0, m_list, [this, hold = KeyboardHold(window()->windowHandle())] {
        if (m_controller.keyViewWantsFocus() && m_list->isVisible() && !m_list->hasFocus())
            m_list->setFocus(Qt::OtherFocusReason);
    });
}

void BoardContentView::showError() {
    const BoardState& state = m_controller.state();
    if (!state.isShowingError || m_errorShown)
        return;
    m_errorShown = true;
    AlertDialog* dialog = BoardErrorDialog::open(state.errorMessage, this);
    connect(dialog, &QDialog::finished, this, [this] {
        m_errorShown = false;
        m_controller.dismissError();
    });
}

} // namespace varnik
