// The SCAN and IMPORT starts on a fresh machine: the shipped settings, the job named on
// the command line, and (for IMPORT) the operator's files imported into the working
// document before the window is handed over.
#include "foundation/MsgBox.h"
#include "mainwindow/Main_Form.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/TiffFile.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "startup/StartUpTestSupport.h"
#include "support/FileDialogAnswers.h"
#include "support/MsgBoxRecorder.h"
#include "support/TempFolder.h"
#include "support/TestPages.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {
// Runs the start-up inside the test process, with nobody there to answer its windows. The modal
// hook set in SetUp notes each window it is given in modals and answers a file dialog from files.
// A test fills files before the step that opens the dialog.
class ImportStartTest : public StartUpRunTest<>
{
protected:
    // The data folders go before the base SetUp runs, so that no settings left by an earlier test
    // are found.
    void SetUp() override
    {
        removeDataFolders();
        StartUpRunTest::SetUp();
        // The folder is read before the files are selected, so dialogFolder holds what the program
        // proposed. A window that is no file dialog, or a file dialog while files is empty, gets
        // 0, the value of QDialog::Rejected.
        baseHook = MsgBoxTesting::setModalHook([this](QWidget& window) {
            modals << window.objectName();
            auto* dialog = qobject_cast<QFileDialog*>(&window);
            if (!dialog || files.isEmpty()) return 0;
            dialogFolder = dialog->directory().absolutePath();
            FileDialogAnswers::selectFiles(*dialog, files);
            return int(QDialog::Accepted);
        });
    }
    void TearDown() override
    {
        // The hook captures this fixture, so the earlier hook has to go back before the fixture
        // ends.
        MsgBoxTesting::setModalHook(baseHook);
        StartUpRunTest::TearDown();
    }
    bool start(const QString& commandLine)
    {
        int exitCode = -1;
        return Globals_Code::StartUp(commandLine, &exitCode, program.path());
    }
    // A page of the given width, in the format of the name's extension.
    QString page(const QString& name, int width, int pages = 1)
    {
        ImageControl control;
        control.setSaveFileName(picked.file(name));
        control.setSaveFileType(name.endsWith(QStringLiteral(".png")) ? ImageControl::SaveFileType::Png
                                                                      : ImageControl::SaveFileType::Tiff);
        // Each page is one pixel wider than the one before, so a page can be told by its width:
        // width 300 with 2 pages gives 300 and 301. The first save starts the file and the later
        // ones append to it.
        for (int i = 0; i < pages; ++i) {
            control.assignImage(TestPages::textPage(width + i, 400));
            control.setAppendOnSave(i > 0);
            EXPECT_TRUE(control.save()) << control.lastError().toStdString();
        }
        return picked.file(name);
    }

    MsgBoxRecorder boxes{MsgBoxResult::OK};
    ModalHook baseHook;
    TempFolder picked;
    QStringList files;
    QString dialogFolder;
};

TEST_F(ImportStartTest, TheImportFilesJobImportsTheOperatorsFilesAtOnce)
{
    // Must be set before start, as the import opens its file dialog during that call.
    files = {page(QStringLiteral("letter.tif"), 300, 2), page(QStringLiteral("photo.png"), 500)};
    ASSERT_TRUE(start(QStringLiteral("-IMPORT \"Import Files\"")));

    JobSettings_Class* job = RequireSettings().CurrentJob();
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->name(), QStringLiteral("Import Files"));
    EXPECT_FALSE(RequireSettings().ImportMode) << "the start imports once";
    EXPECT_FALSE(modals.contains(QStringLiteral("Job_Form"))) << "the import ran without the job window";
    EXPECT_EQ(dialogFolder, QDir(job->DefInputDirectory()).absolutePath());
    QStringList prompts;
    for (const MsgBoxRequest& r : boxes.requests())
        prompts << r.prompt;
    // Comparing the whole list also rules out any further message box, such as an error.
    EXPECT_EQ(prompts, QStringList{QStringLiteral("Combine the 2 selected files?")});

    Main_Form* main = Main_Form::instance();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    ASSERT_TRUE(main->isDocumentLoaded());
    const QString working = RequireUserSettings().TempFilePath(0);
    ASSERT_EQ(TiffFile::pageCount(working), 3);
    QList<int> widths;
    for (int p = 1; p <= 3; ++p) {
        TiffFile::PageInfo info;
        ASSERT_TRUE(TiffFile::pageInfo(working, p, &info));
        widths << int(info.width);
    }
    // Sorted because the test leaves open in which order the files are joined; the widths still
    // show that each of the 2 + 1 pages arrived once.
    std::sort(widths.begin(), widths.end());
    EXPECT_EQ(widths, (QList<int>{300, 301, 500}));
    EXPECT_TRUE(main->doc.SourceIsFileImport);
    for (const QString& f : files)
        EXPECT_TRUE(QFileInfo::exists(f)) << "the job keeps the operator's files";
}

TEST_F(ImportStartTest, AScanStartMakesItsJobCurrentInTheJobWindow)
{
    // files stays empty here, so the hook only notes Job_Form and answers it with 0; the job has
    // to be current all the same.
    ASSERT_TRUE(start(QStringLiteral("-SCAN \"Colour Scan\"")));
    EXPECT_TRUE(modals.contains(QStringLiteral("Job_Form")));
    EXPECT_FALSE(RequireSettings().ScanMode);
    ASSERT_NE(RequireSettings().CurrentJob(), nullptr);
    EXPECT_EQ(RequireSettings().CurrentJob()->name(), QStringLiteral("Colour Scan"));
    ASSERT_NE(Main_Form::instance(), nullptr);
    EXPECT_FALSE(Main_Form::instance()->isDocumentLoaded());
}

// The job button of the shipped job runs its import, not a scan without a scanner.
TEST_F(ImportStartTest, TheImportFilesJobButtonImports)
{
    ASSERT_TRUE(start(QString()));
    // Filled only after the start, for the dialog that StartJob opens. With a single file there is
    // nothing to combine, so no message box is expected at all.
    files = {page(QStringLiteral("letter.tif"), 300)};
    RequireUserSettings().setLastSettingName(QStringLiteral("Import Files"));
    Main_Form* main = Main_Form::instance();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(main->StartJob(QStringLiteral("Import Files")));
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.requests().value(0).prompt.toStdString();
    EXPECT_TRUE(main->isDocumentLoaded());
    EXPECT_EQ(TiffFile::pageCount(RequireUserSettings().TempFilePath(0)), 1);
}
} // namespace
