#pragma once
// A file that no one may delete, replace or write, root included, while the object lives:
// the file system's immutable attribute (chattr +i). held() is false, with the reason in
// failure(), where the file system or the user may not set it, for the test to skip.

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
    explicit ImmutableFile(const QString& path) : m_path(path) { m_held = set(true, &m_failure); }
    ~ImmutableFile()
    {
        QString ignored;
        if (m_held) set(false, &ignored);
    }
    ImmutableFile(const ImmutableFile&) = delete;
    ImmutableFile& operator=(const ImmutableFile&) = delete;

    bool held() const { return m_held; }
    const QString& failure() const { return m_failure; }

private:
    bool set(bool on, QString* failure) const
    {
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) {
            *failure = m_path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (!ok)
            *failure = QStringLiteral("the immutable attribute cannot be set here: ") +
                       QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return ok;
    }

    QString m_path;
    bool m_held = false;
    QString m_failure;
};
