// The user guide on a fresh installation: the program started in the build's own program
// folder (with only what the build puts there). F1 and Help > User Guide hand the guide the
// build ships beside the program to the desktop, and the guide is a PDF that reads as one,
// with a part for each of the operator's tasks.

#include "foundation/StartupGlobals.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Shell.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"
#include "startup/FreshStartTest.h"
#include "support/BuildProgramFolder.h"
#include "support/PdfReadBack.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {
class UserGuideStartTest : public FreshStartTest
{
protected:
    void SetUp() override
    {
        FreshStartTest::SetUp();
        previousShell = Shell::Testing::setHook([this](const Shell::Request& request) {
            opened << request.verb + u' ' + request.target;
            return true;
        });
    }
    void TearDown() override
    {
        Shell::Testing::setHook(previousShell);
        FreshStartTest::TearDown();
    }
    Shell::Hook previousShell;
    QStringList opened;
};

TEST_F(UserGuideStartTest, F1AndTheHelpMenuOpenTheGuideShippedBesideTheProgram)
{
    int exitCode = -1;
    ASSERT_TRUE(Globals_Code::StartUp(QString(), &exitCode, BuildProgramFolder()));
    Main_Form* main = Main_Form::instance();
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(QDir(RequireSettings().ApplicationPath()).canonicalPath(),
              QDir(BuildProgramFolder()).canonicalPath());

    // Where Help looks, in the mode the program runs in.
    const QString guide = FileSystem::BuildPath(RequireSettings().ApplicationPath(),
                                                Main_Form::UserGuideFileName(0, Startup().IsNoDocsMode));
    ASSERT_TRUE(QFileInfo(guide).isFile()) << guide.toStdString() << " is not shipped";

    main->show();
    QTest::keyClick(main, Qt::Key_F1);
    main->menus->mnuUserGuide[0]->trigger();
    const QString open =
        QStringLiteral("open ") + QUrl::fromLocalFile(QFileInfo(guide).absoluteFilePath()).toString();
    EXPECT_EQ(opened, QStringList({open, open}));
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();

    const PdfReadBack::Document pdf = PdfReadBack::read(guide);
    ASSERT_TRUE(pdf.loaded);
    EXPECT_EQ(pdf.title, QStringLiteral("Velmora User Guide"));
    ASSERT_GE(pdf.pageSizes.size(), 2);
    const QString text = pdf.pageTexts.join(u'\n');
    for (const char* part : {"First start", "Jobs", "Scanning and import", "Editing pages", "Profiling",
                             "Indexing", "ZDX Admin", "Uploads and routing"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(part))) << "no part \"" << part << "\"";
}
} // namespace
