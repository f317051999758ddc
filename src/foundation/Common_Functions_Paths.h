#pragma once
// Path-name helpers of Common_Functions. They work on texts only and never touch
// the disk (IsSamePath alone resolves relative paths against the current folder).
// "\" and "/" are both separators; a result joins its parts in the style of the
// path it came from ("\" when the path uses "\" only, else "/").

#include "foundation/CompareMode.h"

#include <QString>
#include <QStringList>

namespace Common_Functions {

// "C:\a\b.tif" gives "C:\a\b"; "a.b.c" gives "a.b".
QString RemoveFileExtension(const QString& path);
// "x.tif" with "pdf" or ".pdf" gives "x.pdf"; an empty extension removes it.
QString ChangeFileExtension(const QString& path, const QString& extension);
// Suffix between base name and extension: "C:\a\b.tif" with "_2" gives "C:\a\b_2.tif";
// a name without extension ends in a point ("C:\a\b_2.").
QString AddFileNameSuffix(const QString& path, const QString& suffix);
// AddFileNameSuffix with the present date and time in the date format.
QString AddDateStampToFileName(const QString& path, const QString& dateFormat);
// Leading underscores of the file name removed, runs of underscores made one.
QString TidyFileNameUnderscores(const QString& path);
// The drive name ("C:", "\\server\share", or "" for a relative path or one rooted at
// "/"), then each folder, then the last name.
QStringList SplitPathParts(const QString& path);
// path relative to the folder that holds referencePath; a path on another drive is
// returned unchanged.
QString GetRelativePath(const QString& path, const QString& referencePath);
[[nodiscard]] bool HasDriveName(const QString& path);
// The absolute forms of a and b are equal texts under the mode.
[[nodiscard]] bool IsSamePath(const QString& a, const QString& b, CompareMode mode);

} // namespace Common_Functions
