#include "AppState/AppPreferencesBackend.h"

#include "Shared/FileSafety.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <cerrno>

namespace varnik {

namespace {

Q_LOGGING_CATEGORY(logSettings, "varnik.Settings", QtInfoMsg)

// Preferences are a few hundred bytes; a larger file is not one of ours.
constexpr qint64 maximumFileSize = 1024 * 1024;

class JsonFileBackend final : public AppPreferencesBackend {
public:
    explicit JsonFileBackend(QString path)
        : m_path(std::move(path)) {}

    QJsonObject load() override {
        // Read as backups are, so a pipe or a device in its place never stalls or floods the start.
        auto bytes = FileSafety::readSmallFile(m_path, {.maximumSize = maximumFileSize});
        if (!bytes) {
            if (FileSafety::isMissingFile(bytes.error()))
                return {};
            keepAside(FileSafety::refusalReason(bytes.error()));
            return {};
        }
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            keepAside(error.error != QJsonParseError::NoError ? error.errorString()
                                                              : QStringLiteral("not a JSON object"));
            return {};
        }
        return document.object();
    }

    Status save(const QJsonObject& values) override {
        if (m_keptAsIs)
            return fileError(EEXIST, FileOperation::write, m_path);
        VARNIK_TRY(FileSafety::ensurePrivateDirectory(QFileInfo(m_path).path()));
        const Status written =
            FileSafety::writeFileAtomically(m_path, QJsonDocument(values).toJson(QJsonDocument::Indented));
        if (!written) {
            qCWarning(logSettings, "Preferences could not be written: %s (%lld)",
                      qPrintable(written.error().domain()), written.error().code());
        }
        return written;
    }

private:
    // Moves a file we cannot use out of the way, so that the defaults written next never replace it.
    void keepAside(const QString& reason) {
        if (const auto aside = FileSafety::setAside(m_path)) {
            qCWarning(logSettings,
                      "Preferences file could not be used (%s); kept as %s, starting from defaults",
                      qPrintable(reason), qPrintable(QFileInfo(*aside).fileName()));
        } else {
            // Left where it is, and never written over in this session.
            m_keptAsIs = true;
            qCCritical(logSettings,
                       "Preferences file could not be used (%s) nor kept aside; changes are not saved",
                       qPrintable(reason));
        }
    }

    QString m_path;
    bool m_keptAsIs = false;
};

} // namespace

std::unique_ptr<AppPreferencesBackend> AppPreferencesBackend::jsonFile(const QString& path) {
    return std::make_unique<JsonFileBackend>(path);
}

QString AppPreferencesBackend::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/varnik/preferences.json");
}

} // namespace varnik
