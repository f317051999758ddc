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

// This running copy at this computer (the name Docs().Workstation gives, else the
// computer's own), the computer's name shortened when the whole would not fit.
QString Here();
// The computer this copy's locks name, as Here() writes it (shortened when it had to be).
QString ThisComputer();
// Why this computer's name is not written whole into the locks ("" when it is): too long
// for the column, it is shortened to what fits.
QString FitNotice();

// The computer a tag names ("" for none).
QString Computer(const QString& tag);
// The tag names a copy of the program (the newer form), not only a computer.
bool NamesACopy(const QString& tag);
// The tag names this computer and either no copy (the older form) or a copy that no
// longer runs: the lock is its user's again here.
bool LeftAtThisComputer(const QString& tag);
} // namespace BatchHolderTag
