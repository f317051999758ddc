#include "platform/system/FileLocks.h"

#include "platform/system/FileSystem.h"
#include "platform/system/SystemInfo.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileLocks {
namespace {
// A conflicting POSIX record lock (or open-file-description lock) of another process.
// F_GETLK only asks; it takes nothing.
[[nodiscard]] bool recordLocked(int fd)
{
    struct flock fl
    {
    };
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0; // the whole file
    if (::fcntl(fd, F_GETLK, &fl) != 0) return false;
    return fl.l_type != F_UNLCK;
}

// A flock() lock held through another open file. Linux cannot ask for one without
// trying: an exclusive lock attempt that does not wait, dropped again at once.
[[nodiscard]] bool flockLocked(int fd)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN);
        return false;
    }
    return errno == EWOULDBLOCK;
}
} // namespace

Probe probe(const QString& path)
{
    const QByteArray native = QFile::encodeName(FileSystem::toNative(path));
    // O_NONBLOCK: a lease held by another process refuses the open instead of waiting.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        switch (errno) {
        case ENOENT:
        case ENOTDIR:
            return Probe::Missing;
        case EWOULDBLOCK:
            return Probe::Locked;
        default:
            return Probe::Denied;
        }
    }
    const bool locked = recordLocked(fd) || flockLocked(fd);
    ::close(fd);
    return locked ? Probe::Locked : Probe::Free;
}

namespace {
// Whether /proc/<pid>/fdinfo/<fd> shows a descriptor opened for writing.
[[nodiscard]] bool fdinfoWrites(const QString& fdinfo)
{
    QFile info(fdinfo);
    if (!info.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : info.readAll().split('\n')) {
        if (!line.startsWith("flags:")) continue;
        bool ok = false;
        const uint flags = line.mid(6).trimmed().toUInt(&ok, 8);
        if (!ok) return false;
        const uint mode = flags & O_ACCMODE;
        return mode == O_WRONLY || mode == O_RDWR;
    }
    return false;
}
} // namespace

bool openForWriting(const QString& path)
{
    struct stat target
    {
    };
    if (::stat(QFile::encodeName(FileSystem::toNative(path)).constData(), &target) != 0) return false;
    DIR* proc = ::opendir("/proc");
    if (!proc) return false;
    bool writing = false;
    while (!writing) {
        const dirent* process = ::readdir(proc);
        if (!process) break;
        if (process->d_name[0] < '1' || process->d_name[0] > '9') continue;
        const QByteArray fdFolder = QByteArray("/proc/") + process->d_name + "/fd/";
        DIR* fds = ::opendir(fdFolder.constData());
        if (!fds) continue; // ended meanwhile, or another user's
        while (const dirent* fd = ::readdir(fds)) {
            if (fd->d_name[0] == '.') continue;
            struct stat open
            {
            };
            // stat follows the descriptor's link to the file it has open, wherever it lies.
            if (::stat((fdFolder + fd->d_name).constData(), &open) != 0) continue;
            if (open.st_dev != target.st_dev || open.st_ino != target.st_ino) continue;
            if (fdinfoWrites(QStringLiteral("/proc/") + QString::fromLatin1(process->d_name) +
                             QStringLiteral("/fdinfo/") + QString::fromLatin1(fd->d_name))) {
                writing = true;
                break;
            }
        }
        ::closedir(fds);
    }
    ::closedir(proc);
    return writing;
}

// ---------------------------------------------------------------------------------------

namespace {
QString systemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// What a holder writes into its lock file: its process id and host name, a line each.
struct Owner
{
    qint64 pid = 0;
    QString host;
};

Owner readOwner(int fd)
{
    char buffer[512];
    const ssize_t got = ::pread(fd, buffer, sizeof buffer, 0);
    Owner owner;
    if (got <= 0) return owner;
    const QStringList lines = QString::fromUtf8(buffer, got).split(u'\n');
    bool ok = false;
    const qint64 pid = lines.value(0).trimmed().toLongLong(&ok);
    if (ok && pid > 0) {
        owner.pid = pid;
        owner.host = lines.value(1).trimmed();
    }
    return owner;
}

QString describe(const Owner& owner)
{
    if (owner.pid <= 0) return QString();
    return QStringLiteral(" (process %1 on %2)")
        .arg(owner.pid)
        .arg(owner.host.isEmpty() ? QStringLiteral("an unnamed computer") : owner.host);
}
} // namespace

FolderLock::FolderLock(const QString& lockFilePath, bool nativeLocks)
    : m_path(lockFilePath), m_native(nativeLocks)
{
}

FolderLock::~FolderLock()
{
    unlock();
}

FolderLock::State FolderLock::tryLock()
{
    m_lastError.clear();
    if (m_fd >= 0) return State::Held;
    const QByteArray native = QFile::encodeName(FileSystem::toNative(m_path));
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) {
        m_lastError =
            QStringLiteral("Cannot open the lock file ") + m_path + QStringLiteral(": ") + systemError(errno);
        return State::Unknown;
    }
    if (m_native) {
        struct flock fl
        {
        };
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = 0;
        fl.l_len = 0; // the whole file
        int rc = ::fcntl(fd, F_OFD_SETLK, &fl);
        if (rc != 0 && errno == EINVAL) rc = ::flock(fd, LOCK_EX | LOCK_NB); // a kernel without OFD locks
        if (rc == 0) {
            writeOwner(fd);
            m_fd = fd;
            return State::Held;
        }
        const int err = errno;
        if (err == EAGAIN || err == EACCES || err == EWOULDBLOCK) {
            m_lastError = QStringLiteral("The lock file ") + m_path + QStringLiteral(" is held") +
                          describe(readOwner(fd));
            ::close(fd);
            return State::HeldElsewhere;
        }
        if (err != ENOLCK && err != EOPNOTSUPP && err != ENOSYS) {
            m_lastError =
                QStringLiteral("Cannot lock the file ") + m_path + QStringLiteral(": ") + systemError(err);
            ::close(fd);
            return State::Unknown;
        }
        // This file system takes no locks: the content has to do.
    }
    const State state = lockByContent(fd);
    if (state == State::Held)
        m_fd = fd;
    else
        ::close(fd);
    return state;
}

// Without native locks two processes starting at the same moment can both win; the
// content still tells a later start who is there.
FolderLock::State FolderLock::lockByContent(int fd)
{
    const Owner owner = readOwner(fd);
    if (owner.pid > 0 && owner.pid != ::getpid()) {
        const QString host = SystemInfo::computerName();
        if (!owner.host.isEmpty() && owner.host != host) {
            m_lastError = QStringLiteral("The lock file ") + m_path + QStringLiteral(" names") +
                          describe(owner) +
                          QStringLiteral(", and without file locks whether that process still runs "
                                         "cannot be told from here");
            return State::Unknown;
        }
        if (SystemInfo::processRuns(owner.pid)) {
            m_lastError =
                QStringLiteral("The lock file ") + m_path + QStringLiteral(" is held") + describe(owner);
            return State::HeldElsewhere;
        }
        // A process of this computer that has ended: its lock is stale.
    }
    writeOwner(fd);
    return State::Held;
}

void FolderLock::writeOwner(int fd)
{
    const QByteArray text = QByteArray::number(static_cast<qint64>(::getpid())) + '\n' +
                            SystemInfo::computerName().toUtf8() + '\n';
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text.constData(), static_cast<size_t>(text.size()), 0) < 0)
        m_lastError = QStringLiteral("Cannot write the owner into the lock file ") + m_path +
                      QStringLiteral(": ") + systemError(errno);
}

void FolderLock::unlock()
{
    if (m_fd < 0) return;
    // Emptied first, so that nobody reads this process as the holder once the lock is gone.
    if (::ftruncate(m_fd, 0) != 0) m_lastError = systemError(errno);
    ::close(m_fd); // drops the lock
    m_fd = -1;
}
} // namespace FileLocks
