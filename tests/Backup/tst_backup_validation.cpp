/*
 * Checks BackupService::validate by breaking one known-good document in many small ways. Each row
 * of cases() pairs a mutation with the error it must lead to, or with none. singleMutations_data
 * hands QTest the row positions, and singleMutations builds a new smallDocument(), applies the
 * row's mutation, validates and compares the result. The mutations reach records through helpers
 * bound to fixed positions, so they rely on the order of boards and entries in smallDocument().
 * Two further tests make sure that the unmodified fixture passes and that validation leaves the
 * document as it was.
 */
#include "BackupFixtures.h"
#include "Services/Backup/BackupError.h"
#include "Shared/BoardNameLimit.h"
#include "Support/TestSupport.h"

#include <functional>
#include <limits>

using namespace varnik;
using namespace varnik::test;

namespace {

using Mutation = std::function<void(BackupDocument&)>;
struct Case {
    const char* name;
    Mutation mutate;
    std::optional<BackupError> expected; // absent: still valid
};

// The second board of the fixture, which the rows below take to be an archived board without the
// system flag. It returns a reference so that a mutation writes into the document itself.
BackupDocument::BoardRecord& work(BackupDocument& d) {
    return d.boards[1];
}
BackupDocument::BoardRecord& inbox(BackupDocument& d) {
    return d.boards[0];
}
// The fixture's text entry, the one that carries the attachments: dropping its attachmentData is
// enough to make the document fit version 1.
BackupDocument::EntryRecord& note(BackupDocument& d) {
    return d.entries[0];
}
BackupDocument::EntryRecord& todo(BackupDocument& d) {
    return d.entries[1];
}
BackupDocument::EntryRecord& done(BackupDocument& d) {
    return d.entries[2];
}

// Sets just the id, the name and isArchived; the other fields keep the record's defaults. The
// number must give an id that no other board in the document has, because duplicate board ids are
// invalid.
BackupDocument::BoardRecord plainBoard(int n) {
    BackupDocument::BoardRecord board;
    board.id = fixedId(n);
    board.name = QStringLiteral("Plain");
    board.isArchived = false;
    return board;
}

const auto invalid = std::optional<BackupError>(BackupError::invalidDocument);
const auto tooLong = std::optional<BackupError>(BackupError::textTooLong);
const auto valid = std::optional<BackupError>();
constexpr double inf = std::numeric_limits<double>::infinity();

// The list is built once, on the first call, and stays the same afterwards. Both the data function
// and the test index into it, so a position means the same row in each.
const std::vector<Case>& cases() {
    static const std::vector<Case> list = {
        // Document
        {"version 0, else broken",
         [](auto& d) {
             // An empty appVersion alone gives invalidDocument. Expecting unsupportedVersion here
             // therefore fixes the order: the schema version is judged before the other fields.
             d.schemaVersion = 0;
             d.appVersion.clear();
         },
         BackupError::unsupportedVersion},
        {"version 8", [](auto& d) { d.schemaVersion = 8; }, BackupError::unsupportedVersion},
        {"version 1 with old fields only",
         [](auto& d) {
             // Both fields are newer than version 1: attachments are accepted from version 3 on,
             // and dueStartDate is still refused in version 6. They have to go before the old
             // version number can pass.
             d.schemaVersion = 1;
             todo(d).dueStartDate.reset();
             note(d).attachmentData.reset();
         },
         valid},
        {"over budget",
         [](auto& d) {
             // Six records sharing one 100 MiB payload count 6 × 133 MiB of Base64.
             note(d).richTextData = QByteArray(100 << 20, 'x');
             // The original plus five copies make six records. note(d) is looked up again on each
             // pass because entries may move its storage as it grows. The copies also repeat the
             // note's id, which would be invalidDocument by itself, so tooLarge has to be found
             // first.
             for (int i = 0; i < 5; ++i)
                 d.entries.push_back(note(d));
         },
         BackupError::tooLarge},
        {"exportedAt infinite", [](auto& d) { d.exportedAt = inf; }, invalid},
        {"exportedAt NaN", [](auto& d) { d.exportedAt = std::nan(""); }, invalid},
        {"empty appVersion", [](auto& d) { d.appVersion.clear(); }, invalid},
        {"blank appVersion", [](auto& d) { d.appVersion = QStringLiteral("  "); }, valid},
        {"appVersion at its limit",
         [](auto& d) { d.appVersion = QString(BackupDocument::maximumVersionLength, QLatin1Char('9')); },
         valid},
        {"appVersion beyond its limit",
         [](auto& d) { d.appVersion = QString(BackupDocument::maximumVersionLength + 1, QLatin1Char('9')); },
         tooLong},
        {"board name as long as the name field takes",
         [](auto& d) { work(d).name = QString(BoardNameLimit::maximumLength, QLatin1Char('w')); }, valid},
        {"board name longer than the name field takes",
         [](auto& d) { work(d).name = QString(BoardNameLimit::maximumLength + 1, QLatin1Char('w')); },
         tooLong},
        {"Inbox name longer than the name field takes",
         [](auto& d) { inbox(d).name = QString(BoardNameLimit::maximumLength + 1, QLatin1Char('i')); },
         tooLong},
        {"huge board name, else broken",
         [](auto& d) {
             // The name has 8 × 1,048,576 = 8,388,608 characters. The negative sortOrder alone
             // would give invalidDocument, so this row also requires the length error to take
             // precedence.
             work(d).name = QString(8 << 20, QLatin1Char('w'));
             work(d).sortOrder = -1;
         },
         tooLong},
        {"huge icon name", [](auto& d) { work(d).icon = QString(8 << 20, QLatin1Char('s')); }, invalid},
        {"huge icon colour", [](auto& d) { work(d).iconColor = QString(8 << 20, QLatin1Char('c')); },
         invalid},
        {"huge system identifier",
         [](auto& d) { inbox(d).systemIdentifier = QString(8 << 20, QLatin1Char('x')); }, invalid},
        {"duplicate board id", [](auto& d) { work(d).id = inbox(d).id; }, invalid},
        {"duplicate entry id", [](auto& d) { done(d).id = todo(d).id; }, invalid},
        {"entry id equal to a board id", [](auto& d) { done(d).id = inbox(d).id; }, valid},
        {"no boards and no entries",
         [](auto& d) {
             // Entries have to go together with the boards, since an entry whose board is not in
             // the document is invalid.
             d.boards.clear();
             d.entries.clear();
         },
         valid},
        // Boards
        {"blank name", [](auto& d) { work(d).name = QStringLiteral(" \n\t"); }, invalid},
        {"name with blanks around", [](auto& d) { work(d).name = QStringLiteral("  W  "); }, valid},
        {"negative board sortOrder", [](auto& d) { work(d).sortOrder = -1; }, invalid},
        {"board createdAt below distant past", [](auto& d) { work(d).createdAt = distantPast - 1; }, invalid},
        {"board createdAt at distant past", [](auto& d) { work(d).createdAt = distantPast; }, valid},
        {"board updatedAt above distant future", [](auto& d) { work(d).updatedAt = distantFuture + 1; },
         invalid},
        {"board updatedAt at distant future", [](auto& d) { work(d).updatedAt = distantFuture; }, valid},
        {"unknown icon", [](auto& d) { work(d).icon = QStringLiteral("Folder.fill"); }, invalid},
        {"capitalised colour", [](auto& d) { work(d).iconColor = QStringLiteral("Blue"); }, invalid},
        {"archived system board", [](auto& d) { inbox(d).isArchived = true; }, invalid},
        {"archived board with identifier",
         [](auto& d) { work(d).systemIdentifier = QStringLiteral("inbox"); }, invalid},
        {"plain board with identifier",
         [](auto& d) {
             // Un-archiving the board separates this row from the one above: the identifier is
             // refused because the board is not a system board, whether it is archived or not.
             work(d).isArchived = false;
             work(d).systemIdentifier = QStringLiteral("inbox");
         },
         invalid},
        {"no isArchived", [](auto& d) { work(d).isArchived.reset(); }, valid},
        {"no system board",
         [](auto& d) {
             // The identifier is cleared along with the flag, because a board that is not a system
             // board may not keep one.
             inbox(d).isSystem = false;
             inbox(d).systemIdentifier.reset();
         },
         valid},
        {"system board named Today",
         [](auto& d) {
             // Without an identifier the name has to tell which system board this is. "Today" is
             // accepted, while "inbox" and " Inbox" in the next rows are not, so neither case nor
             // surrounding blanks are forgiven.
             inbox(d).systemIdentifier.reset();
             inbox(d).name = QStringLiteral("Today");
         },
         valid},
        {"system board named inbox",
         [](auto& d) {
             inbox(d).systemIdentifier.reset();
             inbox(d).name = QStringLiteral("inbox");
         },
         invalid},
        {"system board named ' Inbox'",
         [](auto& d) {
             inbox(d).systemIdentifier.reset();
             inbox(d).name = QStringLiteral(" Inbox");
         },
         invalid},
        {"unknown system identifier", [](auto& d) { inbox(d).systemIdentifier = QStringLiteral("Inbox"); },
         invalid},
        {"today beside inbox",
         [](auto& d) {
             // The board keeps the name "Plain" from plainBoard, which shows that a known
             // identifier is enough and the name need not agree with it.
             auto today = plainBoard(3);
             today.isSystem = true;
             today.systemIdentifier = QStringLiteral("today");
             d.boards.push_back(today);
         },
         valid},
        {"two inboxes",
         [](auto& d) {
             // This board gets no identifier; the name "Inbox" alone makes it a second inbox
             // beside the fixture's.
             auto second = plainBoard(3);
             second.isSystem = true;
             second.name = QStringLiteral("Inbox");
             d.boards.push_back(second);
         },
         invalid},
        // Entries
        {"version 6 with dueStartDate", [](auto& d) { d.schemaVersion = 6; }, invalid},
        {"version 6 without dueStartDate",
         [](auto& d) {
             d.schemaVersion = 6;
             todo(d).dueStartDate.reset();
         },
         valid},
        {"version 2 with attachments",
         [](auto& d) {
             // The window start is removed so that only the attachments can be at fault. The same
             // document passes as version 3 in the next row.
             d.schemaVersion = 2;
             todo(d).dueStartDate.reset();
         },
         invalid},
        {"version 3 with attachments",
         [](auto& d) {
             d.schemaVersion = 3;
             todo(d).dueStartDate.reset();
         },
         valid},
        {"entry of a board not in the document", [](auto& d) { todo(d).boardID = fixedId(77); }, invalid},
        {"negative entry sortOrder", [](auto& d) { todo(d).sortOrder = -1; }, invalid},
        {"entry createdAt 1e400", [](auto& d) { todo(d).createdAt = inf; }, invalid},
        {"entry updatedAt below distant past", [](auto& d) { todo(d).updatedAt = distantPast - 0.5; },
         invalid},
        {"completedAt above distant future", [](auto& d) { done(d).completedAt = distantFuture * 2; },
         invalid},
        {"completed text",
         [](auto& d) {
             note(d).isCompleted = true;
             note(d).completedAt = 5;
         },
         invalid},
        {"text with completedAt only", [](auto& d) { note(d).completedAt = 5; }, invalid},
        {"completed todo without date", [](auto& d) { done(d).completedAt.reset(); }, invalid},
        {"todo with date but not completed", [](auto& d) { done(d).isCompleted = false; }, invalid},
        {"text with any schedule",
         [](auto& d) {
             note(d).dueDay = 1;
             note(d).dueDate = inf;
             note(d).dueStartDate = 5;
         },
         valid},
        {"attachments not a property list", [](auto& d) { note(d).attachmentData = QByteArray("garbage"); },
         invalid},
        {"attachments over the stored limit",
         [](auto& d) { note(d).attachmentData = QByteArray(EntryAttachment::maximumStoredSize + 1, 'x'); },
         invalid},
        {"four attachments",
         [](auto& d) {
             // Each attachment is one byte long and the ids run from 950 to 953, so neither size
             // nor a repeated id can cause the failure; the count does.
             QList<EntryAttachment> list;
             for (int i = 0; i < 4; ++i)
                 list.append({fixedId(950 + i), QStringLiteral("f%1").arg(i), "x"});
             note(d).attachmentData = *AttachmentPropertyList::write(list);
         },
         invalid},
        {"attachment over 10 MiB", [](auto& d) { note(d).attachmentData = oversizedAttachmentBytes(); },
         invalid},
        {"day and date", [](auto& d) { done(d).dueDate = 5; }, invalid},
        {"not a calendar day", [](auto& d) { done(d).dueDay = 20260230; }, invalid},
        {"window start equal to end", [](auto& d) { todo(d).dueStartDate = todo(d).dueDate; }, invalid},
        {"window without end", [](auto& d) { todo(d).dueDate.reset(); }, invalid},
        {"reminder in the past", [](auto& d) { todo(d).reminderDate = -1e6; }, valid},
        {"reminder beyond distant future", [](auto& d) { todo(d).reminderDate = distantFuture + 1; },
         invalid},
        {"todo without schedule",
         [](auto& d) {
             // Clearing dueDate alone would leave a window without an end, which is refused, so
             // the start has to go as well.
             todo(d).dueDate.reset();
             todo(d).dueStartDate.reset();
             todo(d).reminderDate.reset();
         },
         valid},
        {"unreadable rich text, empty content", [](auto& d) { note(d).richTextData = QByteArray("not rtf"); },
         invalid},
        {"unreadable rich text, with content",
         [](auto& d) {
             // The same unreadable bytes fail in the row above, where content is empty. With some
             // plain content present they are tolerated.
             note(d).richTextData = QByteArray("not rtf");
             note(d).content = QStringLiteral("x");
         },
         valid},
        {"content beyond the editing limit",
         [](auto& d) { todo(d).content = QString(20000, QLatin1Char('y')); }, valid},
    };
    return list;
}

} // namespace

class BackupValidationTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The baseline for the table: if this fails, an "invalid" row proves nothing, as the fixture
    // may be the cause.
    void fixtureIsValid() { QVERIFY(BackupService::validate(smallDocument()).ok()); }

    void singleMutations_data() {
        // Only the position passes through QTest's data table; the test fetches the Case, with its
        // function, from cases() again.
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < cases().size(); ++i)
            QTest::newRow(cases()[i].name) << int(i);
    }
    void singleMutations() {
        QFETCH(int, index);
        const Case& c = cases()[std::size_t(index)];
        // A new document for each row keeps one mutation from leaking into the next.
        BackupDocument document = smallDocument();
        c.mutate(document);
        const Status status = BackupService::validate(document);
        if (!c.expected) {
            // The conditional avoids asking an ok status for its error.
            QVERIFY2(status.ok(), qPrintable(status.ok() ? QString() : status.error().errorDescription()));
        } else {
            QVERIFY(!status.ok());
            // A code is only a number, so the domain is compared as well to make sure that it
            // belongs to BackupError.
            QCOMPARE(status.error().domain(), QStringLiteral("BackupError"));
            QCOMPARE(status.error().code(), qint64(*c.expected));
        }
    }

    void validationChangesNothing() {
        BackupDocument document = smallDocument();
        // Blanks around a name are valid, so validation gets through to the end, and trimming the
        // name on the way would show up in the last comparison.
        document.boards[1].name = QStringLiteral("  W  ");
        QVERIFY(BackupService::validate(document).ok());
        QCOMPARE(document.boards[1].name, QStringLiteral("  W  "));
    }
};

VARNIK_TEST_MAIN(BackupValidationTests)
#include "tst_backup_validation.moc"
