#pragma once
// Where an output document may go. Output names and sub-folders are built from barcode
// values, index values, input file names and operator answers; every folder or file name
// taken from them goes through CleanComponent, and every path built from them is checked
// by CheckOutputPath before it is used: its sub-folder levels and file name are clean and
// the whole path stays inside the output folder (also through links already on disk).
//
// Sub-folders are written as levels with a leading "/" each ("/B12/D34"); "\" is read as
// a separator too, so values written the Windows way split into the same levels.

#include "platform/system/FileSystem.h"

#include <QString>
#include <QStringList>

namespace OutputPaths {

// The longest file or folder name the file system takes, in bytes of UTF-8.
constexpr int MaxNameBytes = FileSystem::MaxNameBytes;

// One folder or file name made safe: path separators ("/" and "\"), the characters a file
// name on Windows may not hold (< > : " | ? *) and control characters are removed and
// surrounding blanks trimmed. "" when nothing is left, or when what is left is "." or
// "..", which would name the folder itself or its parent.
QString CleanComponent(const QString& text);

// The levels of a sub-folder (split at "/" and "\", empty levels dropped), each as written.
QStringList SubFolderLevels(const QString& subFolder);

// The sub-folder with every level cleaned, as "/a/b" (or "" for none). False when a level
// that held text cleans to nothing; reason then says which.
[[nodiscard]] bool CleanSubFolder(const QString& subFolder, QString* cleaned, QString* reason);

// folder, the sub-folder's levels and the file name joined with "/" (an empty sub-folder
// or file name adds nothing). Does not clean anything.
QString Join(const QString& folder, const QString& subFolder, const QString& fileName = QString());

// path lies below folder, compared after "." and ".." are resolved and, for the part of
// the path that exists, after links are followed. The folder itself is not inside.
[[nodiscard]] bool StaysInside(const QString& folder, const QString& path);

// The one check every output path passes: fileName is one clean name (CleanComponent
// leaves it as it is) with a base name before its extension, no name is longer than the
// file system takes, every sub-folder level is clean, and the joined path stays inside
// folder. Gives the joined path, or false with a message for the operator in reason.
[[nodiscard]] bool CheckOutputPath(const QString& folder, const QString& subFolder, const QString& fileName,
                                   QString* path, QString* reason);
// The same check for a file name a document arrived with (a file on disk already): besides
// what CheckOutputPath takes, it may hold < > : " | ? *, which a Linux file system holds.
[[nodiscard]] bool CheckArrivedOutputPath(const QString& folder, const QString& subFolder,
                                          const QString& fileName, QString* path, QString* reason);

} // namespace OutputPaths
