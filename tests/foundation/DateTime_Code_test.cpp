// File times, creation stamps and files that another process is using.

#include "FileTestHelpers.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/DateTime_Code.h"
#include "support/TempFolder.h"

#include <QElapsedTimer>
#include <QFile>

#include <limits>
#include <sys/xattr.h>

using namespace DateTime_Code;

// ---- isFileInUse

class InUseTest : public LoggedTest
{
protected:
    TempFolder tmp;
};

TEST_F(InUseTest, AMissingFileIsNotInUse)
{
    EXPECT_FALSE(isFileInUse(tmp.file("missing")));
    EXPECT_FALSE(isFileInUse(tmp.path())) << "a folder is no file";
}

TEST_F(InUseTest, AQuietFileIsFreeAndTheTestLeavesNoLockBehind)
{
    const QString file = tmp.write("page.tif", "x");
    EXPECT_FALSE(isFileInUse(file));
    // The question is put from another process because POSIX record locks do not conflict within
    // the process that holds them; a lock left behind by isFileInUse would go unnoticed from here.
    EXPECT_TRUE(anotherProcessCanLock(file));
}

TEST_F(InUseTest, TheTestTakesAboutTheWatchInterval)
{
    const QString file = tmp.write("page.tif", "x");
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(isFileInUse(file));
    // The lower bound shows that the file was really watched for a whole interval and not judged
    // free at first sight.
    EXPECT_GE(clock.elapsed(), kInUseWatchInterval.count());
    // One watch: far less than the recent-write window, whatever the machine's load.
    EXPECT_LT(clock.elapsed(), std::chrono::milliseconds(kRecentWriteWindow).count());
}

class LockKindTest : public InUseTest, public ::testing::WithParamInterface<LockingProcess::Kind>
{
};

TEST_P(LockKindTest, AFileLockedByAnotherProcessIsInUseUntilReleased)
{
    const QString file = tmp.write("page.tif", "x");
    {
        // The inner scope ends the locking process, so that the last check sees the same file with
        // the lock released.
        LockingProcess writer(file, GetParam());
        // Checked first, because a helper that failed to get its lock would otherwise look like a
        // lock that isFileInUse missed.
        ASSERT_TRUE(writer.holding());
        EXPECT_TRUE(isFileInUse(file));
    }
    EXPECT_FALSE(isFileInUse(file));
}

std::string lockKindName(const ::testing::TestParamInfo<LockingProcess::Kind>& info)
{
    // Indexed by the enumerator's value, so the names must stay in the order of
    // LockingProcess::Kind, and a new kind needs its name here. GoogleTest accepts only letters,
    // digits and underscores in them.
    static const char* const names[] = {"FlockExclusive", "FlockShared", "RecordWrite", "RecordRead"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Kinds, LockKindTest,
                         ::testing::Values(LockingProcess::FlockExclusive, LockingProcess::FlockShared,
                                           LockingProcess::RecordWrite, LockingProcess::RecordRead),
                         lockKindName);

TEST_F(InUseTest, AFileThatIsStillGrowingIsInUse)
{
    // The file starts empty and is written by another process during the check. Once that process
    // has gone, the file must count as free although it was written only moments before: a recent
    // write alone is not use.
    const QString file = tmp.write("page.tif", "");
    {
        WritingProcess writer(file);
        EXPECT_TRUE(isFileInUse(file));
    }
    EXPECT_FALSE(isFileInUse(file));
}

TEST_F(InUseTest, AnyFileInUseStopsAtTheFirstFileInUse)
{
    const QString free = tmp.write("free", "x");
    const QString busy = tmp.write("busy", "x");
    LockingProcess writer(busy, LockingProcess::FlockExclusive);
    ASSERT_TRUE(writer.holding());

    // The busy file stands last, so neither the free file nor the missing one before it may end
    // the search. A missing file counts as not in use, and an empty list has nothing in use.
    EXPECT_TRUE(AnyFileInUse({free, tmp.file("missing"), busy}));
    EXPECT_FALSE(AnyFileInUse({free, tmp.file("missing")}));
    EXPECT_FALSE(AnyFileInUse({}));
}

// ---- creation dates

class CreationDateTest : public LoggedTest
{
protected:
    TempFolder tmp;
};

TEST_F(CreationDateTest, AStampedCreationTimeKeepsTheOtherTimes)
{
    const QString file = tmp.write("page.tif", "x");
    // Both times are set before the stamp, since the test is whether stamping changes them. The
    // three dates differ in each part, so a mixed-up time cannot pass unnoticed.
    setModificationTime(file, localDate(2010, 3, 4, 5, 6, 7));
    setAccessTime(file, localDate(2011, 1, 2, 3, 4, 5));

    // The 600 milliseconds are there to be dropped: the stamp keeps whole seconds.
    ASSERT_TRUE(SetFileCreationDateTime(file, localDate(2005, 7, 8, 9, 10, 11).addMSecs(600)));

    EXPECT_EQ(GetFileCreationDateTime(file), localDate(2005, 7, 8, 9, 10, 11)) << "whole seconds";
    // The stamp of 2005 is earlier than the write time of 2010, so the general function returns it
    // as well.
    EXPECT_EQ(Common_Functions::GetFileCreationDate(file), localDate(2005, 7, 8, 9, 10, 11));
    EXPECT_EQ(modificationTime(file), localDate(2010, 3, 4, 5, 6, 7));
    EXPECT_EQ(accessTime(file), localDate(2011, 1, 2, 3, 4, 5));
    EXPECT_TRUE(logged().isEmpty());
}

TEST_F(CreationDateTest, TheStampIsPlainSecondsSinceTheEpoch)
{
    const QString file = tmp.write("page.tif", "x");
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1104580800);
    ASSERT_TRUE(SetFileCreationDateTime(file, when));
    char buf[64] = {};
    const ssize_t n =
        ::getxattr(QFile::encodeName(file).constData(), "user.velmora.created", buf, sizeof buf);
    // getxattr returns the length and adds no terminator, or returns -1 on failure. The max turns
    // that -1 into an empty value, because QByteArray takes a negative size as a request to
    // measure the text itself.
    EXPECT_EQ(QByteArray(buf, std::max<ssize_t>(n, 0)), "1104580800");
}

TEST_F(CreationDateTest, StampingAMissingFileFails)
{
    const QString missing = tmp.file("missing");
    EXPECT_FALSE(SetFileCreationDateTime(missing, localDate(2005, 1, 1)));
    EXPECT_EQ(GetFileCreationDateTime(missing), FailedDate());
    // Each function logs its own failure under its own name, besides returning false or
    // FailedDate().
    EXPECT_EQ(logged(), QStringList({"1|DateTime_Code.SetFileCreationDateTime: Failed get file " + missing,
                                     "1|DateTime_Code.GetFileCreationDateTime: Failed get file " + missing}));
}

TEST_F(CreationDateTest, AFileSystemWithoutUserAttributesRefusesTheStamp)
{
    // procfs keeps no extended attributes.
    const QString file = QStringLiteral("/proc/self/status");
    // This file exists, so the call gets past the check for a missing file and fails only at
    // storing the stamp, which is why the logged text differs from that of a missing file.
    EXPECT_FALSE(SetFileCreationDateTime(file, localDate(2005, 1, 1)));
    EXPECT_EQ(logged(),
              QStringList({"1|DateTime_Code.SetFileCreationDateTime: Failed to set file time on " + file}));
}

struct EarliestCase
{
    // Also used as the test's name by the suite below, so it must be unique and hold only letters,
    // digits and underscores.
    const char* what;
    QDateTime stamp;
    QDateTime modified;
    QDateTime expected;
};

// Names the case in test output.
void PrintTo(const EarliestCase& c, std::ostream* os)
{
    *os << c.what;
}

class GetFileCreationDateTest : public CreationDateTest, public ::testing::WithParamInterface<EarliestCase>
{
};

TEST_P(GetFileCreationDateTest, TakesTheEarliestBelievableTime)
{
    const EarliestCase& c = GetParam();
    const QString file = tmp.write("f", "x");
    ASSERT_TRUE(SetFileCreationDateTime(file, c.stamp));
    setModificationTime(file, c.modified);
    EXPECT_EQ(Common_Functions::GetFileCreationDate(file), c.expected);
}

// One rule explains the cases: take the earlier of the two times, but if that lies before 1980,
// take the later one. A stamp one second before 1980 gives way to 2005, while 1 January 1980
// itself is accepted. With 1975 and 1979 both are too early, and the later, 1979, is still
// returned.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetFileCreationDateTest,
    ::testing::Values(
        EarliestCase{"created_earlier", localDate(2001, 1, 1), localDate(2005, 1, 1), localDate(2001, 1, 1)},
        EarliestCase{"written_earlier", localDate(2010, 1, 1), localDate(2005, 1, 1), localDate(2005, 1, 1)},
        EarliestCase{"created_1979", localDate(1979, 12, 31, 23, 59, 59), localDate(2005, 1, 1),
                     localDate(2005, 1, 1)},
        EarliestCase{"written_1979", localDate(2005, 1, 1), localDate(1979, 6, 1), localDate(2005, 1, 1)},
        EarliestCase{"created_1980", localDate(1980, 1, 1), localDate(2005, 1, 1), localDate(1980, 1, 1)},
        EarliestCase{"both_before_1980", localDate(1975, 1, 1), localDate(1979, 1, 1),
                     localDate(1979, 1, 1)}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(CreationDateTest, AFileWrittenLongAgoGivesItsWriteTime)
{
    // Created just now, last written in 2005: the birth time is the later one.
    const QString file = tmp.write("f", "x");
    setModificationTime(file, localDate(2005, 5, 5, 5, 5, 5));
    EXPECT_EQ(Common_Functions::GetFileCreationDate(file), localDate(2005, 5, 5, 5, 5, 5));
}

TEST_F(CreationDateTest, ABirthTimeBefore1980GivesWayToTheWriteTime)
{
    // Written in 1979: the later time, the birth time of today, is taken instead.
    const QString file = tmp.write("f", "x");
    // Two seconds of slack allow for a birth time that is kept more coarsely than the current
    // time.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    setModificationTime(file, localDate(1979, 1, 1));
    const QDateTime got = Common_Functions::GetFileCreationDate(file);
    if (got == localDate(1979, 1, 1)) GTEST_SKIP() << "this file system keeps no birth time";
    EXPECT_GE(got, before);
}

TEST_F(CreationDateTest, AMissingFileGives1900AndLogs)
{
    // The date of 1900 stands for "no date" here, so a caller must not take it for a real one. The
    // number at the end of the logged text is the error number.
    EXPECT_EQ(Common_Functions::GetFileCreationDate(tmp.file("missing")), localDate(1900, 1, 1));
    EXPECT_EQ(logged(), QStringList({"1|Common_Functions.GetFileCreationDate: File not found: 53"}));
}

// ---- SortFilesByDate

TEST_F(CreationDateTest, SortFilesByDateOrdersByCreationThenByName)
{
    const QString a = tmp.write("a", "x"), b = tmp.write("b", "x"), c = tmp.write("c", "x"),
                  d = tmp.write("d", "x");
    // Two files share a date, which leaves their order to the name.
    const std::pair<QString, QDateTime> dates[] = {{a, localDate(2003, 1, 1)},
                                                   {b, localDate(2001, 1, 1)},
                                                   {c, localDate(2003, 1, 1)},
                                                   {d, localDate(2002, 1, 1)}};
    for (const auto& [file, date] : dates)
        ASSERT_TRUE(SetFileCreationDateTime(file, date));

    const QStringList given{a, b, c, d};
    EXPECT_EQ(SortFilesByDate(given, true), QStringList({b, d, a, c}));
    // Here c is given before a, yet a comes first in the result: ties are settled by name and not
    // by the order given.
    EXPECT_EQ(SortFilesByDate({c, b, a, d}, true), QStringList({b, d, a, c}));
    // Descending order is not the ascending list reversed, which would be c, a, d, b: files of the
    // same date stay in ascending order of name.
    EXPECT_EQ(SortFilesByDate(given, false), QStringList({a, c, d, b}));
    EXPECT_EQ(SortFilesByDate({c, d, b, a}, false), QStringList({a, c, d, b}));
    EXPECT_EQ(given, QStringList({a, b, c, d}));
    EXPECT_TRUE(SortFilesByDate({}, true).isEmpty());
}

// ---- file time conversions

TEST(FileTimeTest, TheEpochIsTheKnownFileTime)
{
    // A file time counts units of 100 nanoseconds from 1 January 1601. The 11,644,473,600 seconds
    // from then to 1970, times 10,000,000, give this number.
    EXPECT_EQ(DateToFileTime(QDateTime::fromSecsSinceEpoch(0)), 116444736000000000LL);
    EXPECT_EQ(GetLocalFileDateTime(116444736000000000LL), QDateTime::fromSecsSinceEpoch(0));
}

TEST(FileTimeTest, ConversionsKeepWholeSeconds)
{
    const QDateTime when = localDate(2024, 2, 29, 13, 14, 15).addMSecs(999);
    const FileTime ft = DateToFileTime(when);
    // There are 10,000,000 units in a second, so a remainder of 0 shows that the 999 milliseconds
    // were dropped.
    EXPECT_EQ(ft % 10000000, 0);
    EXPECT_EQ(GetLocalFileDateTime(ft), localDate(2024, 2, 29, 13, 14, 15));
    // One unit short of the next second still gives the same second: the conversion cuts off and
    // does not round.
    EXPECT_EQ(GetLocalFileDateTime(ft + 9999999), localDate(2024, 2, 29, 13, 14, 15));
}

class FileTimeFailureTest : public LoggedTest
{
};

TEST_F(FileTimeFailureTest, DatesOutsideTheFileTimeRangeFail)
{
    // The last day of 1600 lies just before the first file time, and an invalid date has no time
    // at all; both give 0.
    EXPECT_EQ(DateToFileTime(localDate(1600, 12, 31)), 0);
    EXPECT_EQ(DateToFileTime(QDateTime()), 0);
    EXPECT_EQ(GetLocalFileDateTime(-1), FailedDate());
    EXPECT_EQ(GetLocalFileDateTime(std::numeric_limits<FileTime>::max()), FailedDate());
    // The four failing calls log in order. The last two fail at different steps: -1 is refused as
    // a file time, while the largest value passes that step and fails on conversion to a calendar
    // date.
    EXPECT_EQ(
        logged(),
        QStringList(
            {"1|DateTime_Code.DateToFileTime: Failed to convert system time to local file time",
             "1|DateTime_Code.DateToFileTime: Failed to convert system time to local file time",
             "1|DateTime_Code.GetLocalFileDateTime: Failed to convert file time to local file time",
             "1|DateTime_Code.GetLocalFileDateTime: Failed to convert local file time to system time"}));
}
