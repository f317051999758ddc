/*
 * Creates an empty working file for a page procedure and removes it when the owning scope ends.
 */
#include "capture/Image_Code_WorkFiles.h"

#include "foundation/Debug_Code.h"
#include "platform/system/FileOps.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QDir>
#include <QFile>

#include <cstring>

namespace Image_Code {
QString NewWorkFile(const QString& extension)
{
    QString folder;
    // Settings that are not loaded, an empty cache path and a cache folder that is gone all lead
    // to the system temporary folder.
    if (UserSettings_Class* user = UserSettingsIfLoaded()) folder = user->CachePath();
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::tempPath();
    int error = 0;
    const QString path =
        FileOps::createUnique(folder, QStringLiteral("~Velmora"), QStringLiteral(".") + extension, &error);
    if (path.isEmpty())
        Debug_Code::LogError(QStringLiteral("Image_Code"), QStringLiteral("NewWorkFile"),
                             QStringLiteral("Cannot create a working file in %1: %2")
                                 .arg(folder, QString::fromLocal8Bit(std::strerror(error))));
    return path;
}

WorkFile::~WorkFile()
{
    // An empty path means that creation failed, so there is nothing to remove.
    if (!m_path.isEmpty()) QFile::remove(m_path);
}
} // namespace Image_Code
