// A settings file that another program rewrites in place, to the same size, in a way
// that leaves the file's modification time as it was: the next read must see the new
// contents, and the next write must keep them.

#include "platform/ini/ProfileFile.h"
#include "support/StateWait.h"
#include "support/TempFolder.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QByteArray kBefore("[Shared]\r\nDensity=300\r\n");
const QByteArray kAfter("[Shared]\r\nDensity=400\r\n"); // the same size

struct ReloadTimes
{
    timespec mtime{};
    timespec ctime{};
};

ReloadTimes reloadTimesOf(const QString& path)
{
    struct stat st
    {
    };
    ::stat(QFile::encodeName(path).constData(), &st);
    return {st.st_mtim, st.st_ctim};
}

bool reloadSameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

class ReloadProfileFileTest : public ::testing::Test
{
protected:
    void SetUp() override { ProfileFile::DropCache(); }
    void TearDown() override
    {
        dropMapping();
        ProfileFile::DropCache();
    }
    void dropMapping()
    {
        if (m_map) ::munmap(m_map, static_cast<size_t>(kBefore.size()));
        if (m_fd >= 0) ::close(m_fd);
        m_map = nullptr;
        m_fd = -1;
    }
    QString cfg() const { return tmp.file(QStringLiteral("Velmora.cfg")); }
    QString density() const
    {
        return ProfileFile::ReadString(cfg(), QStringLiteral("Shared"), QStringLiteral("Density"), QString());
    }
    // The value reads give once they have caught up with the file (a read may still give
    // the value of a moment ago), or the stale value when they never do.
    QString densityBy(const QString& expected) const
    {
        QElapsedTimer waited;
        waited.start();
        QString value = density();
        while (value != expected && waited.elapsed() < kStateWaitMs) {
            QThread::msleep(20);
            value = density();
        }
        return value;
    }

public:
    // Another program copies a file over ours in place and keeps the modification time
    // the old file had (as copies that keep times do).
    void prepareCopyKeepingTime()
    {
        tmp.write(QStringLiteral("Velmora.cfg"), kBefore);
        const timespec old[2] = {{1577880000, 0}, {1577880000, 0}}; // an old, settled time
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(cfg()).constData(), old, 0), 0);
    }
    void copyKeepingTime()
    {
        const timespec kept[2] = {{0, UTIME_OMIT}, reloadTimesOf(cfg()).mtime};
        tmp.write(QStringLiteral("Velmora.cfg"), kAfter);
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(cfg()).constData(), kept, 0), 0);
    }

    // Another program holds the file mapped and changes it within one step of the file
    // system's clock: the second change leaves both times as the first one set them,
    // as two writes within the same second do on a file server that keeps whole seconds.
    void prepareWriteWithinOneTimeStep()
    {
        tmp.write(QStringLiteral("Velmora.cfg"), kBefore);
        m_fd = ::open(QFile::encodeName(cfg()).constData(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(m_fd, 0);
        void* map =
            ::mmap(nullptr, static_cast<size_t>(kBefore.size()), PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
        ASSERT_NE(map, MAP_FAILED);
        m_map = static_cast<char*>(map);
        m_map[0] = '['; // the first change through the mapping sets the times
        m_times = reloadTimesOf(cfg());
    }
    void writeWithinOneTimeStep()
    {
        m_map[kBefore.indexOf("300")] = '4';
        const ReloadTimes after = reloadTimesOf(cfg());
        if (!reloadSameTime(after.mtime, m_times.mtime) || !reloadSameTime(after.ctime, m_times.ctime))
            GTEST_SKIP() << "this file system dated the second change anew";
        ASSERT_EQ(TempFolder::read(cfg()), kAfter);
    }

protected:
    TempFolder tmp;
    int m_fd = -1;
    char* m_map = nullptr;
    ReloadTimes m_times;
};

struct ReloadCase
{
    const char* name;
    void (ReloadProfileFileTest::*prepare)();
    void (ReloadProfileFileTest::*change)();
};

const ReloadCase kReloadCases[] = {
    {"a copy that keeps the old time", &ReloadProfileFileTest::prepareCopyKeepingTime,
     &ReloadProfileFileTest::copyKeepingTime},
    {"a second write within one time step", &ReloadProfileFileTest::prepareWriteWithinOneTimeStep,
     &ReloadProfileFileTest::writeWithinOneTimeStep},
};
} // namespace

TEST_F(ReloadProfileFileTest, AChangeThatKeepsSizeAndTimeIsReadAgain)
{
    for (const ReloadCase& c : kReloadCases) {
        SCOPED_TRACE(c.name);
        ProfileFile::DropCache();
        (this->*c.prepare)();
        ASSERT_EQ(density(), QStringLiteral("300"));
        (this->*c.change)();
        if (IsSkipped()) return;
        EXPECT_EQ(densityBy(QStringLiteral("400")), QStringLiteral("400"));
        dropMapping();
    }
}

TEST_F(ReloadProfileFileTest, AWriteAfterSuchAChangeKeepsIt)
{
    for (const ReloadCase& c : kReloadCases) {
        SCOPED_TRACE(c.name);
        ProfileFile::DropCache();
        (this->*c.prepare)();
        ASSERT_EQ(density(), QStringLiteral("300"));
        (this->*c.change)();
        if (IsSkipped()) return;
        // Our own key, written after the other program's change, goes on top of it.
        ASSERT_TRUE(ProfileFile::WriteString(cfg(), QStringLiteral("Mine"), QStringLiteral("k"),
                                             QStringLiteral("1")));
        EXPECT_EQ(TempFolder::read(cfg()), kAfter + "\r\n[Mine]\r\nk=1\r\n");
        dropMapping();
    }
}
