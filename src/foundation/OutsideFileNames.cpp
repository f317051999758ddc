/*
 * Gives an outside file a local path in three steps: the name is cleaned, numbered until nothing
 * has that path, and then claimed by the move itself. Finding a free path reserves nothing, so the
 * move has to refuse an existing target, and such a refusal starts the search again.
 */
#include "foundation/OutsideFileNames.h"

#include "platform/system/FileOps.h"
#include "platform/system/FileSystem.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace OutsideFileNames {

namespace {

[[nodiscard]] bool isForbidden(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f || QStringView(u"<>:\"|?*/\\").contains(c);
}

// A short extension of the name (with its point), else empty.
QString extensionOf(const QString& name)
{
    // A point at the very start is no extension, so ".profile" has none; the limit of 16 counts
    // the point.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 && name.size() - dot <= 16 ? name.mid(dot) : QString();
}

// exists() follows links and is false for one whose target is gone, yet such a link still occupies
// the name.
[[nodiscard]] bool takenPath(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

QString CleanBaseName(const QString& outsideName)
{
    // With no separator both searches give -1, and the whole name is kept.
    const qsizetype cut = std::max(outsideName.lastIndexOf(u'/'), outsideName.lastIndexOf(u'\\'));
    QString name = outsideName.mid(cut + 1);
    for (QChar& c : name)
        if (isForbidden(c)) c = u'_';
    name = name.trimmed();
    // Done before the extension is split off: "a:b.txt." has become "a_b.txt." and loses its last
    // point here, so ".txt" is found. A name of ".." ends up empty.
    while (name.endsWith(u'.') || name.endsWith(u' '))
        name.chop(1);
    const QString extension = extensionOf(name);
    name = FileSystem::FitName(name.left(name.size() - extension.size()), extension).trimmed();
    if (name.isEmpty()) return QStringLiteral("file");
    return name;
}

QString FreeLocalPath(const QString& folder, const QString& outsideName)
{
    const QString name = CleanBaseName(outsideName);
    QString path = FileSystem::BuildPath(folder, name);
    if (!takenPath(path)) return path;
    const QString extension = extensionOf(name);
    const QString stem = name.left(name.size() - extension.size());
    for (int n = 2;; ++n) {
        // The number travels with the extension, so fitting a long name shortens the stem and not
        // the number.
        path = FileSystem::BuildPath(folder,
                                     FileSystem::FitName(stem, QStringLiteral(" (%1)").arg(n) + extension));
        if (!takenPath(path)) return path;
    }
}

QString MoveToFreeLocalPath(const QString& file, const QString& folder, QString* error,
                            const QString& newName)
{
    const auto failed = [&](const QString& why) {
        if (error) *error = why;
        return QString();
    };
    const QString name = newName.isEmpty() ? FileSystem::GetFileName(file) : newName;
    bool acrossFileSystems = false;
    // Each refused name was taken by someone else meanwhile; a name is taken at most once.
    for (int attempt = 0; attempt < 10000; ++attempt) {
        const QString target = FreeLocalPath(folder, name);
        // To another file system the file is copied in under the free name (never over a
        // file) and removed here once it is there.
        const int rc =
            acrossFileSystems ? FileOps::copyToNew(file, target) : FileOps::renameNoReplace(file, target);
        if (rc == 0) {
            // When the removal fails the file is in both places, and the caller gets an empty path
            // with the reason.
            if (acrossFileSystems && !QFile::remove(file))
                return failed(QStringLiteral("%1 was copied to %2 but cannot be removed").arg(file, target));
            return target;
        }
        if (rc == EEXIST) continue;
        if (rc == EXDEV && !acrossFileSystems) {
            // Stays set for the later attempts, so a second EXDEV ends the loop as a failure.
            acrossFileSystems = true;
            continue;
        }
        return failed(QString::fromLocal8Bit(std::strerror(rc)));
    }
    return failed(QStringLiteral("no free name for %1 in %2").arg(name, folder));
}

} // namespace OutsideFileNames
