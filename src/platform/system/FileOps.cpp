#include "platform/system/FileOps.h"

#include "platform/system/FileSystem.h"

#include <QFile>
#include <QSaveFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileOps {
namespace {
constexpr int kUniqueNameLength = 10; // 36^10 names: not guessable, never exhausted
constexpr int kUniqueNameAttempts = 100;
constexpr size_t kCopyChunk = size_t(1) << 20;

QByteArray native(const QString& path)
{
    return QFile::encodeName(FileSystem::toNative(path));
}

QString randomPart()
{
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString s(kUniqueNameLength, Qt::Uninitialized);
    for (QChar& c : s)
        c = QLatin1Char(kAlphabet[QRandomGenerator::system()->bounded(36)]);
    return s;
}

// Opens a new file of a unique name for writing; the descriptor, or -errno.
int createExclusive(const QString& folder, const QString& prefix, const QString& suffix, mode_t mode,
                    QString* path)
{
    for (int attempt = 0; attempt < kUniqueNameAttempts; ++attempt) {
        const QString candidate = FileSystem::BuildPath(folder, prefix + randomPart() + suffix);
        const int fd = ::open(native(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            *path = candidate;
            return fd;
        }
        if (errno != EEXIST) return -errno;
    }
    return -EEXIST;
}

QString folderOf(const QString& path)
{
    const QString parent = FileSystem::GetParentFolderName(path);
    return parent.isEmpty() ? QStringLiteral(".") : parent;
}

int copyContent(int from, int to)
{
    bool plain = false;
    for (;;) {
        if (!plain) {
            const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, kCopyChunk, 0);
            if (n > 0) continue;
            if (n == 0) return 0;
            if (errno == EINTR) continue;
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
            plain = true; // this pair of file systems cannot copy in the kernel
        }
        static thread_local QByteArray buffer(kCopyChunk, Qt::Uninitialized);
        const ssize_t n = ::read(from, buffer.data(), kCopyChunk);
        if (n == 0) return 0;
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer.constData() + done, n - done);
            if (w < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            done += w;
        }
    }
}
} // namespace

bool writeWhole(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        if (error) *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    // The bytes written so far may sit in the system's cache: a disk that is full (or fails)
    // says so at the sync, which the commit would pass over.
    if (::fsync(file.handle()) != 0) {
        if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

namespace {
bool failWith(QString* error, int err)
{
    if (error) *error = QString::fromLocal8Bit(std::strerror(err));
    return false;
}

// Writes all of bytes at offset; 0 or the error number.
int writeAllAt(int fd, const QByteArray& bytes, off_t offset)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t w = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), offset + done);
        if (w < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (w == 0) return ENOSPC;
        done += w;
    }
    return 0;
}
} // namespace

bool overwriteInPlace(const QString& path, const QByteArray& bytes, QString* error)
{
    const int fd = ::open(native(path).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return failWith(error, errno);
    struct stat st
    {
    };
    int err = ::fstat(fd, &st) != 0 ? errno : 0;
    if (err == 0 && (!S_ISREG(st.st_mode) || st.st_size != off_t(bytes.size()))) err = EINVAL;
    if (err == 0) err = writeAllAt(fd, bytes, 0);
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    return err == 0 || failWith(error, err);
}

bool appendWhole(const QString& path, const QByteArray& bytes, bool sync, QString* error)
{
    const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) return failWith(error, errno);
    struct stat st
    {
    };
    int err = ::fstat(fd, &st) != 0 ? errno : 0;
    const off_t before = st.st_size;
    for (qsizetype done = 0; err == 0 && done < bytes.size();) {
        const ssize_t w = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (w < 0) {
            if (errno != EINTR) err = errno;
            continue;
        }
        if (w == 0) err = ENOSPC;
        done += w;
    }
    if (err == 0 && sync && ::fsync(fd) != 0) err = errno;
    // What went in part way comes off again (a regular file; a device cannot be cut).
    if (err != 0 && S_ISREG(st.st_mode)) (void)::ftruncate(fd, before);
    if (::close(fd) != 0 && err == 0) err = errno;
    return err == 0 || failWith(error, err);
}

int copyToNew(const QString& source, const QString& target)
{
    int err = 0;
    const QString temp = createUnique(folderOf(target), QStringLiteral(".~"), QStringLiteral(".tmp"), &err);
    if (temp.isEmpty()) return err;
    err = copyOver(source, temp);
    if (err == 0) err = renameNoReplace(temp, target);
    if (err != 0) ::unlink(native(temp).constData());
    return err;
}

int copyOver(const QString& source, const QString& target)
{
    const int from = ::open(native(source).constData(), O_RDONLY | O_CLOEXEC);
    if (from < 0) return errno;
    struct stat st
    {
    };
    if (::fstat(from, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(from);
        return err;
    }

    QString temp;
    const int to =
        createExclusive(folderOf(target), QStringLiteral(".~"), QStringLiteral(".tmp"), 0600, &temp);
    if (to < 0) {
        ::close(from);
        return -to;
    }

    int err = copyContent(from, to);
    ::close(from);
    if (err == 0 && ::fchmod(to, st.st_mode & 07777) != 0) err = errno;
    const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    if (err == 0 && ::futimens(to, times) != 0) err = errno;
    if (err == 0 && ::fsync(to) != 0) err = errno;
    if (::close(to) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(native(temp).constData(), native(target).constData()) != 0) err = errno;
    if (err != 0) ::unlink(native(temp).constData());
    return err;
}

int renameOrCopy(const QString& source, const QString& target)
{
    if (::rename(native(source).constData(), native(target).constData()) == 0) return 0;
    return errno == EXDEV ? copyOver(source, target) : errno;
}

int renameNoReplace(const QString& source, const QString& target)
{
    return renameNoReplace(native(source), native(target));
}

int renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the no-replace rename: a hard link fails on an existing target.
    if (::link(from.constData(), to.constData()) != 0) return errno;
    ::unlink(from.constData());
    return 0;
}

QString createUnique(const QString& folder, const QString& prefix, const QString& suffix, int* error)
{
    QString path;
    const int fd = createExclusive(folder, prefix, suffix, 0666, &path);
    if (fd < 0) {
        if (error) *error = -fd;
        return QString();
    }
    ::close(fd);
    return path;
}

int makeFolder(const QString& path)
{
    return ::mkdir(native(path).constData(), 0777) == 0 ? 0 : errno;
}
} // namespace FileOps
