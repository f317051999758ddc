// The copies of FileOps into a delivery folder, an archive or an error folder leave no
// temporary file behind, however they end: on a file system that makes files without a name
// (a tmpfs) nothing has a name until the copy is whole; where nameless files are refused
// (the seam stands in for such a network file system) the hidden temporary file is recorded
// while it exists, and a process killed in the middle of the copy leaves a record by which
// the next start removes it.

#include "platform/system/FileOps.h"
#include "platform/system/SystemInfo.h"
#include "support/SmallFileSystem.h"
#include "support/StepChild.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

enum class Way { ToNew, Over };

struct TemporariesCase
{
    const char* name;
    bool nameless; // the file system makes nameless files
    Way way;
    bool targetThere; // a file of the target's name is there before the copy
};

const TemporariesCase kTemporariesCases[] = {
    {"NamelessToNew", true, Way::ToNew, false},
    {"NamelessToNewRefusesAFileThere", true, Way::ToNew, true},
    {"NamelessOver", true, Way::Over, false},
    {"NamelessOverReplaces", true, Way::Over, true},
    {"NamedToNew", false, Way::ToNew, false},
    {"NamedToNewRefusesAFileThere", false, Way::ToNew, true},
    {"NamedOver", false, Way::Over, false},
    {"NamedOverReplaces", false, Way::Over, true},
};

// Every file in folder, hidden ones too.
QStringList allFiles(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QStringList temporaries(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral(".~*.tmp")}, QDir::Files | QDir::Hidden);
}

class FileOpsTemporaries : public ::testing::TestWithParam<TemporariesCase>
{
protected:
    void TearDown() override
    {
        FileOps::setNamelessFilesAllowed(true);
        FileOps::setTemporaryRecordFolder(QString());
    }
};

TEST_P(FileOpsTemporaries, ACopyLeavesOnlyItsTargetAndRecordsANamedTemporaryWhileItExists)
{
    const TemporariesCase& c = GetParam();
    TempFolder work;
    // A tmpfs of its own: a file system that makes nameless files.
    SmallFileSystem disk(work.file(QStringLiteral("disk")), 8192);
    if (!disk.mounted()) GTEST_SKIP() << disk.failure().toStdString();
    const QString folder = disk.path() + QStringLiteral("/out");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString records = work.file(QStringLiteral("records"));
    FileOps::setTemporaryRecordFolder(records);
    FileOps::setNamelessFilesAllowed(c.nameless);

    QByteArray bytes(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 31 % 251);
    const QString source = work.write(QStringLiteral("D001.tif"), bytes);
    ASSERT_TRUE(QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QString target = folder + QStringLiteral("/D001.tif");
    if (c.targetThere) work.write(QStringLiteral("disk/out/D001.tif"), "an earlier delivery");

    // Just before it takes its name, the whole copy is in the folder only as a nameless file
    // or as a hidden temporary file that its record names.
    QStringList tempsThen, recordsThen;
    QByteArray recorded;
    const auto beforeIn = [&] {
        tempsThen = temporaries(folder);
        recordsThen = allFiles(records);
        if (!recordsThen.isEmpty()) recorded = TempFolder::read(records + u'/' + recordsThen.first());
    };
    const int result = c.way == Way::ToNew ? FileOps::copyToNew(source, target, beforeIn)
                                           : FileOps::copyOver(source, target, beforeIn);
    if (c.way == Way::ToNew && c.targetThere) {
        EXPECT_EQ(result, EEXIST);
        EXPECT_EQ(TempFolder::read(target), QByteArray("an earlier delivery"));
    } else {
        ASSERT_EQ(result, 0) << std::strerror(result);
        EXPECT_EQ(TempFolder::read(target), bytes);
        EXPECT_EQ(QFileInfo(target).permissions(), QFileInfo(source).permissions());
    }
    if (c.nameless) {
        EXPECT_TRUE(tempsThen.isEmpty()) << tempsThen.join(u'|').toStdString();
        EXPECT_TRUE(recordsThen.isEmpty()) << recordsThen.join(u'|').toStdString();
    } else {
        ASSERT_EQ(tempsThen.size(), 1);
        ASSERT_EQ(recordsThen.size(), 1);
        EXPECT_TRUE(recorded.endsWith(QFile::encodeName(folder + u'/' + tempsThen.first())))
            << recorded.toStdString();
    }
    // Afterwards: the target alone, and no record.
    EXPECT_EQ(allFiles(folder), QStringList{QStringLiteral("D001.tif")});
    EXPECT_TRUE(allFiles(records).isEmpty()) << allFiles(records).join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Copies, FileOpsTemporaries, ::testing::ValuesIn(kTemporariesCases),
                         [](const ::testing::TestParamInfo<TemporariesCase>& info) { return info.param.name; });

// A copy failing part way (a full disk) leaves neither a part of the target nor a temporary.
TEST(FileOpsTemporariesFull, ACopyOntoAFullDiskLeavesNothing)
{
    for (const bool nameless : {true, false}) {
        TempFolder work;
        SmallFileSystem disk(work.file(QStringLiteral("disk")), 256);
        if (!disk.mounted()) GTEST_SKIP() << disk.failure().toStdString();
        FileOps::setNamelessFilesAllowed(nameless);
        FileOps::setTemporaryRecordFolder(work.file(QStringLiteral("records")));
        const QString source = work.write(QStringLiteral("big.tif"), QByteArray(1024 * 1024, 'x'));
        EXPECT_EQ(FileOps::copyToNew(source, disk.path() + QStringLiteral("/big.tif")), ENOSPC) << nameless;
        EXPECT_EQ(FileOps::copyOver(source, disk.path() + QStringLiteral("/big.tif")), ENOSPC) << nameless;
        EXPECT_TRUE(allFiles(disk.path()).isEmpty()) << allFiles(disk.path()).join(u'|').toStdString();
        EXPECT_TRUE(allFiles(work.file(QStringLiteral("records"))).isEmpty());
        FileOps::setNamelessFilesAllowed(true);
        FileOps::setTemporaryRecordFolder(QString());
    }
}

// The child: copies the file "source" of the given folder into its "out" folder, and holds
// once the copy is whole, just before it takes its name, until it is killed. "named" in the
// folder: the file system is one that makes no nameless files.
TEST(FileOpsKillChild, CopiesAndHoldsBeforeTheName)
{
    const QString folder = StepChild::GivenSettingsFile();
    if (folder.isEmpty()) GTEST_SKIP() << "run by FileOpsKill";
    FileOps::setTemporaryRecordFolder(folder + QStringLiteral("/records"));
    FileOps::setNamelessFilesAllowed(!QFileInfo::exists(folder + QStringLiteral("/named")));
    const auto hold = [&] {
        QFile(folder + QStringLiteral("/holding")).open(QIODevice::WriteOnly);
        for (;;)
            QThread::msleep(50);
    };
    const QString source = folder + QStringLiteral("/source");
    const QString target = folder + QStringLiteral("/out/D001.tif");
    if (QFileInfo::exists(folder + QStringLiteral("/over")))
        FileOps::copyOver(source, target, hold);
    else
        FileOps::copyToNew(source, target, hold);
    ADD_FAILURE() << "the copy did not reach its name";
}

class FileOpsKill : public ::testing::TestWithParam<std::pair<bool, bool>>
{
};

// A real process killed with the copy whole and not yet named, for each way and file system:
// after the next start's sweep nothing but the earlier files is in the folder.
TEST_P(FileOpsKill, AKilledCopyLeavesNoTemporaryAfterTheNextStart)
{
    const auto [nameless, over] = GetParam();
    TempFolder work;
    SmallFileSystem disk(work.file(QStringLiteral("disk")), 8192);
    if (!disk.mounted()) GTEST_SKIP() << disk.failure().toStdString();
    const QString folder = disk.path();
    QDir().mkpath(folder + QStringLiteral("/out"));
    if (!nameless) QFile(folder + QStringLiteral("/named")).open(QIODevice::WriteOnly);
    if (over) QFile(folder + QStringLiteral("/over")).open(QIODevice::WriteOnly);
    work.write(QStringLiteral("disk/source"), QByteArray(2 * 1024 * 1024, 'p'));
    work.write(QStringLiteral("disk/out/D000.tif"), "an earlier delivery");

    ASSERT_TRUE(StepChild::RunKilledWhen(QStringLiteral("FileOpsKillChild.CopiesAndHoldsBeforeTheName"), folder,
                                         [&] { return QFileInfo::exists(folder + QStringLiteral("/holding")); }));
    const QString out = folder + QStringLiteral("/out");
    const QString records = folder + QStringLiteral("/records");
    // The kill landed with the copy whole: named, it is there under its recorded name.
    if (!nameless) {
        ASSERT_EQ(temporaries(out).size(), 1) << allFiles(out).join(u'|').toStdString();
        ASSERT_EQ(allFiles(records).size(), 1);
    }

    // The next start.
    FileOps::setTemporaryRecordFolder(records);
    QStringList removed, kept;
    FileOps::removeLeftTemporaries(&removed, &kept);
    FileOps::setTemporaryRecordFolder(QString());
    EXPECT_EQ(removed.size(), nameless ? 0 : 1);
    EXPECT_TRUE(kept.isEmpty()) << kept.join(u'|').toStdString();
    EXPECT_EQ(allFiles(out), QStringList{QStringLiteral("D000.tif")});
    EXPECT_EQ(TempFolder::read(out + QStringLiteral("/D000.tif")), QByteArray("an earlier delivery"));
    EXPECT_TRUE(allFiles(records).isEmpty()) << allFiles(records).join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ways, FileOpsKill,
                         ::testing::Values(std::pair{true, false}, std::pair{true, true}, std::pair{false, false},
                                           std::pair{false, true}),
                         [](const ::testing::TestParamInfo<std::pair<bool, bool>>& info) {
                             return std::string(info.param.first ? "Nameless" : "Named") +
                                    (info.param.second ? "Over" : "ToNew");
                         });

// A record that names a file that is no hidden temporary file, or whose process still runs,
// removes nothing; an ended process's temporaries (a copy's, a download's part file) go.
TEST(FileOpsTemporariesSweep, OnlyAnEndedCopysOwnTemporaryIsRemoved)
{
    TempFolder work;
    const QString records = work.file(QStringLiteral("records"));
    const QString kept = work.write(QStringLiteral("out/D001.tif"), "a delivery");
    const QString left = work.write(QStringLiteral("out/.~abcdefghij.tmp"), "part of a copy");
    const QString running = work.write(QStringLiteral("out/.~klmnopqrst.tmp"), "a copy going on");
    const QString part = work.write(QStringLiteral("out/.~ftp-uvwxyz0123.part"), "part of a download");
    const QString host = SystemInfo::computerName();
    // An ended process (pid 1 runs, but did not start when the record says), a record naming
    // a delivery, and a record of this running process.
    work.write(QStringLiteral("records/") + host + QStringLiteral("-1-1.temp"), "0\n" + QFile::encodeName(left));
    work.write(QStringLiteral("records/") + host + QStringLiteral("-1-2.temp"), "0\n" + QFile::encodeName(kept));
    work.write(QStringLiteral("records/") + host + QStringLiteral("-1-3.temp"), "0\n" + QFile::encodeName(part));
    const qint64 self = SystemInfo::processId();
    work.write(QStringLiteral("records/") + host + QStringLiteral("-%1-99.temp").arg(self),
               SystemInfo::processStartMark(self).toUtf8() + "\n" + QFile::encodeName(running));
    FileOps::setTemporaryRecordFolder(records);
    QStringList removed, why;
    FileOps::removeLeftTemporaries(&removed, &why);
    FileOps::setTemporaryRecordFolder(QString());
    removed.sort();
    EXPECT_EQ(removed, (QStringList{left, part}));
    EXPECT_EQ(why.size(), 1) << why.join(u'|').toStdString();
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_TRUE(QFileInfo::exists(running));
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_FALSE(QFileInfo::exists(part));
    EXPECT_EQ(QDir(records).entryList(QDir::Files).size(), 2) << "the kept record and the running copy's";
}

} // namespace
