#include "forms/dms/Trim43Fetch.h"

#include "foundation/Debug_Code.h"
#include "platform/dms/trim43/Trim43Api.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace Trim43Fetch {

QString MakePrivateFolder(const QString& prefix, QString* error)
{
    UserSettings_Class* user = UserSettingsIfLoaded();
    const QString cache = user ? user->CachePath() : QDir::tempPath();
    if (!QDir().mkpath(cache)) {
        if (error) *error = QStringLiteral("The cache folder cannot be made: ") + cache;
        return QString();
    }
    QTemporaryDir folder(QDir(cache).filePath(prefix + QStringLiteral("-XXXXXX")));
    if (!folder.isValid()) {
        if (error)
            *error = QStringLiteral("No private folder can be made in the cache folder ") + cache +
                     QStringLiteral(": ") + folder.errorString();
        return QString();
    }
    folder.setAutoRemove(false);
    return folder.path();
}

QString FetchInto(Trim43::Record& record, const QString& folder, bool forEdit, QString* error)
{
    const QString copy = record.GETDOCUMENT(folder, forEdit, false, QString());
    if (copy.isEmpty()) {
        if (error) *error = record.ErrorMessage();
        return QString();
    }
    const QFileInfo info(copy);
    if (!info.isFile() || info.isSymLink() ||
        QFileInfo(info.absolutePath()).canonicalFilePath() != QFileInfo(folder).canonicalFilePath()) {
        if (error) *error = QStringLiteral("The TRIM document was not fetched into its folder: ") + copy;
        return QString();
    }
    return info.absoluteFilePath();
}

bool RemoveFolder(const QString& folder)
{
    if (folder.isEmpty()) return true;
    QDir dir(folder);
    if (!dir.exists() || dir.removeRecursively()) return true;
    Debug_Code::LogMessage(QStringLiteral("The folder of a fetched TRIM document could not be removed: ") +
                               folder,
                           Debug_Code::Warning);
    return false;
}

} // namespace Trim43Fetch
