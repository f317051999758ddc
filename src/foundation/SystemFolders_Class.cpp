/*
 * Looks up special folders of the machine and finds out by trial whether a folder can be written.
 * The public lookups go through specialFolder, where one switch decides what a missing folder
 * yields. The write test creates a small probe file, looks for it, deletes it and looks again. Its
 * answer comes from what is then found in the folder, while the errors of the system calls are
 * just logged.
 */
#include "foundation/SystemFolders_Class.h"

#include "foundation/Debug_Code.h"
#include "platform/system/FileSystem.h"
#include "platform/system/SystemInfo.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
const QString kSystemFoldersClassModule = QStringLiteral("SystemFolders_Class");

void logFolderFailure(const QString& what, const QString& folder)
{
    Debug_Code::LogError(kSystemFoldersClassModule, QStringLiteral("HasWritePermissions"),
                         what + QStringLiteral(" - ") + folder);
}
} // namespace

QString SystemFolders_Class::specialFolder(int which) const
{
    const QString path = SystemInfo::folderPath(static_cast<SystemInfo::Folder>(which));
    if (path.isEmpty()) return QString();
    // With the switch on, which is its default, the path comes back even when nothing exists
    // there. With it off the caller gets an empty string, the same as when the system names no
    // path.
    if (!FileSystem::FolderExists(path) && !m_returnNonExistantPaths) return QString();
    return path;
}

QString SystemFolders_Class::CommonApplicationData() const
{
    return specialFolder(static_cast<int>(SystemInfo::Folder::CommonApplicationData));
}

QString SystemFolders_Class::UserApplicationData() const
{
    return specialFolder(static_cast<int>(SystemInfo::Folder::UserApplicationData));
}

QString SystemFolders_Class::UserMyDocuments() const
{
    return specialFolder(static_cast<int>(SystemInfo::Folder::UserMyDocuments));
}

QString SystemFolders_Class::ProgramFilesCommonFiles() const
{
    return specialFolder(static_cast<int>(SystemInfo::Folder::ProgramFilesCommonFiles));
}

bool SystemFolders_Class::HasWritePermissions(const QString& folder) const
{
    if (!FileSystem::FolderExists(folder)) return false;

    // The probe is "~etf00", or "~etf00" with a counter when older probes are left over.
    QString probe = FileSystem::BuildPath(folder, QStringLiteral("~etf00"));
    // With "~etf00" and "~etf001" left over, the loop settles on "~etf002".
    for (int n = 1; FileSystem::FileExists(probe); ++n)
        probe = FileSystem::BuildPath(folder, QStringLiteral("~etf00") + QString::number(n));

    // Created exclusively: a name someone else made in the meantime is never taken over.
    const QByteArray native = QFile::encodeName(FileSystem::toNative(probe));
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        logFolderFailure(QString::fromLocal8Bit(std::strerror(errno)), folder);
    else
        ::close(fd);

    if (!FileSystem::FileExists(probe)) {
        Debug_Code::LogMessage(QStringLiteral("Does not have write permissions on ") + folder,
                               Debug_Code::Warning);
        return false;
    }
    Debug_Code::LogMessage(QStringLiteral("Has write permissions on ") + folder, Debug_Code::Detail);
    // A folder that lets files be made but not deleted fails the test and keeps its probe; the
    // next call steps past that file with the counter.
    if (::unlink(native.constData()) != 0) logFolderFailure(QString::fromLocal8Bit(std::strerror(errno)), folder);
    if (!FileSystem::FileExists(probe)) {
        Debug_Code::LogMessage(QStringLiteral("Has modify permissions on ") + folder, Debug_Code::Detail);
        return true;
    }
    Debug_Code::LogMessage(QStringLiteral("Does not have modify permissions on ") + folder,
                           Debug_Code::Warning);
    return false;
}
