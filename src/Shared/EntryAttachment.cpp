/*
 * Guards the way attachments go into and out of their stored form. Encoding validates the list
 * before writing it, and decoding validates what it has read, so both directions enforce the same
 * limits. Failures are returned as errors, and no partial list is handed back.
 */
#include "Shared/EntryAttachment.h"

#include "Shared/EntryAttachmentPropertyList.h"

#include <QSet>

namespace varnik {

bool operator==(const EntryAttachment& a, const EntryAttachment& b) {
    if (a.id != b.id || a.data != b.data)
        return false;
    // The plain comparison comes first, so normalization is paid for only when the names differ as
    // written.
    return a.filename == b.filename || a.filename.normalized(QString::NormalizationForm_C) ==
                                           b.filename.normalized(QString::NormalizationForm_C);
}

bool EntryAttachment::isValidFilename(const QString& filename) {
    if (filename.isEmpty() || filename == QLatin1String(".") || filename == QLatin1String(".."))
        return false;
    // UTF-8 needs at least one byte per UTF-16 code unit, so the first test refuses a huge name
    // without converting it. The second catches names like 128 times "é", which take 256 bytes.
    if (filename.size() > maximumFilenameBytes || filename.toUtf8().size() > maximumFilenameBytes)
        return false;
    // A lone surrogate has no UTF-8 form, so such a name could be neither stored nor written to disk.
    if (!filename.isValidUtf16())
        return false;
    // Checked as code units, so a separator followed by a combining mark is refused as well.
    for (const QChar c : filename) {
        const char16_t u = c.unicode();
        if (u == u'/' || u == u'\\' || u == u':' || u == u'\0')
            return false;
    }
    return true;
}

Status EntryAttachment::validate(const QList<EntryAttachment>& list) {
    if (list.size() > maximumCount)
        return AttachmentError::tooLarge;
    QSet<QUuid> ids;
    for (const auto& attachment : list)
        ids.insert(attachment.id);
    // Duplicates collapse in the set, so a smaller set means a repeated identifier.
    if (ids.size() < list.size())
        return AttachmentError::invalidData;
    qsizetype total = 0;
    for (const auto& attachment : list) {
        if (!isValidFilename(attachment.filename))
            return AttachmentError::invalidFile;
        if (attachment.data.size() > maximumFileSize)
            return AttachmentError::tooLarge;
        // Three files at the size limit add up to exactly 31,457,280 bytes, which is still
        // accepted.
        total += attachment.data.size();
        if (total > maximumTotalSize)
            return AttachmentError::tooLarge;
    }
    return {};
}

Result<std::optional<QByteArray>> EntryAttachment::encode(const QList<EntryAttachment>& list) {
    VARNIK_TRY(validate(list));
    // An empty list is stored as absent data, which `decode` turns back into an empty list.
    if (list.isEmpty())
        return std::optional<QByteArray>();
    auto bytes = AttachmentPropertyList::write(list);
    if (!bytes.ok())
        return bytes.error();
    return std::optional<QByteArray>(std::move(bytes).value());
}

Result<QList<EntryAttachment>> EntryAttachment::decode(const std::optional<QByteArray>& data) {
    if (!data)
        return QList<EntryAttachment>();
    if (data->size() > maximumStoredSize)
        return AttachmentError::tooLarge;
    auto list = AttachmentPropertyList::read(*data);
    if (!list.ok())
        return list.error();
    // The size check above bounds only the stored bytes as a whole; count, names, identifiers and
    // file sizes are known only after parsing.
    VARNIK_TRY(validate(*list));
    return list;
}

} // namespace varnik
