#pragma once

#include "Features/Common/ListGeometry.h"
#include "Shared/OncePerTurn.h"

#include <QEasingCurve>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QUuid>

#include <functional>
#include <optional>

class QLabel;

namespace varnik {

class LeavingRowView;

// The scrolling body of the lists that span boards: section titles and rows keyed by entry id. It knows
// every item by index and height (ListGeometry), but only the items near the visible area exist as
// widgets: they are built as they come into view, measured then (until then they count at the height
// rows were found to have on average), and deleted once well out of view. So scrolling, a jump to any row
// and a key cost the rows in view, however long the list.
//
// Rows that were shown and leave the list leave on the list's motion, giving their place back as they go.
// Rows and section titles that were not in the list before fade in, except on the first showing.
class TodoListScrollView : public QScrollArea {
    Q_OBJECT
public:
    // One item in display order: a row (its entry id) or, with a null id, a section title.
    struct Item {
        QUuid id;
        QString title;
    };
    // Builds the row of `id` (`existing` null) or brings its widget up to date (`existing` given, returned).
    using RowBuilder = std::function<QWidget*(const QUuid& id, QWidget* existing)>;

    TodoListScrollView(int rowSpacing, QWidget* parent = nullptr);

    // How rows and titles new to the list fade in; a zero duration shows them at once. While the desktop
    // asks for less motion, rows and titles come in with a linear fade of the same duration when
    // `fadesWhenReduced`, and leaving rows only fade; otherwise nothing moves.
    void setEntranceMotion(int durationMs, const QEasingCurve& curve, bool fadesWhenReduced = false);
    void setRowBuilder(RowBuilder builder) { m_builder = std::move(builder); }

    // The whole list anew. Rows already built stay (brought up to date by the builder); the scroll
    // position stays, or holds the row followed where it shows.
    void setItems(QList<Item> items);
    // The row kept built while out of view (the one being edited holds its editor).
    void setPinned(const std::optional<QUuid>& id);

    // The widget of a built row, or null.
    QWidget* row(const QUuid& id) const { return m_rows.value(id); }
    bool contains(const QUuid& id) const { return m_index.contains(id); }
    // Scrolls just far enough to show the row, keeping `margin` pixels around it: the whole row where it
    // fits, else as much of it as fits; or with `centred`, puts it in the middle of the list where the list
    // reaches that far. The row then stays where it shows while the list moves under it (a row above it
    // leaving, rows measured, the row itself changing height for a moment) until the person scrolls,
    // another row is revealed or stopFollowing(); revealing it again keeps it there.
    void reveal(const QUuid& id, int margin = 0, bool centred = false);
    void stopFollowing() { m_followed.reset(); }
    QWidget* content() const { return m_content; }
    // A click selected the row: the pane takes the keys, unless a control of that row took the focus.
    void giveKeysToPane(const QUuid& id, QWidget& pane) const;

    // The fill behind a selected row: the accent colour, faint, in a rounded rectangle.
    static void paintSelection(QWidget& row);

Q_SIGNALS:
    // A left click somewhere in this list's window outside every row: the pane drops its selection.
    void clickedOutsideRows();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The widgets beyond the visible area on either side, in pixels: a wheel step or a key finds them built.
    static constexpr int builtMargin = 400;

    enum class Kind { row, title, leaving };
    struct Slot {
        Kind kind = Kind::row;
        QUuid id;
        QString title;
        QPointer<LeavingRowView> leaving;
    };

    // Builds the items around the scroll position, measures them (keeping the row held in view, or the
    // top one, where it shows) and places them; deletes the widgets well out of view.
    void arrange();
    // Measures the built rows again and arranges the list if one changed its height.
    void remeasure();
    QWidget* widgetAt(qsizetype index) const;
    QWidget* build(qsizetype index);
    int measure(QWidget& widget, qsizetype index) const;
    void updateEstimate();
    void reindex();
    void fadeIn(QWidget& widget) const;
    // Whether anything moves now, as the desktop's reduce-motion setting stands.
    bool moves() const;
    // The picture of a row that went, shown where it was while it leaves.
    LeavingRowView* leave(QWidget& gone);
    bool keeps(const QUuid& id) const;
    int rowWidth() const;
    void setScroll(qint64 value);
    void scrollToShow(qsizetype index, int margin, bool centred);

    QWidget* m_content = nullptr;
    RowBuilder m_builder;
    int m_spacing = 0;
    QList<Slot> m_slots;
    QHash<QUuid, qsizetype> m_index; // row id -> slot
    ListGeometry m_geometry;
    QHash<QUuid, QPointer<QWidget>> m_rows;
    QHash<QString, QPointer<QLabel>> m_titles;
    // Measured heights at the width they were measured for, so a row built again is placed right at once.
    QHash<QUuid, int> m_rowHeights;
    int m_measuredWidth = -1;
    qint64 m_measuredSum = 0;
    qint64 m_measuredCount = 0;
    // What is new to the list since the last items: faded in when first built.
    QSet<QUuid> m_newRows;
    QSet<QString> m_newTitles;
    bool m_hasShown = false;
    bool m_arranging = false;
    std::optional<QUuid> m_pinned;
    int m_entranceMs = 0;
    QEasingCurve m_entranceCurve;
    bool m_fadesWhenReduced = false;
    // The row reveal() keeps in view, with its margin; shown again once the list has moved.
    std::optional<QUuid> m_followed;
    int m_followedMargin = 0;
    bool m_followedCentred = false;
    // Where the row held in view stood when last shown: its top less the scroll position, and its height.
    struct FollowedPlace {
        qint64 offset = 0;
        int height = 0;
    };
    std::optional<FollowedPlace> m_followedPlace;
    // The slots built by the last arrange.
    qsizetype m_firstBuilt = 0;
    qsizetype m_lastBuilt = -1;
    OncePerTurn m_remeasureLater{this, [this] { remeasure(); }};
};

} // namespace varnik
