#pragma once

#include "Features/Completed/LocalCalendar.h"
#include "Features/Upcoming/TodoListItem.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <array>
#include <optional>
#include <vector>

namespace varnik {

// Which completed todos the Completed list shows: a text query, a board, a completion period (with its
// own day range), a due-date rule and a board-status rule. A plain value; nothing is stored.
struct CompletedFilter {
    enum class Period { any, today, week, month, custom };
    enum class Schedule { any, hadDueDate, noDueDate, late };
    enum class BoardStatus { any, active, archived };

    static constexpr std::array<Period, 5> allPeriods{Period::any, Period::today, Period::week, Period::month,
                                                      Period::custom};
    static constexpr std::array<Schedule, 4> allSchedules{Schedule::any, Schedule::hadDueDate,
                                                          Schedule::noDueDate, Schedule::late};
    static constexpr std::array<BoardStatus, 3> allBoardStatuses{BoardStatus::any, BoardStatus::active,
                                                                 BoardStatus::archived};

    QString query;
    std::optional<QUuid> boardID;
    Period period = Period::any;
    Schedule schedule = Schedule::any;
    BoardStatus boardStatus = BoardStatus::any;
    Timestamp startDate = now(); // only its day counts, and only for a custom period
    Timestamp endDate = now();   // inclusive

    // An entry's text as the query is compared with it (see SearchMatcher): kept between filterings so
    // that typing a query does not fold every text again.
    struct SearchableText {
        QString content;
        QByteArray utf8;
        std::optional<QByteArray> folded;
    };
    using SearchableTexts = QHash<QUuid, SearchableText>;
    // Brings the cache up to the entries: new or changed texts are prepared, gone ones dropped.
    static void prepare(SearchableTexts& texts, const QList<TodoListItem>& entries);

    // The completed todos that still have a board and pass every rule: newest completion first, then
    // newest creation, then id text. `texts`, when given, must have been prepared for the entries.
    QList<TodoListItem> apply(const QList<TodoListItem>& entries, Timestamp now,
                              const LocalCalendar& calendar, const SearchableTexts* texts = nullptr) const;
    // The same todos, in the same order, as pointers into `entries`: for a caller that copies them once into
    // its own lists (the day groups) rather than into a filtered list first.
    std::vector<const TodoListItem*> passing(const QList<TodoListItem>& entries, Timestamp now,
                                             const LocalCalendar& calendar,
                                             const SearchableTexts* texts = nullptr) const;
    // Whether anything narrows the list (the custom dates alone never do).
    bool isActive() const;

    friend bool operator==(const CompletedFilter&, const CompletedFilter&) = default;

    static QString title(Period value);
    static QString title(Schedule value);
    static QString title(BoardStatus value);
};

} // namespace varnik
