// The user guide on a fresh installation: the program started in the build's own program
// folder (with only what the build puts there). F1 and Help > User Guide hand the guide the
// build ships beside the program to the desktop, and the guide is a PDF that reads as one,
// with a part for each of the operator's tasks that names every command the menu bar offers.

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
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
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

// A menu caption as the guide writes it: without the accelerator marks, the trailing "..."
// and the blanks around it.
QString guideName(const QString& caption)
{
    QString name = caption;
    name.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    name.remove(u'&');
    name.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    name = name.trimmed();
    while (name.endsWith(u'.'))
        name.chop(1);
    return name.trimmed();
}

// The guide's text as one flow: each page without the number printed at its foot, every
// run of blanks and line ends as one blank, so that a name broken over two lines, or over
// two pages, is still found.
QString flowingText(const QStringList& pageTexts)
{
    static const QRegularExpression pageNumber(QStringLiteral("\\s+\\d+\\s*$"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList pages;
    for (const QString& page : pageTexts)
        pages << QString(page).remove(pageNumber);
    return pages.join(u' ').replace(blanks, QStringLiteral(" "));
}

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

// Every menu of the menu bar and every command directly on it that the program, as it
// starts, shows the operator is named in the guide it ships.
TEST_F(UserGuideStartTest, TheShippedGuideNamesEveryMenuAndCommandTheStartedProgramShows)
{
    int exitCode = -1;
    ASSERT_TRUE(Globals_Code::StartUp(QString(), &exitCode, BuildProgramFolder()));
    Main_Form* main = Main_Form::instance();
    ASSERT_NE(main, nullptr);
    main->show();

    QStringList shown;
    for (QAction* bar : main->menuBar()->actions()) {
        if (!bar->isVisible() || !bar->menu()) continue;
        shown << guideName(bar->text());
        for (QAction* item : bar->menu()->actions())
            if (item->isVisible() && !item->isSeparator()) shown << guideName(item->text());
    }
    shown.removeAll(QString());
    shown.removeDuplicates();
    ASSERT_GE(shown.size(), 20) << shown.join(u'|').toStdString();

    const QString guide = FileSystem::BuildPath(RequireSettings().ApplicationPath(),
                                                Main_Form::UserGuideFileName(0, Startup().IsNoDocsMode));
    const PdfReadBack::Document pdf = PdfReadBack::read(guide);
    ASSERT_TRUE(pdf.loaded) << guide.toStdString();
    const QString text = flowingText(pdf.pageTexts);
    QStringList missing;
    for (const QString& name : shown)
        if (!text.contains(name)) missing << u'"' + name + u'"';
    EXPECT_TRUE(missing.isEmpty()) << "the user guide " << guide.toStdString()
                                   << " does not name these menus and commands: "
                                   << missing.join(QStringLiteral(", ")).toStdString();
}
} // namespace
