#pragma once
// Path names taken apart and joined, and the small file-system queries every
// subsystem needs. Paths are texts; "\" and "/" are both accepted as separators.
// A join uses "\" when the folder is written with "\" only (a path that came from a
// Windows-made settings file keeps its style), otherwise the native "/".
// Only GetAbsolutePathName looks at the current folder; nothing else here touches the disk
// except the Exists/Is* queries and IsSameFile.

#include <QString>

namespace FileSystem {
// The longest file or folder name (one part of a path) the file system takes, in bytes of
// UTF-8.
inline constexpr int MaxNameBytes = 255;
// stem + tail, the stem cut (never inside a character) so that the whole is at most
// MaxNameBytes long: a name made by adding to another name still names a file.
QString FitName(QString stem, const QString& tail);

[[nodiscard]] bool isSeparator(QChar c);

// Drive name: "C:" for a drive-letter path, "\\server\share" for a network path, else "".
QString GetDriveName(const QString& path);
// Parent folder of the last component ("" when there is none). Trailing separators are ignored.
QString GetParentFolderName(const QString& path);
// Last component.
QString GetFileName(const QString& path);
// Last component without its last extension.
QString GetBaseName(const QString& path);
// Extension after the last point of the last component, without the point.
QString GetExtensionName(const QString& path);
// Joins a folder and a name with one separator; an empty folder gives the name alone.
QString BuildPath(const QString& folder, const QString& name);
// Absolute path resolved against the current folder, "." and ".." resolved.
QString GetAbsolutePathName(const QString& path);

// Whether a and b name one file or folder as the file system tells: the same absolute
// path (GetAbsolutePathName, letter case counting: Linux keeps "A.tif" and "a.tif"
// apart), or, when both exist, the same device and inode (a link, or a path through
// another mount or spelling that reaches the same file).
[[nodiscard]] bool IsSameFile(const QString& a, const QString& b);

[[nodiscard]] bool FileExists(const QString& path);   // a file (not a folder) exists
[[nodiscard]] bool FolderExists(const QString& path); // a folder exists
// Translates a path that uses "\" into the native form for the operating system.
QString toNative(const QString& path);
} // namespace FileSystem
