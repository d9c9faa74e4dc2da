#include "Features/EntryRows/OversizedEntryExport.h"

#include "Shared/FileSafety.h"

namespace varnik::OversizedEntryExport {

std::optional<QByteArray> bytes(bool formatted, const QString& content,
                                const std::optional<QByteArray>& richTextData) {
    if (formatted) {
        if (!richTextData || richTextData->isEmpty())
            return std::nullopt;
        return *richTextData;
    }
    QByteArray encoded = content.toUtf8();
    if (encoded.isEmpty())
        return std::nullopt;
    return encoded;
}

QString proposedFileName(bool formatted) {
    return formatted ? QStringLiteral("Varnik Entry.rtf") : QStringLiteral("Varnik Entry.txt");
}

Status write(const QString& path, const QByteArray& bytes) {
    // A document the user saves for other programs: readable as usual, not private to us.
    return FileSafety::writeFileAtomically(path, bytes, 0644);
}

} // namespace varnik::OversizedEntryExport
