/*
 * Works on path names as text: changes the file name within a path, splits paths into parts and
 * compares them. The functions that change a name build only the new name and pass it to
 * replaceFileName, which puts the folder back in the path's own separator style. GetRelativePath
 * relies on SplitPathParts putting the drive first in each list, so that equal positions can be
 * compared.
 */
#include "foundation/Common_Functions_Paths.h"

#include "platform/system/FileSystem.h"
#include "platform/text/FormatText.h"

#include <QDateTime>

#include <algorithm>

namespace Common_Functions {
namespace {
// The separator a path is written with: "\" when it uses "\" only, else "/".
QChar separatorOf(const QString& path)
{
    // A path with both kinds, or with none, counts as written with "/".
    return path.contains(u'\\') && !path.contains(u'/') ? u'\\' : u'/';
}

[[nodiscard]] bool isDriveOnly(const QString& folder)
{
    return folder.size() == 2 && folder[1] == u':' && !FileSystem::GetDriveName(folder).isEmpty();
}

// Joins the folder part of path and a new name. A folder without a separator of its
// own ("a" of "a\b.tif") takes the separator style of the whole path; a bare drive
// ("C:" of "C:b.tif") takes the name directly.
QString joinToFolder(const QString& path, const QString& folder, const QString& name)
{
    if (folder.isEmpty()) return name;
    // A separator after "C:" would turn a name relative to the drive's current folder into one at
    // its root.
    if (isDriveOnly(folder)) return folder + name;
    if (std::none_of(folder.begin(), folder.end(), FileSystem::isSeparator))
        return folder + separatorOf(path) + name;
    return FileSystem::BuildPath(folder, name);
}

QString replaceFileName(const QString& path, const QString& name)
{
    return joinToFolder(path, FileSystem::GetParentFolderName(path), name);
}
} // namespace

QString RemoveFileExtension(const QString& path)
{
    return replaceFileName(path, FileSystem::GetBaseName(path));
}

QString ChangeFileExtension(const QString& path, const QString& extension)
{
    QString name = FileSystem::GetBaseName(path);
    // The dot is added only when the caller left it out; an empty extension leaves the bare name
    // without a dot.
    if (!extension.isEmpty()) name += extension.startsWith(u'.') ? extension : u'.' + extension;
    return replaceFileName(path, name);
}

QString AddFileNameSuffix(const QString& path, const QString& suffix)
{
    return replaceFileName(path, FileSystem::GetBaseName(path) + suffix + u'.' +
                                     FileSystem::GetExtensionName(path));
}

QString AddDateStampToFileName(const QString& path, const QString& dateFormat)
{
    // Nothing is put between the name and the stamp.
    return AddFileNameSuffix(path, FormatText::formatDate(QDateTime::currentDateTime(), dateFormat));
}

QString TidyFileNameUnderscores(const QString& path)
{
    const QString name = FileSystem::GetFileName(path);
    QString tidy;
    tidy.reserve(name.size());
    for (const QChar c : name) {
        // An underscore is dropped at the start or right after another one, so "__a__b.tif"
        // becomes "a_b.tif".
        if (c == u'_' && (tidy.isEmpty() || tidy.back() == u'_')) continue;
        tidy += c;
    }
    return replaceFileName(path, tidy);
}

QStringList SplitPathParts(const QString& path)
{
    const QString drive = FileSystem::GetDriveName(path);
    // The drive is the first part even when it is empty, so "/a//b/" gives "", "a" and "b".
    // Doubled and final separators add no parts.
    QStringList parts{drive};
    QString part;
    for (qsizetype i = drive.size(); i < path.size(); ++i) {
        if (FileSystem::isSeparator(path[i])) {
            if (!part.isEmpty()) parts.push_back(part);
            part.clear();
        } else {
            part += path[i];
        }
    }
    if (!part.isEmpty()) parts.push_back(part);
    return parts;
}

QString GetRelativePath(const QString& path, const QString& referencePath)
{
    // No chain of ".." leads from one drive to another, so the path is returned unchanged.
    if (FileSystem::GetDriveName(path).compare(FileSystem::GetDriveName(referencePath),
                                               Qt::CaseInsensitive) != 0)
        return path;
    const QStringList p = SplitPathParts(path);
    const QStringList r = SplitPathParts(referencePath);
    // The first position where the parts differ, or the last one compared.
    const qsizetype last = std::min(p.size(), r.size()) - 1;
    qsizetype i = 0;
    // Stopping at last keeps at least one part of path, so two equal paths give the file name and
    // not an empty text.
    while (i < last && p[i].compare(r[i], Qt::CaseInsensitive) == 0)
        ++i;
    QStringList relative;
    // The last part of referencePath counts as a file name and gets no "..". From "/a/c/y.txt" to
    // "/a/b/x.tif" the parts differ at index 2, which gives one ".." and then "b" and "x.tif":
    // "../b/x.tif".
    for (qsizetype k = i; k < r.size() - 1; ++k)
        relative.push_back(QStringLiteral(".."));
    relative += p.mid(i);
    return relative.join(separatorOf(path));
}

bool HasDriveName(const QString& path)
{
    return !FileSystem::GetDriveName(path).isEmpty();
}

bool IsSamePath(const QString& a, const QString& b, CompareMode mode)
{
    // Compares the absolute names as text, with mode deciding whether letter case counts.
    return FileSystem::GetAbsolutePathName(a).compare(FileSystem::GetAbsolutePathName(b), caseFor(mode)) == 0;
}

} // namespace Common_Functions
