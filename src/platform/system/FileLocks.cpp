#include "platform/system/FileLocks.h"

#include "platform/system/FileSystem.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace FileLocks {
namespace {
// A conflicting POSIX record lock (or open-file-description lock) of another process.
// F_GETLK only asks; it takes nothing.
bool recordLocked(int fd)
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
bool flockLocked(int fd)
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
} // namespace FileLocks
