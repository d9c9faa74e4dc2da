#include "EntryFixtures.h"
#include "RichText/RichTextSerializer.h"
#include "RichText/RichTextTable.h"
#include "Shared/TodoSchedule.h"
#include "Support/TestSupport.h"

using namespace varnik;
using namespace varnik::test;

namespace {

// The service takes texts as attributed strings; this wraps a string with no formatting of its
// own.
AttributedString plain(const QString& text) {
    return RichTextSerializer::plainRichText(text);
}

const QStringList fiveTexts{"x0 A text 0", "x1 A text 1",    "x2 A text 2", "x3 A text 3",
                            "x4 A text 4", "c A todo 5 c 1", "t B todo 0"};

} // namespace

class EntryTextTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // 10,000 characters is the last accepted length. The row of spaces shows the order of the
    // checks: too long comes before blank, so the entry is refused and kept instead of deleted.
    void updateTextLimits_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('x')) << true;
        QTest::newRow("10,001 characters") << QString(10001, QLatin1Char('x')) << false;
        QTest::newRow("20,000 spaces") << QString(20000, QLatin1Char(' ')) << false;
    }
    void updateTextLimits() {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        EntryStore store(fiveTexts);
        const Status status = store.service().updateText(*store["x1"], plain(text), 1000);
        QCOMPARE(status.ok(), accepted);
        if (!accepted)
            QVERIFY(status.error().is(EntryServiceError::contentTooLong));
        // Holds for the refused rows too, the blank one included.
        QVERIFY(store.storeHolds(store["x1"]->id()));
    }

    void updateTextStores() {
        EntryStore store(fiveTexts);
        LogCapture log;
        Entry* x1 = store["x1"];
        // Line breaks at both ends are kept; updateTodo, in contrast, trims them.
        QVERIFY(store.service().updateText(*x1, plain("\nHello\n\n"), 1000));
        QCOMPARE(x1->content(), QStringLiteral("\nHello\n\n"));
        QCOMPARE(x1->updatedAt(), 1000.0);
        // The plain content and the formatted text are stored side by side and must hold the same
        // characters.
        QCOMPARE(RichTextSerializer::richText(x1->richTextData(), {}).string(), x1->content());
        QVERIFY(log.contains(QStringLiteral("Updated text entry with identifier")));
        // Unchanged text still saves and stamps.
        QVERIFY(store.service().updateText(*x1, plain("\nHello\n\n"), 2000));
        QCOMPARE(x1->updatedAt(), 2000.0);
        // An empty table is kept.
        QVERIFY(store.service().updateText(*x1, RichTextTable::make(1, 2), 3000));
        // A table counts as content even with empty cells, so it doesn't fall under the rule that
        // deletes blank texts.
        QVERIFY(store.storeHolds(x1->id()));
        QVERIFY(failedWith(store.service().updateText(*store["t"], plain("a"), 1),
                           EntryServiceError::entryUnavailable));
        // None of the updates above, accepted or refused, registers an undo.
        QVERIFY(!store.undo.canUndo());
    }

    // An update to nothing but white space goes through the normal deletion: it logs as one, not
    // as an update, and gets its undo.
    void blankTextDeletes() {
        EntryStore store(fiveTexts);
        LogCapture log;
        const QUuid id = store["x1"]->id();
        QVERIFY(store.service().updateText(*store["x1"], plain(" \t\n "), 1000));
        QVERIFY(!store.storeHolds(id));
        QVERIFY(log.contains(QStringLiteral("Deleted entry with identifier")));
        QVERIFY(!log.contains(QStringLiteral("Updated text entry")));
        QCOMPARE(store.undo.undoActionName(), QStringLiteral("Delete Entry"));
        store.undo.undo();
        QVERIFY(store.storeHolds(id));
    }

    void split() {
        EntryStore store(fiveTexts);
        Entry* x2 = store["x2"];
        // Compared as a whole number; the split must not give the first half a new creation time.
        const qint64 created = qint64(x2->createdAt());
        // The result holds a pointer to the new entry, which is null if no second entry was
        // needed, so both layers are checked.
        auto made = store.service().splitText(*x2, plain("Hel"), plain("lo"));
        QVERIFY(made && *made);
        QCOMPARE(x2->content(), QStringLiteral("Hel"));
        QCOMPARE((*made)->content(), QStringLiteral("lo"));
        QCOMPARE(qint64(x2->createdAt()), created);
        // x2 keeps 2 and the new entry takes 3. The rest moves up by one: x3 from 3 to 4, x4 from
        // 4 to 5, and the completed c from 5 to 6.
        QCOMPARE(x2->sortOrder(), 2);
        QCOMPARE((*made)->sortOrder(), 3);
        QCOMPARE(store["x3"]->sortOrder(), 4);
        QCOMPARE(store["x4"]->sortOrder(), 5);
        QCOMPARE(store["c"]->sortOrder(), 6);
        QVERIFY(!(*made)->attachmentData());
        QVERIFY(store.storeHolds((*made)->id()));
        // A split can't be undone through the undo manager.
        QVERIFY(!store.undo.canUndo());
    }

    // If one side is blank there is nothing to split, and the entry just takes the other side. If
    // both are blank it is deleted.
    void splitReducesToUpdate_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("content"); // empty: deleted
        QTest::newRow("cut at the end") << "Hello"
                                        << ""
                                        << "Hello";
        QTest::newRow("cut at the start") << ""
                                          << "Hello"
                                          << "Hello";
        QTest::newRow("blank on both sides") << " "
                                             << "\n"
                                             << "";
        // The blank side is dropped before its length matters, so these spaces give no error,
        // whereas updateText refuses the same string.
        QTest::newRow("before is 20,000 spaces") << QString(20000, QLatin1Char(' ')) << "lo"
                                                 << "lo";
    }
    void splitReducesToUpdate() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, content);
        EntryStore store(fiveTexts);
        Entry* x2 = store["x2"];
        const QUuid id = x2->id();
        auto made = store.service().splitText(*x2, plain(before), plain(after));
        QVERIFY(made);
        QVERIFY(!*made);
        // A starts with six entries. If x2 is kept, 6 - 1 gives 5; if it is deleted, 5 - 0 gives 5
        // as well. A new entry would make the sum 6.
        QCOMPARE(store.board("A")->storedEntries().size() - (content.isEmpty() ? 0 : 1), 5u);
        if (content.isEmpty())
            QVERIFY(!store.storeHolds(id));
        else
            QCOMPARE(x2->content(), content);
    }

    // An empty table isn't blank here either, so this cut does create a second entry.
    void splitWithTableAfterIsReal() {
        EntryStore store(fiveTexts);
        auto made = store.service().splitText(*store["x0"], plain("a"), RichTextTable::make(1, 1));
        QVERIFY(made && *made);
    }

    // One row per operation; all share the same checks, so an operation must also leave alone what
    // it had no business with.
    void failedSaves_data() {
        QTest::addColumn<QString>("operation");
        QTest::newRow("update text") << "updateText";
        QTest::newRow("split") << "split";
        QTest::newRow("update todo") << "updateTodo";
        QTest::newRow("change type") << "changeType";
        QTest::newRow("update schedule") << "updateSchedule";
    }
    void failedSaves() {
        QFETCH(QString, operation);
        EntryStore store(fiveTexts);
        Entry* x2 = store["x2"];
        Entry* t = store["t"];
        // Kept to show that a failed update or split puts back the formatted text along with the
        // content.
        const std::optional<QByteArray> richText = x2->richTextData();
        failSaves(*store.container);
        ReloadCounter reloads;
        LogCapture log;
        // Collects the outcome of whichever operation runs. splitText returns another type, so it
        // is turned into a Status of which only success or failure matters.
        Status status;
        if (operation == QLatin1String("updateText"))
            status = store.service().updateText(*x2, plain("new"), 1000);
        else if (operation == QLatin1String("split"))
            status = store.service().splitText(*x2, plain("a"), plain("b")).ok() ? Status() : Status(Error());
        else if (operation == QLatin1String("updateTodo"))
            status = store.service().updateTodo(*t, QStringLiteral("new"), 1000);
        else if (operation == QLatin1String("changeType"))
            status = store.service().changeType(*t, EntryType::text, 1000);
        else {
            TodoSchedule schedule;
            // Later than the time of the call, 1000, and without a reminder, so the failing save
            // is what stops the update.
            schedule.dueDate = 9000;
            status = store.service().updateSchedule(*t, schedule, 1000);
        }
        QVERIFY(!status);
        QCOMPARE(x2->content(), QStringLiteral("x2"));
        QCOMPARE(x2->richTextData(), richText);
        QCOMPARE(x2->updatedAt(), 500.0);
        QCOMPARE(t->content(), QStringLiteral("t"));
        QCOMPARE(t->type(), EntryType::todo);
        QVERIFY(t->schedule().isEmpty());
        QCOMPARE(t->updatedAt(), 500.0);
        QCOMPARE(store.active("A"), (QStringList{"x0", "x1", "x2", "x3", "x4"}));
        QCOMPARE(store.board("A")->storedEntries().size(), 6u);
        // A split of x2 would have moved x3 to 4, so 3 shows that the numbers were put back.
        QCOMPARE(store["x3"]->sortOrder(), 3);
        QCOMPARE(reloads.count(), 0);
        QVERIFY(store.scheduler->reconcileRequests().empty());
        QVERIFY(store.scheduler->cancelledRequests().empty());
        QVERIFY(!log.contains(QStringLiteral("Updated")));
        QVERIFY(!store.context->hasChanges());
    }

    // --- Todos ---

    void updateTodo() {
        EntryStore store(fiveTexts);
        ReloadCounter reloads;
        LogCapture log;
        Entry* t = store["t"];
        QVERIFY(store.service().updateTodo(*t, QStringLiteral("  buy\nmilk\n"), 1000));
        // White space at both ends is removed, but the line break inside stays.
        QCOMPARE(t->content(), QStringLiteral("buy\nmilk"));
        QCOMPARE(reloads.count(), 1);
        QCOMPARE(store.scheduler->reconcileRequests().size(), 1u);
        QVERIFY(log.contains(QStringLiteral("Updated todo with identifier")));
        QVERIFY(failedWith(store.service().updateTodo(*t, QStringLiteral(" \n"), 1),
                           EntryServiceError::emptyContent));
        QVERIFY(failedWith(store.service().updateTodo(*t, QString(10001, QLatin1Char('x')), 1),
                           EntryServiceError::contentTooLong));
        QVERIFY(failedWith(store.service().updateTodo(*store["x0"], QStringLiteral("a"), 1),
                           EntryServiceError::entryUnavailable));
        // The refused updates have left the last accepted content in place.
        QCOMPARE(t->content(), QStringLiteral("buy\nmilk"));
    }

    void todoToTextAndBack() {
        EntryStore store({"t A todo 0 - - - - 900000000", "c A todo 1 c 4", "x A text 2"});
        Entry* t = store["t"];
        // Set directly on the entry, so that the change to text has both a due date and a reminder
        // to clear.
        t->setDueDate(Timestamp(800000000));
        // Saved first, so changeType starts without pending changes.
        QVERIFY(store.context->save());
        ReloadCounter reloads;
        QVERIFY(store.service().changeType(*t, EntryType::text, 1000));
        QCOMPARE(t->type(), EntryType::text);
        QVERIFY(t->schedule().isEmpty());
        QCOMPARE(RichTextSerializer::richText(t->richTextData(), {}).string(), QStringLiteral("t"));
        QCOMPARE(store.scheduler->cancelledRequests(),
                 std::vector<QStringList>{{reminderRequestIdentifier(t->id())}});
        QCOMPARE(store.scheduler->reconcileRequests().size(), 1u);
        QCOMPARE(reloads.count(), 1);
        store.scheduler->clearRecords();
        // A multi-line text becomes a todo whole; its formatted text stays.
        QVERIFY(store.service().updateText(*t, plain("one\ntwo"), 1100));
        const std::optional<QByteArray> kept = t->richTextData();
        QVERIFY(store.service().changeType(*t, EntryType::todo, 1200));
        QCOMPARE(t->content(), QStringLiteral("one\ntwo"));
        QCOMPARE(t->richTextData(), kept);
        // A text has no reminder, so this direction withdraws nothing.
        QVERIFY(store.scheduler->cancelledRequests().empty());
        // Same type, completed todo: nothing / refused.
        QVERIFY(store.service().changeType(*t, EntryType::todo, 1300));
        // Still 1200, not 1300: asking for the kind the entry already has changes nothing.
        QCOMPARE(t->updatedAt(), 1200.0);
        QVERIFY(failedWith(store.service().changeType(*store["c"], EntryType::todo, 1),
                           EntryServiceError::entryUnavailable));
        QVERIFY(failedWith(store.service().changeType(*store["c"], EntryType::text, 1),
                           EntryServiceError::entryUnavailable));
    }

    void textComesBackPlainWhenTodoTextChanged() {
        EntryStore store({"x A text 0"});
        Entry* x = store["x"];
        AttributedString bold = plain("Hello");
        // The underline is the mark to look for: if the old formatted text were used again, it
        // would show in the result.
        bold.modify(bold.wholeRange(), [](TextAttributes& a) { a.underline = true; });
        QVERIFY(store.service().updateText(*x, bold, 1000));
        QVERIFY(store.service().changeType(*x, EntryType::todo, 1100));
        QVERIFY(store.service().updateTodo(*x, QStringLiteral("Bye"), 1200));
        QVERIFY(store.service().changeType(*x, EntryType::text, 1300));
        // The expected text is normalized before the comparison, so a mere difference in form
        // doesn't count.
        QCOMPARE(RichTextSerializer::richText(x->richTextData(), {}),
                 RichTextSerializer::normalized(plain("Bye")));
    }

    void changeTypeOnMergedBoard() {
        // M is merged into A, and entries on a merged board can't change their kind.
        EntryStore store({"t M todo 0"}, {"A 1 0", "M 2 1 - A"});
        QVERIFY(failedWith(store.service().changeType(*store["t"], EntryType::text, 1),
                           EntryServiceError::entryUnavailable));
    }

    void schedules() {
        EntryStore store({"t A todo 0 - - - - 900", "x A text 1"});
        Entry* t = store["t"];
        ReloadCounter reloads;
        TodoSchedule keep;
        keep.reminderDate = 900; // already passed, but unchanged
        QVERIFY(store.service().updateSchedule(*t, keep, 1000));
        QCOMPARE(t->updatedAt(), 1000.0);
        QVERIFY(store.scheduler->cancelledRequests().empty());
        TodoSchedule past;
        // 950 is past as well, but differs from the stored 900, so it counts as a new reminder and
        // is refused.
        past.reminderDate = 950;
        QVERIFY(failedWith(store.service().updateSchedule(*t, past, 1000), EntryServiceError::pastReminder));
        // A reminder at exactly the current time is refused too; a new one has to be later.
        past.reminderDate = 1000;
        QVERIFY(failedWith(store.service().updateSchedule(*t, past, 1000), EntryServiceError::pastReminder));
        QVERIFY(store.service().updateSchedule(*t, TodoSchedule{}, 1100));
        QVERIFY(t->schedule().isEmpty());
        QCOMPARE(store.scheduler->cancelledRequests().size(), 1u);
        // Two updates were accepted, so there are two reconciles and two reloads; the two refused
        // ones add nothing.
        QCOMPARE(store.scheduler->reconcileRequests().size(), 2u);
        QCOMPARE(reloads.count(), 2);
        // A text can't have a schedule, not even an empty one, and the error says so instead of
        // calling the entry unavailable.
        QVERIFY(failedWith(store.service().updateSchedule(*store["x"], TodoSchedule{}, 1),
                           EntryServiceError::invalidSchedule));
    }
};

VARNIK_TEST_MAIN(EntryTextTests)
#include "tst_entry_text.moc"
