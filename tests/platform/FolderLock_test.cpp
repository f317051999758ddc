// The lock file of a folder in use: held against other processes and other lock
// objects, released when its holder ends, and decided by its content where the file
// system takes no locks.
#include "platform/system/FileLocks.h"
#include "platform/system/SystemInfo.h"
#include "support/LockingChild.h"
#include "support/TempFolder.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using FileLocks::FolderLock;
using State = FolderLock::State;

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
