/*
 * Checks the standard folder lookups, the write permission test and the computer and user names
 * against the real system. The XDG expectations rest on the root folder that TestEnv supplies, and
 * the permission tests work in a temporary folder per test. HasWritePermissions reports twice, by
 * its result and by a line in Debug_Code::lines(), so several tests read the last logged line
 * after the call.
 */
#include "foundation/Debug_Code.h"
#include "foundation/Network_Code.h"
#include "foundation/SystemFolders_Class.h"
#include "support/LoggedTest.h"
#include "support/TempFolder.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
class SystemFolders : public LoggedTest
{
protected:
    TempFolder tmp;
    SystemFolders_Class folders;
};
} // namespace

TEST_F(SystemFolders, SpecialFoldersFollowTheXdgFolders)
{
    EXPECT_EQ(folders.CommonApplicationData(), TestEnv::root() + QStringLiteral("/data"));
    EXPECT_EQ(folders.UserApplicationData(), TestEnv::root() + QStringLiteral("/config"));
}

TEST_F(SystemFolders, MissingFoldersAreReportedOnlyWhenAsked)
{
    // Without any setting the path is returned even if no such folder exists.
    const QString docs = folders.UserMyDocuments();
    ASSERT_FALSE(docs.isEmpty());
    // The switch makes a difference only for a folder that is missing, so there is nothing to
    // check when it exists.
    if (QDir(docs).exists()) GTEST_SKIP() << "documents folder exists here";
    folders.setReturnNonExistantPaths(false);
    EXPECT_EQ(folders.UserMyDocuments(), QString());
}

TEST_F(SystemFolders, WritableFolderPassesAndLeavesNoProbe)
{
    EXPECT_TRUE(folders.HasWritePermissions(tmp.path()));
    // The permission test writes a probe file to find out; it must be gone again afterwards.
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files).isEmpty());
    ASSERT_FALSE(Debug_Code::lines().empty());
    EXPECT_EQ(Debug_Code::lines().back().text, QStringLiteral("Has modify permissions on ") + tmp.path());
}

TEST_F(SystemFolders, LeftOverProbesAreSkippedAndKept)
{
    // These names are ones the probe itself could use. It has to move on to a free name and must
    // neither overwrite nor delete what it finds.
    tmp.write(QStringLiteral("~etf00"), "a");
    tmp.write(QStringLiteral("~etf001"), "b");
    EXPECT_TRUE(folders.HasWritePermissions(tmp.path()));
    QStringList left = QDir(tmp.path()).entryList(QDir::Files);
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral("~etf00"), QStringLiteral("~etf001")}));
}

TEST_F(SystemFolders, MissingFolderIsFalseWithoutLogging)
{
    EXPECT_FALSE(folders.HasWritePermissions(tmp.file(QStringLiteral("nope"))));
    EXPECT_TRUE(Debug_Code::lines().empty());
}

TEST_F(SystemFolders, ReadOnlyFolderIsFalse)
{
    const QString ro = tmp.file(QStringLiteral("ro"));
    QDir().mkpath(ro);
    // Root ignores permission bits; the immutable attribute stops root too.
    const bool root = geteuid() == 0;
    if (root) {
        // Setting the attribute can fail, for example on a file system without support for it, and
        // then the case cannot be set up.
        if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), ro}) != 0)
            GTEST_SKIP() << "cannot make a folder read-only for root here";
    } else {
        QFile::setPermissions(ro, QFile::ReadOwner | QFile::ExeOwner);
    }
    // The result is kept and checked later, because the folder must be made writable again first
    // or the temporary folder could not be cleaned up.
    const bool writable = folders.HasWritePermissions(ro);
    if (root)
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), ro});
    else
        QFile::setPermissions(ro, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(writable);
    EXPECT_EQ(Debug_Code::lines().back().text, QStringLiteral("Does not have write permissions on ") + ro);
    EXPECT_EQ(Debug_Code::lines().back().level, 4);
}

TEST(NetworkCode, NamesComeFromTheSystem)
{
    EXPECT_FALSE(Network_Code::GetThisComputerName().isEmpty());
    EXPECT_FALSE(Network_Code::GetLoggedOnUserName().isEmpty());
}
