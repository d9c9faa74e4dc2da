/*
 * Checks that an export picks its bytes from the plain text or the RTF as asked, and that writing
 * them replaces a file whole or leaves it untouched.
 */
#include "Features/EntryRows/OversizedEntryExport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace varnik;

class OversizedEntryExportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bytes() {
        const QString content = QString(12'000, QLatin1Char('x')) + QStringLiteral("é—😀");
        const QByteArray rtf = QByteArrayLiteral("{\\rtf1 x{\\*\\varnikcode e30=}}");
        QCOMPARE(OversizedEntryExport::bytes(false, content, rtf), std::optional(content.toUtf8()));
        QCOMPARE(OversizedEntryExport::bytes(true, content, rtf), std::optional(rtf));
        // Rich text without RTF yields nothing instead of falling back to the plain text, and so
        // does empty plain text.
        QVERIFY(!OversizedEntryExport::bytes(true, content, std::nullopt));
        QVERIFY(!OversizedEntryExport::bytes(false, QString(), std::nullopt));
        // The file must start with the entry's own text, without a UTF-8 byte order mark.
        QVERIFY(!OversizedEntryExport::bytes(false, content, rtf)->startsWith("\xEF\xBB\xBF"));
        QCOMPARE(OversizedEntryExport::proposedFileName(true), QStringLiteral("Varnik Entry.rtf"));
        QCOMPARE(OversizedEntryExport::proposedFileName(false), QStringLiteral("Varnik Entry.txt"));
    }

    void writesWholeFilesAndKeepsTheOldOneOnFailure() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Varnik Entry.txt"));
        QVERIFY(OversizedEntryExport::write(path, "first").ok());
        QVERIFY(OversizedEntryExport::write(path, "second").ok());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("second"));
        file.close();
        if (::geteuid() == 0)
            QSKIP("root writes into read-only folders");
        // The old file itself stays writable, so a writer that truncated it in place would succeed
        // here and lose "second". Only one that needs a new name in the folder fails.
        QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner));
        QVERIFY(!OversizedEntryExport::write(path, "third").ok());
        // Write permission comes back so that the temporary folder can be removed.
        QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("second"));
    }
};

QTEST_GUILESS_MAIN(OversizedEntryExportTest)
#include "tst_oversized_entry_export.moc"
