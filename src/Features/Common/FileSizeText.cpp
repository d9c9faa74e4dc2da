#include "Features/Common/FileSizeText.h"

#include "Shared/PluralText.h"

#include <QLocale>

namespace varnik::FileSizeText {

QString of(qint64 bytes) {
    // Below a kilobyte a count of bytes, in the plural form of the language; above, decimal units with one
    // decimal, as the desktop's file manager writes sizes and as the attachment caption states its limits
    // ("10 MB per file").
    if (bytes < 1000)
        return trCount("{0, plural, one {# byte} other {# bytes}}", bytes);
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

} // namespace varnik::FileSizeText
