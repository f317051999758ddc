/*
 * Sets up file conditions that a single process cannot easily produce for itself: locks held
 * elsewhere, a file that keeps growing and a file that cannot be deleted. The two process classes
 * fork a child and keep the write end of a pipe; closing that end is the child's signal to stop. A
 * child also inherits the pipe ends of helpers already alive, so helpers that overlap have to be
 * destroyed in reverse order of creation, as local variables are. The remaining functions read and
 * set file times.
 */
#include "FileTestHelpers.h"
#include "support/StateWait.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// ---- LoggedTest

// ---- child processes. After fork() the child only makes plain system calls.

namespace {
// Returns 0 when the lock was obtained. The requests do not wait, so a conflict gives -1 at once
// instead of hanging the test.
int lockIn(int fd, LockingProcess::Kind kind)
{
    switch (kind) {
    case LockingProcess::FlockExclusive:
        return ::flock(fd, LOCK_EX | LOCK_NB);
    case LockingProcess::FlockShared:
        return ::flock(fd, LOCK_SH | LOCK_NB);
    case LockingProcess::RecordWrite:
    case LockingProcess::RecordRead: {
        // Start and length stay zero, which makes the record lock cover the whole file, however
        // far it grows.
        struct flock fl
        {
        };
        fl.l_type = kind == LockingProcess::RecordWrite ? F_WRLCK : F_RDLCK;
        fl.l_whence = SEEK_SET;
        return ::fcntl(fd, F_SETLK, &fl);
    }
    }
    return -1;
}

void closeBoth(int p[2])
{
    ::close(p[0]);
    ::close(p[1]);
}
} // namespace

LockingProcess::LockingProcess(const QString& path, Kind kind)
{
    // Encoded before the fork, because the child must not allocate memory.
    const QByteArray name = QFile::encodeName(path);
    // The child reports its result through ready and then waits on release. If a pipe cannot be
    // made, m_pid stays -1 and holding() is false.
    int ready[2], release[2];
    if (::pipe(ready) != 0) return;
    if (::pipe(release) != 0) {
        closeBoth(ready);
        return;
    }
    m_pid = ::fork();
    if (m_pid == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        // Opened for reading and writing, since a write record lock needs the one and a read
        // record lock the other.
        const int fd = ::open(name.constData(), O_RDWR);
        const char ok = (fd >= 0 && lockIn(fd, kind) == 0) ? 1 : 0;
        (void)!::write(ready[1], &ok, 1);
        char c;
        (void)!::read(release[0], &c, 1); // returns when the parent closes its end
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    m_release = release[1];
    char ok = 0;
    // A child that dies before reporting closes its end, so the read returns 0 and the lock counts
    // as not held.
    m_holding = m_pid > 0 && ::read(ready[0], &ok, 1) == 1 && ok == 1;
    ::close(ready[0]);
}

LockingProcess::~LockingProcess()
{
    // The pipe must be closed before the wait, or both processes would wait for each other. Once
    // waitpid returns, the child and its locks are gone.
    if (m_release >= 0) ::close(m_release);
    if (m_pid > 0) ::waitpid(m_pid, nullptr, 0);
}

WritingProcess::WritingProcess(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat before
    {
    };
    if (::stat(name.constData(), &before) != 0) return;
    int release[2];
    if (::pipe(release) != 0) return;
    m_pid = ::fork();
    if (m_pid == 0) {
        ::close(release[1]);
        const int fd = ::open(name.constData(), O_WRONLY | O_APPEND);
        struct pollfd p
        {
            release[0], POLLIN, 0
        };
        // A timeout of 5 ms returns 0 and leads to one more byte. When the parent closes its end,
        // poll reports the hang-up and the loop ends.
        while (fd >= 0 && ::poll(&p, 1, 5) == 0)
            (void)!::write(fd, "x", 1);
        ::_exit(0);
    }
    ::close(release[0]);
    m_release = release[1];
    // The writer is at work once its first byte is in: a forked process may wait a while
    // for a core on a loaded machine.
    const QDeadlineTimer deadline(kStateWaitMs);
    struct stat now = before;
    // Also stops when the deadline passes or the file can no longer be examined, so a writer that
    // never starts cannot block the test.
    while (::stat(name.constData(), &now) == 0 && now.st_size == before.st_size && !deadline.hasExpired())
        ::usleep(2000);
}

WritingProcess::~WritingProcess()
{
    if (m_release >= 0) ::close(m_release);
    if (m_pid > 0) ::waitpid(m_pid, nullptr, 0);
}

bool anotherProcessCanLock(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // A child has to try, because record locks never conflict within the process that owns them.
    // Its exit releases whatever it obtained.
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(name.constData(), O_RDWR);
        const bool ok = fd >= 0 && lockIn(fd, LockingProcess::FlockExclusive) == 0 &&
                        lockIn(fd, LockingProcess::RecordWrite) == 0;
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// ---- UndeletableFile

namespace {
bool setImmutable(const QString& path, bool on, QString* reason)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0) {
        *reason = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        // The flags were read first so that the file's other attributes survive the change.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (!ok) *reason = QStringLiteral("immutable attribute: ") + QString::fromLocal8Bit(strerror(errno));
    ::close(fd);
    return ok;
}

QString parentOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}
} // namespace

UndeletableFile::UndeletableFile(const QString& path) : m_path(path)
{
    if (::geteuid() == 0) {
        m_immutable = setImmutable(path, true, &m_reason);
        m_active = m_immutable;
    } else {
        // Deleting a file needs write permission on its folder, not on the file, so the parent is
        // what gets changed.
        m_active = ::chmod(QFile::encodeName(parentOf(path)).constData(), 0555) == 0;
        if (!m_active) m_reason = QString::fromLocal8Bit(strerror(errno));
    }
}

UndeletableFile::~UndeletableFile()
{
    QString ignored;
    // m_immutable tells which of the two measures to undo; if neither took effect, nothing is
    // touched.
    if (m_immutable)
        setImmutable(m_path, false, &ignored);
    else if (m_active)
        ::chmod(QFile::encodeName(parentOf(m_path)).constData(), 0755);
}

// ---- times

void setModificationTime(const QString& path, const QDateTime& when)
{
    QFile f(path);
    // A failed assertion leaves only this function, so the calling test carries on with the old
    // file time.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

void setAccessTime(const QString& path, const QDateTime& when)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileAccessTime));
}

QDateTime modificationTime(const QString& path)
{
    return QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
}

QDateTime accessTime(const QString& path)
{
    return QFileInfo(path).fileTime(QFileDevice::FileAccessTime);
}

QDateTime localDate(int y, int m, int d, int h, int min, int s)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}
