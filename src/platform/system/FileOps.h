#pragma once
// File operations that report the system's error number (0 on success), for the
// helpers that turn failures into the program's errors. Copies never leave a
// half-written target: they write a new file beside it and rename that into place.

#include <QByteArray>
#include <QString>

namespace FileOps {
// Copies source to target through a temporary file in target's folder, renamed over
// target at the end, so target is always either the old file or the whole copy.
// The copy keeps the source's permission bits and modification time.
int copyOver(const QString& source, const QString& target);

// Writes bytes as the whole of path through a new file beside it renamed into place, so
// path is always either the old file or the whole new one. False with the reason in
// *error (when given) on failure.
bool writeWhole(const QString& path, const QByteArray& bytes, QString* error);

// Renames source to target, replacing a target file in one step. Across file systems
// it copies instead (copyOver) and leaves source where it is, for the caller to delete.
int renameOrCopy(const QString& source, const QString& target);

// Renames source to target only when no target exists (0), else EEXIST: an existing file
// is never replaced, not even by a rename that races with its creation.
int renameNoReplace(const QString& source, const QString& target);

// Creates a new, empty file named prefix + random letters and digits + suffix in
// folder, failing rather than opening a file that already exists. The random part
// comes from the system's secure generator. Empty on failure, with *error set.
QString createUnique(const QString& folder, const QString& prefix, const QString& suffix, int* error);

// Creates one folder (not its parents).
int makeFolder(const QString& path);
} // namespace FileOps
