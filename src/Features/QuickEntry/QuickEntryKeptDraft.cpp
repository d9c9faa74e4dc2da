#include "Features/QuickEntry/QuickEntryKeptDraft.h"

#include "Features/QuickEntry/QuickEntryLogging.h"
#include "Features/QuickEntry/QuickEntryState.h"
#include "Shared/EntryContentLimit.h"
#include "Shared/FileSafety.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace varnik::QuickEntryKeptDraft {

namespace {

// Text within the entry limits and a little structure.
constexpr qint64 maximumFileSize = 2 * EntryContentLimit::maximumEncodedSize + 4096;

} // namespace

QString defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/varnik/quick-entry-draft.json");
}

Status keep(const QuickEntryState& state, const QString& path) {
    VARNIK_TRY(FileSafety::ensurePrivateDirectory(QFileInfo(path).absolutePath()));
    const QJsonObject object{
        {QStringLiteral("content"), state.content()},
        {QStringLiteral("type"),
         state.entryType() == EntryType::text ? QStringLiteral("text") : QStringLiteral("todo")},
        {QStringLiteral("heading"), state.heading() ? rawValue(*state.heading()) : 0},
    };
    return FileSafety::writeFileAtomically(path, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

bool restore(QuickEntryState& state, const QString& path) {
    QFile file(path);
    if (!file.exists())
        return false;
    const bool readable = file.open(QIODevice::ReadOnly) && file.size() <= maximumFileSize;
    const QByteArray bytes = readable ? file.readAll() : QByteArray();
    file.close();
    QFile::remove(path);
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    const QString content = object.value(QStringLiteral("content")).toString();
    if (content.trimmed().isEmpty()) {
        if (!readable)
            qCWarning(logQuickEntry) << "Could not read the Quick Entry draft kept at quit";
        return false;
    }
    state.setEntryType(object.value(QStringLiteral("type")).toString() == QLatin1String("text")
                           ? EntryType::text
                           : EntryType::todo);
    state.setHeading(headingLevelFromRawValue(object.value(QStringLiteral("heading")).toInt()));
    state.setContent(content);
    return true;
}

} // namespace varnik::QuickEntryKeptDraft
