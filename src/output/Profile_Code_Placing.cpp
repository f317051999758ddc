#include "output/Profile_Code_Placing.h"

#include "foundation/Common_Functions_Files.h"
#include "output/Profile_Code_Naming.h"
#include "platform/system/FileOps.h"
#include "platform/system/FileSystem.h"
#include "settings/JobSettings_Class.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

namespace Profile_Code {

namespace {
// Names taken by others between the check and the rename are passed over this often
// before the placing gives up.
constexpr int kPlaceAttempts = 20;

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

void setReason(QString* reason, const QString& text)
{
    if (reason) *reason = text;
}
} // namespace

bool PlaceNewFile(NamingContext& naming, const QString& source, QString& targetPath, PlaceMode mode,
                  QString* reason, const std::function<void(const QString& finalPath)>& placing)
{
    setReason(reason, QString());
    if (!FileSystem::FileExists(source)) {
        setReason(reason, QStringLiteral("the file ") + QDir::toNativeSeparators(source) +
                              QStringLiteral(" does not exist"));
        return false;
    }
    const QString folder = QFileInfo(targetPath).absolutePath();
    if (!QDir().mkpath(folder)) {
        setReason(reason, QStringLiteral("the folder ") + QDir::toNativeSeparators(folder) +
                              QStringLiteral(" cannot be made"));
        return false;
    }
    for (int attempt = 0; attempt < kPlaceAttempts; ++attempt) {
        const QString final =
            GetOutputFileName(naming, targetPath, naming.job.AutoCreateSubVersions(), kSubVersionLimit);
        if (final.isEmpty()) return false; // the operator cancelled (or was told why not)
        if (FileSystem::IsSameFile(source, final)) {
            targetPath = final;
            return true;
        }
        // Naming gives a name no file holds; only the operator's choice in its save dialog
        // names an existing file, which the operator has chosen to replace.
        const bool operatorReplaces = FileSystem::FileExists(final);
        int error = 0;
        if (mode == PlaceMode::Move) {
            if (placing) placing(final);
            error = operatorReplaces ? FileOps::renameOrCopy(source, final)
                                     : FileOps::renameNoReplace(source, final);
            if (error == 0) {
                // Across file systems the replacing rename copied: the source goes now.
                if (FileSystem::FileExists(source)) Common_Functions::DeleteFileIfExists(source);
                targetPath = final;
                return true;
            }
            if (error == EEXIST) continue;
            if (error != EXDEV && error != EPERM && error != EINVAL && error != ENOSYS) {
                setReason(reason, systemError(error));
                return false;
            }
        }
        // A copy (or a move to another file system): written aside in the target's folder,
        // then renamed in whole.
        const QString suffix = QFileInfo(final).suffix();
        const QString aside = FileOps::createUnique(
            folder, QStringLiteral(".~"), suffix.isEmpty() ? QStringLiteral(".tmp") : u'.' + suffix, &error);
        if (aside.isEmpty()) {
            setReason(reason, systemError(error));
            return false;
        }
        error = FileOps::copyOver(source, aside);
        if (error == 0 && placing) placing(final);
        if (error == 0)
            error = operatorReplaces ? FileOps::renameOrCopy(aside, final)
                                     : FileOps::renameNoReplace(aside, final);
        if (error != 0) {
            Common_Functions::DeleteFileIfExists(aside);
            if (error == EEXIST) continue;
            setReason(reason, systemError(error));
            return false;
        }
        if (mode == PlaceMode::Move) Common_Functions::DeleteFileIfExists(source);
        targetPath = final;
        return true;
    }
    setReason(reason, QStringLiteral("every free name for ") + QDir::toNativeSeparators(targetPath) +
                          QStringLiteral(" was taken while it was written"));
    return false;
}

bool WritePagesAside(const QStringList& finalPaths,
                     const std::function<bool(int page, const QString& path, QString* reason)>& writePage,
                     QString* failedPath, QString* reason, const std::function<void()>& goingIn)
{
    if (finalPaths.isEmpty()) return true;
    const QString folder = QFileInfo(finalPaths.first()).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (failedPath) *failedPath = finalPaths.first();
        setReason(reason, QStringLiteral("the folder ") + QDir::toNativeSeparators(folder) +
                              QStringLiteral(" cannot be made"));
        return false;
    }
    // The pages wait in a hidden folder of their own beside their final names (one file
    // system, so each goes in by a rename). It goes when this run ends, whatever its end.
    QTemporaryDir aside(FileSystem::BuildPath(folder, QStringLiteral(".~Velmora-pages-XXXXXX")));
    if (!aside.isValid()) {
        if (failedPath) *failedPath = finalPaths.first();
        setReason(reason, aside.errorString());
        return false;
    }
    QStringList written;
    for (int i = 0; i < finalPaths.size(); ++i) {
        const QString path = aside.filePath(QFileInfo(finalPaths[i]).fileName());
        QString why;
        if (!writePage(i + 1, path, &why)) {
            if (failedPath) *failedPath = finalPaths[i];
            setReason(reason, why);
            return false;
        }
        written << path;
    }
    // Every page is written: in they go, none over a file of its name. One that cannot go
    // in takes back those that went before it.
    if (goingIn) goingIn();
    for (int i = 0; i < finalPaths.size(); ++i) {
        const int error = FileOps::renameNoReplace(written[i], finalPaths[i]);
        if (error == 0) continue;
        for (int back = i - 1; back >= 0; --back)
            if (FileOps::renameNoReplace(finalPaths[back], written[back]) != 0)
                Common_Functions::DeleteFileIfExists(finalPaths[back]);
        if (failedPath) *failedPath = finalPaths[i];
        setReason(reason, error == EEXIST ? QStringLiteral("a file of that name exists already")
                                          : systemError(error));
        return false;
    }
    return true;
}

} // namespace Profile_Code
