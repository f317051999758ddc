/*
 * Puts each fetched document in a temporary folder of its own under the user's cache path and lets
 * at most one of them outlive its owner object. NewFolder gives the caller ownership, and
 * IsFileDirectlyIn tests a path against such a folder. After Keep, only the folder's path is
 * remembered, in a static string, until Release deletes it.
 */
#include "connectors/common/ImportedDocument.h"

#include "foundation/Debug_Code.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"

#include <QDir>
#include <QFileInfo>

namespace ImportedDocument {

namespace {

// The folder kept for the import window.
QString& keptFolder()
{
    static QString folder;
    return folder;
}

} // namespace

std::unique_ptr<QTemporaryDir> NewFolder(const QString& prefix, QString* error)
{
    UserSettings_Class* user = UserSettingsIfLoaded();
    if (!user) {
        if (error) *error = QStringLiteral("No user settings: there is no cache folder");
        return nullptr;
    }
    const QString cache = user->CachePath();
    if (!QDir().mkpath(cache)) {
        if (error) *error = QStringLiteral("The cache folder cannot be made: ") + cache;
        return nullptr;
    }
    auto folder = std::make_unique<QTemporaryDir>(QDir(cache).filePath(prefix + QStringLiteral("-XXXXXX")));
    if (!folder->isValid()) {
        if (error)
            *error = QStringLiteral("No private folder can be made in the cache folder ") + cache +
                     QStringLiteral(": ") + folder->errorString();
        return nullptr;
    }
    return folder;
}

bool IsFileDirectlyIn(const QString& folder, const QString& path)
{
    if (path.isEmpty()) return false;
    const QFileInfo file(path);
    if (!file.isFile() || file.isSymLink()) return false;
    // Both sides are resolved, so folder/../x fails, while a cache folder reached through a link
    // still matches.
    const QString parent = QFileInfo(file.canonicalFilePath()).absolutePath();
    return !parent.isEmpty() && parent == QFileInfo(folder).canonicalFilePath();
}

void Keep(std::unique_ptr<QTemporaryDir> folder)
{
    // Comes before the null check, so Keep with null still removes the earlier folder.
    Release();
    if (!folder) return;
    // Otherwise the directory would be deleted when the parameter is destroyed, leaving a path to
    // nothing.
    folder->setAutoRemove(false);
    keptFolder() = folder->path();
}

void Release()
{
    if (keptFolder().isEmpty()) return;
    QDir folder(keptFolder());
    if (folder.exists() && !folder.removeRecursively())
        Debug_Code::LogMessage(QStringLiteral("The import folder could not be removed: ") + keptFolder(),
                               Debug_Code::Warning);
    // Forgotten even when removal failed, so it is not tried again.
    keptFolder().clear();
}

} // namespace ImportedDocument
