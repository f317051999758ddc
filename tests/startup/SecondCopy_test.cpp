// A second copy of the program never writes the first one's working file: a SCAN start
// beside a running copy (the built program, started as its own process) is refused and
// the running copy's document stays as it is; once that copy is killed, the next start
// goes on and offers its unfinished document for recovery.
#include "mainwindow/Main_Form.h"
#include "platform/imaging/ImageFiles.h"
#include "startup/FreshStartTest.h"
#include "startup/VelmoraProcess.h"
#include "support/TiffTestFiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace {
class SecondCopyTest : public FreshStartTest
{
protected:
    void TearDown() override
    {
        if (first.state() != QProcess::NotRunning) {
            first.kill();
            first.waitForFinished(10000);
        }
        FreshStartTest::TearDown();
    }
    static QString workingFile() { return dataFolder() + QStringLiteral("/Cache/Velmoratmp.tif"); }

    QProcess first;
    TempFolder files;
};

TEST_F(SecondCopyTest, AScanStartBesideARunningCopyLeavesItsDocumentAndAKilledCopyBlocksNoStart)
{
    // The first copy shows a two-page file: its pages are in its working file.
    const QString page = files.file(QStringLiteral("letter.tif"));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(page, {1, 2}));
    first.setProcessEnvironment(VelmoraProcess::environment());
    first.start(VelmoraProcess::program(), {QStringLiteral("-VIEW"), page});
    ASSERT_TRUE(first.waitForStarted(10000)) << first.errorString().toStdString();
    const QDeadlineTimer deadline(60000);
    while (ImageFiles::pageCount(workingFile()) != 2 && !deadline.hasExpired() &&
           first.state() == QProcess::Running)
        QThread::msleep(50);
    ASSERT_EQ(ImageFiles::pageCount(workingFile()), 2)
        << "the first copy did not open its file: " << first.readAllStandardError().toStdString();
    const QByteArray document = TempFolder::read(workingFile());

    EXPECT_FALSE(start(QStringLiteral("-SCAN \"Colour Scan\"")));
    EXPECT_EQ(Main_Form::instance(), nullptr) << "no second window";
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_TRUE(boxes.requests()[0].prompt.contains(QStringLiteral("\"Colour Scan\" was not started")))
        << boxes.requests()[0].prompt.toStdString();
    EXPECT_EQ(TempFolder::read(workingFile()), document) << "the first copy's document was written over";
    EXPECT_EQ(first.state(), QProcess::Running);
    Globals_Code::ReleaseGlobals();

    // Killed, the first copy leaves its document behind and blocks nothing: the next start
    // goes on and offers the document for recovery.
    first.kill();
    ASSERT_TRUE(first.waitForFinished(10000));
    boxes.queueAnswer(MsgBoxResult::Yes);
    ASSERT_TRUE(start());
    ASSERT_NE(Main_Form::instance(), nullptr);
    ASSERT_EQ(boxes.requests().size(), 2);
    EXPECT_TRUE(boxes.requests()[1].prompt.startsWith(
        QStringLiteral("An unfinished scan/import job has been detected!")));
    const QStringList recovered = QDir(dataFolder() + QStringLiteral("/Recovery")).entryList(QDir::Files);
    ASSERT_EQ(recovered.size(), 1);
    EXPECT_EQ(TempFolder::read(dataFolder() + QStringLiteral("/Recovery/") + recovered[0]), document);
}
} // namespace
