#include "Features/EntryRows/AttachmentOpening.h"

#include <QMimeDatabase>
#include <QStringList>

#include <algorithm>

namespace varnik::AttachmentOpening {

namespace {

// The types under which the desktop's type database files programs (scripts of every language sit below
// application/x-executable there).
const QStringList& programTypes() {
    static const QStringList types{
        QStringLiteral("application/x-executable"),
        QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/vnd.microsoft.portable-executable"),
    };
    return types;
}

// The same for launchers and runnable archives.
const QStringList& runnerTypes() {
    static const QStringList types{
        QStringLiteral("application/x-desktop"),
        QStringLiteral("application/x-ms-shortcut"),
        QStringLiteral("application/x-java-archive"),
        QStringLiteral("application/java-archive"),
    };
    return types;
}

bool isProgram(const QMimeType& type) {
    return type.isValid() && !type.isDefault() &&
           std::any_of(programTypes().begin(), programTypes().end(),
                       [&](const QString& name) { return type.inherits(name); });
}

// The icons the desktop draws for what runs: programs, scripts and packages.
bool hasRunnerIcon(const QMimeType& type) {
    static const QStringList icons{QStringLiteral("application-x-executable"),
                                   QStringLiteral("text-x-script"), QStringLiteral("package-x-generic")};
    return icons.contains(type.genericIconName());
}

bool saysItRuns(const QMimeType& type) {
    if (!type.isValid() || type.isDefault())
        return false;
    return hasRunnerIcon(type) || isProgram(type) ||
           std::any_of(runnerTypes().begin(), runnerTypes().end(),
                       [&](const QString& name) { return type.inherits(name); });
}

// What the desktop hands to a viewer: pictures, sound, video, fonts, text, mail and office documents.
bool isDocument(const QMimeType& type) {
    if (!type.isValid() || type.isDefault())
        return false;
    static const QStringList kinds{QStringLiteral("image"), QStringLiteral("audio"),
                                   QStringLiteral("video"), QStringLiteral("font"),
                                   QStringLiteral("text"),  QStringLiteral("message")};
    static const QStringList icons{
        QStringLiteral("x-office-document"),     QStringLiteral("x-office-spreadsheet"),
        QStringLiteral("x-office-presentation"), QStringLiteral("image-x-generic"),
        QStringLiteral("audio-x-generic"),       QStringLiteral("video-x-generic"),
        QStringLiteral("font-x-generic"),        QStringLiteral("text-x-generic")};
    return kinds.contains(type.name().section(QLatin1Char('/'), 0, 0)) ||
           icons.contains(type.genericIconName()) || type.inherits(QStringLiteral("text/plain")) ||
           type.inherits(QStringLiteral("application/pdf"));
}

} // namespace

bool mayRunCode(const QString& filename, const QByteArray& data) {
    const QMimeDatabase database;
    const QMimeType byName = database.mimeTypeForFile(filename, QMimeDatabase::MatchExtension);
    const QMimeType byContent = database.mimeTypeForData(data);
    // The desktop goes by the name, and by the bytes when the name says nothing; a program or a "#!" script
    // in the bytes may run whatever the name says. (The bytes of an office document look like a zip.)
    const QMimeType& chosen = byName.isDefault() ? byContent : byName;
    if (saysItRuns(chosen) || isProgram(byContent) || data.startsWith("#!"))
        return true;
    // Only what is known to open in a viewer opens without asking; an unknown type may run.
    return !isDocument(chosen);
}

} // namespace varnik::AttachmentOpening
