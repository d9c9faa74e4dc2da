/*
 * Reads one field of Linux's /proc/self/status and restarts the kernel's peak counter; if the file
 * cannot be opened, the reading is 0 and the reset does nothing.
 */
#include "support/ProcessMemory.h"

#include <QFile>

namespace varnik::bench {

double statusMiB(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = status.readAll();
    const qsizetype at = text.indexOf(QByteArray(field + ":"));
    if (at < 0)
        return 0;
    // A value of "2048 kB" gives 2.0.
    const QByteArray rest = text.mid(at + field.size() + 1, 32).trimmed();
    return double(rest.left(rest.indexOf(' ')).toLongLong()) / 1024.0;
}

void resetResidentPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

} // namespace varnik::bench
