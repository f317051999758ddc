/*
 * Builds the path of an output file from folder, sub-folder and file name, and refuses it with a
 * reason when a part is unusable or the result would leave the folder. The two public checks share
 * checkOutputPath(), which tests the name, then the sub-folder, then the joined path with
 * StaysInside(). Cleaning serves there as a test: a part that cleaning would change is refused,
 * not silently altered. Nothing is created or written, so the answer holds for the links on disk
 * at the time of the call.
 */
#include "output/OutputPaths.h"

#include "platform/system/FileSystem.h"

#include <QDir>
#include <QFileInfo>

namespace OutputPaths {

namespace {

[[nodiscard]] bool isSeparatorOrControl(QChar c)
{
    return c == u'/' || c == u'\\' || c.category() == QChar::Other_Control;
}

[[nodiscard]] bool isRemoved(QChar c)
{
    switch (c.unicode()) {
    case '/':
    case '\\':
    case '<':
    case '>':
    case ':':
    case '"':
    case '|':
    case '?':
    case '*':
        return true;
    default:
        return c.category() == QChar::Other_Control;
    }
}

[[nodiscard]] bool tooLong(const QString& name)
{
    // The limit is in UTF-8 bytes, not characters: a name of 100 "ä" counts as 200.
    return name.toUtf8().size() > MaxNameBytes;
}

QString quoted(const QString& text)
{
    QString shown;
    // Control characters show as "?", so a line break in a name cannot split the message.
    for (QChar c : text)
        shown += c.category() == QChar::Other_Control ? QChar(u'?') : c;
    return QStringLiteral("\"") + shown + QStringLiteral("\"");
}

// The path as the file calls will take it (a "\\" is a folder separator there), made absolute
// and without "." and ".." levels.
QString absoluteClean(const QString& path)
{
    return QDir::cleanPath(QFileInfo(FileSystem::toNative(path)).absoluteFilePath());
}

[[nodiscard]] bool lexicallyInside(const QString& folder, const QString& path)
{
    // The added "/" keeps a sibling out: "/out2/a.tif" does not start with "/out/". The folder
    // itself does not count as inside.
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    return path.size() > prefix.size() && path.startsWith(prefix);
}

} // namespace

QString CleanComponent(const QString& text)
{
    QString cleaned;
    cleaned.reserve(text.size());
    for (QChar c : text)
        if (!isRemoved(c)) cleaned += c;
    cleaned = cleaned.trimmed();
    // Tested after removal and trimming, because these can leave a dot name behind: ":.." becomes
    // "..", which would climb a level.
    if (cleaned == QStringLiteral(".") || cleaned == QStringLiteral("..")) return QString();
    return cleaned;
}

QStringList SubFolderLevels(const QString& subFolder)
{
    QString unified = subFolder;
    unified.replace(u'\\', u'/');
    return unified.split(u'/', Qt::SkipEmptyParts);
}

// Gives the levels cleaned and each led by "/", so "B12\D:34" becomes "/B12/D34"; an empty
// sub-folder gives an empty result and succeeds. On failure *cleaned is left as it was.
bool CleanSubFolder(const QString& subFolder, QString* cleaned, QString* reason)
{
    QString result;
    for (const QString& level : SubFolderLevels(subFolder)) {
        // A level of blanks alone is dropped here, while one that held only removed characters,
        // such as "::", is an error.
        if (level.trimmed().isEmpty()) continue;
        const QString clean = CleanComponent(level);
        if (clean.isEmpty()) {
            if (reason)
                *reason = QStringLiteral("The output sub-folder ") + quoted(subFolder) +
                          QStringLiteral(" cannot be used: its part ") + quoted(level) +
                          QStringLiteral(" does not name a folder once the characters a folder name may not "
                                         "hold are removed.");
            return false;
        }
        result += u'/' + clean;
    }
    if (cleaned) *cleaned = result;
    return true;
}

QString Join(const QString& folder, const QString& subFolder, const QString& fileName)
{
    QString path = folder;
    // Trailing separators go, but a lone "/" stays, since cutting it would turn the root into an
    // empty path.
    while (path.size() > 1 && (path.endsWith(u'/') || path.endsWith(u'\\')))
        path.chop(1);
    for (const QString& level : SubFolderLevels(subFolder))
        path += u'/' + level;
    if (!fileName.isEmpty()) path += u'/' + fileName;
    return path;
}

bool StaysInside(const QString& folder, const QString& path)
{
    if (folder.isEmpty() || path.isEmpty()) return false;
    const QString base = absoluteClean(folder);
    const QString target = absoluteClean(path);
    // This comes before the link test because the walk below relies on it: going up from a target
    // inside base must arrive at base.
    if (!lexicallyInside(base, target)) return false;

    // Links already on disk: the deepest existing part of the path, followed, must still
    // lie inside the folder, followed.
    const QString realBase = QFileInfo(base).canonicalFilePath();
    if (realBase.isEmpty()) return true; // the folder does not exist yet: nothing to follow
    QString existing = target;
    // Climbs to the nearest level that exists, as the file and its sub-folders may still have to
    // be made. With "/out/B12/a.tif" and only "/out/B12" on disk, it stops at "/out/B12"; if that
    // is a link to "/etc", the comparison at the end fails.
    while (!QFileInfo::exists(existing) && existing.size() > base.size())
        existing = QFileInfo(existing).absolutePath();
    // Nothing below the folder exists yet, so no link there can lead out.
    if (existing.size() <= base.size()) return true;
    const QString realExisting = QFileInfo(existing).canonicalFilePath();
    if (realExisting.isEmpty()) return false; // a dangling link
    // Equality is allowed because a link below the folder may lead back to the folder itself.
    return lexicallyInside(realBase, realExisting) || realExisting == realBase;
}

namespace {
[[nodiscard]] bool checkOutputPath(const QString& folder, const QString& subFolder, const QString& fileName,
                                   QString* path, QString* reason, bool arrivedName)
{
    auto refuse = [&](const QString& text) {
        if (reason) *reason = text;
        return false;
    };
    if (folder.trimmed().isEmpty()) return refuse(QStringLiteral("No output folder is set for this job."));
    QString cleanName = CleanComponent(fileName);
    // An arrived name is held to the looser rule: "a:b.tif" passes here but is refused otherwise.
    // Separators, control characters, outer blanks and dot names stay barred.
    if (arrivedName) {
        cleanName.clear();
        for (QChar c : fileName)
            if (!isSeparatorOrControl(c)) cleanName += c;
        cleanName = cleanName.trimmed();
        if (cleanName == QStringLiteral(".") || cleanName == QStringLiteral("..")) cleanName.clear();
    }
    // The base name is empty for ".tif", which is therefore refused although cleaning leaves it
    // unchanged.
    const QString base = QFileInfo(cleanName).completeBaseName();
    if (cleanName.isEmpty() || cleanName != fileName || base.isEmpty())
        return refuse(QStringLiteral("The output file name ") + quoted(fileName) +
                      QStringLiteral(" cannot be used: a file name needs a name before its extension and may "
                                     "not hold folder separators, control characters or < > : \" | ? *."));
    if (tooLong(cleanName))
        return refuse(QStringLiteral("The output file name ") + quoted(fileName) +
                      QStringLiteral(" is longer than a file name may be."));
    QString cleanSub;
    if (!CleanSubFolder(subFolder, &cleanSub, reason)) return false;
    // Join() with an empty folder only unifies the separators, so "B12\D34" equals its cleaned
    // form "/B12/D34" and passes, while "B:12" gives "/B:12" against "/B12" and is refused.
    if (cleanSub != Join(QString(), subFolder))
        return refuse(QStringLiteral("The output sub-folder ") + quoted(subFolder) +
                      QStringLiteral(" cannot be used: a folder name may not hold control characters or "
                                     "< > : \" | ? *."));
    for (const QString& level : SubFolderLevels(cleanSub))
        if (tooLong(level))
            return refuse(QStringLiteral("The output sub-folder ") + quoted(level) +
                          QStringLiteral(" is longer than a folder name may be."));
    const QString joined = Join(folder, cleanSub, cleanName);
    if (!StaysInside(folder, joined))
        return refuse(QStringLiteral("The output file ") + quoted(joined) +
                      QStringLiteral(" would lie outside the output folder ") + quoted(folder) +
                      QStringLiteral("; nothing is written there."));
    // *path is set only on success; after a refusal it keeps its earlier value.
    if (path) *path = joined;
    return true;
}
} // namespace

bool CheckOutputPath(const QString& folder, const QString& subFolder, const QString& fileName, QString* path,
                     QString* reason)
{
    return checkOutputPath(folder, subFolder, fileName, path, reason, false);
}

bool CheckArrivedOutputPath(const QString& folder, const QString& subFolder, const QString& fileName,
                            QString* path, QString* reason)
{
    return checkOutputPath(folder, subFolder, fileName, path, reason, true);
}

} // namespace OutputPaths
