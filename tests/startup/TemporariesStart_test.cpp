// The start takes away the hidden temporary files an ended run's copies left in delivery
// folders (recorded where the file system made no nameless file), and leaves those a running
// program's copies still write and any record that names no hidden temporary file.
#include "platform/system/FileOps.h"
#include "platform/system/SystemInfo.h"
#include "startup/StartUpTestSupport.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

class TemporariesStartTest : public StartUpRunTest<>
{
protected:
    void SetUp() override
    {
        removeDataFolders();
        StartUpRunTest::SetUp();
    }
    void TearDown() override
    {
        StartUpRunTest::TearDown();
        FileOps::setTemporaryRecordFolder(QString());
    }
    TempFolder targets;
};

TEST_F(TemporariesStartTest, TheStartRemovesWhatAnEndedRunsCopiesLeftAndNothingElse)
{
    const QString records = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                            QStringLiteral("/Pellinor/Velmora/Temporaries");
    const QString host = SystemInfo::computerName();
    const QString left = targets.write(QStringLiteral("A/.~0a1b2c3d4e.tmp"), "part of a copy");
    const QString delivered = targets.write(QStringLiteral("A/D001.tif"), "a delivery");
    const QString running = targets.write(QStringLiteral("B/.~5f6g7h8i9j.tmp"), "a copy going on");
    // A killed run (process 1 did not start when its record says), a damaged record naming a
    // delivery, and this running process's own copy.
    QDir().mkpath(records);
    const auto record = [&](const QString& name, const QByteArray& content) {
        QFile file(records + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    record(host + QStringLiteral("-1-1.temp"), "0\n" + QFile::encodeName(left));
    record(host + QStringLiteral("-1-2.temp"), "0\n" + QFile::encodeName(delivered));
    const qint64 self = SystemInfo::processId();
    record(host + QStringLiteral("-%1-7.temp").arg(self),
           SystemInfo::processStartMark(self).toUtf8() + "\n" + QFile::encodeName(running));

    int exitCode = -1;
    ASSERT_TRUE(Globals_Code::StartUp(QString(), &exitCode, program.path()));

    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_TRUE(QFileInfo::exists(delivered));
    EXPECT_TRUE(QFileInfo::exists(running));
    EXPECT_EQ(QDir(records).entryList(QDir::Files).size(), 2) << QDir(records).entryList(QDir::Files).join(u'|').toStdString();
    EXPECT_EQ(FileOps::temporaryRecordFolder(), records);
}

} // namespace
