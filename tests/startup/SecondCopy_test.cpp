// A second copy of the program never writes the first one's working file: a SCAN start
// beside a running copy (the built program, started as its own process) is refused and
// the running copy's document stays as it is; once that copy is killed, the next start
// goes on and offers its unfinished document for recovery. A start of the DM client beside
// a running copy ("-BATCH", or "-EDIT" of a library document) goes on with working files
// of its own, and at its end takes only those away.
#include "audit/admin/Processing_Form.h"
#include "capture/Pages_Code.h"
#include "mainwindow/DocsModeTest.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/imaging/ImageFiles.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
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
    // The first copy shows a two-page file: its pages are in its working file, whose
    // bytes are given back.
    void startFirstCopy(QByteArray* document)
    {
        const QString page = files.file(QStringLiteral("letter.tif"));
        ASSERT_TRUE(TiffTestFiles::writeBilevel(page, {1, 2}));
        first.setProcessEnvironment(VelmoraProcess::environment());
        first.start(VelmoraProcess::program(), {QStringLiteral("-VIEW"), page});
        ASSERT_TRUE(first.waitForStarted(10000)) << first.errorString().toStdString();
        const QDeadlineTimer deadline(kChildStateWaitMs);
        while (ImageFiles::pageCount(workingFile()) != 2 && !deadline.hasExpired() &&
               first.state() == QProcess::Running)
            QThread::msleep(50);
        ASSERT_EQ(ImageFiles::pageCount(workingFile()), 2)
            << "the first copy did not open its file: " << first.readAllStandardError().toStdString();
        *document = TempFolder::read(workingFile());
    }

    QProcess first;
    TempFolder files;
};

TEST_F(SecondCopyTest, AScanStartBesideARunningCopyLeavesItsDocumentAndAKilledCopyBlocksNoStart)
{
    QByteArray document;
    ASSERT_NO_FATAL_FAILURE(startFirstCopy(&document));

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

// The DM client starts the program while a copy runs on the workstation: in "-BATCH" for
// the batch list, in "-EDIT" with a library document of three pages.
struct LibraryStartCase
{
    const char* name;
    bool edit;
};

class SecondCopyLibraryStart : public SecondCopyTest, public ::testing::WithParamInterface<LibraryStartCase>
{
protected:
    void SetUp() override
    {
        SecondCopyTest::SetUp();
        DocsLibraryFixture::forgetWorkstation();
    }
    void TearDown() override
    {
        DocsLibraryFixture::forgetWorkstation();
        SecondCopyTest::TearDown();
    }
    // ALICE, a scan user, may edit the library document whose local file is *localPath.
    void prepareLibrary(QString* localPath)
    {
        bool skip = false;
        const QString why = library.prepare(RelayLibrary{}, QStringLiteral("ALICE"), &skip);
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        const int alice = library.seed.addUser(QStringLiteral("ALICE"), QStringLiteral("Alice Archer"),
                                               {QStringLiteral("VELMORA_SCAN")});
        ASSERT_NE(alice, 0) << library.seed.failure().toStdString();
        const QString pages = files.file(QStringLiteral("report.tif"));
        ASSERT_TRUE(TiffTestFiles::writeBilevel(pages, {7, 8, 9}));
        HummingbirdDm::NewDocument document;
        document.library = DocsLibraryFixture::kLibrary;
        document.attributes = {{QStringLiteral("DOCNAME"), QStringLiteral("Quarterly report")},
                               {QStringLiteral("AUTHOR_ID"), QStringLiteral("ALICE")},
                               {QStringLiteral("TYPIST_ID"), QStringLiteral("ALICE")}};
        document.file = pages;
        int32_t number = 0;
        QString error;
        ASSERT_TRUE(library.store->addDocument(document, &number, localPath, &error)) << error.toStdString();
        const int profile = library.seed.addProfile(number, 1);
        ASSERT_NE(profile, 0) << library.seed.failure().toStdString();
        // View, retrieve and edit.
        ASSERT_TRUE(library.seed.addSecurity(profile, alice, 4 | 8 | 16))
            << library.seed.failure().toStdString();
        DocsLibraryFixture::seedingDone();
    }
    static QStringList instanceFolders()
    {
        return QDir(dataFolder() + QStringLiteral("/Cache"))
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
            .filter(QStringLiteral("Instance-"));
    }

    DocsLibraryFixture library;
};

TEST_P(SecondCopyLibraryStart, GoesOnWithWorkingFilesOfItsOwnAndLeavesTheRunningCopysDocument)
{
    const LibraryStartCase& c = GetParam();
    QByteArray document;
    ASSERT_NO_FATAL_FAILURE(startFirstCopy(&document));
    QString localPath;
    ASSERT_NO_FATAL_FAILURE(prepareLibrary(&localPath));

    ASSERT_TRUE(start(c.edit ? QStringLiteral("-EDIT \"") + localPath + u'"' : QStringLiteral("-BATCH")))
        << boxes.prompts().join(u'|').toStdString();
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    EXPECT_EQ(TempFolder::read(workingFile()), document) << "the first copy's document was touched";
    const QString ownWorkingFile = RequireUserSettings().TempFilePath(0);
    EXPECT_NE(QFileInfo(ownWorkingFile).absoluteFilePath(), QFileInfo(workingFile()).absoluteFilePath());
    EXPECT_EQ(instanceFolders().size(), 1);
    Main_Form* main = Main_Form::instance();
    ASSERT_NE(main, nullptr);
    if (c.edit) {
        EXPECT_TRUE(main->isVisible());
        EXPECT_TRUE(main->isDocumentLoaded());
        EXPECT_EQ(ImageFiles::pageCount(ownWorkingFile), 3) << "the library document is the one edited";
        // A page copied out to a file named as the first copy's working file is refused,
        // as a target anywhere in the cache is.
        Collection firstPage;
        firstPage.Add(1, QStringLiteral("1"));
        Pages_Code::SetSelectedPages(std::move(firstPage));
        FreshStartTest::files = {workingFile()};
        main->menus->CopyToDebug_MenuItem->trigger();
        EXPECT_EQ(boxes.prompts(), QStringList{QStringLiteral("You may not save using this file name")});
        EXPECT_EQ(TempFolder::read(workingFile()), document) << "a page was written over the first copy's";
        ASSERT_NO_FATAL_FAILURE(exitProgram());
    } else {
        Processing_Form* batches = Processing_Form::instance();
        ASSERT_NE(batches, nullptr);
        EXPECT_TRUE(batches->isVisible());
        // The batch list's close ends the program.
        batches->close();
        ASSERT_TRUE(Globals_Code::ProcessEnded());
        Globals_Code::ReleaseGlobals();
    }

    // Its end took its own working files away, and nothing of the first copy's.
    EXPECT_TRUE(instanceFolders().isEmpty()) << instanceFolders().join(u' ').toStdString();
    EXPECT_EQ(TempFolder::read(workingFile()), document)
        << "the first copy's document went with the second's end";
    EXPECT_EQ(first.state(), QProcess::Running);
}

INSTANTIATE_TEST_SUITE_P(Starts, SecondCopyLibraryStart,
                         ::testing::Values(LibraryStartCase{"Batch", false}, LibraryStartCase{"Edit", true}),
                         [](const ::testing::TestParamInfo<LibraryStartCase>& info) {
                             return std::string(info.param.name);
                         });
} // namespace
