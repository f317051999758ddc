#pragma once
// A file nothing can remove, rename or write while the object lives: the file system's
// immutable attribute (we run as root, and root ignores a read-only folder). Where the
// attribute cannot be set (not root, a file system without it), active() is false with
// the reason, for the test to skip.

#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

class ImmutableFile
{
public:
    explicit ImmutableFile(const QString& path) : m_path(path) { m_active = set(true); }
    ~ImmutableFile() { release(); }
    ImmutableFile(const ImmutableFile&) = delete;
    ImmutableFile& operator=(const ImmutableFile&) = delete;

    bool active() const { return m_active; }
    const QString& reason() const { return m_reason; }
    // The file can go again.
    void release()
    {
        if (m_active) set(false);
        m_active = false;
    }

private:
    bool set(bool on)
    {
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY);
        if (fd < 0) {
            m_reason = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (!ok)
            m_reason = QStringLiteral("immutable attribute: ") + QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return ok;
    }

    QString m_path;
    bool m_active = false;
    QString m_reason;
};
