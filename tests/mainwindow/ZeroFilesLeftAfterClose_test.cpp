// What a close leaves behind when a file it is done with cannot be removed: the working
// file of the closed document (the next start would offer its pages as an unfinished job)
// and the original copy of a folder batch given back or deleted (it would go out with
// another document). The close goes on, and the operator is told once, naming the file.
#include "foundation/StartupGlobals.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/TiffFile.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "support/MainFormTestBase.h"
#include "support/MsgBoxRecorder.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "support/ImmutableFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {
class CloseLeftoversTest : public MainFormTestBase
{
protected:
    CloseLeftoversTest() { settingsBeforeForm = "Use Batch Scanning Interface=False"; }

    // The boxes with this title.
    QStringList promptsTitled(const QString& title) const
    {
        QStringList prompts;
        for (const MsgBoxRequest& r : boxes.requests())
            if (r.title == title) prompts << r.prompt;
        return prompts;
    }

    // A batch taken from the job's input folder, its first page profiled already, with the
    // original copy the import made of it.
    void loadFolderBatch()
    {
        JobSettings_Class* job = RequireSettings().CurrentJob();
        job->setDefInputDirectory(tmp.file(QStringLiteral("queue")));
        job->setUpdateAuditDatabase(false);
        job->setOutputOriginalDocument(true);
        ASSERT_TRUE(QDir().mkpath(tmp.file(QStringLiteral("queue/Invoices"))));
        ASSERT_TRUE(QDir().mkpath(tmp.file(QStringLiteral("work"))));
        input = bilevelTiff(QStringLiteral("work/batch.tif"), {1, 2, 3});
        original = RequireSettings().OriginalCopyPath(input);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(original).absolutePath()));
        ASSERT_TRUE(QFile::copy(input, original));
        Startup().InputFilePath = input;
        Startup().InputSubFolder = QStringLiteral("Invoices");
        form->gxLoadImageFile(input);
        ASSERT_TRUE(form->isDocumentLoaded());
        form->doc.SourceIsFolderImport = true;
        ASSERT_TRUE(TiffFile::deletePage(workingFile(), 1));
    }
    // The close question of a folder batch answered with this button (0 Keep, 1 Release,
    // 2 Delete, 3 Cancel).
    void answerBatchQuestion(int button)
    {
        MsgBoxTesting::setModalHook([button](QWidget& window) {
            if (auto* b = window.findChild<QPushButton*>(QStringLiteral("cmdButton_%1").arg(button))) b->click();
            return 0;
        });
    }

    QString input;
    QString original;
};

// File > Close and the window's own close, on a file opened for viewing whose working file
// cannot be removed: the document closes, the working file stays, and the operator hears of
// it once, with its name (before, nothing was said and the next start offered the pages of
// the closed document as an unfinished job).
struct WorkingFileCase
{
    const char* name;
    std::function<void(Main_Form&)> close;
};
void PrintTo(const WorkingFileCase& c, std::ostream* os) { *os << c.name; }

class CloseLeftoversWorkingFileTest : public CloseLeftoversTest,
                                      public ::testing::WithParamInterface<WorkingFileCase>
{
};

TEST_P(CloseLeftoversWorkingFileTest, AWorkingFileThatStaysIsToldOnce)
{
    loadBilevel(QStringLiteral("letter.tif"), {5, 6});
    ASSERT_TRUE(QFileInfo::exists(workingFile()));
    ImmutableFile held(workingFile());
    if (!held.active()) GTEST_SKIP() << "no immutable files here: " << held.reason().toStdString();

    GetParam().close(*form);

    EXPECT_FALSE(form->isDocumentLoaded());
    EXPECT_TRUE(QFileInfo::exists(workingFile()));
    const QStringList told = promptsTitled(QStringLiteral("Working File Not Removed"));
    ASSERT_EQ(told.size(), 1) << boxes.prompts().join(u'|').toStdString();
    EXPECT_TRUE(told[0].contains(QDir::toNativeSeparators(workingFile()))) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("unfinished job"))) << told[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Roads, CloseLeftoversWorkingFileTest,
                         ::testing::Values(WorkingFileCase{"FileClose",
                                                           [](Main_Form& f) { f.menus->mnuClose->trigger(); }},
                                           WorkingFileCase{"WindowClose",
                                                           [](Main_Form& f) {
                                                               f.show();
                                                               EXPECT_TRUE(f.close());
                                                           }}),
                         [](const ::testing::TestParamInfo<WorkingFileCase>& info) {
                             return std::string(info.param.name);
                         });

// A session that ends (the program told to stop) closes without questions and with nobody
// to tell: a working file that stays is named in the log (before, it stayed without a trace
// until the next start offered its pages as an unfinished job).
TEST_F(CloseLeftoversTest, ASessionThatEndsNamesAWorkingFileThatStaysInTheLog)
{
    loadBilevel(QStringLiteral("letter.tif"), {5, 6});
    ImmutableFile held(workingFile());
    if (!held.active()) GTEST_SKIP() << "no immutable files here: " << held.reason().toStdString();
    clearLog();

    form->EndSession();

    EXPECT_TRUE(QFileInfo::exists(workingFile()));
    EXPECT_TRUE(promptsTitled(QStringLiteral("Working File Not Removed")).isEmpty())
        << boxes.prompts().join(u'|').toStdString();
    const QStringList named = texts().filter(workingFile() + QStringLiteral(" could not be removed"));
    EXPECT_EQ(named.size(), 1) << texts().join(u'\n').toStdString();
}

// With room to remove it, the working file goes without a word.
TEST_F(CloseLeftoversTest, AWorkingFileThatCanGoGoesQuietly)
{
    loadBilevel(QStringLiteral("letter.tif"), {5, 6});
    form->menus->mnuClose->trigger();
    EXPECT_FALSE(form->isDocumentLoaded());
    EXPECT_FALSE(QFileInfo::exists(workingFile()));
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'|').toStdString();
}

// File > Close of a folder batch, Release or Delete, whose original copy cannot be removed:
// the batch is given back (or deleted) as asked, and the operator is told that its original
// copy stays (before, it stayed without a word, ready to go out with the next document).
struct OriginalCopyCase
{
    const char* name;
    int button;
    bool released; // the input is back in the job's input folder
};
void PrintTo(const OriginalCopyCase& c, std::ostream* os) { *os << c.name; }

class CloseLeftoversOriginalCopyTest : public CloseLeftoversTest,
                                       public ::testing::WithParamInterface<OriginalCopyCase>
{
};

TEST_P(CloseLeftoversOriginalCopyTest, AnOriginalCopyThatStaysIsTold)
{
    loadFolderBatch();
    if (HasFatalFailure()) return;
    ImmutableFile held(original);
    if (!held.active()) GTEST_SKIP() << "no immutable files here: " << held.reason().toStdString();
    answerBatchQuestion(GetParam().button);

    form->menus->mnuClose->trigger();

    EXPECT_FALSE(form->isDocumentLoaded());
    EXPECT_FALSE(QFileInfo::exists(input));
    EXPECT_EQ(QFileInfo::exists(tmp.file(QStringLiteral("queue/Invoices/batch.tif"))), GetParam().released);
    EXPECT_TRUE(QFileInfo::exists(original));
    const QStringList told = promptsTitled(QStringLiteral("Original Copy Not Removed"));
    ASSERT_EQ(told.size(), 1) << boxes.prompts().join(u'|').toStdString();
    EXPECT_TRUE(told[0].contains(QDir::toNativeSeparators(original))) << told[0].toStdString();
    EXPECT_EQ(boxes.requests().size(), 1) << boxes.prompts().join(u'|').toStdString();
}

TEST_P(CloseLeftoversOriginalCopyTest, AnOriginalCopyThatCanGoGoesQuietly)
{
    loadFolderBatch();
    if (HasFatalFailure()) return;
    answerBatchQuestion(GetParam().button);

    form->menus->mnuClose->trigger();

    EXPECT_FALSE(form->isDocumentLoaded());
    EXPECT_EQ(QFileInfo::exists(tmp.file(QStringLiteral("queue/Invoices/batch.tif"))), GetParam().released);
    EXPECT_FALSE(QFileInfo::exists(original));
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Buttons, CloseLeftoversOriginalCopyTest,
                         ::testing::Values(OriginalCopyCase{"Release", 1, true}, OriginalCopyCase{"Delete", 2, false}),
                         [](const ::testing::TestParamInfo<OriginalCopyCase>& info) {
                             return std::string(info.param.name);
                         });
} // namespace
