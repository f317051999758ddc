/*
 * Reads a file's size and times through statx, and keeps a separate creation time in an extended
 * attribute of the file. setCreationStamp writes that attribute as decimal seconds since the
 * epoch, and status reads it back through readStamp, so both must agree on the format. Failures
 * are reported by return value, with a text in *error when the caller gives one.
 */
#include "platform/system/FileTimes.h"

#include "platform/system/FileSystem.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace FileTimes {
namespace {
QDateTime localTime(const statx_timestamp& t)
{
    return QDateTime::fromSecsSinceEpoch(t.tv_sec);
}

std::optional<QDateTime> readStamp(const QByteArray& nativePath)
{
    char buf[32];
    const ssize_t n = ::getxattr(nativePath.constData(), kCreationStampName, buf, sizeof buf - 1);
    // A missing, empty or too long attribute ends here alike, as no stamp.
    if (n <= 0) return std::nullopt;
    bool ok = false;
    const qint64 secs = QByteArray(buf, n).trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(secs);
}

void setError(QString* error, const QString& what, const QString& path, int number)
{
    if (error) *error = what + path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(number));
}
} // namespace

std::optional<Status> status(const QString& path, QString* error)
{
    const QByteArray native = QFile::encodeName(FileSystem::toNative(path));
    struct statx sx
    {
    };
    // An empty path skips statx, so errno would be stale; ENOENT is reported instead.
    if (native.isEmpty() ||
        ::statx(AT_FDCWD, native.constData(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
        setError(error, QStringLiteral("Cannot read the status of "), path,
                 native.isEmpty() ? ENOENT : errno);
        return std::nullopt;
    }
    Status s;
    s.size = static_cast<int64_t>(sx.stx_size);
    s.modified = localTime(sx.stx_mtime);
    // Keeps the fraction that localTime drops: 5 s and 7 ns give 5000000007.
    s.modifiedNs = sx.stx_mtime.tv_sec * int64_t(1000000000) + sx.stx_mtime.tv_nsec;
    // Not every file system records a birth time; the mask tells whether stx_btime was filled in.
    if (sx.stx_mask & STATX_BTIME) s.born = localTime(sx.stx_btime);
    s.stamped = readStamp(native);
    return s;
}

bool setCreationStamp(const QString& path, const QDateTime& when, QString* error)
{
    const QByteArray native = QFile::encodeName(FileSystem::toNative(path));
    const QByteArray value = QByteArray::number(when.toSecsSinceEpoch());
    // Flags of 0 create the attribute or replace an existing one.
    if (::setxattr(native.constData(), kCreationStampName, value.constData(), value.size(), 0) != 0) {
        setError(error, QStringLiteral("Cannot write the creation stamp of "), path, errno);
        return false;
    }
    return true;
}
} // namespace FileTimes
