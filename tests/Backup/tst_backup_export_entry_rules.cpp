// A store whose entries break a rule of the backup format is refused by the streamed export, wherever the
// entry lies in the document, and the target file stays as it was with no temporary file beside it.
#include "BackupFixtures.h"
#include "Services/Backup/BackupError.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

using namespace varnik;
using namespace varnik::test;

namespace {

// Builds one entry whose id, type and text come from the arguments, hands ownership to the
// context, and returns a raw pointer that the context's copy backs. The board is set only after
// the insert. Ids must differ between calls.
Entry* addEntry(ModelContext& context, int id, Board* board, qint64 sort, EntryType type) {
    auto entry = std::make_unique<Entry>(fixedId(id), type, QStringLiteral("e%1").arg(id));
    entry->setSortOrder(sort);
    Entry* raw = context.insert(std::move(entry));
    raw->setBoard(board);
    return raw;
}

enum class Fault { completedText, unreadableAttachments };

} // namespace

class BackupExportEntryRulesTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void entryBreakingARuleStopsTheExport_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<int>("validBefore");
        QTest::newRow("completed text entry, first") << Fault::completedText << 0;
        QTest::newRow("completed text entry, after many") << Fault::completedText << 600;
        QTest::newRow("unreadable attachments, after many") << Fault::unreadableAttachments << 600;
    }
    void entryBreakingARuleStopsTheExport() {
        QFETCH(Fault, fault);
        QFETCH(int, validBefore);
        QTemporaryDir dir;
        auto container = openContainer(dir.filePath(QStringLiteral("rules.store")));
        ModelContext& context = container->mainContext();
        auto inbox = std::make_unique<Board>(fixedId(1), QStringLiteral("Inbox"), 0, 0, 0, true);
        inbox->setSystemIdentifier(QStringLiteral("inbox"));
        Board* board = context.insert(std::move(inbox));
        // Valid entries take ids 100 to 699 and sort orders 0 to 599 when validBefore is 600. The
        // broken entry added later uses id 99, which cannot clash, and sort order 600, one past
        // the last.
        for (int i = 0; i < validBefore; ++i)
            addEntry(context, 100 + i, board, i, EntryType::todo);
        QVERIFY(context.save().ok());

        const QString path = dir.filePath(QStringLiteral("rules.varnikbackup"));
        // This export must succeed, since its bytes are the baseline that the refused export is
        // compared with.
        auto exported = BackupService::over(context).exportTo(path);
        QVERIFY(await(exported));
        QVERIFY(exported.result().ok());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();

        // Both faults are put on a text entry: one marks it completed, the other gives it
        // attachment bytes that do not parse. The save that follows accepts either, so the refusal
        // has to come from the export.
        Entry* bad = addEntry(context, 99, board, validBefore, EntryType::text);
        if (fault == Fault::completedText) {
            bad->setIsCompleted(true);
            bad->setCompletedAt(5);
        } else {
            bad->setAttachmentData(QByteArray("not an attachment list"));
        }
        QVERIFY(context.save().ok());
        auto refused = BackupService::over(context).exportTo(path);
        QVERIFY(await(refused));
        QVERIFY(refused.result().error().is(BackupError::invalidDocument));
        // Opening the same path again reads whatever file now bears that name, so a replaced file
        // would show up as well as one overwritten in place.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        // The pattern matches the name anywhere and includes hidden files, so a leftover temporary
        // file named after the target would appear as a second entry.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*varnikbackup*")}, QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("rules.varnikbackup")});
    }
};

VARNIK_TEST_MAIN(BackupExportEntryRulesTests)
#include "tst_backup_export_entry_rules.moc"
