#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QUuid>

namespace varnik {

// One category per component, named "varnik.<Component>".
Q_DECLARE_LOGGING_CATEGORY(logApplication)
Q_DECLARE_LOGGING_CATEGORY(logPersistence)
Q_DECLARE_LOGGING_CATEGORY(logSharedStore)
Q_DECLARE_LOGGING_CATEGORY(logStoreMigration)
Q_DECLARE_LOGGING_CATEGORY(logRemoteStore)
Q_DECLARE_LOGGING_CATEGORY(logCloudSync)
Q_DECLARE_LOGGING_CATEGORY(logRichTextSerializer)
Q_DECLARE_LOGGING_CATEGORY(logCodeSyntax)
Q_DECLARE_LOGGING_CATEGORY(logBoardService)
Q_DECLARE_LOGGING_CATEGORY(logDataIntegrity)
Q_DECLARE_LOGGING_CATEGORY(logEntryService)
Q_DECLARE_LOGGING_CATEGORY(logWidgetRefresh)
Q_DECLARE_LOGGING_CATEGORY(logReminders)
Q_DECLARE_LOGGING_CATEGORY(logScheduleClock)
Q_DECLARE_LOGGING_CATEGORY(logNotificationAction)
Q_DECLARE_LOGGING_CATEGORY(logBackup)
Q_DECLARE_LOGGING_CATEGORY(logAttachments)

// A record identifier as it may appear in a log line: a short salted hash, stable within one process,
// so lines about the same record can be matched without the identifier itself leaving the machine.
QString hashedIdentifier(const QUuid& id);
QString hashedIdentifier(const QString& text);

} // namespace varnik
