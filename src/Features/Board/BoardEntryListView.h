#pragma once

#include "Features/Common/ListGeometry.h"
#include "Shared/OncePerTurn.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QScrollArea;

namespace varnik {

class LeavingRowView;

// The column of a board's rows inside its scroll area, and the key view behind them. It knows one slot per
// displayed entry (and one for the composer) by index and height (ListGeometry: measured once built, an
// estimate until then) and asks for a slot's widget only while the slot lies near the visible part, so a
// layout, a key or a jump costs the rows a person can see, however long the board; rows that scroll far away
// are kept aside, hidden, and given to the slots that come into view (when reuseWidget takes them), so
// scrolling seldom builds a row. Keys, focus changes and clicks on blank space are forwarded.
class BoardEntryListView final : public QWidget {
    Q_OBJECT
public:
    struct Slot {
        QUuid key; // the entry's id; the composer slot uses composerKey()
        friend bool operator==(const Slot&, const Slot&) = default;
    };

    explicit BoardEntryListView(QScrollArea& scrollArea, QWidget* parent = nullptr);

    static const QUuid& composerKey();

    // Builds the widget of a slot (parented to this view).
    std::function<QWidget*(const QUuid& key)> buildWidget = [](const QUuid&) { return nullptr; };
    // Gives a spare widget (one that scrolled far away) to the slot `key`; false when it cannot show that
    // slot, and the next spare, or a new widget, is tried.
    std::function<bool(QWidget& spare, const QUuid& key)> reuseWidget = [](QWidget&, const QUuid&) {
        return false;
    };
    // Whether a slot's widget must stay although it is far from view (an open editor).
    std::function<bool(const QUuid& key)> keepWidget = [](const QUuid&) { return false; };
    // Whether a slot's widget, when its slot goes away while it is shown, leaves with a transition instead of
    // at once.
    std::function<bool(const QUuid& key)> leavesWithTransition = [](const QUuid&) { return false; };
    // A key press; true when it was handled.
    std::function<bool(QKeyEvent&)> onKey = [](QKeyEvent&) { return false; };
    std::function<void(bool focused)> onFocusChange = [](bool) {};
    // A click on the list's own blank space (never one on a row or in another pane).
    std::function<void()> onBlankClick = [] {};

    void setSlots(const QList<Slot>& slots);
    // No slots and no rows, none of them leaving with a transition (another board is shown).
    void reset();
    QWidget* widget(const QUuid& key) const { return m_widgets.value(key); }
    // Gives up a slot's widget now (it is rebuilt when needed), for instance when its kind changed. The slot
    // is no longer kept in view.
    void releaseWidget(const QUuid& key);
    const QHash<QUuid, QPointer<QWidget>>& widgets() const { return m_widgets; }
    // Scrolls the least needed to show the slot whole, or as much of it as fits, once it is built and
    // measured at its place (at once when it can be, else when the list is next laid out). The slot stays
    // shown while it settles (its editor opens and lays its text out, the rows around it are measured),
    // until the person scrolls the list or another slot is to be shown.
    // Centred: the slot comes to the middle of the view, as far as the list reaches (a row asked for).
    void ensureVisible(const QUuid& key, bool centred = false);
    // Whether any of the slot is in the view now.
    bool isInView(const QUuid& key) const;
    // Lays the slots out now (normally at the end of the event-loop turn).
    void layoutNow();
    // The slots the last layout measured and placed: those near the view, whatever the board's length.
    qsizetype slotsLaidOutLastTime() const { return m_laidOut; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void scheduleLayout();
    // A widget for the slot: a spare that takes it, else a new one.
    QWidget* widgetFor(const QUuid& key);
    // Puts a widget far from view aside for reuse (or away, when enough are spare).
    void setAside(QWidget& widget);
    int measure(QWidget* widget) const;
    // Scrolls to the slot ensureVisible asked for, laying out until it stays put.
    void reveal();
    // A slot's top and height at the last layout, once it has been laid out.
    std::optional<std::pair<int, int>> placeOf(const QUuid& key) const;
    void leave(const QUuid& key, QWidget& widget, const QSet<QUuid>& staying);
    int placeLeaving(const std::optional<QUuid>& anchor, int y, int width);
    // What the leaving rows below each slot (a null key: above the first) take, brought into the geometry.
    void updateLeavingHeights();
    // The geometry's row for a slot's key: the rows leaving above the first slot come first.
    qsizetype rowOf(const QUuid& key) const;
    int slotHeight(const QUuid& key) const;
    // Brings a slot's row in the geometry to its height and the leaving rows below it.
    void updateRow(const QUuid& key);

    // A row leaving with its transition, kept below the slot it followed (none: at the top).
    struct Leaving {
        QPointer<LeavingRowView> view;
        std::optional<QUuid> anchor;
    };

    QScrollArea& m_scrollArea;
    QList<Slot> m_slots;
    QHash<QUuid, QPointer<QWidget>> m_widgets;
    QHash<QUuid, int> m_heights; // last measured height per slot
    QHash<QUuid, qsizetype> m_index;
    // Row 0 holds the rows leaving above the first slot; row i + 1 the slot i and the rows leaving below it.
    ListGeometry m_geometry;
    QHash<QUuid, int> m_leavingBelow;
    qsizetype m_laidOut = 0;
    QList<Leaving> m_leaving;
    QList<QPointer<QWidget>> m_spare;
    OncePerTurn m_layoutLater{this, [this] { layoutNow(); }};
    bool m_layingOut = false;
    bool m_justShown = false;
    bool m_firstFramePending = false; // shown, not painted yet: rows out of view wait
    int m_width = 0;
    std::optional<QUuid> m_revealing; // the slot to show, until it is shown where it was measured
    bool m_centred = false;           // the slot followed is shown in the middle of the view
    // The slot last shown by ensureVisible, and its place and height then: shown again when they change.
    std::optional<QUuid> m_following;
    std::pair<int, int> m_followedAt{-1, -1};
    bool m_inReveal = false;
    bool m_builtLastLayout = false;
};

} // namespace varnik
