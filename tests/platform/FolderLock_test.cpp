// The lock file of a folder in use: held against other processes and other lock
// objects, released when its holder ends, and decided by its content where the file
// system takes no locks.
#include "platform/system/FileLocks.h"
#include "platform/system/SystemInfo.h"
#include "support/TempFolder.h"

#include <QFileInfo>

#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

using FileLocks::FolderLock;
using State = FolderLock::State;

namespace {
// A child process that holds a record lock on the file (with its pid written in it, as
// a holder does) until it is told to end. Only system calls run in the child.
class LockingChild
{
public:
    explicit LockingChild(const QString& path)
    {
        const QByteArray native = QFile::encodeName(path);
        int ready[2], release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            const int fd = ::open(native.constData(), O_RDWR | O_CREAT, 0644);
            struct flock fl
            {
            };
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            char text[32];
            const int len = std::snprintf(text, sizeof text, "%d\n", static_cast<int>(::getpid()));
            const bool ok = fd >= 0 && ::fcntl(fd, F_SETLK, &fl) == 0 && ::ftruncate(fd, 0) == 0 &&
                            ::pwrite(fd, text, static_cast<size_t>(len), 0) == len;
            const char answer = ok ? '1' : '0';
            if (::write(ready[1], &answer, 1) != 1) ::_exit(1);
            char c;
            while (::read(release[0], &c, 1) > 0) {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        m_release = release[1];
        char answer = '0';
        m_locked = ::read(ready[0], &answer, 1) == 1 && answer == '1';
        ::close(ready[0]);
    }
    ~LockingChild() { end(); }
    bool locked() const { return m_locked; }
    qint64 pid() const { return m_pid; }
    // Ends the child and waits for it: its lock goes with it, its pid stays in the file.
    void end()
    {
        if (m_release >= 0) ::close(m_release);
        m_release = -1;
        if (m_pid > 0) ::waitpid(static_cast<pid_t>(m_pid), nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_locked = false;
};
} // namespace

TEST(FolderLock, AnotherProcessHoldsItUntilItEnds)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("Velmora.lock"));
    LockingChild child(path);
    ASSERT_TRUE(child.locked());
    const QString childPid = QString::number(child.pid());

    FolderLock lock(path);
    EXPECT_EQ(lock.tryLock(), State::HeldElsewhere);
    EXPECT_FALSE(lock.isLocked());
    EXPECT_TRUE(lock.lastError().contains(QStringLiteral("process ") + childPid))
        << lock.lastError().toStdString();

    child.end(); // a holder that ends, however it ends, leaves no lock behind
    EXPECT_EQ(lock.tryLock(), State::Held);
    EXPECT_EQ(TempFolder::read(path),
              QByteArray::number(::getpid()) + '\n' + SystemInfo::computerName().toUtf8() + '\n');
    lock.unlock();
    EXPECT_TRUE(QFileInfo::exists(path)) << "the lock file stays";
    EXPECT_EQ(TempFolder::read(path), QByteArray());
}

TEST(FolderLock, TwoHoldersInOneProcessExcludeEachOther)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("Velmora.lock"));
    FolderLock first(path), second(path);
    ASSERT_EQ(first.tryLock(), State::Held);
    EXPECT_EQ(first.tryLock(), State::Held) << "taking it again keeps it";
    EXPECT_EQ(second.tryLock(), State::HeldElsewhere);
    first.unlock();
    EXPECT_EQ(second.tryLock(), State::Held);
}

TEST(FolderLock, AFileThatCannotBeOpenedCannotTell)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("Velmora.lock"));
    ASSERT_TRUE(QDir().mkpath(path)); // a folder where the lock file belongs
    FolderLock lock(path);
    EXPECT_EQ(lock.tryLock(), State::Unknown);
    EXPECT_TRUE(lock.lastError().contains(path));
}

// Without file locks the holder named in the file decides.
TEST(FolderLock, WithoutFileLocksTheNamedHolderDecides)
{
    const QByteArray host = SystemInfo::computerName().toUtf8();
    const QByteArray live = QByteArray::number(::getppid());
    const QByteArray ended = "999999999"; // above any pid the kernel gives
    const struct
    {
        const char* name;
        QByteArray content;
        State state;
    } cases[] = {
        {"empty file", "", State::Held},
        {"live process here", live + '\n' + host + '\n', State::HeldElsewhere},
        {"live process, no host", live + '\n', State::HeldElsewhere},
        {"ended process here", ended + '\n' + host + '\n', State::Held},
        {"process on another computer", live + "\nsome-other-computer.example\n", State::Unknown},
        {"not a process id", "garbage\n", State::Held},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        const QString path = folder.write(QStringLiteral("Velmora.lock"), c.content);
        FolderLock lock(path, false);
        EXPECT_EQ(lock.tryLock(), c.state) << c.name;
        if (c.state == State::Held)
            EXPECT_TRUE(TempFolder::read(path).startsWith(QByteArray::number(::getpid()) + '\n')) << c.name;
        else
            EXPECT_EQ(TempFolder::read(path), c.content) << c.name << ": the holder's content stays";
    }
}
