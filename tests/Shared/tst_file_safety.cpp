/*
 * Checks on the real file system that FileSafety replaces files in one step, leaves no temporary
 * files after success or failure, and keeps files and folders private to their owner. The tests
 * share one temporary folder and run in the order of their declaration, so what one leaves behind
 * is visible to the next. modeOf reads back the permissions that the others compare.
 */
#include "Shared/FileSafety.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace varnik;

namespace {
mode_t modeOf(const QString& path) {
    struct stat st {};
    // lstat reports on a symbolic link itself rather than its target. A failure gives 0, which
    // matches none of the modes expected below, so a missing entry fails the comparison.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}
} // namespace

class FileSafetyTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void atomicWrite();
    void atomicWriteFailureLeavesNothing();
    void streamedWriteKeepsEveryPiece();
    void privateDirectories();

private:
    QTemporaryDir m_dir;
};

void FileSafetyTests::atomicWrite() {
    const QString path = m_dir.path() + QStringLiteral("/prefs.json");
    QVERIFY(FileSafety::writeFileAtomically(path, "first").ok());
    QCOMPARE(modeOf(path), mode_t(0600));
    QVERIFY(FileSafety::writeFileAtomically(path, "second, longer").ok());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("second, longer"));
    QCOMPARE(modeOf(path), mode_t(0600));
    QVERIFY(FileSafety::writeFileAtomically(m_dir.path() + QStringLiteral("/shared.txt"), "x", 0644).ok());
    QCOMPARE(modeOf(m_dir.path() + QStringLiteral("/shared.txt")), mode_t(0644));
    // No temporary file stays behind.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void FileSafetyTests::atomicWriteFailureLeavesNothing() {
    const QString missing = m_dir.path() + QStringLiteral("/no/such/folder/file");
    const Status status = FileSafety::writeFileAtomically(missing, "x");
    QVERIFY(!status.ok());
    QCOMPARE(status.error().domain(), posixErrorDomain());
    QCOMPARE(status.error().code(), qint64(ENOENT));

    // A directory in the way of the rename: the old entry stays and the temporary file is removed.
    const QString blocked = m_dir.path() + QStringLiteral("/blocked");
    // The target is a directory with something in it, so a file cannot be renamed over it. The
    // failure therefore comes late, when the temporary file already exists and has to be cleaned
    // up.
    QVERIFY(QDir().mkpath(blocked + QStringLiteral("/inside")));
    QVERIFY(!FileSafety::writeFileAtomically(blocked, "x").ok());
    QVERIFY(QFileInfo(blocked).isDir());
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral(".blocked*")}, QDir::Files | QDir::Hidden).size(),
             0);
}

// A file written in pieces has its writing started every few MiB along the way; the file holds every piece
// in order.
void FileSafetyTests::streamedWriteKeepsEveryPiece() {
    const QString path = m_dir.path() + QStringLiteral("/streamed.bin");
    QByteArray expected;
    const Status written =
        FileSafety::writeFileAtomically(path, [&](const FileSafety::AppendBytes& append) -> Status {
            for (char piece = 'a'; piece < 'h'; ++piece) {
                // Seven pieces, "a" to "g", of 3 MiB plus the character's code: the first has
                // 3145825 bytes. The uneven lengths keep piece borders off round offsets, and the
                // different letters reveal a lost or swapped piece.
                const QByteArray bytes(3 * 1024 * 1024 + piece, piece);
                expected += bytes;
                VARNIK_TRY(append(bytes));
            }
            return Status();
        });
    QVERIFY(written.ok());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll() == expected);
}

void FileSafetyTests::privateDirectories() {
    const QString nested = m_dir.path() + QStringLiteral("/a/b/c");
    QVERIFY(FileSafety::ensurePrivateDirectory(nested).ok());
    QCOMPARE(modeOf(nested), mode_t(0700));
    // The parent folders created on the way must be private too, not just the last one.
    QCOMPARE(modeOf(m_dir.path() + QStringLiteral("/a")), mode_t(0700));

    const QString loose = m_dir.path() + QStringLiteral("/loose");
    QVERIFY(QDir().mkdir(loose));
    // These flags make mode 0705, which lets other users read and enter. An existing folder is
    // accepted but must be tightened to 0700.
    QVERIFY(QFile::setPermissions(loose, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                             QFileDevice::ExeOther));
    QVERIFY(FileSafety::ensurePrivateDirectory(loose).ok());
    QCOMPARE(modeOf(loose), mode_t(0700));

    // A symbolic link, even to a directory of ours, and a plain file are refused.
    const QString link = m_dir.path() + QStringLiteral("/link");
    // The target has just passed the same check, so only the link itself can be the reason for the
    // refusal.
    QVERIFY(QFile::link(loose, link));
    QVERIFY(!FileSafety::ensurePrivateDirectory(link).ok());
    const QString file = m_dir.path() + QStringLiteral("/plain");
    QVERIFY(FileSafety::writeFileAtomically(file, "x").ok());
    QVERIFY(!FileSafety::ensurePrivateDirectory(file).ok());

    // Exact creation fails when the entry exists.
    const QString fresh = m_dir.path() + QStringLiteral("/fresh");
    QVERIFY(FileSafety::createPrivateDirectory(fresh).ok());
    QCOMPARE(modeOf(fresh), mode_t(0700));
    // Unlike ensurePrivateDirectory, this call does not accept a folder that is already there, so
    // success tells the caller that the folder is new.
    const Status again = FileSafety::createPrivateDirectory(fresh);
    QVERIFY(!again.ok());
    QCOMPARE(again.error().code(), qint64(EEXIST));
}

VARNIK_TEST_MAIN(FileSafetyTests)
#include "tst_file_safety.moc"
