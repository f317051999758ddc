#pragma once
// File and folder helpers of Common_Functions. Unless a function says otherwise it
// traps its own errors, logs them through the debug log and returns false, an
// empty text or nothing. Text files are written as UTF-8 with CR LF line ends and
// read as UTF-8, or as Windows-1252 when they are not valid UTF-8, with CR LF or LF.

#include "foundation/CompareMode.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace Common_Functions {
// --- Deleting
// Deletes the file when it exists (read-only files too); silent, a folder path does nothing.
void DeleteFileIfExists(const QString& path);
// Deletes the file, or every file matching a file-name wildcard ("*.tmp"); silent.
void DeleteFilesQuietly(const QString& path);
// DeleteFileIfExists for each path, first to last.
void DeleteFileList(const QStringList& paths);
// Deletes the file and insists: up to attempts more tries, pauseMs apart. True when it is gone.
[[nodiscard]] bool DeleteUntilGone(const QString& path, int32_t attempts, int32_t pauseMs);
// Deletes the file where the delete is a step of its own (an input consumed, a file a
// delivery or a closed document is done with). True when it is gone (or never was); one
// that stays is named in the log under module and procedure, for the caller to act on.
[[nodiscard]] bool RemoveFileOrName(const QString& module, const QString& procedure, const QString& path);

// --- Copying and moving. Copies replace the target in one step and keep the
// source's modification time.
// True when both name the same file (FileSystem::IsSameFile: letter case counts, links
// are followed) or the copy succeeded; false for a missing source or a failed copy (logged).
[[nodiscard]] bool CopyFileOver(const QString& source, const QString& target);
// True when source is missing (nothing copied) or the copy succeeded. On failure logs,
// shows the "File Copy Failed" message when showMessage, and returns false.
[[nodiscard]] bool CopyExistingFile(const QString& source, const QString& target, bool showMessage);
// Copies source over target and makes the copy writable; raises AppError on failure.
void CopyFileClearAttributes(const QString& source, const QString& target);
// Makes a read-only file writable by its owner; silent.
void ClearFileAttributes(const QString& path);
// Copies source to target (a file, or an existing folder that gets source's name), then
// deletes source. False when a step failed, including a source that could not be
// deleted after the copy (both files then exist). Source and target that are one file
// (FileSystem::IsSameFile) give true and nothing moves.
[[nodiscard]] bool MoveFileOver(const QString& source, const QString& target);
// The same, with why it failed in *reason ("Disk full", "Permission denied", ... or that the
// source stayed behind).
[[nodiscard]] bool MoveFileOver(const QString& source, const QString& target, QString* reason);
// Like MoveFileOver, but renames instead of copying (copying only across file systems)
// and refuses a source that is in use: false, source left in place.
[[nodiscard]] bool MoveFile_Extended(const QString& source, const QString& target);
// Moves the files of a folder, or of a folder and file-name wildcard ("...\*.tif", case
// ignored), into targetFolder with MoveFileOver; sub-folders stay. True when every move
// succeeded, or when source and target are the same folder (nothing moved).
[[nodiscard]] bool MoveFilesOver(const QString& source, const QString& targetFolder);
// Creates folder with its parents and copies file into it under its own name. False (the
// error logged) when the copy is not there.
[[nodiscard]] bool SendCopyOfDocumentTo(const QString& file, const QString& folder);

// --- Folders and names
// Creates folder and every missing parent. With handleErrors false the first error is
// raised (AppError; Err::ShareMissing for a network share that does not exist); with it
// true every error is logged and nothing is raised.
void MakeDirectoryTree(const QString& folder, bool handleErrors);
// 1 when folder lies inside parent, 0 when both are the same folder, -1 otherwise.
int32_t FolderIsChildOf(const QString& parent, const QString& folder, CompareMode mode);
// Creates a new empty file with an unguessable name in folder and returns its path
// (empty, logged, when it cannot be created).
QString GetTempFilePath(const QString& folder);
// The same in the system temporary folder, with the given extension ("pdf" or ".pdf").
QString GetTempFileNameWithExtension(const QString& extension);
// The folder of the search path (PATH, with the program's folder as third entry) that
// holds fileName; empty when none does.
QString FindFileInPath(const QString& fileName);

// --- Text files
// Appends line + CR LF to the file (created when missing); logs and returns false on failure.
[[nodiscard]] bool AppendToFile(const QString& path, const QString& line);
// Appends bytes as they are, and a CR LF, to the file (created when missing): the whole
// line or nothing (a line that does not fit is not left in part). A record of what was done
// (an upload log or error file) passes sync, so that the line is on the disk when it
// returns. False, logged, with the reason in *error (when given) on failure.
[[nodiscard]] bool AppendBytesToFile(const QString& path, const QByteArray& line, bool sync = false,
                                     QString* error = nullptr);
// Replaces the file with text (+ CR LF when addLineBreak); logs and returns false on failure.
[[nodiscard]] bool OverwriteFile(const QString& path, const QString& text, bool addLineBreak);
// The whole content (line ends as CR LF), or the first line without its line break.
// Empty, logged, when the file is missing or unreadable.
QString ReadFromFile(const QString& path, bool wholeFile);
// The whole content as ReadFromFile gives it, of a file that comes from outside and may be
// of any size or kind: never more than maxBytes bytes are read.
enum class ReadWithinResult { Read, TooLarge, Failed };
// Read: the content in *text. TooLarge: the file holds more than maxBytes bytes (a device
// that reports no size included) and nothing is read. Failed: it cannot be opened or read.
// Both failures put a message naming the file in *error.
ReadWithinResult ReadFromFileWithin(const QString& path, qint64 maxBytes, QString* text, QString* error);
// The whole content split at delimiter; no elements for an empty or missing file.
QStringList ReadFileToArray(const QString& path, const QString& delimiter);
// The number of pieces of the content split at CR LF (a final CR LF adds an empty piece);
// with skipEmpty only the non-empty ones. 0 for an empty or missing file.
int32_t CountFileLines(const QString& path, bool skipEmpty);
// Removes the last line of the file (the empty piece after a final CR LF first, when
// dropTrailingEmpty) and rewrites it with a final CR LF; the rewrite's result.
[[nodiscard]] bool RemoveLastLineOfFile(const QString& path, bool dropTrailingEmpty);
// True when no file exists at path or it has 0 bytes.
[[nodiscard]] bool FileIsMissingOrEmpty(const QString& path);

// --- File times
// The earlier of the file's creation time (its stamp or birth time) and its modification
// time, or the later of the two when the earlier is before 1980; 1 January 1900 (logged)
// for a missing file.
QDateTime GetFileCreationDate(const QString& path);
} // namespace Common_Functions
