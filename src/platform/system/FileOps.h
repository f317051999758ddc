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
// path is always either the old file or the whole new one. The new file is on the disk
// (written, flushed and synced) before the rename. False with the reason in *error (when
// given) on failure: a full disk fails the write, its flush or its sync, never silently.
bool writeWhole(const QString& path, const QByteArray& bytes, QString* error);

// Writes bytes over the content of the existing file path in place, within the room it
// already holds: bytes must be exactly as long as the file. Needs no new room on the disk,
// so a record kept at a fixed length can still be updated when the disk is full. Synced
// before it returns. Not atomic: for a record that has no other way left.
bool overwriteInPlace(const QString& path, const QByteArray& bytes, QString* error);

// Appends bytes to path (created when missing) whole or not at all: an append that fails
// part way (a full disk) is cut off again, so the file never ends in a part of it. With
// sync, the bytes are on the disk before it returns. False with the reason in *error.
bool appendWhole(const QString& path, const QByteArray& bytes, bool sync, QString* error);

// Copies source to target as a new file: the bytes go to a temporary name beside target,
// which is then renamed to target only while no file has that name. A copy ended at any
// moment leaves no partial file at target, and a file that is there (or that another
// program puts there meanwhile) is never replaced: EEXIST.
int copyToNew(const QString& source, const QString& target);

// Renames source to target, replacing a target file in one step. Across file systems
// it copies instead (copyOver) and leaves source where it is, for the caller to delete.
int renameOrCopy(const QString& source, const QString& target);

// Renames source to target only when no target exists (0), else EEXIST: an existing file
// is never replaced, not even by a rename that races with its creation.
int renameNoReplace(const QString& source, const QString& target);
// The same for paths given as the file system's bytes (a name that is not UTF-8).
int renameNoReplace(const QByteArray& source, const QByteArray& target);

// Creates a new, empty file named prefix + random letters and digits + suffix in
// folder, failing rather than opening a file that already exists. The random part
// comes from the system's secure generator. Empty on failure, with *error set.
QString createUnique(const QString& folder, const QString& prefix, const QString& suffix, int* error);

// Creates one folder (not its parents).
int makeFolder(const QString& path);
} // namespace FileOps
