#pragma once

#include <QString>

namespace varnik {

// A file's size as people read it ("1 byte", "512 bytes", "2.5 MB"), in the current locale.
namespace FileSizeText {

QString of(qint64 bytes);

} // namespace FileSizeText

} // namespace varnik
