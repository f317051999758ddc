#pragma once
// Peak memory for the benchmarks: the peak resident size of this process (VmHWM), which
// can be started afresh before each benchmark.

#include <QFile>

namespace BenchMemory {
// Starts a new peak of the resident size for this process.
inline void resetPeak()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly)) file.write("5");
}

// The peak resident size since the last resetPeak (or the start), in megabytes.
inline double peakMegabytes()
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}
} // namespace BenchMemory
