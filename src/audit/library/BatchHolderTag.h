#pragma once
// Who holds a batch, as the batch table's INUSEAT column names it: the computer and the
// running copy of the program that took the lock ("SCAN-1#4711.993421": the computer's name,
// "#", the copy's process id and its start). Two copies of the program on one computer hold
// a batch one at a time, and a lock left by a copy that no longer runs (a crash, a kill) is
// its user's again at that computer. The computer's name comes first, so stations that
// only know the computer's name read it, and people are shown only the computer's name.
// A lock of the older form names the computer alone: it counts as that computer's, taken
// by no copy that still runs.

#include <QString>

namespace BatchHolderTag {
// The column's size: the whole tag fits in it.
inline constexpr int kColumnSize = 64;
// The longest mark a copy of the program puts after the computer's name: "#", a process id
// (at most 4194304, the kernel's highest, so 7 digits), "." and the process's start in
// clock ticks since the computer started (12 digits last over 300 years).
inline constexpr int kLongestCopyMark = 1 + 7 + 1 + 12;
// What of a computer's name the locks hold: the same for every copy of the program on it,
// whatever its own mark, so that a copy knows the locks of the copies before it.
inline constexpr int kComputerSize = kColumnSize - kLongestCopyMark;

// The computer's name as the locks hold it (cut to kComputerSize). Every road that makes a
// tag or compares a tag's computer with this one goes through it.
QString FitComputer(const QString& computer);
// The tag of a copy (its mark "#<process id>.<start>") at a computer.
QString Make(const QString& computer, const QString& copyMark);

// This running copy at this computer (the name Docs().Workstation gives, else the
// computer's own), the computer's name shortened to kComputerSize when longer.
QString Here();
// The computer this copy's locks name, as Here() writes it (shortened when it had to be).
QString ThisComputer();
// Why this computer's name is not written whole into the locks ("" when it is): too long
// for the column, it is shortened to what fits.
QString FitNotice();

// The computer a tag names ("" for none).
QString Computer(const QString& tag);
// The tag names this computer (whether or not a copy, and whichever copy).
[[nodiscard]] bool AtThisComputer(const QString& tag);
// The tag names a copy of the program (the newer form), not only a computer.
[[nodiscard]] bool NamesACopy(const QString& tag);
// The tag names this computer and either no copy (the older form) or a copy that no
// longer runs: the lock is its user's again here.
[[nodiscard]] bool LeftAtThisComputer(const QString& tag);
} // namespace BatchHolderTag
