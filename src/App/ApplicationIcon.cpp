/*
 * Finds an icon reference that a notification server can use. An installed theme icon wins and
 * gives its name; otherwise the built-in picture is written to the cache folder, unless an
 * identical copy is there, and its file URL is returned. An empty string means that neither was
 * possible.
 */
#include "App/ApplicationIcon.h"

#include "Shared/FileSafety.h"
#include "Shared/Logging.h"

#include <QFile>
#include <QStandardPaths>
#include <QUrl>

namespace varnik {

QString ApplicationIcon::forNotifications() {
    return forNotifications(QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation),
                            QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                                QStringLiteral("/varnik"));
}

QString ApplicationIcon::forNotifications(const QStringList& dataFolders, const QString& copyFolder) {
    // Where `cmake --install` puts it, under any of the desktop's data folders.
    const QString installed = QStringLiteral("/icons/hicolor/scalable/apps/%1.svg").arg(themeName);
    for (const QString& folder : dataFolders) {
        // For example, the data folder /usr/share is tested as
        // /usr/share/icons/hicolor/scalable/apps/varnik.svg.
        if (QFile::exists(folder + installed))
            return themeName;
    }
    QFile resource(QStringLiteral(":/icons/%1.svg").arg(themeName));
    if (!resource.open(QIODevice::ReadOnly))
        return {};
    const QByteArray picture = resource.readAll();
    const QString path = copyFolder + QLatin1Char('/') + themeName + QStringLiteral(".svg");
    // A copy of ours, read as such: anything else in its place (a pipe, a device, a link) is replaced.
    const auto existing = FileSafety::readSmallFile(path, {.maximumSize = picture.size()});
    if (!existing || *existing != picture) {
        Status written = FileSafety::ensurePrivateDirectory(copyFolder);
        // Written only if the folder is ready, so the log shows the first step that failed.
        if (written)
            written = FileSafety::writeFileAtomically(path, picture);
        if (!written) {
            qCWarning(logApplication).noquote()
                << QStringLiteral("Unable to copy the application icon: %1 (%2)")
                       .arg(written.error().domain())
                       .arg(written.error().code());
            return {};
        }
    }
    return QUrl::fromLocalFile(path).toString();
}

} // namespace varnik
