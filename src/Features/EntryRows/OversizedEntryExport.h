#pragma once

#include "Shared/Result.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace varnik {

// Getting the full content of an entry too large to edit out of the application, unchanged.
namespace OversizedEntryExport {

// The exact bytes to write: the stored formatted text as it is, or the plain text as UTF-8 without a
// byte-order mark. None when there is nothing to write.
std::optional<QByteArray> bytes(bool formatted, const QString& content,
                                const std::optional<QByteArray>& richTextData);
// "Varnik Entry.rtf" or "Varnik Entry.txt".
QString proposedFileName(bool formatted);
// Writes atomically: the destination keeps its earlier content when anything fails.
Status write(const QString& path, const QByteArray& bytes);

} // namespace OversizedEntryExport

} // namespace varnik
