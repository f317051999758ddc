#pragma once
// Peak memory for the benchmarks: the peak resident size of this process since a mark
// (VmHWM, started anew through /proc/self/clear_refs), and the largest peak of this
// process or of its finished children (ru_maxrss).

#include <QByteArray>
#include <QFile>
#include <QIODevice>

#include <sys/resource.h>

namespace BenchMemory {
// ru_maxrss of RUSAGE_SELF or RUSAGE_CHILDREN, in megabytes. A child starts with this
// process's peak as its own, so children's figures are only meaningful when taken in a
// small process (or through /usr/bin/time).
inline double maxRssMegabytes(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

// Starts a new peak of the resident size (VmHWM) for this process.
inline void resetPeakResident()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly)) file.write("5");
}

// A field of /proc/self/status given in kB ("VmHWM", "VmRSS"), in megabytes.
inline double statusMegabytes(const QByteArray& field)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray key = field + ':';
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// The peak resident size since the last resetPeakResident, in megabytes.
inline double peakResidentMegabytes()
{
    return statusMegabytes("VmHWM");
}

// The resident size now, in megabytes.
inline double residentMegabytes()
{
    return statusMegabytes("VmRSS");
}
} // namespace BenchMemory
