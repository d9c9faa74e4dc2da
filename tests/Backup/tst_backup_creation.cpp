/*
 * Checks how a store becomes a backup document and then a file. Boards and entries with fixed
 * identifiers go into a context; BackupService builds a document from them in memory
 * (createBackup) or writes them to a file (exportTo). With no unsaved changes it reads the store's
 * rows, otherwise the context's objects, and the tests demand the same order and bytes either way.
 * The document built in memory and encoded whole is the reference for streamed files. Refused
 * exports are checked for their error and for leaving an earlier file untouched.
 */
#include "BackupFixtures.h"
#include "Persistence/Database.h"
#include "Services/Backup/BackupError.h"
#include "Services/Backup/BackupFileIO.h"
#include "Shared/FileSafety.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

using namespace varnik;
using namespace varnik::test;

namespace {

// The system identifier and the system flag are separate, so a test can set one without the other.
// The context takes ownership and the returned pointer is for further changes; nothing is saved
// until the caller saves.
Board* addBoard(ModelContext& context, int id, const QString& name, double created, qint64 sort,
                std::optional<QString> systemIdentifier = std::nullopt, bool isSystem = false) {
    auto board = std::make_unique<Board>(fixedId(id), name, created, created, sort, isSystem);
    board->setSystemIdentifier(systemIdentifier);
    return context.insert(std::move(board));
}

// A null board is allowed and gives an entry without one. Both dates are set to created, so a test
// controls the whole sort key with sort, created and id.
Entry* addEntry(ModelContext& context, int id, Board* board, qint64 sort, double created,
                const QString& type = QStringLiteral("todo")) {
    auto entry = std::make_unique<Entry>(fixedId(id), EntryType::text, QStringLiteral("e%1").arg(id));
    // Set as raw text after construction, so a test can store a type that EntryType does not have,
    // such as "weird".
    entry->setTypeRawValue(type);
    entry->setSortOrder(sort);
    entry->setCreatedAt(created);
    entry->setUpdatedAt(created);
    Entry* raw = context.insert(std::move(entry));
    raw->setBoard(board);
    return raw;
}

// Reads back the number given to fixedId, which sits in the first four bytes of the identifier, so
// an order can be compared as a plain list.
QList<int> entryNumbers(const BackupDocument& document) {
    QList<int> numbers;
    for (const auto& entry : document.entries)
        numbers.append(int(entry.id.data1));
    return numbers;
}

} // namespace

class BackupCreationTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyStoreGivesEmptyDocument() {
        auto container = openContainer();
        auto document = BackupService::over(container->mainContext()).createBackup(123.5);
        QVERIFY(document.ok());
        QCOMPARE(document->schemaVersion, 7);
        // The export time is the one passed in, not the clock's, so documents can be compared
        // exactly.
        QCOMPARE(document->exportedAt, 123.5);
        // The project's version from the build, when the process names none of its own.
        QCOMPARE(document->appVersion, QStringLiteral(VARNIK_PROJECT_VERSION));
        QVERIFY(document->boards.empty() && document->entries.empty());
        QCoreApplication::setApplicationVersion(QStringLiteral("4.5"));
        QCOMPARE(BackupService::over(container->mainContext()).createBackup(0)->appVersion,
                 QStringLiteral("4.5"));
        // The version belongs to the whole process, so it is cleared again for the tests that
        // follow.
        QCoreApplication::setApplicationVersion(QString());
    }

    // Five boards become three. Today and the later Inbox turn into one board with Today's
    // identifier and the name Inbox, Old work is folded into Work, and Flagged stays by itself.
    // The entries of a folded board must move to the board that stands for it.
    void systemAndMergedBoardsAreFoldedIntoTheirExportedBoard() {
        auto container = openContainer();
        ModelContext& context = container->mainContext();
        Board* today = addBoard(context, 1, QStringLiteral("Today"), 10, 0, QStringLiteral("today"), true);
        Board* lateInbox =
            addBoard(context, 2, QStringLiteral("Inbox"), 20, 1, QStringLiteral("inbox"), true);
        // Has a system identifier but not the flag; the export still marks it as a system board.
        Board* flagged = addBoard(context, 3, QStringLiteral("Flagged"), 5, 2, QStringLiteral("x"), false);
        Board* work = addBoard(context, 4, QStringLiteral("Work"), 30, 3);
        work->setIsArchived(true);
        Board* merged = addBoard(context, 5, QStringLiteral("Old work"), 40, 4);
        // The merge is stored as an identifier, not a pointer, so it can also name a board that
        // does not exist.
        merged->setMergedIntoBoardID(work->id());
        // The sort values 0 to 3 fix the places in the document, so the checks below can go by
        // index.
        addEntry(context, 10, lateInbox, 0, 1);
        addEntry(context, 11, merged, 1, 1);
        addEntry(context, 12, today, 2, 1, QStringLiteral("weird"));
        Entry* completed = addEntry(context, 13, work, 3, 1);
        completed->setIsCompleted(true);
        completed->setCompletedAt(2);
        QVERIFY(context.save().ok());

        auto document = BackupService::over(context).createBackup(0);
        QVERIFY(document.ok());
        QCOMPARE(document->boards.size(), 3u); // today, flagged, work
        const auto& inbox = document->boards[0];
        QCOMPARE(inbox.id, today->id());
        QCOMPARE(inbox.name, QStringLiteral("Inbox"));
        QCOMPARE(inbox.systemIdentifier, std::optional<QString>(QStringLiteral("inbox")));
        QVERIFY(inbox.isSystem);
        QCOMPARE(document->boards[1].id, flagged->id());
        QVERIFY(document->boards[1].isSystem);
        QCOMPARE(document->boards[2].isArchived, std::optional<bool>(true));
        // The field is optional in the document, yet a board that is not archived gets an explicit
        // false rather than no value.
        QCOMPARE(document->boards[1].isArchived, std::optional<bool>(false));

        QCOMPARE(document->entries[0].boardID, today->id()); // from the later Inbox
        QCOMPARE(document->entries[1].boardID, work->id());  // from the merged board
        // The unknown type "weird" is exported as text instead of stopping the backup.
        QCOMPARE(document->entries[2].type, EntryType::text);
        QVERIFY(document->entries[3].isCompleted);
    }

    void entryOfABoardMergedIntoAHiddenBoardStopsTheBackup() {
        auto container = openContainer();
        ModelContext& context = container->mainContext();
        addBoard(context, 1, QStringLiteral("Inbox"), 10, 0, QStringLiteral("inbox"), true);
        Board* hidden = addBoard(context, 2, QStringLiteral("Hidden"), 20, 1);
        // No board has identifier 99, so this merge leads nowhere and the board has no exported
        // board to stand for it.
        hidden->setMergedIntoBoardID(fixedId(99));
        Board* intoHidden = addBoard(context, 3, QStringLiteral("Into hidden"), 30, 2);
        // Makes a chain of two steps, 3 to 2 to 99, so following a single merge is not enough to
        // find the gap.
        intoHidden->setMergedIntoBoardID(hidden->id());
        QVERIFY(context.save().ok());
        QVERIFY(BackupService::over(context).createBackup(0).ok()); // without entries it is simply left out
        // Leaving the boards out would now lose this entry, so the whole backup is refused. The
        // entry is unsaved, so this attempt reads the context, while the one before it read the
        // saved rows.
        addEntry(context, 10, intoHidden, 0, 0);
        QVERIFY(
            BackupService::over(context).createBackup(0).error().is(BackupError::incompleteRelationships));
    }

    void entryWithoutBoardStopsTheBackup() {
        auto container = openContainer();
        ModelContext& context = container->mainContext();
        addEntry(context, 10, nullptr, 0, 0);
        // The backup stops instead of leaving the entry out, which would lose it without a word.
        const auto refused = BackupService::over(context).createBackup(0);
        QVERIFY(refused.error().is(BackupError::incompleteRelationships));
        // This desktop has no cloud to wait for: the sentence names what is wrong here.
        QCOMPARE(refused.error().errorDescription(),
                 QStringLiteral("Some entries have no board yet. Try exporting again in a moment."));
    }

    void entriesAreOrderedAcrossBoards() {
        auto container = openContainer();
        ModelContext& context = container->mainContext();
        Board* a = addBoard(context, 1, QStringLiteral("A"), 0, 0);
        Board* b = addBoard(context, 2, QStringLiteral("B"), 0, 1);
        addEntry(context, 0xB0, a, 1, 5);
        addEntry(context, 0xA0, b, 1, 5); // same order and date: the smaller identifier text first
        addEntry(context, 0xC0, b, 0, 9);
        addEntry(context, 0x10, a, 1, 4);
        auto document = BackupService::over(context).createBackup(0);
        // Position comes first, so 0xC0 leads despite its late date. Of the three at position 1,
        // 0x10 is the oldest, and 0xA0 and 0xB0 tie until their identifiers decide. The board
        // plays no part.
        QCOMPARE(entryNumbers(*document), (QList<int>{0xC0, 0x10, 0xA0, 0xB0}));
        QVERIFY(context.save().ok()); // read from the store's rows now
        QCOMPARE(entryNumbers(*BackupService::over(context).createBackup(0)),
                 (QList<int>{0xC0, 0x10, 0xA0, 0xB0}));
    }

    // Without unsaved changes the backup reads the store's rows; with them it reads the context. Both give
    // the same document, byte for byte once encoded.
    void savedStoreGivesTheSameDocumentWithAndWithoutUnsavedChanges() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("same.store"));
        {
            // This container is closed at the end of the block, so the one opened below starts
            // from the file, with no objects left over from building the data.
            auto container = openContainer(path);
            ModelContext& context = container->mainContext();
            // The data mixes merged and archived boards, an unknown type, optional dates,
            // formatted text, an attachment, and two entries equal in position and age. A
            // difference between the two ways of reading in any of these would show.
            Board* today =
                addBoard(context, 1, QStringLiteral("Today"), 10, 0, QStringLiteral("today"), true);
            Board* inbox =
                addBoard(context, 2, QStringLiteral("Inbox"), 20, 1, QStringLiteral("inbox"), true);
            Board* work = addBoard(context, 3, QStringLiteral("Work"), 30, 2);
            work->setIsArchived(true);
            work->setIcon(QStringLiteral("folder.fill"));
            work->setIconColor(QStringLiteral("blue"));
            Board* merged = addBoard(context, 4, QStringLiteral("Old work"), 40, 3);
            merged->setMergedIntoBoardID(work->id());
            Entry* note = addEntry(context, 10, inbox, 0, 1, QStringLiteral("text"));
            note->setRichTextData(richTextBytes(QStringLiteral("Formatted")));
            note->setAttachmentData(attachmentBytes());
            Entry* todo = addEntry(context, 11, merged, 1, 2);
            todo->setDueDate(90'000);
            todo->setDueStartDate(86'400);
            todo->setReminderDate(80'000);
            Entry* done = addEntry(context, 12, today, 1, 2, QStringLiteral("weird"));
            done->setIsCompleted(true);
            done->setCompletedAt(16);
            done->setDueDay(20260105);
            addEntry(context, 13, work, 0, 3);
            QVERIFY(context.save().ok());
        }
        auto container = openContainer(path);
        ModelContext& context = container->mainContext();
        // Without this the first backup would read the context as well, and the comparison below
        // would prove nothing.
        QVERIFY(!context.hasChanges());
        const auto fromStore = BackupService::over(context).createBackup(5);
        QVERIFY(fromStore.ok());
        QCOMPARE(fromStore->entries.size(), 4u);
        QCOMPARE(fromStore->entries[0].attachmentData, std::optional<QByteArray>(attachmentBytes()));

        // A change that leaves the document as it is: a board merged into one that does not exist.
        addBoard(context, 5, QStringLiteral("Unsaved"), 50, 4)->setMergedIntoBoardID(fixedId(99));
        // Confirms that the next backup takes the other way, through the context.
        QVERIFY(context.hasChanges());
        const auto fromContext = BackupService::over(context).createBackup(5);
        QVERIFY(fromContext.ok());
        QCOMPARE(*fromStore, *fromContext);
        QCOMPARE(*BackupFileIO::encode(*fromStore), *BackupFileIO::encode(*fromContext));
    }

    // A store without unsaved changes is exported by streaming its rows into the file; the bytes are those of
    // the document built in memory and encoded whole, and a refused export leaves the file as it was.
    void exportedStoreFileEqualsTheEncodedDocument() {
        QTemporaryDir dir;
        // Given a path, so that there is a store file whose rows can be streamed.
        auto container = openContainer(dir.filePath(QStringLiteral("streamed.store")));
        ModelContext& context = container->mainContext();
        Board* inbox = addBoard(context, 1, QStringLiteral("Inbox"), 10, 0, QStringLiteral("inbox"), true);
        // The slash, the quotes and the character outside ASCII test that both writers escape
        // names alike.
        Board* work = addBoard(context, 2, QString::fromUtf8("Work / \"Ops\" ✓"), 20, 1);
        work->setIsArchived(true);
        work->setIcon(QStringLiteral("folder.fill"));
        Board* merged = addBoard(context, 3, QStringLiteral("Old work"), 30, 2);
        merged->setMergedIntoBoardID(work->id());
        Entry* note = addEntry(context, 10, inbox, 0, 1, QStringLiteral("text"));
        note->setContent(QString());
        note->setRichTextData(richTextBytes(QString::fromUtf8("Formatted </b> \u2028 😀")));
        note->setAttachmentData(attachmentBytes());
        // Bytes whose Base64 holds "/" (the digit of 63) and padding.
        Entry* odd = addEntry(context, 11, merged, 0, 1, QStringLiteral("text"));
        // Holds what JSON must escape (tab, quote, backslash, control characters), along with a
        // slash, a character beyond 16 bits and a line separator. The streaming writer has to
        // treat each just as the encoder does.
        odd->setContent(QString::fromUtf8("tab\tquote\"back\\slash/\x01\x1f\u00e9\U0001F600 \u2028end"));
        // These five bytes become "///+++8=" in Base64, and in the file each slash is written as
        // "\/". The size is given because the bytes are data, not text.
        odd->setRichTextData(QByteArray("\xff\xff\xfe\xfb\xef", 5));
        Entry* todo = addEntry(context, 12, work, 0, 1);
        todo->setDueDate(90'000);
        todo->setDueStartDate(86'400);
        todo->setReminderDate(80'000);
        todo->setIsCompleted(true);
        // A very small number, so both writers must also agree on how such a value is written.
        todo->setCompletedAt(1e-7);
        addEntry(context, 13, inbox, 5, 2.5)->setDueDay(20260105);
        QVERIFY(context.save().ok());
        // The precondition for streaming: with unsaved changes the export would be built from the
        // context.
        QVERIFY(!context.hasChanges());

        const QString path = dir.filePath(QStringLiteral("streamed.varnikbackup"));
        auto exported = BackupService::over(context).exportTo(path);
        // Waiting says only that the export has ended; whether it worked is in the result checked
        // next.
        QVERIFY(await(exported));
        QVERIFY(exported.result().ok());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray streamed = file.readAll();
        // Closed because the same object is opened again after the refused export.
        file.close();
        auto read = BackupFileIO::decode(streamed);
        QVERIFY(read.ok());
        QCOMPARE(read->entries.size(), 4u);
        // exportTo takes no time from the caller, so the reference document gets the time found in
        // the file. With any other value the bytes would differ.
        const auto document = BackupService::over(context).createBackup(read->exportedAt);
        QVERIFY(document.ok());
        QCOMPARE(streamed, *BackupFileIO::encode(*document));
        QVERIFY(streamed.contains("\\/"));

        // The store accepts a blank name but a valid document does not. It is saved first, so the
        // refusal comes from the streaming way, with the earlier file already in place.
        work->setName(QStringLiteral("   "));
        QVERIFY(context.save().ok());
        auto refused = BackupService::over(context).exportTo(path);
        QVERIFY(await(refused));
        QVERIFY(refused.result().error().is(BackupError::invalidDocument));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), streamed);
        // No temporary file is left beside it.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*varnikbackup*")}, QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("streamed.varnikbackup")});
    }

    // The streamed export puts the entries in the document's order: position, then age, then identifier
    // text (its bytes compared unsigned), exactly as the document built in memory does.
    void streamedExportKeepsTheDocumentOrder_data() {
        QTest::addColumn<QList<quint32>>("ids"); // each identifier's first four bytes
        QTest::addColumn<QList<qint64>>("positions");
        QTest::addColumn<QList<double>>("ages");
        QTest::addColumn<QList<quint32>>("expected");
        // Positions 2, 0 and 1 give the order 2, 3, 1; going by age would give 1, 3, 2.
        QTest::newRow("position before age") << QList<quint32>{1, 2, 3} << QList<qint64>{2, 0, 1}
                                             << QList<double>{1, 3, 2} << QList<quint32>{2, 3, 1};
        QTest::newRow("age breaks position ties") << QList<quint32>{1, 2, 3} << QList<qint64>{4, 4, 4}
                                                  << QList<double>{3, 1e-7, 2.5} << QList<quint32>{2, 3, 1};
        // Compared as signed bytes, 0x80 and 0xff would be negative and come first. The expected
        // order puts them last.
        QTest::newRow("identifier breaks full ties")
            << QList<quint32>{0x80000000, 0xffffff00, 0x7fffffff, 0x00000100} << QList<qint64>{1, 1, 1, 1}
            << QList<double>{7, 7, 7, 7} << QList<quint32>{0x00000100, 0x7fffffff, 0x80000000, 0xffffff00};
        // 0x10000000 is last by position, although it is the oldest. Of the other three, age 4.75
        // comes before 5, and the two aged 5 are settled by identifier.
        QTest::newRow("mixed") << QList<quint32>{0x90000000, 0x10000000, 0x20000000, 0x30000000}
                               << QList<qint64>{0, 1, 0, 0} << QList<double>{5, 1, 5, 4.75}
                               << QList<quint32>{0x30000000, 0x20000000, 0x90000000, 0x10000000};
    }
    void streamedExportKeepsTheDocumentOrder() {
        QFETCH(QList<quint32>, ids);
        QFETCH(QList<qint64>, positions);
        QFETCH(QList<double>, ages);
        QFETCH(QList<quint32>, expected);
        QTemporaryDir dir;
        auto container = openContainer(dir.filePath(QStringLiteral("ordered.store")));
        ModelContext& context = container->mainContext();
        Board* inbox = addBoard(context, 1, QStringLiteral("Inbox"), 0, 0, QStringLiteral("inbox"), true);
        for (qsizetype i = 0; i < ids.size(); ++i) {
            // Only the first four bytes vary, so they alone decide between entries equal in
            // position and age.
            const QUuid id(ids[i], 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0);
            Entry* entry = context.insert(std::make_unique<Entry>(id, EntryType::text, QStringLiteral("e")));
            entry->setSortOrder(positions[i]);
            entry->setCreatedAt(ages[i]);
            entry->setUpdatedAt(ages[i]);
            entry->setBoard(inbox);
        }
        QVERIFY(context.save().ok());

        const QString path = dir.filePath(QStringLiteral("ordered.varnikbackup"));
        auto exported = BackupService::over(context).exportTo(path);
        QVERIFY(await(exported));
        QVERIFY(exported.result().ok());
        auto read = BackupFileIO::readNow(path);
        QVERIFY(read.ok());
        QList<quint32> order;
        for (const auto& entry : read->entries)
            order.append(entry.id.data1);
        QCOMPARE(order, expected);
        // The list above checks the order against fixed values; this checks the whole content
        // against the document built in memory.
        QCOMPARE(*BackupFileIO::encode(*read),
                 *BackupFileIO::encode(*BackupService::over(context).createBackup(read->exportedAt)));
    }

    // A large store is read over more than one connection, each taking runs of the export order in turn;
    // large payloads split a run into several batches. The file is the document encoded whole, and a fault
    // found late, on either side, refuses the export and leaves the earlier file as it was.
    void streamedExportOfManyRunsEqualsTheEncodedDocument_data() {
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("largePayloadEvery"); // 0: none
        QTest::addColumn<QByteArray>("fault");      // SQL run on the saved store before the export
        QTest::addColumn<int>("expectedError");     // BackupError, or -1 for none
        QTest::newRow("many runs") << 1500 << 0 << QByteArray() << -1;
        // Every 97th of 700 entries, from 0 to 679, gets a payload, which makes eight of 1,200,000
        // bytes each.
        QTest::newRow("runs split by large payloads") << 700 << 97 << QByteArray() << -1;
        // Gives row 1400 the identifier of row 3. The two lie far apart, so a check that looked
        // only at nearby entries would miss the repeat.
        QTest::newRow("repeated identifier late")
            << 1500 << 0
            << QByteArray("UPDATE entry SET id = (SELECT id FROM entry WHERE pk = 3) WHERE pk = 1400")
            << int(BackupError::invalidDocument);
        // No board has this key, so the entry has lost its board even though the column is filled.
        QTest::newRow("entry without a board late")
            << 1500 << 0 << QByteArray("UPDATE entry SET board_pk = 999999 WHERE pk = 1400")
            << int(BackupError::incompleteRelationships);
    }
    void streamedExportOfManyRunsEqualsTheEncodedDocument() {
        QFETCH(int, entries);
        QFETCH(int, largePayloadEvery);
        QFETCH(QByteArray, fault);
        QFETCH(int, expectedError);
        QTemporaryDir dir;
        const QString storePath = dir.filePath(QStringLiteral("runs.store"));
        auto container = openContainer(storePath);
        ModelContext& context = container->mainContext();
        Board* inbox = addBoard(context, 1, QStringLiteral("Inbox"), 0, 0, QStringLiteral("inbox"), true);
        Board* work = addBoard(context, 2, QStringLiteral("Work"), 1, 1);
        // Entry 1, for example, gets position 7919 % 61 = 50 and age 104729 % 1000 = 729. With
        // only 61 positions many entries tie there and are ordered by age; no two agree in both,
        // so the order is fully determined.
        for (int i = 0; i < entries; ++i) {
            // Positions and ages that put the export order far from the order the rows were saved in.
            Entry* entry =
                addEntry(context, 100 + i, i % 3 ? inbox : work, (i * 7919) % 61, (i * 104729) % 1000);
            // The zero test comes first because it means no payloads, and a remainder by zero is
            // undefined.
            if (largePayloadEvery && i % largePayloadEvery == 0) {
                const QByteArray data(1'200'000, static_cast<char>(i));
                entry->setAttachmentData(
                    **EntryAttachment::encode({EntryAttachment{fixedId(i), "big.bin", data}}));
            }
        }
        QVERIFY(context.save().ok());
        const QString path = dir.filePath(QStringLiteral("runs.varnikbackup"));
        // Known content at the target shows later whether a refused export touched it.
        QVERIFY(FileSafety::writeFileAtomically(path, QByteArray("earlier")).ok());
        // The fault is written through a second connection. The context therefore has no unsaved
        // changes, and the export still streams the damaged rows.
        if (!fault.isEmpty()) {
            auto db = Database::open(storePath, Database::Mode::readWrite);
            QVERIFY(db.ok());
            QVERIFY((*db)->exec(fault.constData()).ok());
        }

        auto exported = BackupService::over(context).exportTo(path);
        QVERIFY(await(exported));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray streamed = file.readAll();
        // Holds for success and refusal alike: no temporary file stays behind. The store's own
        // files do not match the pattern.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*varnikbackup*")}, QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("runs.varnikbackup")});
        if (expectedError >= 0) {
            // The column holds an int so that -1 can mean no error; here it is turned back into
            // the enum.
            QVERIFY(exported.result().error().is(BackupError(expectedError)));
            QCOMPARE(streamed, QByteArray("earlier"));
            return;
        }
        QVERIFY(exported.result().ok());
        auto read = BackupFileIO::decode(streamed);
        QVERIFY(read.ok());
        QCOMPARE(read->entries.size(), std::size_t(entries));
        // Built with the time read from the file, so that the export time cannot be what makes the
        // bytes differ.
        const auto document = BackupService::over(context).createBackup(read->exportedAt);
        QVERIFY(document.ok());
        QVERIFY(streamed == *BackupFileIO::encode(*document));
    }

    void exportWritesAValidFileAtomically() {
        QTemporaryDir dir;
        auto container = openContainer();
        ModelContext& context = container->mainContext();
        Board* a = addBoard(context, 1, QStringLiteral("Inbox"), 0, 0, QStringLiteral("inbox"), true);
        addEntry(context, 10, a, 0, 0);
        QVERIFY(context.save().ok());

        const QString path = dir.filePath(QStringLiteral("Varnik Backup 2026-01-01.varnikbackup"));
        auto exported = BackupService::over(context).exportTo(path);
        QVERIFY(await(exported));
        QVERIFY(exported.result().ok());
        auto read = BackupFileIO::readNow(path);
        QVERIFY(read.ok());
        // Beyond being readable, the document must also pass the service's own rules.
        QVERIFY(BackupService::validate(*read).ok());
        QCOMPARE(read->entries.size(), 1u);

        // A refused export (invalid data) and a write into a missing folder leave files as they were.
        const QByteArray before = [&] {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        // Left unsaved on purpose of the check: the context now has changes, so this refusal comes
        // from the document built in memory rather than from streaming.
        a->setName(QStringLiteral("   "));
        auto refused = BackupService::over(context).exportTo(path);
        QVERIFY(await(refused));
        QVERIFY(refused.result().error().is(BackupError::invalidDocument));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);

        // The data is valid again, so the missing folder is the only thing that can make the next
        // export fail.
        a->setName(QStringLiteral("Inbox"));
        auto missing =
            BackupService::over(context).exportTo(dir.filePath(QStringLiteral("gone/x.varnikbackup")));
        QVERIFY(await(missing));
        // The system's own error is passed on, not one of the backup errors.
        QCOMPARE(missing.result().error().domain(), QStringLiteral("POSIX"));
        // An export does not create the folder it was told to write into.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("gone"))));
    }
};

VARNIK_TEST_MAIN(BackupCreationTests)
#include "tst_backup_creation.moc"
