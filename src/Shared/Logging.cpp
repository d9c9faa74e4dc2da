/*
 * Defines the logging categories and turns record identifiers into short hashes salted per
 * process. The UUID overload goes through the text one, so a UUID and its upper-case text without
 * braces give the same hash.
 */
#include "Shared/Logging.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace varnik {

// QtInfoMsg is the default threshold: debug messages stay off until logging rules enable them.
Q_LOGGING_CATEGORY(logApplication, "varnik.Application", QtInfoMsg)
Q_LOGGING_CATEGORY(logPersistence, "varnik.Persistence", QtInfoMsg)
Q_LOGGING_CATEGORY(logSharedStore, "varnik.SharedStore", QtInfoMsg)
Q_LOGGING_CATEGORY(logStoreMigration, "varnik.StoreMigration", QtInfoMsg)
Q_LOGGING_CATEGORY(logRemoteStore, "varnik.RemoteStore", QtInfoMsg)
Q_LOGGING_CATEGORY(logCloudSync, "varnik.CloudSync", QtInfoMsg)
Q_LOGGING_CATEGORY(logRichTextSerializer, "varnik.RichTextSerializer", QtInfoMsg)
Q_LOGGING_CATEGORY(logCodeSyntax, "varnik.CodeSyntax", QtInfoMsg)
Q_LOGGING_CATEGORY(logBoardService, "varnik.BoardService", QtInfoMsg)
Q_LOGGING_CATEGORY(logDataIntegrity, "varnik.DataIntegrity", QtInfoMsg)
Q_LOGGING_CATEGORY(logEntryService, "varnik.EntryService", QtInfoMsg)
Q_LOGGING_CATEGORY(logWidgetRefresh, "varnik.WidgetRefresh", QtInfoMsg)
Q_LOGGING_CATEGORY(logReminders, "varnik.Reminders", QtInfoMsg)
Q_LOGGING_CATEGORY(logScheduleClock, "varnik.ScheduleClock", QtInfoMsg)
Q_LOGGING_CATEGORY(logNotificationAction, "varnik.NotificationAction", QtInfoMsg)
Q_LOGGING_CATEGORY(logBackup, "varnik.Backup", QtInfoMsg)
Q_LOGGING_CATEGORY(logAttachments, "varnik.Attachments", QtInfoMsg)

namespace {
const QByteArray& processSalt() {
    // Filled on first use, then fixed until the process ends; a new run draws a new salt, so its
    // hashes don't match older log lines.
    static const QByteArray salt = [] {
        QByteArray bytes(16, Qt::Uninitialized);
        // Four 32-bit words fill the 16 uninitialized bytes exactly, so the two numbers must
        // change together.
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 4);
        return bytes;
    }();
    return salt;
}
} // namespace

QString hashedIdentifier(const QString& text) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(processSalt());
    hash.addData(text.toUtf8());
    // Twelve hex digits keep 48 of the 256 bits.
    return QString::fromLatin1(hash.result().toHex().left(12));
}

QString hashedIdentifier(const QUuid& id) {
    return hashedIdentifier(id.toString(QUuid::WithoutBraces).toUpper());
}

} // namespace varnik
