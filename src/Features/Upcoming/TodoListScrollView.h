#pragma once

#include "Shared/OncePerTurn.h"

#include <QEasingCurve>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QUuid>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace varnik {

class LeavingRowView;

// The scrolling body of the lists that span boards: section titles and rows keyed by entry id, laid out
// again on each pass, rows kept from one pass to the next, and built a page at a time as the list scrolls.
//
// A pass: begin(), then addHeader() and takeRow()/addRow() in display order while hasRoom(), then end(),
// which deletes the rows the pass left out; those that were shown leave on the list's motion, giving their
// place back as they go. Rows and section titles that were not shown before fade in, except on the first
// pass and for rows a longer page adds at the end.
class TodoListScrollView : public QScrollArea {
    Q_OBJECT
public:
    TodoListScrollView(int rowSpacing, QWidget* parent = nullptr);

    // How rows and titles new to the list fade in; a zero duration shows them at once. While the desktop
    // asks for less motion, rows and titles come in with a linear fade of the same duration when
    // `fadesWhenReduced`, and leaving rows only fade; otherwise nothing moves.
    void setEntranceMotion(int durationMs, const QEasingCurve& curve, bool fadesWhenReduced = false);

    // Once the list has been shown, a pass builds new rows only for a few milliseconds and the rest of the
    // page follows on later turns of the event loop (each a pass of its own, asked for by moreRowsWanted),
    // so typing and painting go on while a long list fills. Rows already built are always kept.
    void setBuildsInSlices(bool slices);

    void begin();
    bool hasRoom() const;
    void addHeader(const QString& title);
    // The row that showed `id` in the last pass (now owned by the caller again), or null.
    QWidget* takeRow(const QUuid& id);
    void addRow(const QUuid& id, QWidget* row);
    void end();

    QWidget* row(const QUuid& id) const { return m_rows.value(id); }
    // Makes the page long enough to hold the row at `index` of the whole list, and has the next pass build
    // every row up to it at once, however long that takes, so the row can be shown as soon as it is asked
    // for.
    void extendToInclude(qsizetype index);
    // Scrolls just far enough to show the row, keeping `margin` pixels around it: the whole row where it
    // fits, else as much of it as fits. The row then stays where it shows while the list moves under it (a
    // row above it leaving, rows measured again, the row itself changing height for a moment) until the
    // person scrolls, another row is revealed or stopFollowing(); revealing it again keeps it there.
    // A row the page has not built yet, while later slices still fill it, is scrolled to once built.
    void reveal(const QUuid& id, int margin = 0);
    void stopFollowing() { m_followed.reset(); }
    QWidget* content() const { return m_content; }
    // A click selected the row: the pane takes the keys, unless a control of that row took the focus.
    void giveKeysToPane(const QUuid& id, QWidget& pane) const;

    // The fill behind a selected row: the accent colour, faint, in a rounded rectangle.
    static void paintSelection(QWidget& row);

Q_SIGNALS:
    // The list was scrolled to the end of the rows built: a pass with a longer page should follow.
    void moreRowsWanted();
    // A left click somewhere in this list's window outside every row: the pane drops its selection.
    void clickedOutsideRows();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr qsizetype rowPage = 60;
    static constexpr qsizetype slicedPage = 24;
    // What one slice may spend on building new rows.
    static constexpr qint64 sliceMs = 6;
    // What one slice may spend while the row held in view is still to be built: nothing new is seen until
    // it is, and every pass lays out all the rows built before, so fewer, longer slices reach it sooner.
    static constexpr qint64 catchUpSliceMs = 30;

    void fadeIn(QWidget& widget) const;
    // Puts the widget at the pass's place in the layout (where it may already be) and moves on.
    void place(QWidget& widget);
    // Whether anything moves now, as the desktop's reduce-motion setting stands.
    bool moves() const;
    // The pictures of rows that left, each kept in the layout below the row it followed.
    void placeLeaving();
    void leave(const QUuid& id, QWidget& gone);
    void scrollToShow(const QUuid& id, int margin);
    // After the list moved under the row held in view: the row stays where it was on screen. Only a row
    // that grew past the height it was shown at and fits is scrolled to whole again; one that shrank (an
    // editor opening or closing, a moment before it has measured its text) is left where it was, so
    // nothing jumps once it grows back.
    void keepFollowedInPlace();

    struct Leaving {
        QPointer<LeavingRowView> view;
        std::optional<QUuid> anchor; // the row it follows; none: the top of the list
    };

    QWidget* m_content = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QHash<QUuid, QPointer<QWidget>> m_rows;
    QHash<QUuid, QPointer<QWidget>> m_previous;
    QList<QPointer<QLabel>> m_headers;
    QList<QPointer<QLabel>> m_headersBefore; // the last pass's titles, until this one places them again
    qsizetype m_cursor = 0;                  // the layout position the pass has reached
    qsizetype m_rowLimit = rowPage;
    qsizetype m_buildThrough = -1; // the pass builds the rows up to this index without stopping
    qsizetype m_rowsAdded = 0;
    // What the last pass showed, to tell new rows and titles from kept ones.
    QSet<QUuid> m_shownBefore;
    QSet<QString> m_titlesBefore;
    qsizetype m_rowsBefore = 0;
    qsizetype m_limitBefore = rowPage;
    bool m_hasShown = false;
    int m_entranceMs = 0;
    QEasingCurve m_entranceCurve;
    bool m_fadesWhenReduced = false;
    // The ids of the shown rows in display order, this pass's and the last one's.
    QList<QUuid> m_order;
    QList<QUuid> m_orderBefore;
    QList<Leaving> m_leaving;
    bool m_buildsInSlices = false;
    qsizetype m_page = rowPage;
    QElapsedTimer m_passClock;
    qsizetype m_newRowsAdded = 0;
    mutable bool m_cutShort = false; // this pass ended at its slice's end, with rows left to build
    // The last pass stopped at its slice's end: the next one goes on with the same page.
    bool m_continues = false;
    bool m_sliceQueued = false;
    bool m_catchingUp = false; // this pass builds towards the row held in view
    // The row reveal() keeps in view, with its margin; shown again once the list has moved.
    std::optional<QUuid> m_followed;
    int m_followedMargin = 0;
    // Where the row held in view stood when last shown: its top less the scroll position, and its height.
    struct FollowedPlace {
        int offset = 0;
        int height = 0;
    };
    std::optional<FollowedPlace> m_followedPlace;
    OncePerTurn m_followLater{this, [this] { keepFollowedInPlace(); }};
};

} // namespace varnik
