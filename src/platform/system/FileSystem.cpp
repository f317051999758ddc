/*
 * Splits, joins and compares path texts written with "/" or "\", and asks the disk about files and
 * folders. The splitting functions rest on rootLength and trimmedEnd, which mark the part that
 * must stay whole and the end without trailing separators; base name and extension are then cut
 * from GetFileName's result. The existence queries and the stat calls pass paths through toNative
 * first, so that "\" works there too. No state is kept between calls.
 */
#include "platform/system/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace FileSystem {

bool isSeparator(QChar c)
{
    return c == u'/' || c == u'\\';
}

namespace {
[[nodiscard]] bool hasDriveLetter(const QString& p)
{
    // The limit of 128 keeps out letters such as "é", which isLetter alone would accept.
    return p.size() >= 2 && p[1] == u':' && p[0].isLetter() && p[0].unicode() < 128;
}

// Length of the root part: "C:" (+ separator), "\\server\share", "/" or 0.
qsizetype rootLength(const QString& p)
{
    if (hasDriveLetter(p)) return (p.size() > 2 && isSeparator(p[2])) ? 3 : 2;
    if (p.size() >= 2 && isSeparator(p[0]) && isSeparator(p[1])) {
        qsizetype i = 2;
        int parts = 0;
        // Takes two parts, server and share, and stops before the separator that follows:
        // "\\server\share\x" gives 14. With the share missing, the root is the whole text.
        while (i < p.size() && parts < 2) {
            while (i < p.size() && !isSeparator(p[i]))
                ++i;
            ++parts;
            if (parts < 2 && i < p.size()) ++i;
        }
        return i;
    }
    if (!p.isEmpty() && isSeparator(p[0])) return 1;
    return 0;
}

qsizetype lastSeparator(const QString& p, qsizetype end)
{
    for (qsizetype i = end - 1; i >= 0; --i)
        if (isSeparator(p[i])) return i;
    return -1;
}

qsizetype trimmedEnd(const QString& p)
{
    qsizetype end = p.size();
    const qsizetype root = rootLength(p);
    // Stopping at the root keeps the separator of "C:\" or "/", which belongs to the root.
    while (end > root && isSeparator(p[end - 1]))
        --end;
    return end;
}
} // namespace

QString GetDriveName(const QString& path)
{
    if (hasDriveLetter(path)) return path.left(2);
    if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
        QString root = path.left(rootLength(path));
        while (!root.isEmpty() && isSeparator(root.back()))
            root.chop(1);
        return root;
    }
    return QString();
}

QString GetFileName(const QString& path)
{
    const qsizetype end = trimmedEnd(path);
    const qsizetype root = rootLength(path);
    if (end <= root) return QString();
    const qsizetype sep = lastSeparator(path, end);
    // With no separator, sep + 1 is 0, so "C:name" needs the 2 to leave the drive out of the name.
    const qsizetype start = std::max<qsizetype>(sep + 1, hasDriveLetter(path) ? 2 : 0);
    return path.mid(start, end - start);
}

QString GetParentFolderName(const QString& path)
{
    const qsizetype end = trimmedEnd(path);
    const qsizetype root = rootLength(path);
    if (end <= root) return QString();
    qsizetype sep = lastSeparator(path, end);
    if (sep < 0) return hasDriveLetter(path) ? path.left(2) : QString();
    if (sep < root) // parent is the root itself
        return path.left(root);
    // Drops a run of separators before the last component: "a//b" gives "a".
    while (sep > root && isSeparator(path[sep - 1]))
        --sep;
    return path.left(std::max(sep, root));
}

QString GetBaseName(const QString& path)
{
    const QString name = GetFileName(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading point counts as well: ".profile" has an empty base name and the extension
    // "profile".
    return dot < 0 ? name : name.left(dot);
}

QString GetExtensionName(const QString& path)
{
    const QString name = GetFileName(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString BuildPath(const QString& folder, const QString& name)
{
    if (folder.isEmpty()) return name;
    const QChar sep = (folder.contains(u'\\') && !folder.contains(u'/')) ? u'\\' : u'/';
    QString f = folder;
    QString n = name;
    // The size check keeps a root's own separator: "C:\" stays whole, and the return below then
    // joins without adding a second one.
    while (!f.isEmpty() && isSeparator(f.back()) && f.size() > rootLength(f))
        f.chop(1);
    while (!n.isEmpty() && isSeparator(n.front()))
        n.remove(0, 1);
    if (!f.isEmpty() && isSeparator(f.back())) return f + n;
    if (n.isEmpty()) return f;
    return f + sep + n;
}

QString GetAbsolutePathName(const QString& path)
{
    const qsizetype root = rootLength(path);
    if (hasDriveLetter(path) || root > 1) {
        // A Windows-style path: resolve "." and ".." below its root, keep the root and
        // the path's separator style ("C:\" stays "C:\", "\\server\share" keeps both
        // leading separators).
        const QChar sep = path.contains(u'\\') ? u'\\' : u'/';
        QString head = path.left(root);
        // A path without a separator after the drive is taken from the drive's root, not from a
        // current folder: "C:a" becomes "C:/a".
        if (hasDriveLetter(path) && root == 2)
            head += sep;
        else if (!isSeparator(head.back()))
            head += sep;
        QString tail = path.mid(root);
        tail.replace(u'\\', u'/');
        QStringList kept; // ".." cannot climb above the root
        for (const QString& part : tail.split(u'/', Qt::SkipEmptyParts)) {
            if (part == QStringLiteral("..")) {
                if (!kept.isEmpty()) kept.removeLast();
            } else if (part != QStringLiteral(".")) {
                kept.push_back(part);
            }
        }
        tail = kept.join(u'/');
        if (sep == u'\\') tail.replace(u'/', u'\\');
        QString out = head + tail;
        // A share's root keeps no separator at its end: "\\server\share".
        if (!hasDriveLetter(path) && tail.isEmpty()) out.chop(1);
        return out;
    }
    QString p = path;
    p.replace(u'\\', u'/');
    // Works on the text alone, so links are not resolved and the path need not exist.
    return QDir::cleanPath(QDir::current().absoluteFilePath(p));
}

bool IsSameFile(const QString& a, const QString& b)
{
    if (GetAbsolutePathName(a) == GetAbsolutePathName(b)) return true;
    struct stat sa
    {
    }, sb{};
    // Reached when the texts differ. stat follows links, so a link and its target compare as the
    // same file; a failed stat on either side gives false.
    return !a.isEmpty() && !b.isEmpty() && ::stat(QFile::encodeName(toNative(a)).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(toNative(b)).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool FileExists(const QString& path)
{
    if (path.isEmpty()) return false;
    QFileInfo fi(toNative(path));
    // QFileInfo follows links, so a link whose target is gone counts as missing.
    return fi.exists() && !fi.isDir();
}

bool FolderExists(const QString& path)
{
    if (path.isEmpty()) return false;
    return QFileInfo(toNative(path)).isDir();
}

QString FitName(QString stem, const QString& tail)
{
    // Counts bytes of the whole name but cuts UTF-16 units: 100 three-byte characters with ".tif"
    // take 304 bytes and are cut to 83 characters, 253 bytes. The tail is not shortened, so it
    // must fit by itself.
    while (!stem.isEmpty() && (stem + tail).toUtf8().size() > MaxNameBytes) {
        stem.chop(1);
        // A character outside the basic plane is two units; once its second half is cut, the first
        // must go too.
        if (!stem.isEmpty() && stem.back().isHighSurrogate()) stem.chop(1);
    }
    return stem + tail;
}

QString toNative(const QString& path)
{
    // Drive-letter paths have no native form here and keep their "\".
    if (hasDriveLetter(path) || !path.contains(u'\\')) return path;
    QString p = path;
    p.replace(u'\\', u'/');
    return p;
}
} // namespace FileSystem
