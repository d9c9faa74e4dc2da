#pragma once

#include "AppState/AppPreferences.h"
#include "Features/Board/BoardController.h"
#include "Features/Board/BoardEntriesModel.h"
#include "Features/Board/BoardEntryListView.h"
#include "Features/Common/KeyboardHold.h"
#include "Features/EntryRows/EntryViewEnvironment.h"
#include "Features/EntryRows/TodoCompletionPresentation.h"
#include "Shared/OncePerTurn.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QScrollArea;

namespace varnik {

class WindowNavigator;
class BoardEntryRow;
class BoardSelectionToolbar;
class StoreHub;

// The entry list of one board: the selection toolbar above the rows in a scroll area, the composer at its
// place, the key view behind the rows. It owns the board's controller and live model; rows are built only
// for the part of the list near the visible area. In compact form (the Desktop Board window) its insets
// are smaller.
class BoardContentView final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        StoreHub& store;
        QUuid boardID;
        bool compact = false;
        WindowNavigator* windows = nullptr;
        UndoManager* undoManager = nullptr;
        AppPreferences* preferences = nullptr;
        std::shared_ptr<ReminderScheduling> reminders = {};
    };

    explicit BoardContentView(Options options, QWidget* parent = nullptr);
    ~BoardContentView() override;

    BoardController& controller() { return m_controller; }
    BoardEntriesModel& model() { return m_model; }
    BoardEntryListView& list() { return *m_list; }
    QScrollArea& scrollArea() { return *m_scroll; }
    // The row widget of an entry while it is built (near the visible area).
    BoardEntryRow* row(const QUuid& id) const;
    // The composer or insertion line.
    QWidget* composer() const;
    QList<QUuid> displayedIds() const { return m_displayed; }

    // Shows another board in the same place: state, draft and rows start over.
    void setBoardID(const QUuid& boardID);
    // A navigation request meant for this board.
    void applyNavigation(const std::optional<QUuid>& entryID, const std::optional<EntryType>& newEntryType);
    // Brings the rows up to date now instead of at the end of the turn.
    void syncNow();
    // Opens the composer for a new entry of the type below the selected entry, when the board allows it now.
    void newEntry(EntryType type);
    // Gives the entry list the keyboard, as a click on the list would.
    void focusEntries();
    // Select All while the entry list has the keyboard: every entry of the board, as Ctrl+A there.
    bool canSelectAllEntries() const;
    void selectAllEntries();

protected:
    // A click on the board's own blank space outside the list (its margins, the toolbar's free space).
    void mousePressEvent(QMouseEvent* event) override;

private:
    EntryViewEnvironment environment() const;
    AppPreferences::BoardSpacing spacing() const;
    // Whether the keys typed until the sync wait for it.
    enum class KeyHold { none, untilSynced };
    void scheduleSync(KeyHold hold = KeyHold::untilSynced);
    void sync();
    QList<QUuid> displayed() const;
    // Indexes the displayed entries again when the displayed list is another list.
    void indexDisplayed();
    // The place of a displayed entry, -1 when it is not displayed.
    qsizetype displayedIndexOf(const QUuid& id);
    QWidget* buildSlot(const QUuid& key);
    QWidget* buildComposer();
    BoardEntryRow* buildRow(const QUuid& id);
    // Shows the entry in a spare row of the same kind; false for another kind (or not a row).
    bool reuseRow(QWidget& spare, const QUuid& id);
    // What a row shows of the entry: the model's row, or a just-completed todo that lingers.
    std::pair<BoardEntrySnapshot, BoardEntrySnapshot::Heavy> rowValues(const QUuid& id) const;
    void updateRow(BoardEntryRow& row, int index);
    // A just-completed todo still shown in its completed look, no longer among the model's rows.
    std::optional<BoardEntrySnapshot> lingering(const QUuid& id) const;
    bool handleKey(QKeyEvent& event);
    void blankClick();
    void updateFocus();
    void showError();

    Options m_options;
    BoardEntriesModel m_model;
    BoardController m_controller;
    TodoCompletionPresentation m_completion;
    BoardSelectionToolbar* m_toolbar = nullptr;
    QScrollArea* m_scroll = nullptr;
    BoardEntryListView* m_list = nullptr;
    QList<QUuid> m_displayed;
    // Made again only when the displayed list is another list, so that a key moving the selection on a
    // long board costs the rows shown, not the board: each entry's place, and the list's slots.
    QList<QUuid> m_indexedDisplayed; // the list m_displayedIndex and m_slots were made from
    QHash<QUuid, qsizetype> m_displayedIndex;
    QList<BoardEntryListView::Slot> m_slots;
    std::optional<qsizetype> m_slotsComposerAt;
    std::optional<QUuid> m_composerIdentity; // the state's composer id the composer widget was built for
    bool m_composerIsEditor = false;
    std::optional<QUuid> m_lastSelection;
    std::optional<QUuid> m_shownComposer; // the composer last brought into view
    std::optional<QUuid> m_requested;     // an entry a navigation request asked for, centred once selected
    OncePerTurn m_syncLater{this, [this] { sync(); }};
    KeyboardHold m_syncHold; // while a sync is asked for
    BoardState m_heardState; // the controller's state as its last change left it
    bool m_errorShown = false;
};

} // namespace varnik
