#include "audit/library/BatchImage.h"

#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/Trap.h"
#include "output/OutputPaths.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/system/FileSystem.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QFileInfo>

namespace BatchImage {
QString NameRefusal(const QString& batchName)
{
    if (batchName.isEmpty()) return QStringLiteral("it is empty");
    if (OutputPaths::CleanComponent(batchName) != batchName)
        return QStringLiteral("a file name cannot hold \"/\", \"\\\", < > : \" | ? *, a control character or "
                              "blanks around it, nor be \".\" or \"..\"");
    return QString();
}

QString NameRefusalMessage(const QString& batchName)
{
    return QStringLiteral("The batch name \"%1\" cannot name the batch's image in the batch folder: %2.")
        .arg(batchName, NameRefusal(batchName));
}

QString Path(const QString& outputFolder, const QString& batchName)
{
    if (!NameRefusal(batchName).isEmpty()) return QString();
    return FileSystem::BuildPath(outputFolder, batchName + QStringLiteral(".tif"));
}

QString CurrentPath(const QString& batchName)
{
    JobSettings_Class* job = RequireSettings().CurrentJob();
    return Path(job ? job->DefOutputDirectory() : QString(), batchName);
}

bool KeepUnstoredPages(const QString& workFile, const QString& batchName, QString* kept)
{
    QString folder;
    TrapQuietly([&] { folder = RequireUserSettings().DeleteDirectory(); });
    if (folder.isEmpty()) return false;
    TrapQuietly([&] { Common_Functions::MakeDirectoryTree(folder, true); });
    // An earlier file of the same batch stays as it is.
    // A name that cannot name a file keeps the pages under a clean form of it.
    QString base = OutputPaths::CleanComponent(batchName);
    if (base.isEmpty()) base = QStringLiteral("batch");
    QString target = FileSystem::BuildPath(folder, base + QStringLiteral(".tif"));
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = FileSystem::BuildPath(folder, base + u'-' + QString::number(n) + QStringLiteral(".tif"));
    QString reason;
    bool moved = false;
    TrapQuietly([&] { moved = Common_Functions::MoveFileOver(workFile, target, &reason); });
    if (!moved) {
        Debug_Code::LogError(QStringLiteral("BatchImage"), QStringLiteral("KeepUnstoredPages"),
                             QStringLiteral("The pages of the batch ") + batchName +
                                 QStringLiteral(" could not be moved to ") + target + QStringLiteral(": ") +
                                 reason);
        return false;
    }
    Debug_Code::LogMessage(QStringLiteral("The pages of the batch ") + batchName +
                               QStringLiteral(", whose image could not be written, are kept as ") + target,
                           Debug_Code::Warning);
    *kept = target;
    return true;
}

bool PagesOpen(const QString& workFile)
{
    return !workFile.isEmpty() && QFileInfo(workFile).isFile() && ImageFiles::pageCount(workFile) >= 1;
}
} // namespace BatchImage
