// The lists across boards (Upcoming, Completed) are answered from their own partial indexes, in order and
// without a sort, on a new store as on one made before the indexes or holding an older form of them; a store
// that another process keeps busy still opens at once. Reading a list's values without records gives what a
// fetch gives, also while the context holds older records or unsaved changes.

#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/Database.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "Persistence/PredicateSql.h"
#include "Persistence/RecordRows.h"
#include "Persistence/TodoListIndexes.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

using namespace varnik;

// QtTest carries a data row's values in QVariants, so the metatype system has to know FieldValue
// before addColumn<FieldValue> and QFETCH in the literal tests can use it.
Q_DECLARE_METATYPE(varnik::FieldValue)

namespace {

// Any name but "upcoming" gives the completed list, so a new list name needs its own branch here.
// Both lists ask for the same order, which is the order their indexes have to deliver.
EntryFetch listFetch(const QString& list) {
    return EntryFetch{list == QLatin1String("upcoming") ? TodoListIndexes::upcomingTodos()
                                                        : TodoListIndexes::completedTodos(),
                      standardEntryOrder(),
                      {}};
}

// Builds the name from the same word that listFetch takes: "upcoming" gives entry_upcoming_todos.
// The busy store test spells that name out, so a renamed index has to be changed there too.
QByteArray indexName(const QString& list) {
    return "entry_" + list.toLatin1() + "_todos";
}

// A failed open becomes a null pointer and its error is dropped, which is why callers check the
// result before they use it.
std::shared_ptr<ModelContainer> openStore(const QString& path) {
    auto container = ModelContainer::create(ModelConfiguration{QStringLiteral("Primary"), path});
    return container ? *container : nullptr;
}

// Texts and todos of every kind over two boards, with ties in the first sort key so the later keys decide.
void fill(ModelContext& context) {
    // The context takes ownership and hands back a plain pointer. The boards go in first so that
    // the entries below can refer to them.
    Board* first = context.insert(std::make_unique<Board>(QUuid::createUuid(), QStringLiteral("First")));
    Board* second = context.insert(std::make_unique<Board>(QUuid::createUuid(), QStringLiteral("Second")));
    for (int i = 0; i < 40; ++i) {
        auto entry =
            std::make_unique<Entry>(QUuid::createUuid(), i % 5 == 0 ? EntryType::text : EntryType::todo,
                                    QStringLiteral("entry %1").arg(i));
        entry->setSortOrder(i % 7);
        entry->setCreatedAt(1000.0 + (i % 3));
        entry->setBoard(i % 2 ? first : second);
        // Due days fall on odd entries and due dates on even ones, so no entry has both. Reminders
        // overlap with them: entry 21 has a due day and a reminder.
        if (i % 4 == 1)
            entry->setDueDay(20000 + i);
        if (i % 6 == 2)
            entry->setDueDate(1.7e9 + i * 3600.0);
        if (i % 9 == 3)
            entry->setReminderDate(1.7e9 + i * 60.0);
        if (i % 3 == 0) {
            entry->setIsCompleted(true);
            entry->setCompletedAt(1.7e9 + i);
        }
        context.insert(std::move(entry));
    }
}

// A failed fetch gives an empty vector and not an error. A test that relies on the result as its
// expectation should make sure that it holds something.
std::vector<EntryValues> fetchedValues(ModelContext& context, const EntryFetch& fetch) {
    std::vector<EntryValues> values;
    if (auto entries = context.fetch(fetch)) {
        for (const Entry* entry : *entries)
            values.push_back(entry->values());
    }
    return values;
}

// Every value, with the board by its identifier: records of one store read by two containers differ.
QStringList described(const std::vector<EntryValues>& values) {
    // Seventeen significant digits tell any two different doubles apart, so equal text means equal
    // values. The dash keeps an absent value apart from a zero.
    const auto text = [](const auto& optional) {
        return optional ? QString::number(*optional, 'g', 17) : QStringLiteral("-");
    };
    // One line for each record, in the order given, so comparing two of these lists checks the
    // order as well as the values.
    QStringList lines;
    for (const EntryValues& v : values)
        lines.append(QStringList{v.content, v.id.toString(), v.typeRawValue,
                                 QString::number(v.createdAt, 'g', 17), QString::number(v.updatedAt, 'g', 17),
                                 QString::number(v.sortOrder), QString::number(v.isCompleted),
                                 text(v.completedAt), text(v.dueDay), text(v.dueDate), text(v.dueStartDate),
                                 text(v.reminderDate),
                                 v.board ? v.board->id().toString() : QStringLiteral("no board")}
                         .join(u' '));
    return lines;
}

} // namespace

class TodoListIndexTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eachListIsReadFromItsIndex_data() {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("list");
        for (const char* store : {"new", "made before the indexes", "holding another form of them"}) {
            for (const char* list : {"upcoming", "completed"})
                QTest::addRow("%s store, %s", store, list)
                    << QString::fromLatin1(store) << QString::fromLatin1(list);
        }
    }
    void eachListIsReadFromItsIndex() {
        QFETCH(QString, store);
        QFETCH(QString, list);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Primary.store"));
        QStringList expected;
        {
            // The scope closes this container before the file is altered through a plain
            // connection or opened again.
            auto container = openStore(path);
            QVERIFY(container);
            fill(container->mainContext());
            QVERIFY(container->mainContext().save().ok());
            // Read through a new context, not the main one that still has the inserted records, so
            // the expectation is what the store gives back.
            expected = described(fetchedValues(*container->makeContext(), listFetch(list)));
            QVERIFY(!expected.empty());
        }
        if (store != QLatin1String("new")) {
            // Goes beneath the container to put the file into an older shape. For "made before the
            // indexes" the drop is all; the third kind of store gets replacements under the same
            // names.
            auto db = Database::open(path, Database::Mode::readWrite);
            QVERIFY(db.ok());
            for (const TodoListIndexes::Definition& index : TodoListIndexes::definitions())
                QVERIFY((*db)->exec(QByteArray("DROP INDEX " + index.name).constData()).ok());
            if (store == QLatin1String("holding another form of them")) {
                // Same names, only the ordering columns: the lists would have to look up every row.
                for (const TodoListIndexes::Definition& index : TodoListIndexes::definitions()) {
                    // This form has no condition and lacks the other columns. An open that looked
                    // only for the name would keep it, and the plan below would not be the
                    // expected one.
                    const QByteArray older =
                        "CREATE INDEX " + index.name + " ON entry (sort_order, created_at, id)";
                    QVERIFY((*db)->exec(older.constData()).ok());
                }
            }
        }
        auto container = openStore(path);
        QVERIFY(container);
        auto context = container->makeContext();
        const auto plan = context->queryPlan(listFetch(list));
        QVERIFY(plan.ok());
        // COVERING means that SQLite answers from the index without visiting the table. Comparing
        // the whole plan also rules out a further step, such as a temporary tree for the ordering.
        QCOMPARE(plan->join(u'\n'),
                 QStringLiteral("SCAN entry USING COVERING INDEX ") + QString::fromLatin1(indexName(list)));
        const auto values = context->readValues(listFetch(list));
        QVERIFY(values.ok());
        QCOMPARE(described(*values), expected);

        // A second open finds the indexes as they should be and leaves them alone.
        const auto rootPage = [&] {
            // The root page is where an index's tree starts in the file, and an index left alone
            // keeps it. The lambda holds the container variable by reference, so after the
            // reopening it asks the new container.
            auto stmt = container->database().prepare(
                "SELECT group_concat(rootpage) FROM sqlite_master WHERE type = 'index'");
            return stmt && *stmt->step() ? stmt->text(0) : QString();
        };
        const QString before = rootPage();
        // The context goes before the container that made it, and both go before the file is
        // opened again, so the second open starts from the file alone.
        context.reset();
        container.reset();
        container = openStore(path);
        QVERIFY(container);
        QCOMPARE(rootPage(), before);
    }

    void valuesReadWithoutRecordsAreTheFetchedValues_data() {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("list");
        for (const char* context :
             {"fresh", "holding records older than the store", "with unsaved changes"}) {
            for (const char* list : {"upcoming", "completed"})
                QTest::addRow("%s, %s", context, list)
                    << QString::fromLatin1(context) << QString::fromLatin1(list);
        }
    }
    void valuesReadWithoutRecordsAreTheFetchedValues() {
        QFETCH(QString, context);
        QFETCH(QString, list);
        // No path is given, since nothing here is reopened: the contexts compared all come from
        // this one container.
        auto container = ModelContainer::create(ModelConfiguration{QStringLiteral("Primary"), {}, true});
        QVERIFY(container.ok());
        fill((*container)->mainContext());
        QVERIFY((*container)->mainContext().save().ok());

        auto reader = (*container)->makeContext();
        // This fetch runs in all three cases. The records stay in held, so the reader still has
        // them when another context saves or when they are edited here.
        auto held = reader->fetch(listFetch(list));
        QVERIFY(held.ok() && !held->empty());
        if (context == QLatin1String("holding records older than the store")) {
            // Another context moves this list's first todo to its end and changes another's text; the
            // reader keeps the records it read before.
            auto writer = (*container)->makeContext();
            auto entries = writer->fetch(listFetch(list));
            QVERIFY(entries.ok() && entries->size() > 2);
            entries->front()->setSortOrder(100);
            entries->at(1)->setContent(QStringLiteral("changed elsewhere"));
            QVERIFY(writer->save().ok());
        } else if (context == QLatin1String("with unsaved changes")) {
            // The edits stay unsaved, so the store still has the old order and completion. Reading
            // values has to take the reader's own records into account to agree with the fetch.
            held->front()->setSortOrder(100);
            held->at(1)->setIsCompleted(!held->at(1)->isCompleted());
        }
        // The values are read before the comparison fetch, so that fetch cannot refresh or load
        // anything that would help them come out right.
        const auto values = reader->readValues(listFetch(list));
        QVERIFY(values.ok());
        const std::vector<EntryValues> expected = fetchedValues(*reader, listFetch(list));
        QCOMPARE(described(*values), described(expected));
    }

    // Another process writing when the store opens: no wait for its lock, the lists read by scanning, and
    // the next open makes the indexes.
    void aBusyStoreOpensWithoutWaiting() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Primary.store"));
        {
            auto container = openStore(path);
            QVERIFY(container);
            fill(container->mainContext());
            QVERIFY(container->mainContext().save().ok());
            // Gives the next open something to do: with an index absent it has a reason to write,
            // and so a reason to meet the lock.
            QVERIFY(container->database().exec("DROP INDEX entry_upcoming_todos").ok());
        }
        auto holder = Database::open(path, Database::Mode::readWrite);
        QVERIFY(holder.ok());
        // An immediate transaction takes SQLite's write lock at its start, without any write.
        // Others can still read, and the lock lasts until the commit further down.
        auto holding = Transaction::begin(**holder, Transaction::Kind::immediate);
        QVERIFY(holding.ok());

        QElapsedTimer clock;
        clock.start();
        auto container = openStore(path);
        QVERIFY(container);
        // A wait for the lock would last the whole lock wait: anything shorter, however slow the machine, is
        // an open that did not wait.
        QVERIFY2(clock.elapsed() < Database::defaultLockWaitMilliseconds, "the open waited for the lock");
        // Opening without a wait must not change the connection for later: ordinary writes still
        // wait their usual time for a lock.
        QCOMPARE(container->database().lockWait(), Database::defaultLockWaitMilliseconds);
        auto context = container->makeContext();
        const auto plan = context->queryPlan(listFetch(QStringLiteral("upcoming")));
        QVERIFY(plan.ok());
        QVERIFY2(!plan->join(u'\n').contains(QLatin1String("entry_upcoming_todos")),
                 qPrintable(plan->join(u'\n')));
        // Without its index the list is slower to read but must be the same, so the values are
        // checked against a fetch here too.
        const auto values = context->readValues(listFetch(QStringLiteral("upcoming")));
        QVERIFY(values.ok());
        QCOMPARE(described(*values),
                 described(fetchedValues(*context, listFetch(QStringLiteral("upcoming")))));
        // The indexes are made during an open, so the container from the busy time is let go and a
        // new one is opened after the commit.
        context.reset();
        container.reset();

        QVERIFY((*holding)->commit().ok());
        container = openStore(path);
        QVERIFY(container);
        context = container->makeContext();
        const auto later = context->queryPlan(listFetch(QStringLiteral("upcoming")));
        QVERIFY(later.ok());
        QVERIFY2(later->join(u'\n').contains(QLatin1String("entry_upcoming_todos")),
                 qPrintable(later->join(u'\n')));
    }

    // The literals an index's condition is written with read back as the values they stand for.
    void literalsReadBackAsTheirValues_data() {
        QTest::addColumn<FieldValue>("value");
        QTest::addColumn<QString>("type");
        // Taking a FieldValue makes the choice of kind happen at the call: 5.0 goes in as a real
        // and has to come back as one, although it is a whole number.
        const auto row = [](const char* name, FieldValue value, const char* type) {
            QTest::newRow(name) << value << QString::fromLatin1(type);
        };
        row("zero", qint64(0), "integer");
        row("largest integer", std::numeric_limits<qint64>::max(), "integer");
        // Without their sign these digits are one more than the largest integer, so this is the
        // value where an integer literal could turn into a real.
        row("smallest integer", std::numeric_limits<qint64>::min(), "integer");
        row("whole real", 5.0, "real");
        // A tenth has no exact binary form, so the literal needs enough digits to read back as the
        // very same double.
        row("tenth", 0.1, "real");
        row("large real", 1.7976931348623157e308, "real");
        row("smallest real", 5e-324, "real");
        row("negative zero", -0.0, "real");
        row("infinity", std::numeric_limits<double>::infinity(), "real");
        row("minus infinity", -std::numeric_limits<double>::infinity(), "real");
        row("empty text", QStringLiteral(""), "text");
        row("quotes", QStringLiteral("it's ''twice'' '"), "text");
        // The apostrophe has to be doubled, or the text would end there and the rest would be read
        // as SQL.
        row("statement in text", QStringLiteral("x'); DROP TABLE entry; --"), "text");
        row("beyond one byte", QStringLiteral("Grüße 😀"), "text");
        row("empty bytes", QByteArray(""), "blob");
        // The length is passed because the first byte is zero, where a plain C string would end.
        row("bytes", QByteArray("\x00\xff\x27\x10", 4), "blob");
        row("null", std::monostate{}, "null");
        // SQLite turns a NaN into NULL when it is bound, so the literal has to be null as well for
        // the two to agree.
        row("not a number, stored as null", std::nan(""), "null");
    }
    void literalsReadBackAsTheirValues() {
        QFETCH(FieldValue, value);
        QFETCH(QString, type);
        auto db = Database::open({}, Database::Mode::memory);
        QVERIFY(db.ok());
        // The plain comparison gives NULL when either side is null, so the second half covers that
        // case: for null the result is NULL OR (1 AND 1), which is 1. For 5.0 the first half alone
        // gives 1.
        const QByteArray sql = "SELECT typeof(v), v = ? OR (v IS NULL AND ? IS NULL) FROM (SELECT " +
                               PredicateSql::literal(value) + " AS v)";
        auto stmt = (*db)->prepare(sql.constData());
        QVERIFY(stmt.ok());
        // Two bare question marks are two separate parameters, so the same value is bound to both.
        bindValue(*stmt, 1, value);
        bindValue(*stmt, 2, value);
        QVERIFY(stmt->step().ok());
        QCOMPARE(stmt->text(0), type);
        QCOMPARE(stmt->int64(1), qint64(1));
    }
};

QTEST_GUILESS_MAIN(TodoListIndexTests)
#include "tst_todo_list_indexes.moc"
