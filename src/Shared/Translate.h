#pragma once

#include <QCoreApplication>
#include <QString>

namespace varnik {

// Looks up a user-facing text; the English text is the key and the fallback.
inline QString tr(const char* english) {
    return QCoreApplication::translate("Varnik", english);
}

} // namespace varnik
