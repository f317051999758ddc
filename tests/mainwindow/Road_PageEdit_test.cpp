// The page-edit road as a new user walks it: the real start on a fresh data folder from the
// shipped settings, a file opened through File > Open, then the window's keys and commands:
// F12 turns the page in view, the next-page button keeps the turn, the Delete key takes out
// the pages chosen in Select Pages, "Move Pages" moves pages, and Ctrl+Z (Undo All) gives
// the document back. Checked on the working file page by page; the operator's file stays.

#include "forms/CustomMsgBox2_Dialog.h"
#include "forms/InputBox_Dialog.h"
#include "forms/Rotate_Dialog.h"
#include "forms/SelectPages_Form.h"
#include "mainwindow/Move_Form.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/ImageOps.h"
#include "support/RoadTest.h"
#include "support/TiffTestFiles.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {
class RoadPageEdit : public RoadTest
{
protected:
    // Opens the operator's document of four pages (widths 300 .. 360, 400 high).
    Main_Form* openDocument()
    {
        Main_Form* main = start();
        if (!main) return nullptr;
        document = tiffOfWidths(QStringLiteral("contract.tif"), {300, 320, 340, 360});
        bytes = TempFolder::read(document);
        files = {document};
        EXPECT_TRUE(use(main->menus->mnuOpenImage));
        EXPECT_TRUE(main->isDocumentLoaded());
        return main;
    }
    QString document;
    QByteArray bytes;
};

TEST_F(RoadPageEdit, TurnDeleteAndMovePagesFromTheKeysAndCommands)
{
    Main_Form* main = openDocument();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(main->isDocumentLoaded());

    // F12 turns page 1 by +90: a 300 x 400 page becomes 400 wide. Going to the next page
    // writes the turned page into the document.
    QTest::keyClick(main, Qt::Key_F12);
    ASSERT_TRUE(use(main->menus->button(QStringLiteral("NextPage"))));
    EXPECT_EQ(main->doc.mnViewedPage, 2);
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{400, 320, 340, 360}));

    // Delete on page 2: Select Pages proposes it, OK takes it out.
    QPair<int, int> proposed;
    onWindow<SelectPages_Form>([&](SelectPages_Form& w) {
        proposed = {w.FirstPageSelected(), w.LastPageSelected()};
        w.OK_Button->click();
    });
    QTest::keyClick(main, Qt::Key_Delete);
    EXPECT_EQ(proposed, (QPair<int, int>{2, 2}));
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{400, 340, 360}));
    EXPECT_EQ(main->statusPanelText(Main_Form::StatusPanel::Count), QStringLiteral("Pages: 3"));

    // Move Pages: the last page before the first.
    onWindow<Move_Form>([](Move_Form& w) {
        w.txtStartingPage->setText(QStringLiteral("3"));
        w.txtNumPages->setText(QStringLiteral("1"));
        w.txtMoveToPage->setText(QStringLiteral("1"));
        w.cmdMove->click();
    });
    ASSERT_TRUE(use(main->menus->mnuMoveSelected));
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{360, 400, 340}));
    EXPECT_TRUE(main->isDocumentLoaded());
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    EXPECT_EQ(TempFolder::read(document), bytes) << "the edits are made on the working copy";
}

// F11 turns the page in view by -90 and F12 by +90 (as the page popup's items do); the
// toolbar's Undo takes a turn back before it reaches the document.
struct TurnPress
{
    const char* name;
    Qt::Key key;
    double angle; // the turn as the image operations count it; 0: none
    bool undo;
};

class RoadPageTurn : public RoadPageEdit, public testing::WithParamInterface<TurnPress>
{
};

TEST_P(RoadPageTurn, TheKeyTurnsThePageInViewAndUndoTakesTheTurnBack)
{
    const TurnPress& press = GetParam();
    Main_Form* main = openDocument();
    ASSERT_NE(main, nullptr);
    PixImage expected;
    ASSERT_TRUE(ImageFiles::readPage(document, 1, &expected, nullptr));
    if (press.angle != 0) {
        ASSERT_TRUE(ImageOps::rotate(expected, press.angle));
    }

    QTest::keyClick(main, press.key);
    if (press.undo) {
        ASSERT_TRUE(use(main->menus->button(QStringLiteral("Undo"))));
    }
    ASSERT_TRUE(use(main->menus->button(QStringLiteral("NextPage"))));
    PixImage first;
    ASSERT_TRUE(ImageFiles::readPage(workingFile(), 1, &first, nullptr));
    EXPECT_EQ(TestPages::pixels(first), TestPages::pixels(expected));
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()).mid(1), (QList<int>{320, 340, 360})) << "the other pages stay";
}

// A command cancelled before it changed a page leaves Undo All where the command before it
// put it: after "Rotate All +90" over all pages and a cancelled command, Undo All still
// gives back the pages as they were before the turn.
struct CancelledCommand
{
    const char* name;
    std::function<QAction*(Main_Form&)> item;
};

class RoadCancelledCommand : public RoadPageEdit, public testing::WithParamInterface<CancelledCommand>
{
};

TEST_P(RoadCancelledCommand, UndoAllStillUndoesTheCommandBefore)
{
    Main_Form* main = openDocument();
    ASSERT_NE(main, nullptr);
    // Every range question is answered "&All Docs"; the value questions and the page
    // choice are cancelled.
    onWindow<CustomMsgBox2_Dialog>([](CustomMsgBox2_Dialog& w) { w.cmdButton[2]->click(); });
    onWindow<InputBox_Dialog>([](InputBox_Dialog& w) { w.reject(); });
    onWindow<Rotate_Dialog>([](Rotate_Dialog& w) { w.Cancel_Button->click(); });
    onWindow<SelectPages_Form>([](SelectPages_Form& w) { w.Cancel_Button->click(); });

    ASSERT_TRUE(use(main->menus->button(QStringLiteral("Rotate+90"))));
    const QList<int> turned = TiffTestFiles::pageWidths(workingFile());
    ASSERT_EQ(turned, (QList<int>{400, 400, 400, 400}));

    ASSERT_TRUE(use(GetParam().item(*main)));
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), turned) << "the cancelled command changed nothing";

    ASSERT_TRUE(use(main->menus->button(QStringLiteral("UndoAll"))));
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{300, 320, 340, 360}));
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Commands, RoadCancelledCommand,
    testing::Values(
        CancelledCommand{"ResizeAllWithoutAnAnswer", [](Main_Form& m) { return m.menus->mnuResizeAll; }},
        CancelledCommand{"RotateAllOtherWithoutAnAngle",
                         [](Main_Form& m) { return m.menus->RotateDocument_MenuItem[4]; }},
        CancelledCommand{"RotatePageOtherWithoutAnAngle", [](Main_Form& m) { return m.menus->mnuRotate[3]; }},
        CancelledCommand{"DeletePagesWithoutAChoice", [](Main_Form& m) { return m.menus->mnuDeletePages; }}),
    [](const testing::TestParamInfo<CancelledCommand>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(Keys, RoadPageTurn,
                         testing::Values(TurnPress{"F11", Qt::Key_F11, 90, false},
                                         TurnPress{"F12", Qt::Key_F12, -90, false},
                                         TurnPress{"F12ThenUndo", Qt::Key_F12, 0, true}),
                         [](const testing::TestParamInfo<TurnPress>& info) { return info.param.name; });
} // namespace
