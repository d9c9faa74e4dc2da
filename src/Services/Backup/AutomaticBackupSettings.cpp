#include "Services/Backup/AutomaticBackupSettings.h"

#include "Shared/FileSafety.h"
#include "Shared/Logging.h"
#include "Shared/UuidText.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace varnik {

namespace {

const QLatin1StringView enabledKey("automaticBackupEnabled");
const QLatin1StringView folderKey("automaticBackupFolder");
const QLatin1StringView lastSuccessKey("automaticBackupLastSuccess");
const QLatin1StringView retentionKey("automaticBackupRetention");
const QLatin1StringView identifierKey("automaticBackupID");

class MemorySettings final : public AutomaticBackupSettings {
public:
    explicit MemorySettings(AutomaticBackupPreferences initial)
        : m_values(std::move(initial)) {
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
    // Device and inode numbers are kept as text: a double cannot hold every 64-bit value.
    bool ok = false;
    const quint64 number = value.toString().toULongLong(&ok);
    return ok ? std::optional<quint64>(number) : std::nullopt;
}

AutomaticBackupPreferences fromJson(const QJsonObject& object) {
    AutomaticBackupPreferences values;
    values.enabled = object.value(enabledKey).toBool(false);
    const QJsonObject folder = object.value(folderKey).toObject();
    const auto device = unsignedValue(folder.value(QLatin1StringView("device")));
    const auto inode = unsignedValue(folder.value(QLatin1StringView("inode")));
    const QString path = folder.value(QLatin1StringView("path")).toString();
    if (!path.isEmpty() && device && inode)
        values.folder = BackupFolderReference{path, *device, *inode};
    if (object.value(lastSuccessKey).isDouble())
        values.lastSuccess = object.value(lastSuccessKey).toDouble();
    values.retention = AutomaticBackupPreferences::sanitizedRetention(object.value(retentionKey).toInt(7));
    if (const auto id = parseUuid(object.value(identifierKey).toString()))
        values.backupID = *id;
    return values;
}

QJsonObject toJson(const AutomaticBackupPreferences& values) {
    QJsonObject object;
    object.insert(enabledKey, values.enabled);
    if (values.folder) {
        object.insert(folderKey,
                      QJsonObject{{QStringLiteral("path"), values.folder->path},
                                  {QStringLiteral("device"), QString::number(values.folder->device)},
                                  {QStringLiteral("inode"), QString::number(values.folder->inode)}});
    }
    if (values.lastSuccess)
        object.insert(lastSuccessKey, *values.lastSuccess);
    object.insert(retentionKey, values.retention);
    object.insert(identifierKey, uuidText(values.backupID));
    return object;
}

class JsonFileSettings final : public AutomaticBackupSettings {
public:
    explicit JsonFileSettings(QString path)
        : m_path(std::move(path)) {
        QFile file(m_path);
        if (file.open(QIODevice::ReadOnly)) {
            // Preferences are small; anything larger is no file of ours and reads as the defaults.
            const QByteArray bytes = file.read(64 * 1024);
            m_values = fromJson(QJsonDocument::fromJson(bytes).object());
        }
        if (m_values.backupID.isNull()) {
            m_values.backupID = QUuid::createUuid();
            if (const Status written = write(); !written)
                qCWarning(logBackup, "Automatic backup settings could not be written: %s (%lld)",
                          qPrintable(written.error().domain()), written.error().code());
        }
    }

    const AutomaticBackupPreferences& current() const override { return m_values; }

    Status update(const AutomaticBackupPreferences& values) override {
        m_values = values;
        return write();
    }

private:
    Status write() const {
        VARNIK_TRY(FileSafety::ensurePrivateDirectory(QFileInfo(m_path).path()));
        return FileSafety::writeFileAtomically(m_path, QJsonDocument(toJson(m_values)).toJson());
    }

    QString m_path;
    AutomaticBackupPreferences m_values;
};

} // namespace

int AutomaticBackupPreferences::sanitizedRetention(int retention) {
    return retention == 14 || retention == 30 ? retention : 7;
}

std::unique_ptr<AutomaticBackupSettings>
AutomaticBackupSettings::inMemory(AutomaticBackupPreferences initial) {
    return std::make_unique<MemorySettings>(std::move(initial));
}

std::unique_ptr<AutomaticBackupSettings> AutomaticBackupSettings::jsonFile(const QString& path) {
    return std::make_unique<JsonFileSettings>(path);
}

QString AutomaticBackupSettings::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/varnik/automatic-backup.json");
}

} // namespace varnik
