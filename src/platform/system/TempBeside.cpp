#include "platform/system/TempBeside.h"

#include "platform/system/FileOps.h"
#include "platform/system/FileSystem.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
[[nodiscard]] bool failBeside(QString* error, const QString& text)
{
    if (error) *error = text;
    return false;
}
} // namespace

TempBeside::TempBeside(const QString& target) : m_target(target)
{
    const QFileInfo info(target);
    // The target's name is cut where ".<name>.<random>.tmp" would be longer than a name may
    // be (a target whose own name is as long as that).
    const QString tail =
        QStringLiteral(".") + QString(FileOps::kUniqueNameLength, u'x') + QStringLiteral(".tmp");
    const QString prefix = FileSystem::FitName(QStringLiteral(".") + info.fileName(), tail);
    m_path = FileOps::createUnique(info.absolutePath(), prefix.left(prefix.size() - tail.size() + 1),
                                   QStringLiteral(".tmp"), &m_error, &m_record);
}

TempBeside::~TempBeside()
{
    if (!m_path.isEmpty() && !m_committed) QFile::remove(m_path);
}

bool TempBeside::created(QString* error) const
{
    if (!m_path.isEmpty()) return true;
    return failBeside(error, QStringLiteral("Cannot create a temporary file beside %1: %2")
                                 .arg(m_target, QString::fromLocal8Bit(std::strerror(m_error))));
}

bool TempBeside::commit(QString* error)
{
    // The new content reaches the disk before the rename makes it the target.
    // A disk that is full (or fails) says so at the sync: the target then stays as it was.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int err = errno;
        if (fd >= 0) ::close(fd);
        return failBeside(error, QStringLiteral("Cannot write %1: %2")
                                     .arg(m_path, QString::fromLocal8Bit(std::strerror(err))));
    }
    ::close(fd);
    const QFileInfo old(m_target);
    if (old.exists()) QFile::setPermissions(m_path, old.permissions());
    if (std::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(m_target).constData()) != 0)
        return failBeside(error, QStringLiteral("Cannot replace %1: %2")
                                     .arg(m_target, QString::fromLocal8Bit(std::strerror(errno))));
    m_committed = true;
    return true;
}
