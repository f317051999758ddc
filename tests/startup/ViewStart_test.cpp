// A view-mode start names the file to show on the command line: a file that cannot be
// opened is reported by name with the reason, instead of an empty window.
#include "foundation/Debug_Code.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/Main_Form.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/ini/ProfileFile.h"
#include "platform/system/Shell.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "startup/Globals_Code.h"
#include "startup/StartUpTestSupport.h"
#include "startup/StartupWindows.h"
#include "support/MsgBoxRecorder.h"
#include "support/PdfTestFiles.h"
#include "support/TempFolder.h"
#include "support/TiffTestFiles.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {
// These tests start the whole program with -VIEW and a path, then compare the main window and the
// recorded message boxes with what that file should give. For the parameterised test a case's name
// picks the file that make() writes and its reason picks the branch checked: a text means a
// refusal, an empty one a loaded document. The PDF test reuses the same fixture but replaces the
// shell hook, so it decides itself whether the desktop takes the file.
struct ViewStartCase
{
    const char* name;
    const char* reason; // the start of the reason shown, "" when the file opens
};

class ViewStartTest : public StartUpRunTest<::testing::TestWithParam<ViewStartCase>>
{
protected:
    static QString viewStartDataFolder()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
               QStringLiteral("/Pellinor/Velmora");
    }
    void SetUp() override
    {
        // Deleted before the base SetUp, so settings left by an earlier start cannot reach this
        // one and nothing the base prepares is lost.
        QDir(viewStartDataFolder()).removeRecursively();
        StartUpRunTest::SetUp();
    }
    QString make(const std::string& name)
    {
        // Only a path is returned here; nothing is written, so the file really is absent.
        if (name == "Missing") return files.file(QStringLiteral("missing.tif"));
        if (name == "TextNamedTif") return files.write(QStringLiteral("text.tif"), "Only text.\n");
        if (name == "Empty") return files.write(QStringLiteral("empty.tif"), QByteArray());
        if (name == "Folder") {
            QDir().mkpath(files.file(QStringLiteral("folder.tif")));
            return files.file(QStringLiteral("folder.tif"));
        }
        // "Good" and "Truncated" both come here, as would a misspelt case name, which would yield
        // the intact three-page file.
        const QString path = files.file(QStringLiteral("pages.tif"));
        EXPECT_TRUE(TiffTestFiles::writeBilevel(path, {1, 2, 3}));
        if (name == "Truncated") {
            // Keeps the first third of the bytes: a file of 900 would end at 300, still beginning
            // as a TIFF but lacking the rest.
            QFile cut(path);
            cut.resize(cut.size() / 3);
        }
        return path;
    }

    TempFolder files;
    MsgBoxRecorder boxes{MsgBoxResult::OK};
};

TEST_P(ViewStartTest, TellsWhichFileCouldNotBeOpened)
{
    const ViewStartCase& c = GetParam();
    const QString file = make(c.name);
    int exitCode = -1;
    // StartUp must succeed for the bad files too: a refused file is reported, but does not end the
    // start.
    ASSERT_TRUE(Globals_Code::StartUp(QStringLiteral("-VIEW ") + file, &exitCode, program.path()));
    Main_Form* main = Main_Form::instance();
    ASSERT_NE(main, nullptr);

    QStringList prompts;
    for (const MsgBoxRequest& request : boxes.requests())
        prompts << request.prompt;
    const QString reason = QString::fromLatin1(c.reason);
    if (reason.isEmpty()) {
        EXPECT_TRUE(main->isDocumentLoaded());
        EXPECT_EQ(ImageFiles::pageCount(RequireUserSettings().TempFilePath(0)), 3);
        EXPECT_FALSE(prompts.join(u'\n').contains(QStringLiteral("could not be opened")));
        return;
    }
    EXPECT_FALSE(main->isDocumentLoaded());
    const QString head = QStringLiteral("The file ") + file + QStringLiteral(" could not be opened.");
    bool told = false;
    // One and the same prompt must carry both the path and the reason; other prompts may appear
    // beside it.
    for (const QString& prompt : prompts)
        told = told || (prompt.startsWith(head) && prompt.contains(reason));
    EXPECT_TRUE(told) << prompts.join(QStringLiteral("\n--\n")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Files, ViewStartTest,
                         ::testing::Values(ViewStartCase{"Missing", "does not exist"},
                                           ViewStartCase{"TextNamedTif", "not an image file"},
                                           ViewStartCase{"Truncated", "cannot be read as an image"},
                                           ViewStartCase{"Empty", "is empty"},
                                           ViewStartCase{"Folder", "is a folder"}, ViewStartCase{"Good", ""}),
                         [](const ::testing::TestParamInfo<ViewStartCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // each name must be unique.
                             return std::string(info.param.name);
                         });

// A PDF named on the command line goes to the desktop's program for PDF files; where no
// such program opens it (none is set, as on a machine without a desktop), it is shown in
// the window as its pages, converted as an import converts it.
struct PdfViewCase
{
    const char* name;
    bool openerWorks;
};

// Run with TEST_F, so there is no parameter: GetParam() must not be called in these tests.
class ViewStartPdfTest : public ViewStartTest
{
protected:
    void TearDown() override
    {
        // Covers a failed ASSERT, which leaves the test body before the loop puts the earlier hook
        // back.
        Shell::Testing::setHook(previousHook);
        ViewStartTest::TearDown();
    }
    Shell::Hook previousHook;
};

TEST_F(ViewStartPdfTest, APdfNoDesktopProgramOpensIsShownAsItsPages)
{
    // 288 by 360 points is 4 by 5 inches, so 800 by 1000 pixels give 200 per inch both ways.
    PdfTestFiles::Page page;
    page.widthPoints = 288;
    page.heightPoints = 360;
    page.fax = PdfTestFiles::faxPage(800, 1000);
    const QString pdf =
        files.write(QStringLiteral("letter two pages.pdf"), PdfTestFiles::document({page, page}));
    const PdfViewCase cases[] = {{"OpenerWorks", true}, {"NoOpener", false}};
    for (const PdfViewCase& c : cases) {
        // SetUp runs once for both rounds, so the second needs its own clean data folder.
        QDir(viewStartDataFolder()).removeRecursively();
        QStringList handedOver;
        // The lambda refers to this round's locals, so it must be unhooked before the round ends.
        previousHook = Shell::Testing::setHook([&](const Shell::Request& request) {
            handedOver << request.target;
            return c.openerWorks;
        });
        int exitCode = -1;
        // The quotes keep the blanks in the file name from splitting the path.
        ASSERT_TRUE(Globals_Code::StartUp(QStringLiteral("-VIEW \"") + pdf + u'"', &exitCode, program.path()))
            << c.name;
        Main_Form* main = Main_Form::instance();
        ASSERT_NE(main, nullptr);
        // Comparing whole lists also proves that the PDF is handed over exactly once, even when
        // the opener then fails.
        EXPECT_EQ(handedOver, QStringList{QUrl::fromLocalFile(pdf).toString()}) << c.name;
        if (c.openerWorks) {
            EXPECT_FALSE(main->isDocumentLoaded()) << c.name;
        } else {
            EXPECT_TRUE(main->isDocumentLoaded()) << c.name;
            EXPECT_EQ(ImageFiles::pageCount(RequireUserSettings().TempFilePath(0)), 2) << c.name;
            EXPECT_EQ(main->statusPanelText(Main_Form::StatusPanel::Count), QStringLiteral("Pages: 2"));
        }
        for (const MsgBoxRequest& request : boxes.requests())
            EXPECT_FALSE(request.prompt.contains(QStringLiteral("could not be opened")))
                << c.name << ": " << request.prompt.toStdString();
        // The globals are released before the next round deletes the data folder and calls StartUp
        // again.
        Shell::Testing::setHook(previousHook);
        previousHook = {};
        Globals_Code::ReleaseGlobals();
    }
}
} // namespace
