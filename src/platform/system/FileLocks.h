#pragma once
// Whether another process holds a lock on a file. Linux has no share modes: a
// writer that wants the file to itself locks it, with flock() or with POSIX record
// locks (fcntl), so both kinds are looked for. The test leaves no lock behind.
// Like any close() of a file, the probe's own close drops POSIX record locks that
// this process holds on the same file; do not probe files the process locks itself.

#include <QString>

namespace FileLocks {
enum class Probe {
    Free,    // no other process holds a lock on it
    Locked,  // another process holds a lock (or a lease) on it
    Denied,  // it cannot be opened for reading
    Missing, // no such file
};

Probe probe(const QString& path);
} // namespace FileLocks
