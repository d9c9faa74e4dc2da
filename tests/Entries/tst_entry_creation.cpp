#include "EntryFixtures.h"
#include "RichText/RichTextSerializer.h"
#include "RichText/RichTextTable.h"
#include "Shared/AttachmentError.h"
#include "Shared/TodoSchedule.h"
#include "Support/TestSupport.h"

using namespace varnik;
using namespace varnik::test;

namespace {

// The completed entry sits behind the active ones, so an insertion has to push it further back.
const QStringList twoActiveOneCompleted{"e0 A todo 0", "e1 A text 1", "c A todo 2 c 5"};

// A new id on each call keeps several files in one request distinct.
EntryAttachment file() {
    return EntryAttachment{QUuid::createUuid(), QStringLiteral("f.txt"), "x"};
}

} // namespace

// The slots share no state. Times are plain numbers passed in as the current moment, so the
// results do not depend on the clock.
class EntryCreationTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void todosAtAnchor_data() {
        // An empty string means no anchor. New entries have no label in the store, so the expected
        // lists show each of them as "n".
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no anchor") << "" << QStringList{"e0", "e1", "n", "n", "n"};
        QTest::newRow("after the first") << "e0" << QStringList{"e0", "n", "n", "n", "e1"};
    }
    void todosAtAnchor() {
        QFETCH(QString, after);
        QFETCH(QStringList, expected);
        EntryStore store(twoActiveOneCompleted);
        ReloadCounter reloads;
        LogCapture log;
        auto created = store.service().createTodos({"  one", "two\n", "three"}, *store.board("A"),
                                                   after.isEmpty() ? std::nullopt
                                                                   : std::optional<QUuid>(store[after]->id()),
                                                   std::nullopt, 1000, {});
        QVERIFY(created);
        QCOMPARE(created->size(), 3u);
        QCOMPARE((*created)[0]->content(), QStringLiteral("one"));
        QCOMPARE((*created)[1]->content(), QStringLiteral("two"));
        Board* a = store.board("A");
        QStringList kinds;
        // Entries found in the returned list become "n" and the others are looked up by label. The
        // cast is needed because labelsOf takes pointers to non-const entries.
        for (const Entry* e : EntryService::activeEntries(a->storedEntries(), a->id()))
            kinds.append(std::find(created->begin(), created->end(), e) != created->end()
                             ? QStringLiteral("n")
                             : store.entries.labelsOf({const_cast<Entry*>(e)}).front());
        QCOMPARE(kinds, expected);
        // Two old and three new active entries take 0 to 4, which moves the completed c from 2 to
        // 5.
        QCOMPARE(store["c"]->sortOrder(), 5);
        for (const Entry* todo : *created) {
            QCOMPARE(todo->createdAt(), 1000.0);
            QCOMPARE(todo->updatedAt(), 1000.0);
            QCOMPARE(todo->type(), EntryType::todo);
            QVERIFY(store.storeHolds(todo->id()));
        }
        QCOMPARE(reloads.count(), 1);
        QCOMPARE(store.scheduler->reconcileRequests().size(), 1u);
        QCOMPARE(log.count(QStringLiteral("Created todo with identifier")), 3);
        QVERIFY(!store.undo.canUndo());
    }

    // Each row breaks one rule. One blank line is enough to refuse the valid lines around it, and
    // a reminder equal to the current moment, 1000, already counts as past.
    void todoRefusals_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<double>("reminder"); // 0: none
        QTest::addColumn<int>("attachments");
        QTest::addColumn<Error>("error");
        QTest::newRow("no lines") << QStringList{} << 0.0 << 0 << Error(EntryServiceError::emptyContent);
        QTest::newRow("a blank line")
            << QStringList{"a", " \t", "b"} << 0.0 << 0 << Error(EntryServiceError::emptyContent);
        QTest::newRow("too long") << QStringList{QString(10001, QLatin1Char('x'))} << 0.0 << 0
                                  << Error(EntryServiceError::contentTooLong);
        QTest::newRow("reminder at the moment")
            << QStringList{"a"} << 1000.0 << 0 << Error(EntryServiceError::pastReminder);
        QTest::newRow("files with two todos")
            << QStringList{"a", "b"} << 0.0 << 1 << Error(AttachmentError::multipleTodos);
    }
    void todoRefusals() {
        QFETCH(QStringList, lines);
        QFETCH(double, reminder);
        QFETCH(int, attachments);
        QFETCH(Error, error);
        EntryStore store(twoActiveOneCompleted);
        TodoSchedule schedule;
        // Zero in the table leaves the reminder unset instead of setting it to 0.
        if (reminder > 0)
            schedule.reminderDate = reminder;
        QList<EntryAttachment> files;
        for (int i = 0; i < attachments; ++i)
            files.append(file());
        QVERIFY(failedWith(store.service().createTodos(lines, *store.board("A"), std::nullopt, std::nullopt,
                                                       1000, schedule, files),
                           error));
        // The board still has its three entries and nothing is pending, so a refused call creates
        // no entry, not even for the valid lines.
        QCOMPARE(store.board("A")->storedEntries().size(), 3u);
        QVERIFY(!store.context->hasChanges());
    }

    void todoWithScheduleAndFile() {
        EntryStore store;
        TodoSchedule schedule;
        schedule.dueDate = 5000;
        schedule.reminderDate = 1060;
        auto created = store.service().createTodos({"a"}, *store.board("A"), std::nullopt, std::nullopt, 1000,
                                                   schedule, {file()});
        QVERIFY(created);
        QCOMPARE(created->front()->schedule(), schedule);
        QCOMPARE(EntryAttachment::decode(created->front()->attachmentData())->size(), 1);
        QVERIFY(failedWith(store.service().createTodos({"a"}, *store.board("A"), QUuid::createUuid(),
                                                       std::nullopt, 1000, {}, {}),
                           EntryServiceError::invalidReorder));
    }

    void textEntries() {
        EntryStore store(twoActiveOneCompleted);
        ReloadCounter reloads;
        LogCapture log;
        auto entry = store.service().createText(RichTextSerializer::plainRichText("\n  Hello \n"),
                                                *store.board("A"), std::nullopt, store["e0"]->id(), 1000);
        QVERIFY(entry);
        QCOMPARE((*entry)->content(), QStringLiteral("\n  Hello \n")); // not trimmed
        QVERIFY((*entry)->richTextData());
        QCOMPARE(store.active("A").size(), 3);
        QCOMPARE((*entry)->sortOrder(), 0);
        QCOMPARE(reloads.count(), 0);
        QVERIFY(store.scheduler->reconcileRequests().empty());
        QVERIFY(log.contains(QStringLiteral("Created text entry with identifier")));
        // A table with empty cells is content; blank text is not.
        QVERIFY(store.service().createText(RichTextTable::make(2, 2), *store.board("A"), std::nullopt,
                                           std::nullopt, 1));
        QVERIFY(failedWith(store.service().createText(RichTextSerializer::plainRichText(" \n\t"),
                                                      *store.board("A"), std::nullopt, std::nullopt, 1),
                           EntryServiceError::emptyContent));
        // The same heading is refused with a file and accepted without one, so the file is what
        // causes the refusal.
        const AttributedString heading = RichTextSerializer::applyingHeading(
            HeadingLevel::one, RichTextSerializer::plainRichText("Title"));
        QVERIFY(failedWith(
            store.service().createText(heading, *store.board("A"), std::nullopt, std::nullopt, 1, {file()}),
            EntryServiceError::headingAttachments));
        QVERIFY(store.service().createText(heading, *store.board("A"), std::nullopt, std::nullopt, 1));
    }

    // Both kinds of creation must clean up in the same way when the save fails.
    void failedSaveDiscardsTheNewEntries_data() {
        QTest::addColumn<bool>("todos");
        QTest::newRow("todos") << true;
        QTest::newRow("text") << false;
    }
    // Inserting after e0 would shift e1 and c, so there are old entries to put back as well as new
    // ones to discard. At the end e1 has 1 and c has 2 again, and the board counts three entries.
    void failedSaveDiscardsTheNewEntries() {
        QFETCH(bool, todos);
        EntryStore store(twoActiveOneCompleted);
        failSaves(*store.container);
        ReloadCounter reloads;
        LogCapture log;
        if (todos)
            QVERIFY(!store.service().createTodos({"a", "b"}, *store.board("A"), store["e0"]->id(),
                                                 std::nullopt, 1000, {}));
        else
            QVERIFY(!store.service().createText(RichTextSerializer::plainRichText("a"), *store.board("A"),
                                                store["e0"]->id(), std::nullopt, 1000));
        QCOMPARE(store.active("A"), (QStringList{"e0", "e1"}));
        QCOMPARE(store.board("A")->storedEntries().size(), 3u);
        QCOMPARE(store["e1"]->sortOrder(), 1);
        QCOMPARE(store["c"]->sortOrder(), 2);
        QCOMPARE(reloads.count(), 0);
        QVERIFY(store.scheduler->reconcileRequests().empty());
        QVERIFY(!log.contains(QStringLiteral("Created")));
    }

    // A board fetched through another context is refused, even though it comes from the same
    // store.
    void staleBoard() {
        EntryStore store;
        auto other = store.freshContext();
        auto boards = *other->fetch(BoardFetch{});
        QVERIFY(
            failedWith(store.service().createTodos({"a"}, *boards.front(), std::nullopt, std::nullopt, 1, {}),
                       EntryServiceError::entryUnavailable));
    }
};

VARNIK_TEST_MAIN(EntryCreationTests)
#include "tst_entry_creation.moc"
