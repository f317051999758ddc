// The open road as a new user walks it: the real start on a fresh data folder from the
// shipped settings, File > Open and the file dialog, and the document the window then shows
// (its pages, the page count in the status bar), with the operator's file left as it was;
// a cancelled dialog or a file that is no picture opens nothing and says so.

#include "support/ImmutableFile.h"
#include "support/RoadTest.h"
#include "support/TiffTestFiles.h"

#include <gtest/gtest.h>

namespace {
class RoadOpen : public RoadTest
{
};

TEST_F(RoadOpen, FileOpenShowsEveryPageOfTheChosenFile)
{
    Main_Form* main = start();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(main->isVisible());
    const QString file = tiffOfWidths(QStringLiteral("letter.tif"), {300, 320, 340});
    const QByteArray bytes = TempFolder::read(file);
    files = {file};
    ASSERT_TRUE(use(main->menus->mnuOpenImage));
    EXPECT_TRUE(files.isEmpty()) << "the file dialog was shown";
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    ASSERT_TRUE(main->isDocumentLoaded());
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{300, 320, 340}));
    EXPECT_EQ(main->statusPanelText(Main_Form::StatusPanel::Count), QStringLiteral("Pages: 3"));
    EXPECT_EQ(main->doc.mnViewedPage, 1);
    EXPECT_EQ(TempFolder::read(file), bytes) << "the operator's file is only read";
}

// Cancelling the file dialog, or choosing a file that is not a picture, leaves the window as
// it was and says why the file was not opened.
TEST_F(RoadOpen, ACancelledDialogOrABadFileOpensNothing)
{
    Main_Form* main = start();
    ASSERT_NE(main, nullptr);
    files.clear();
    ASSERT_TRUE(use(main->menus->mnuOpenImage));
    EXPECT_FALSE(main->isDocumentLoaded());
    EXPECT_TRUE(boxes.prompts().isEmpty());

    files = {picked.write(QStringLiteral("empty.tif"), QByteArray())};
    ASSERT_TRUE(use(main->menus->mnuOpenImage));
    EXPECT_FALSE(main->isDocumentLoaded());
    ASSERT_EQ(boxes.prompts().size(), 1);
    EXPECT_TRUE(boxes.prompts()[0].contains(QStringLiteral("empty.tif"))) << boxes.prompts()[0].toStdString();
}

// The working file takes the opened file's pages. One that cannot be replaced (the system
// holds it) stops the open with a word naming the file: the pages of the document before
// are never shown under the new file's name.
TEST_F(RoadOpen, AWorkingFileThatCannotBeReplacedOpensNothingAndSaysSo)
{
    Main_Form* main = start();
    ASSERT_NE(main, nullptr);
    files = {tiffOfWidths(QStringLiteral("letter.tif"), {300, 320, 340})};
    ASSERT_TRUE(use(main->menus->mnuOpenImage));
    ASSERT_TRUE(main->isDocumentLoaded());
    const ImmutableFile held(workingFile());
    if (!held.active()) GTEST_SKIP() << held.reason().toStdString();

    files = {tiffOfWidths(QStringLiteral("memo.tif"), {500, 520})};
    boxes.queueAnswer(MsgBoxResult::Yes); // the shown pages may go
    ASSERT_TRUE(use(main->menus->mnuOpenImage));
    EXPECT_TRUE(files.isEmpty()) << "the file dialog was shown";
    EXPECT_FALSE(main->isDocumentLoaded()) << main->statusPanelText(Main_Form::StatusPanel::Count).toStdString();
    ASSERT_EQ(boxes.prompts().size(), 2) << boxes.prompts().join(u'|').toStdString();
    EXPECT_TRUE(boxes.prompts()[0].contains(QStringLiteral("discard"))) << boxes.prompts()[0].toStdString();
    EXPECT_TRUE(boxes.prompts()[1].contains(QStringLiteral("memo.tif"))) << boxes.prompts()[1].toStdString();
    EXPECT_TRUE(boxes.prompts()[1].contains(QStringLiteral("could not be replaced"))) << boxes.prompts()[1].toStdString();
}
} // namespace
