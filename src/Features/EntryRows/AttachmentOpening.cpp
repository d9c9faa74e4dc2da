#include "Features/EntryRows/AttachmentOpening.h"

#include <QMimeDatabase>
#include <QStringList>

namespace varnik::AttachmentOpening {

namespace {

const QStringList& runnableTypes() {
    static const QStringList types{
        QStringLiteral("application/x-executable"),
        QStringLiteral("application/x-pie-executable"),
        QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-shellscript"),
        QStringLiteral("application/x-desktop"),
        QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/x-msdownload"),
        QStringLiteral("application/vnd.microsoft.portable-executable"),
        QStringLiteral("application/x-msi"),
        QStringLiteral("application/x-ms-shortcut"),
        QStringLiteral("application/java-archive"),
        QStringLiteral("application/x-java-archive"),
        QStringLiteral("application/x-java-jnlp-file"),
        QStringLiteral("application/vnd.appimage"),
        QStringLiteral("application/x-appimage"),
        QStringLiteral("application/x-flatpak"),
        QStringLiteral("application/x-flatpakref"),
        QStringLiteral("application/vnd.debian.binary-package"),
        QStringLiteral("application/x-rpm"),
        QStringLiteral("application/x-perl"),
        QStringLiteral("application/x-ruby"),
        QStringLiteral("application/x-php"),
        QStringLiteral("text/x-python"),
        QStringLiteral("text/x-python3"),
        QStringLiteral("application/x-csh"),
        QStringLiteral("application/x-bat"),
        QStringLiteral("application/x-powershell"),
    };
    return types;
}

bool isRunnable(const QMimeType& type) {
    if (!type.isValid())
        return false;
    for (const QString& name : runnableTypes()) {
        if (type.inherits(name))
            return true;
    }
    return false;
}

} // namespace

bool mayRunCode(const QString& filename, const QByteArray& data) {
    const QMimeDatabase database;
    if (isRunnable(database.mimeTypeForFile(filename, QMimeDatabase::MatchExtension)))
        return true;
    if (isRunnable(database.mimeTypeForData(data)))
        return true;
    // A script with a "#!" line runs whatever its name says.
    return data.startsWith("#!");
}

} // namespace varnik::AttachmentOpening
