#pragma once

#include <QByteArray>

namespace varnik::bench {

// The process's memory as /proc/self/status reports it, in MiB: "VmRSS" (resident now) or "VmHWM" (the
// resident peak since the start or the last resetResidentPeak()).
double statusMiB(const QByteArray& field);
inline double residentMiB() {
    return statusMiB("VmRSS");
}
// Starts the resident peak again from the size now, so a peak measures only what follows.
void resetResidentPeak();

} // namespace varnik::bench
