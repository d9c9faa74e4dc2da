/*
 * Writes an unsaved draft to a JSON file, with the bytes of its attachments in a folder beside it,
 * and reads the pair back into a QuickEntryState. The JSON lists each attachment by identifier and
 * filename only, and the identifier leads to its file in the folder. What comes from disk is
 * checked again on the way in: an unusable schedule or attachment list is dropped on its own,
 * while the text decides whether there is a draft at all.
 */
#include "Features/QuickEntry/QuickEntryKeptDraft.h"

#include "Features/QuickEntry/QuickEntryLogging.h"
#include "Features/QuickEntry/QuickEntryState.h"
#include "Shared/EntryAttachment.h"
#include "Shared/EntryContentLimit.h"
#include "Shared/FileSafety.h"
#include "Shared/UuidText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace varnik::QuickEntryKeptDraft {

namespace {

// Text within the entry limits, a schedule, the attachment records and a little structure.
constexpr qint64 maximumFileSize = 2 * EntryContentLimit::maximumEncodedSize + 64 * 1024;

// An unset value is written as JSON null, which numberOf reads back as unset.
QJsonValue optionalNumber(const std::optional<double>& value) {
    return value ? QJsonValue(*value) : QJsonValue();
}

// Null, a missing key and a value of another type all come back as unset, so a schedule field that
// cannot be read never turns into zero.
std::optional<double> numberOf(const QJsonObject& object, QLatin1String key) {
    const QJsonValue value = object.value(key);
    return value.isDouble() ? std::optional(value.toDouble()) : std::nullopt;
}

QJsonObject scheduleObject(const TodoSchedule& schedule) {
    return QJsonObject{
        {QStringLiteral("dueDay"), schedule.dueDay ? QJsonValue(double(*schedule.dueDay)) : QJsonValue()},
        {QStringLiteral("dueDate"), optionalNumber(schedule.dueDate)},
        {QStringLiteral("dueStartDate"), optionalNumber(schedule.dueStartDate)},
        {QStringLiteral("reminderDate"), optionalNumber(schedule.reminderDate)},
    };
}

TodoSchedule scheduleFrom(const QJsonObject& object) {
    TodoSchedule schedule;
    // The day travels as a double, exact for whole numbers up to 2^53. The cast drops a fraction,
    // so 20000.7 in an edited file becomes day 20000.
    if (const auto day = numberOf(object, QLatin1String("dueDay")))
        schedule.dueDay = qint64(*day);
    schedule.dueDate = numberOf(object, QLatin1String("dueDate"));
    schedule.dueStartDate = numberOf(object, QLatin1String("dueStartDate"));
    schedule.reminderDate = numberOf(object, QLatin1String("reminderDate"));
    // The fields are judged together: if the combination is not valid the whole schedule goes, and
    // the draft comes back without one.
    if (!schedule.isValid()) {
        qCWarning(logQuickEntry) << "Dropped the unusable schedule of the Quick Entry draft kept at quit";
        return {};
    }
    return schedule;
}

QString attachmentPath(const QString& folder, const QUuid& id) {
    // Named by identifier, never by the person's file name.
    return folder + QLatin1Char('/') + uuidText(id);
}

// Validates the whole list before touching the disk, then stops at the first write that fails.
// Files written by then stay in the folder; keep removes them.
Status keepAttachments(const QList<EntryAttachment>& attachments, const QString& folder) {
    VARNIK_TRY(EntryAttachment::validate(attachments));
    VARNIK_TRY(FileSafety::ensurePrivateDirectory(folder));
    for (const EntryAttachment& attachment : attachments)
        VARNIK_TRY(FileSafety::writeFileAtomically(attachmentPath(folder, attachment.id), attachment.data));
    return {};
}

// The attachments named in the draft file, read within the attachment limits; none when any is missing,
// too large or not allowed, so a damaged folder never brings back half a list.
QList<EntryAttachment> restoreAttachments(const QJsonArray& records, const QString& folder) {
    QList<EntryAttachment> attachments;
    // Checked before the loop, so an overlong list in the file costs no reads.
    if (records.size() > EntryAttachment::maximumCount)
        return {};
    for (const QJsonValue& value : records) {
        const QJsonObject record = value.toObject();
        const auto id = parseUuid(record.value(QLatin1String("id")).toString());
        const QString filename = record.value(QLatin1String("filename")).toString();
        // The path is built from the parsed identifier, not from the text in the JSON, so a record
        // cannot point outside the folder.
        if (!id || !EntryAttachment::isValidFilename(filename))
            return {};
        auto bytes = FileSafety::readSmallFile(attachmentPath(folder, *id),
                                               {.maximumSize = EntryAttachment::maximumFileSize});
        if (!bytes)
            return {};
        attachments.append(EntryAttachment{*id, filename, std::move(bytes).value()});
    }
    // Each file has passed its own size limit by now; this applies the rules for the list as a
    // whole, the same ones keepAttachments applied when writing.
    if (!EntryAttachment::validate(attachments))
        return {};
    return attachments;
}

// Takes the draft file first and then its folder. Neither has to exist, and the results are
// ignored.
void removeKept(const QString& path) {
    QFile::remove(path);
    QDir(attachmentFolder(path)).removeRecursively();
}

} // namespace

QString defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/varnik/quick-entry-draft.json");
}

QString attachmentFolder(const QString& path) {
    return path + QStringLiteral(".attachments");
}

Status keep(const QuickEntryState& state, const QString& path) {
    VARNIK_TRY(FileSafety::ensurePrivateDirectory(QFileInfo(path).absolutePath()));
    const QString folder = attachmentFolder(path);
    // Clears out an earlier draft's attachments, which the new JSON would not name and nothing
    // would read again.
    QDir(folder).removeRecursively();
    QJsonArray attachments;
    for (const EntryAttachment& attachment : state.attachments())
        attachments.append(QJsonObject{{QStringLiteral("id"), uuidText(attachment.id)},
                                       {QStringLiteral("filename"), attachment.filename}});
    const QJsonObject object{
        {QStringLiteral("content"), state.content()},
        {QStringLiteral("type"),
         state.entryType() == EntryType::text ? QStringLiteral("text") : QStringLiteral("todo")},
        {QStringLiteral("heading"), state.heading() ? rawValue(*state.heading()) : 0},
        {QStringLiteral("schedule"), scheduleObject(state.schedule())},
        {QStringLiteral("attachments"), attachments},
    };
    // Starts as success, so a draft without attachments goes straight to the JSON and creates no
    // folder. The JSON is written last because it names the attachment files: once it is in place,
    // they are too.
    Status kept;
    if (!state.attachments().isEmpty())
        kept = keepAttachments(state.attachments(), folder);
    if (kept)
        kept = FileSafety::writeFileAtomically(path, QJsonDocument(object).toJson(QJsonDocument::Compact));
    // A failure at either step removes both parts, so no JSON is left pointing at absent files and
    // no folder is left without its JSON.
    if (!kept)
        removeKept(path);
    return kept;
}

bool restore(QuickEntryState& state, const QString& path) {
    // Something else in its place (a pipe, a device, a link) is set aside and logged, never opened.
    const std::optional<QByteArray> bytes =
        FileSafety::readOwnFile(path, {.maximumSize = maximumFileSize}, logQuickEntry(), "Quick Entry draft");
    if (!bytes)
        return false;
    const QJsonObject object = QJsonDocument::fromJson(*bytes).object();
    const QString content = object.value(QStringLiteral("content")).toString();
    // Malformed JSON also ends up here: it parses to an empty object, whose content is an empty
    // string. Text of blanks alone counts as no draft, even if attachments are listed.
    if (content.trimmed().isEmpty()) {
        removeKept(path);
        return false;
    }
    const QJsonArray records = object.value(QStringLiteral("attachments")).toArray();
    const QList<EntryAttachment> attachments = restoreAttachments(records, attachmentFolder(path));
    removeKept(path);
    // The restored list is either complete or empty, so the sizes differ exactly when listed
    // attachments were dropped. With 3 records and one unreadable file it is 0 against 3; with no
    // records it is 0 against 0 and nothing is logged.
    if (attachments.size() != records.size())
        qCWarning(logQuickEntry) << "Dropped the attachments of the Quick Entry draft kept at quit";
    state.setEntryType(object.value(QStringLiteral("type")).toString() == QLatin1String("text")
                           ? EntryType::text
                           : EntryType::todo);
    state.setHeading(headingLevelFromRawValue(object.value(QStringLiteral("heading")).toInt()));
    state.setSchedule(scheduleFrom(object.value(QStringLiteral("schedule")).toObject()));
    state.setAttachments(attachments);
    state.setContent(content);
    state.setKeptAtQuit(true);
    return true;
}

} // namespace varnik::QuickEntryKeptDraft
