/*
 * Sets up what service tests run on: a store, rows written as one-line specs, and observers for
 * logs, reminders and widget reloads. A test opens a container, makes a context, adds boards and
 * then entries, since each entry looks its board up by label. The tables insert into the context
 * but never save, so the caller saves when the store itself must hold the rows. LogCapture and
 * SharedSchedulerScope replace shared state while they live and reset it when destroyed, so a test
 * keeps one of each at a time. A store that fails to open ends the run through qFatal, which
 * spares callers a check.
 */
#pragma once

#include "Fakes/FakeReminderScheduler.h"
#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "Persistence/PersistenceError.h"
#include "Services/WidgetRefreshService.h"

#include <QLoggingCategory>
#include <QStringList>
#include <QTest>

#include <map>
#include <memory>
#include <vector>

namespace varnik::test {

inline std::shared_ptr<ModelContainer> memoryContainer(bool allowsSave = true) {
    ModelConfiguration configuration;
    configuration.isStoredInMemoryOnly = true;
    configuration.allowsSave = allowsSave;
    auto container = ModelContainer::create(configuration);
    if (!container)
        qFatal("cannot open an in-memory store");
    return *container;
}

// The store in the file at `path`, made when missing.
inline std::shared_ptr<ModelContainer> fileContainer(const QString& path) {
    // Each call asks for a container of its own, which is how the warm-up tests get a second
    // connection to a file that is already open.
    ModelConfiguration configuration;
    configuration.url = path;
    auto container = ModelContainer::create(configuration);
    if (!container)
        qFatal("cannot open the store");
    return *container;
}

// An identifier whose text sorts by `rank` (00000001-…, 00000002-…).
inline QUuid rankedId(int rank, int salt = 0) {
    // Rank and salt are written in hexadecimal, padded with zeros to a fixed width so that text
    // order follows number order: rank 10 gives 0000000a, after 00000009. Boards use salt 0 and
    // entries salt 1, so a board and an entry of equal rank still have different identifiers.
    return QUuid(QStringLiteral("%1-0000-4000-8000-%2")
                     .arg(rank, 8, 16, QLatin1Char('0'))
                     .arg(salt, 12, 16, QLatin1Char('0')));
}

// Boards described in one line each: "label created sortOrder systemIdentifier mergedInto archived isSystem
// idRank", '-' for absent; mergedInto names another label (or "x" for an unknown board).
struct BoardTable {
    std::map<QString, Board*> byLabel;
    // Keyed by address, so only the very objects inserted through this table are recognised, not
    // another object for the same row.
    std::map<const Board*, QString> labels;

    void add(ModelContext& context, const QStringList& specs) {
        // Merge targets wait here until every board of the call is inserted, so a spec may name a
        // board that comes later in the list.
        std::vector<std::pair<Board*, QString>> merges;
        // Ranks go on from the boards already held: with two labels in the table, the next call
        // starts at 3.
        int rank = int(byLabel.size()) + 1;
        for (const QString& spec : specs) {
            // Missing trailing fields count as absent. "A 1 0" gives label A, created 1, sort
            // order 0, no system identifier, no merge, and the running rank as its identifier.
            // Labels cannot contain spaces.
            const QStringList f = spec.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const QString label = f.value(0);
            const double created = f.value(1, QStringLiteral("0")).toDouble();
            const qint64 sort = f.value(2, QStringLiteral("0")).toLongLong();
            const QString sysid = f.value(3, QStringLiteral("-"));
            const QString merged = f.value(4, QStringLiteral("-"));
            const bool archived = f.value(5, QStringLiteral("-")) == QLatin1String("a");
            const bool isSystem = f.value(6, QStringLiteral("-")) == QLatin1String("s");
            // An explicit rank replaces the running one for this board only; the running rank
            // still advances, so later boards keep the ranks of their positions.
            const int idRank =
                f.value(7, QStringLiteral("-")) == QLatin1String("-") ? rank : f.value(7).toInt();
            ++rank;
            auto board = std::make_unique<Board>(rankedId(idRank), label, created, created, sort, isSystem);
            if (sysid != QLatin1String("-"))
                board->setSystemIdentifier(sysid);
            board->setIsArchived(archived);
            // The context receives the board; the table keeps a plain pointer and owns nothing.
            Board* raw = context.insert(std::move(board));
            byLabel[label] = raw;
            labels[raw] = label;
            if (merged != QLatin1String("-"))
                merges.emplace_back(raw, merged);
        }
        // An unknown label gets the identifier of rank 999, so that rank must stay unused for the
        // target to be missing.
        for (const auto& [board, target] : merges)
            board->setMergedIntoBoardID(byLabel.count(target) ? byLabel[target]->id() : rankedId(999));
    }

    // An unknown label throws instead of quietly adding a null entry, as the map's own operator[]
    // would.
    Board* operator[](const QString& label) const { return byLabel.at(label); }

    // Keeps the order of the input, so a test can compare a sorted result with a plain list of
    // labels; an object from elsewhere shows as "?".
    QStringList labelsOf(const std::vector<Board*>& boards) const {
        QStringList result;
        for (const Board* board : boards)
            result.append(labels.count(board) ? labels.at(board) : QStringLiteral("?"));
        return result;
    }
};

// Entries: "label board type sortOrder completed completedAt dueDay dueStartDate reminderDate created idRank"
// with '-' for absent; completed is "c" or "-".
struct EntryTable {
    std::map<QString, Entry*> byLabel;
    std::map<const Entry*, QString> labels;

    void add(ModelContext& context, const BoardTable& boards, const QStringList& specs) {
        int rank = int(byLabel.size()) + 1;
        for (const QString& spec : specs) {
            const QStringList f = spec.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // Tells an absent field from a zero: "-" or a missing field gives nullopt, while "0"
            // gives 0.0.
            const auto opt = [&](int i) -> std::optional<double> {
                const QString v = f.value(i, QStringLiteral("-"));
                return v == QLatin1String("-") ? std::nullopt : std::optional<double>(v.toDouble());
            };
            const int idRank = opt(10) ? int(*opt(10)) : rank;
            ++rank;
            auto entry = std::make_unique<Entry>(rankedId(idRank, 1));
            entry->setTypeRawValue(f.value(2));
            // The label doubles as the content, so "milk A text 0" can be fetched by the content
            // "milk" until a test changes it.
            entry->setContent(f.value(0));
            entry->setSortOrder(f.value(3).toLongLong());
            entry->setIsCompleted(f.value(4) == QLatin1String("c"));
            entry->setCompletedAt(opt(5));
            if (const auto day = opt(6))
                entry->setDueDay(qint64(*day));
            entry->setDueStartDate(opt(7));
            entry->setReminderDate(opt(8));
            entry->setCreatedAt(opt(9).value_or(0));
            entry->setUpdatedAt(500);
            // Throws when the label is not in the board table, so the boards must be added first.
            entry->setBoard(boards[f.value(1)]);
            Entry* raw = context.insert(std::move(entry));
            byLabel[f.value(0)] = raw;
            labels[raw] = f.value(0);
        }
    }

    Entry* operator[](const QString& label) const { return byLabel.at(label); }

    QStringList labelsOf(const std::vector<Entry*>& entries) const {
        QStringList result;
        for (const Entry* entry : entries)
            result.append(labels.count(entry) ? labels.at(entry) : QStringLiteral("?"));
        return result;
    }
};

// Collects the log lines of the varnik categories while it lives (debug included).
class LogCapture {
public:
    LogCapture() {
        QLoggingCategory::setFilterRules(QStringLiteral("varnik.*.debug=true"));
        // Set before the handler is installed, so that the first message already finds its
        // capture.
        current() = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        QString category;
        QtMsgType type;
        QString message;
    };
    const std::vector<Line>& lines() const { return m_lines; }
    bool contains(const QString& text) const {
        for (const Line& line : m_lines) {
            if (line.message.contains(text))
                return true;
        }
        return false;
    }
    // Counts lines, not occurrences: a line holding the text twice adds one.
    int count(const QString& text) const {
        int n = 0;
        for (const Line& line : m_lines)
            n += line.message.contains(text) ? 1 : 0;
        return n;
    }
    void clear() { m_lines.clear(); }

private:
    // The message handler is a plain function without an object, so it reaches the living capture
    // through this one static pointer.
    static LogCapture*& current() {
        static LogCapture* capture = nullptr;
        return capture;
    }
    // Keeps categories that start with "varnik." including the dot, and drops other messages.
    // Nothing is passed on to the previous handler, so no message reaches the usual output during
    // a capture.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (LogCapture* capture = current();
            capture && context.category && QByteArray(context.category).startsWith("varnik."))
            capture->m_lines.push_back({QString::fromUtf8(context.category), type, message});
    }
    QtMessageHandler m_previous = nullptr;
    std::vector<Line> m_lines;
};

// Makes the shared reminder scheduler a fake started with `container` while it lives.
class SharedSchedulerScope {
public:
    explicit SharedSchedulerScope(std::shared_ptr<ModelContainer> container)
        : m_scheduler(std::make_shared<FakeReminderScheduler>(std::move(container))) {
        ReminderScheduling::setShared(m_scheduler);
    }
    // Leaves no shared scheduler at all rather than the one set before, so scopes must not be
    // nested.
    ~SharedSchedulerScope() { ReminderScheduling::setShared(nullptr); }
    FakeReminderScheduler& scheduler() { return *m_scheduler; }

private:
    std::shared_ptr<FakeReminderScheduler> m_scheduler;
};

// Counts widget reload requests made since construction.
class ReloadCounter {
public:
    ReloadCounter()
        : m_start(WidgetRefreshService::reloadRequestCountForTesting()) {}
    // The difference from the starting count keeps earlier requests out: a start of 4 and a total
    // of 6 give 2.
    int count() const { return WidgetRefreshService::reloadRequestCountForTesting() - m_start; }

private:
    int m_start;
};

// The value of a result that must succeed, as a value (so that a range-for over it owns what it walks).
template <class T> T valueOf(Result<T> result) {
    if (!result)
        qFatal("unexpected failure: %s", qPrintable(result.error().domain()));
    return std::move(result).value();
}

// The hook answers with the same engine error for whichever context asks, and stays in place until
// a call with false puts an empty one there.
inline void failSaves(ModelContainer& container, bool fail = true) {
    if (fail)
        container.setSaveFailureHookForTesting(
            [](const ModelContext&) { return std::optional<Error>(PersistenceError::engine); });
    else
        container.setSaveFailureHookForTesting({});
}

} // namespace varnik::test
