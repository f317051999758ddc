#pragma once
// File time stamps and files that another process is still using.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>

namespace DateTime_Code {
// A file time: 100-nanosecond intervals since 1 January 1601, universal time.
using FileTime = int64_t;

// How long isFileInUse watches a file for a writer that is still adding to it.
inline constexpr std::chrono::milliseconds kInUseWatchInterval{100};
// A file written less than this long ago may still be growing and is watched; an older
// one that nobody locks is quiet, and is not watched (no wait per file in a big folder).
inline constexpr std::chrono::seconds kRecentWriteWindow{5};

// What the time-stamp procedures return when they fail: 1 January 1900, midnight.
QDateTime FailedDate();

// True while another process holds a lock on the file, while it cannot be opened
// for reading, or while its size or modification time changes within
// kInUseWatchInterval. A missing file is not in use.
[[nodiscard]] bool isFileInUse(const QString& path);
// True while the file may still be growing: a process of this computer holds it open for
// writing, or it was modified less than kRecentWriteWindow ago. Unattended pickups leave
// such a file where it is and take it up on a later pass, once it has been still.
[[nodiscard]] bool isFileStillBeingWritten(const QString& path);
// Tests that write a file and take it up at once shorten the window of stillness
// (a negative value restores kRecentWriteWindow).
void setStillWindowForTests(std::chrono::milliseconds window);
// True as soon as one of the files is in use; the later ones are not tested.
[[nodiscard]] bool AnyFileInUse(const QStringList& paths);
// The paths ordered by Common_Functions::GetFileCreationDate, oldest first when
// ascending; files of equal date (file times are kept to the second) by file name.
QStringList SortFilesByDate(const QStringList& paths, bool ascending);

// Stamps date (local time, whole seconds) as the file's creation time, keeping its
// access and modification times. Logs and returns false on failure.
[[nodiscard]] bool SetFileCreationDateTime(const QString& path, const QDateTime& date);
// The file's creation time (the stamp, else the birth time, else the modification
// time) as a local date; FailedDate() when the file cannot be read.
QDateTime GetFileCreationDateTime(const QString& path);

// The file time of date taken as local time, to the second; 0 on failure (logged).
FileTime DateToFileTime(const QDateTime& date);
// The local date and time of a file time, to the second; FailedDate() on failure (logged).
QDateTime GetLocalFileDateTime(FileTime fileTime);

void SwapDates(QDateTime& a, QDateTime& b);
} // namespace DateTime_Code
