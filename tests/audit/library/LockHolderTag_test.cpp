// The holder tag of a batch lock names the computer the same way in every copy of the
// program there, whatever the length of the copy's own mark (its process id and start): a
// lock a crashed copy left is the computer's again, for names of every length up to the
// longest a computer can have.

#include "audit/library/BatchHolderTag.h"
#include "audit/library/DocsGlobals.h"
#include "platform/system/SystemInfo.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

const QString kLongestName =
    QStringLiteral("SCAN-STATION-OF-THE-NORTH-WING-SECOND-FLOOR-BESIDE-THE-GOODS-LIFTS-0123456789").left(64);

class BatchHolderTagNames : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        // A copy that crashed: a real process, killed.
        QProcess child;
        child.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
        ASSERT_TRUE(child.waitForStarted());
        deadPid = child.processId();
        deadStart = SystemInfo::processStartMark(deadPid);
        ASSERT_FALSE(deadStart.isEmpty());
        child.kill();
        ASSERT_TRUE(child.waitForFinished());
        ASSERT_FALSE(SystemInfo::processRuns(deadPid));
        Docs().Workstation = kLongestName.left(GetParam());
    }
    void TearDown() override { Docs().Workstation.clear(); }

    qint64 deadPid = 0;
    QString deadStart;
};

TEST_P(BatchHolderTagNames, ALockACrashedCopyLeftIsThisComputersWhateverItsMark)
{
    const QString computer = Docs().Workstation;
    const QString pid = QString::number(deadPid);
    // Marks of every length a copy can have: its start as read, the shortest and the longest.
    const QStringList marks = {u'#' + pid + u'.' + deadStart, u'#' + pid + QStringLiteral(".1"),
                               u'#' + pid + QStringLiteral(".999999999999")};
    for (const QString& mark : marks) {
        SCOPED_TRACE(mark.toStdString());
        const QString tag = BatchHolderTag::Make(computer, mark);
        EXPECT_LE(tag.size(), BatchHolderTag::kColumnSize);
        EXPECT_TRUE(tag.endsWith(mark));
        EXPECT_EQ(BatchHolderTag::Computer(tag), BatchHolderTag::ThisComputer());
        EXPECT_TRUE(BatchHolderTag::AtThisComputer(tag));
        EXPECT_TRUE(BatchHolderTag::LeftAtThisComputer(tag));
    }
    // This copy's own lock names the same computer and is not left: the copy runs.
    const QString here = BatchHolderTag::Here();
    EXPECT_LE(here.size(), BatchHolderTag::kColumnSize);
    EXPECT_EQ(BatchHolderTag::Computer(here), BatchHolderTag::ThisComputer());
    EXPECT_FALSE(BatchHolderTag::LeftAtThisComputer(here));
    // The name is whole when it fits, and the notice says when it does not.
    EXPECT_EQ(BatchHolderTag::ThisComputer(), computer.left(BatchHolderTag::kComputerSize));
    EXPECT_EQ(BatchHolderTag::FitNotice().isEmpty(), computer.size() <= BatchHolderTag::kComputerSize);
    // A lock of the older form naming the computer whole (as an older copy wrote it) is
    // this computer's; one of a computer whose name differs within what the locks hold is not.
    EXPECT_TRUE(BatchHolderTag::LeftAtThisComputer(computer));
    QString other = computer;
    other[0] = other[0] == u'X' ? u'Y' : u'X';
    EXPECT_FALSE(BatchHolderTag::AtThisComputer(BatchHolderTag::Make(other, marks.first())));
    EXPECT_FALSE(BatchHolderTag::LeftAtThisComputer(BatchHolderTag::Make(other, marks.first())));
}

INSTANTIATE_TEST_SUITE_P(Lengths, BatchHolderTagNames,
                         ::testing::Values(1, 20, BatchHolderTag::kComputerSize - 1,
                                           BatchHolderTag::kComputerSize, BatchHolderTag::kComputerSize + 1,
                                           45, 50, 55, 63, 64),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Of" + std::to_string(info.param);
                         });

} // namespace
