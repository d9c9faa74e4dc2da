/*
 * Converts automatic backup preferences between JSON and values, and supplies a store that keeps
 * them in process memory. The older settings file passes through a size-limited read, a JSON parse
 * and then a check of each key, so one bad field does not cost the others. The folder's three
 * parts are the exception: they are accepted together or the folder stays unset.
 */
#include "Services/Backup/AutomaticBackupSettings.h"

#include "Shared/FileSafety.h"
#include "Shared/Logging.h"
#include "Shared/UuidText.h"

#include <QJsonDocument>
#include <QStandardPaths>

namespace varnik {

namespace {

class MemorySettings final : public AutomaticBackupSettings {
public:
    explicit MemorySettings(AutomaticBackupPreferences initial)
        : m_values(std::move(initial)) {
        // Replaced before current() can be called, so a caller that passes default preferences
        // still gets an identifier.
        if (m_values.backupID.isNull())
            m_values.backupID = QUuid::createUuid();
    }
    const AutomaticBackupPreferences& current() const override { return m_values; }
    Status update(const AutomaticBackupPreferences& values) override {
        m_values = values;
        return {};
    }

private:
    AutomaticBackupPreferences m_values;
};

std::optional<quint64> unsignedValue(const QJsonValue& value) {
    bool ok = false;
    // toString() is empty for anything but a JSON string, and empty text does not parse: "42"
    // gives 42, while the bare number 42 or a missing key gives nothing.
    const quint64 number = value.toString().toULongLong(&ok);
    return ok ? std::optional<quint64>(number) : std::nullopt;
}

// Older versions' keys.
const QLatin1StringView legacyEnabledKey("automaticBackupEnabled");
const QLatin1StringView legacyFolderKey("automaticBackupFolder");
const QLatin1StringView legacyLastSuccessKey("automaticBackupLastSuccess");
const QLatin1StringView legacyRetentionKey("automaticBackupRetention");
const QLatin1StringView legacyIdentifierKey("automaticBackupID");

} // namespace

QJsonObject BackupFolderReference::toJson() const {
    return QJsonObject{{QStringLiteral("path"), path},
                       {QStringLiteral("device"), QString::number(device)},
                       {QStringLiteral("inode"), QString::number(inode)}};
}

std::optional<BackupFolderReference> BackupFolderReference::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const QString path = object.value(QLatin1StringView("path")).toString();
    const auto device = unsignedValue(object.value(QLatin1StringView("device")));
    const auto inode = unsignedValue(object.value(QLatin1StringView("inode")));
    // Presence is tested, not value, so a device of "0" passes. A value that is no object arrives
    // here as an empty one and is refused.
    if (path.isEmpty() || !device || !inode)
        return std::nullopt;
    return BackupFolderReference{path, *device, *inode};
}

int AutomaticBackupPreferences::sanitizedRetention(int retention) {
    return retention == 14 || retention == 30 ? retention : 7;
}

std::unique_ptr<AutomaticBackupSettings>
AutomaticBackupSettings::inMemory(AutomaticBackupPreferences initial) {
    return std::make_unique<MemorySettings>(std::move(initial));
}

QString AutomaticBackupSettings::legacyFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/varnik/automatic-backup.json");
}

std::optional<AutomaticBackupPreferences> AutomaticBackupSettings::readLegacyFile(const QString& path) {
    // Settings are small; anything larger, or no regular file, is no file of ours and is set aside.
    const auto bytes = FileSafety::readOwnFile(path, {.maximumSize = 64 * 1024}, logBackup(),
                                               "Old automatic backup settings");
    if (!bytes)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    // Text that does not parse leaves a null document, which fails here just as a top-level array
    // does.
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    AutomaticBackupPreferences values;
    values.enabled = object.value(legacyEnabledKey).toBool(false);
    values.folder = BackupFolderReference::fromJson(object.value(legacyFolderKey));
    if (object.value(legacyLastSuccessKey).isDouble())
        values.lastSuccess = object.value(legacyLastSuccessKey).toDouble();
    // toInt(7) covers a missing or fractional value such as 14.5; sanitizing then turns 20 into 7
    // and lets 30 through.
    values.retention =
        AutomaticBackupPreferences::sanitizedRetention(object.value(legacyRetentionKey).toInt(7));
    if (const auto id = parseUuid(object.value(legacyIdentifierKey).toString()))
        values.backupID = *id;
    return values;
}

} // namespace varnik
