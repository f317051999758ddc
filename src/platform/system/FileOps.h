#pragma once
// File operations that report the system's error number (0 on success), for the
// helpers that turn failures into the program's errors. Copies never leave a
// half-written target: they write a new file beside it and rename that into place.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

namespace FileOps {
// Copies source to target through a new file in target's folder that takes target's name
// only at the end, so target is always either the old file or the whole copy. Where the
// file system allows, the new file has no name until then (a run ended at any moment leaves
// nothing behind); elsewhere it is a hidden ".~XXXXXXXXXX.tmp" whose name is recorded while
// it exists (see setTemporaryRecordFolder). beforeIn, when given, is called once the copy is
// whole, just before it takes target's name. The copy keeps the source's permission bits and
// modification time.
int copyOver(const QString& source, const QString& target, const std::function<void()>& beforeIn = {});

// Writes bytes as the whole of path through a new file beside it renamed into place, so
// path is always either the old file or the whole new one. The new file is on the disk
// (written, flushed and synced) before the rename. False with the reason in *error (when
// given) on failure: a full disk fails the write, its flush or its sync, never silently.
[[nodiscard]] bool writeWhole(const QString& path, const QByteArray& bytes, QString* error);

// Writes bytes over the content of the existing file path in place, within the room it
// already holds: bytes must be exactly as long as the file. Needs no new room on the disk,
// so a record kept at a fixed length can still be updated when the disk is full. Synced
// before it returns. Not atomic: for a record that has no other way left.
[[nodiscard]] bool overwriteInPlace(const QString& path, const QByteArray& bytes, QString* error);

// Appends bytes to path (created when missing) whole or not at all: an append that fails
// part way (a full disk) is cut off again, so the file never ends in a part of it. With
// sync, the bytes are on the disk before it returns. False with the reason in *error.
[[nodiscard]] bool appendWhole(const QString& path, const QByteArray& bytes, bool sync, QString* error);

// Copies source to target as a new file: the bytes go to a new file in target's folder (as
// copyOver's), which takes target's name only while no file has that name. A copy ended at
// any moment leaves no partial file at target, and a file that is there (or that another
// program puts there meanwhile) is never replaced: EEXIST.
int copyToNew(const QString& source, const QString& target, const std::function<void()>& beforeIn = {});

// The folder where the names of the named temporary files the copies make are recorded
// while they exist (one small file each, named after this computer and process), so that a
// process ended by a kill leaves a record of every one it left. Empty (the default): none are
// recorded. The folder is made when a record is first written.
void setTemporaryRecordFolder(const QString& folder);
QString temporaryRecordFolder();

// Removes the temporary files that the records in the record folder name (copies' own and
// those of TemporaryRecord), of processes of
// this computer that no longer run, and their records. The removed files are added to
// *removed; a record that names no temporary file of these copies is left and added to
// *kept with the reason. The number removed.
int removeLeftTemporaries(QStringList* removed = nullptr, QStringList* kept = nullptr);

// Records of other kinds, kept in the record folder beside the copies' with a suffix of their
// own (not ".temp"), that removeLeftTemporaries leaves alone. A record begins with
// recordHead() (this process's start mark and a line end); the rest is its owner's.
// The path for a new record of this process with that suffix: "" without a record folder,
// or with the error number in *error when the folder cannot be made.
QString newRecordPath(const QString& suffix, int* error);
QByteArray recordHead();
// The records with that suffix left by processes of this computer that no longer run: each
// record's path and its content after the head.
QList<std::pair<QString, QByteArray>> leftRecords(const QString& suffix);

// Called by every copy of copyOver and copyToNew once the copy is whole, just before it takes
// its target's name, with the target; tests end the process there. Returns the hook before.
using CopyHook = std::function<void(const QString& target)>;
CopyHook setCopyHook(CopyHook hook);

// Whether new files may be made without a name (Linux's O_TMPFILE); on by default. Off, every
// copy takes the named, recorded way it takes on a file system that refuses such files.
void setNamelessFilesAllowed(bool allowed);

// Renames source to target, replacing a target file in one step. Across file systems
// it copies instead (copyOver) and leaves source where it is, for the caller to delete.
int renameOrCopy(const QString& source, const QString& target);

// Renames source to target only when no target exists (0), else EEXIST: an existing file
// is never replaced, not even by a rename that races with its creation.
int renameNoReplace(const QString& source, const QString& target);
// The same for paths given as the file system's bytes (a name that is not UTF-8).
int renameNoReplace(const QByteArray& source, const QByteArray& target);

// The record of one named temporary file in a target folder (see setTemporaryRecordFolder):
// name() writes it (naming the file) before the file is made; it goes with the object, once
// the file was renamed into place or removed. A process killed meanwhile leaves the record,
// and removeLeftTemporaries removes the file it names. The file's name must begin with ".".
class TemporaryRecord
{
public:
    TemporaryRecord() = default;
    ~TemporaryRecord();
    TemporaryRecord(const TemporaryRecord&) = delete;
    TemporaryRecord& operator=(const TemporaryRecord&) = delete;
    // Records path (in place of what it named before): 0 or the error number. Without a
    // record folder there is nothing to write.
    int name(const QString& path);

private:
    QString m_path;
};

// How many random letters and digits createUnique puts between prefix and suffix: 36^10
// names, not guessable, never exhausted.
inline constexpr int kUniqueNameLength = 10;
// Creates a new, empty file named prefix + random letters and digits + suffix in
// folder, failing rather than opening a file that already exists. The random part
// comes from the system's secure generator. Empty on failure, with *error set. With a
// record, the name is recorded before the file is made (a temporary file in a target).
QString createUnique(const QString& folder, const QString& prefix, const QString& suffix, int* error,
                     TemporaryRecord* record = nullptr);

// Creates one folder (not its parents).
int makeFolder(const QString& path);
} // namespace FileOps
