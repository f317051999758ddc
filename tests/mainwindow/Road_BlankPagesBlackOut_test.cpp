// Delete Blank Pages as the operator walks it on a new workstation: the shipped settings,
// the shipped "Import Files" job, a three-page letter of 1-bit pages at 200 dpi, the
// "Black Out" preset of the Rectangle tool dragged with the mouse over the one word of
// page 2, then Ctrl+Delete pressed on the window, over all documents. The page the
// operator sees a black-out on is no blank page, with the job's own blank-page settings
// (its share of white and its test area), and again after Undo brought it back.
#include "forms/CustomMsgBox2_Dialog.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/annotate/AnnotationBurn.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/annotate/AnnotationView.h"
#include "platform/imaging/ImageFiles.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "support/LetteredPages.h"
#include "support/RoadTest.h"
#include "support/TestPages.h"

#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace road_blank_pages_black_out {
namespace {

constexpr int kWidth = 1700, kHeight = 1100;
// The one word of page 2, in the middle of the page.
const QRect kWord(760, 520, 180, 60);

struct Row
{
    const char* name;
    bool blackOut; // the word covered by the preset's black-out (else nothing drawn: the control)
    bool undo;     // Ctrl+Delete a second time after Ctrl+Z brought the deletion back
};

class RoadBlankPagesBlackOut : public RoadTest, public ::testing::WithParamInterface<Row>
{
protected:
    // Page 1 two lines of text, page 2 one short word in the middle, page 3 one line:
    // 1-bit, 200 dpi, Group 4, written as an image program writes them (white is zero).
    QString letter()
    {
        const QString file = picked.file(QStringLiteral("three.tif"));
        const QList<QList<QRect>> text{
            {QRect(200, 200, 1300, 40), QRect(200, 300, 1300, 40)}, {kWord}, {QRect(200, 200, 1300, 40)}};
        for (int i = 0; i < text.size(); ++i) {
            QImage canvas = TestPages::canvas(kWidth, kHeight);
            for (const QRect& line : text[i])
                TestPages::paintText(canvas, line);
            ImageFiles::SaveOptions options;
            options.append = i > 0;
            EXPECT_TRUE(ImageFiles::writePage(file, TestPages::page(canvas, 1), {}, options));
        }
        return file;
    }

    // The Rectangle tool with its "Black Out" preset (the tool's popup), dragged over the
    // word: the mark takes the tool's style, as the palette draws it.
    void blackOutTheWord(Main_Form& main)
    {
        QAction* tools = main.menus->button(QStringLiteral("Tools"));
        if (!main.paletteOpen()) {
            if (tools->isChecked()) ASSERT_TRUE(use(tools));
            ASSERT_TRUE(use(tools));
        }
        main.mnuRectangleCustomised_Click(0);
        // About 197 x 91 page pixels over the word, dragged at 100 % with the word in sight.
        const QRect box = kWord.adjusted(-8, -15, 9, 16);
        main.mnuZoomPercentage_Click(3); // 100 %
        main.picImage->setScrollPosition(QPoint(box.left() - 100, box.top() - 100));
        QCoreApplication::processEvents();
        const auto inWindow = [&main](const QPointF& pagePos) {
            return main.picImage->viewport()->mapTo(&main, main.notNotate->fromPage(pagePos));
        };
        QWindow* window = main.windowHandle();
        const QPointF from = box.topLeft(), to = box.bottomRight() + QPointF(1, 1);
        QTest::mousePress(window, Qt::LeftButton, {}, inWindow(from));
        QTest::mouseMove(window, inWindow((from + to) / 2));
        QTest::mouseMove(window, inWindow(to));
        QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(to));
        QCoreApplication::processEvents();
        const QList<Annotation> drawn = main.notNotate->model().currentLayer()->items();
        ASSERT_EQ(drawn.size(), 1);
        ASSERT_TRUE(AnnotationBurn::hidesWhatItCovers(drawn[0])) << "the preset makes a black-out";
        EXPECT_EQ(drawn[0].bounds(), box);
        ASSERT_TRUE(main.doc.mbChanged) << "the black-out changed the page";
    }

    void deleteBlankPages(Main_Form& main)
    {
        onWindow<CustomMsgBox2_Dialog>([](CustomMsgBox2_Dialog& w) { w.cmdButton[2]->click(); }); // All Docs
        QTest::keyClick(main.windowHandle(), Qt::Key_Delete, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }

    // The pixels of each page of the working file, as stored.
    static QList<QImage> pagesOfWorkingFile()
    {
        QList<QImage> pages;
        for (int p = 1; p <= ImageFiles::pageCount(workingFile()); ++p)
            pages << LetteredPages::pixelsOf(workingFile(), p);
        return pages;
    }
};

TEST_P(RoadBlankPagesBlackOut, APageWithABlackOutStaysWithTheShippedJob)
{
    const Row& row = GetParam();
    const QString document = letter();
    // The shipped "Import Files" job run by the start, as its job button runs it.
    files = {document};
    Main_Form* main = start(QStringLiteral("-IMPORT \"Import Files\""));
    ASSERT_NE(main, nullptr);
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    ASSERT_TRUE(main->isDocumentLoaded()) << boxes.prompts().join(u'|').toStdString();
    JobSettings_Class* job = CurrentJobIfLoaded();
    ASSERT_NE(job, nullptr);
    // The shipped job's blank-page settings: 99.7 % white over 97 % x 97 % of the page.
    EXPECT_EQ(job->BlankPageWhitePercent(), 9970);
    EXPECT_EQ(job->BlankPageHorizontalAreaPercent(), 97);
    EXPECT_EQ(job->BlankPageVerticalAreaPercent(), 97);
    ASSERT_EQ(ImageFiles::pageCount(workingFile()), 3);
    const QList<QImage> imported = pagesOfWorkingFile();
    ASSERT_EQ(imported.size(), 3);

    clickThumbnail(*main, 1);
    QCoreApplication::processEvents();
    ASSERT_EQ(main->doc.mnViewedPage, 2);
    if (row.blackOut) {
        ASSERT_NO_FATAL_FAILURE(blackOutTheWord(*main));
    }
    ASSERT_NO_FATAL_FAILURE(deleteBlankPages(*main));
    if (row.undo) {
        QTest::keyClick(main->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
        QCoreApplication::processEvents();
        ASSERT_EQ(ImageFiles::pageCount(workingFile()), 3) << "Undo brought the pages back";
        if (row.blackOut)
            ASSERT_TRUE(LetteredPages::carriesBlackOut(workingFile(), 2))
                << "with the black-out in page 2's tag";
        ASSERT_NO_FATAL_FAILURE(deleteBlankPages(*main));
    }

    const QList<QImage> left = pagesOfWorkingFile();
    if (!row.blackOut) {
        // The control: the page of one word is blank for the job, the letter's pages stay.
        EXPECT_FALSE(left.contains(imported[1])) << "page 2 is blank at the job's settings";
        EXPECT_TRUE(left.contains(imported[0]));
        return;
    }
    ASSERT_TRUE(left.size() >= 2 && left.size() <= 3) << boxes.prompts().join(u'|').toStdString();
    EXPECT_TRUE(left[0] == imported[0]) << "page 1 stays as it was";
    EXPECT_TRUE(left[1] == imported[1]) << "the page with the black-out stays, as the operator sees it";
    EXPECT_TRUE(LetteredPages::carriesBlackOut(workingFile(), 2)) << "with its black-out";
}

INSTANTIATE_TEST_SUITE_P(Walks, RoadBlankPagesBlackOut,
                         ::testing::Values(Row{"NoMark", false, false}, Row{"BlackOut", true, false},
                                           Row{"BlackOutAfterUndo", true, true}),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace road_blank_pages_black_out
