// The readers of the main window that judge a page by its whiteness (Delete Blank Pages on
// Ctrl+Delete, the blank-page pass after File > Import, the separator search of the
// display) read the page as the operator sees it: a black-out is dark, so a page carrying
// one is neither blank nor a white separator sheet. Each road is tried with the black-out
// saved in the page's tag, with it just drawn on the page in view (not yet written), and
// without it (the control: the page is blank, or a white sheet).
#include "audit/Audit_Code_Database.h"
#include "capture/Pages_Code.h"
#include "forms/CustomMsgBox2_Dialog.h"
#include "forms/Import_Form.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/annotate/AnnotationBurn.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/annotate/AnnotationView.h"
#include "platform/imaging/ImageFiles.h"
#include "support/BlackOutChecks.h"
#include "support/FileDialogAnswers.h"
#include "support/LetteredPages.h"
#include "support/MainFormTestBase.h"
#include "support/PageLists.h"
#include "support/TiffTestFiles.h"

#include <QAction>
#include <QFileDialog>
#include <QPushButton>

#include <gtest/gtest.h>

namespace white_pages_as_seen {
namespace {

enum class Road {
    DeleteBlankPagesKey, // Ctrl+Delete, "All Docs"
    ImportBlankPass,     // File > Import with the job's clean-up of imports deleting blank pages
    SeparatorSearch,     // the display's search at the load and after the reload of Ctrl+Delete
};
enum class Mark {
    None,  // control
    Saved, // the black-out in the page's annotation tag
    Drawn, // the black-out drawn on the page in view just before the command
};
struct Row
{
    Road road;
    Mark mark;
};

std::string rowName(const ::testing::TestParamInfo<Row>& info)
{
    static const char* const roads[] = {"DeleteBlankPagesKey", "ImportBlankPass", "SeparatorSearch"};
    static const char* const marks[] = {"NoMark", "SavedBlackOut", "DrawnBlackOut"};
    return std::string(roads[int(info.param.road)]) + "_" + marks[int(info.param.mark)];
}

class WhitePagesAsSeen : public MainFormTestBase, public ::testing::WithParamInterface<Row>
{
protected:
    int answerModal(QWidget& window) override
    {
        if (auto* dialog = qobject_cast<QFileDialog*>(&window)) {
            if (chosen.isEmpty()) return int(QDialog::Rejected);
            FileDialogAnswers::selectFiles(*dialog, chosen);
            return int(QDialog::Accepted);
        }
        if (auto* import = qobject_cast<Import_Form*>(&window)) {
            import->Import_Button->click();
            return 0;
        }
        if (auto* question = qobject_cast<CustomMsgBox2_Dialog*>(&window)) {
            question->cmdButton[2]->click(); // All Docs
            return question->result();
        }
        return MainFormTestBase::answerModal(window);
    }
    // The mark drawn with the annotation tools on the page in view, as the operator draws
    // it: the black-out, or a hollow frame around the page's edge that hides nothing.
    void draw(bool blackOut = true)
    {
        QAction* tools = form->menus->button(QStringLiteral("Tools"));
        tools->setEnabled(true);
        if (!tools->isChecked()) tools->trigger();
        AnnotationModel& model = form->notNotate->model();
        if (!model.currentLayer()) form->GetNewLayer();
        Annotation frame = Annotation::withBounds(AnnotationKind::Rectangle, QRect(2, 2, 196, 96));
        frame.style().backStyle = BackStyle::Transparent;
        const int32_t id = model.append(blackOut ? BlackOutChecks::blackOut(LetteredPages::kCover) : frame);
        Q_EMIT form->notNotate->annotateEvent(AnnotationTools::kItemAdded, id);
    }
    // A click on page 2's thumbnail once the window has settled, as the operator clicks.
    void viewPageTwo()
    {
        QCoreApplication::processEvents();
        form->picThumb_Click(1);
        ASSERT_EQ(form->doc.mnViewedPage, 2);
        ASSERT_EQ(form->picImageControl.pageNumber(), 2);
    }
    static QList<int32_t> separators() { return pagesOf(Pages_Code::SeparatorPages()); }
    QStringList chosen;
};

// A text page, a page of one short word (99.4 % white: blank at 99 %, a white separator
// sheet at 99 %), a text page; the black-out covers the short word.
TEST_P(WhitePagesAsSeen, APageWithABlackOutIsNeitherBlankNorAWhiteSheet)
{
    const Row row = GetParam();
    const bool marked = row.mark != Mark::None;
    const char* const keys =
        row.road == Road::SeparatorSearch
            // Separators at 99 %; nothing is blank at 100 %.
            ? "UseBatchScanning=True\r\nPctWhite=9900\r\nPctWhiteBP=10000\r\n"
            : "UseBatchScanning=False\r\nImageEnhancementEnabled=1\r\nIEDeleteBlankPages=True\r\n"
              "PctWhiteBP=9900\r\n";
    useJob(QByteArray(keys) + "BlankPageHorizontalAreaPercent=100\r\nBlankPageVerticalAreaPercent=100");
    if (row.road == Road::ImportBlankPass) ASSERT_TRUE(Audit_Code::PrepareAuditDatabase());
    const QString document = tmp.file(QStringLiteral("letter.tif"));
    ASSERT_TRUE(LetteredPages::write(document, row.mark == Mark::Saved ? "tSt" : "tst"));
    form = std::make_unique<Main_Form>();
    form->gxLoadImageFile(document, QString(), 1, false, false);
    ASSERT_TRUE(form->isDocumentLoaded());
    form->show();
    const QList<QByteArray> original = TiffTestFiles::fingerprints(workingFile());
    if (row.road == Road::SeparatorSearch && row.mark != Mark::Drawn)
        EXPECT_EQ(separators(), marked ? QList<int32_t>{} : QList<int32_t>{2}) << "at the load";
    if (row.mark == Mark::Drawn) {
        viewPageTwo();
        ASSERT_FALSE(HasFatalFailure());
        if (row.road == Road::SeparatorSearch) {
            // First a frame that hides nothing, so that the page is one the window wrote
            // back: the search after the reload measures it and still finds a white sheet,
            // and the black-out below changes its marks alone, not its pixels as stored.
            draw(false);
            ASSERT_TRUE(form->Form_KeyDown(Qt::Key_Delete, Qt::ControlModifier));
            ASSERT_EQ(TiffTestFiles::fingerprints(workingFile()).size(), 3);
            EXPECT_EQ(separators(), QList<int32_t>{2}) << "a frame hides nothing";
            viewPageTwo();
            ASSERT_FALSE(HasFatalFailure());
        }
        draw();
    }

    int added = 0;
    switch (row.road) {
    case Road::DeleteBlankPagesKey:
    case Road::SeparatorSearch:
        ASSERT_TRUE(form->Form_KeyDown(Qt::Key_Delete, Qt::ControlModifier));
        break;
    case Road::ImportBlankPass: {
        const QString imported = tmp.file(QStringLiteral("imported.tif"));
        ASSERT_TRUE(LetteredPages::write(imported, "t"));
        chosen = {imported};
        form->menus->mnuImport->setEnabled(true);
        form->menus->mnuImport->trigger();
        added = 1;
        break;
    }
    }

    const QList<QByteArray> pages = TiffTestFiles::fingerprints(workingFile());
    if (row.road == Road::SeparatorSearch) {
        EXPECT_EQ(pages.size(), 3) << "nothing is blank at 100 %";
        EXPECT_EQ(separators(), marked ? QList<int32_t>{} : QList<int32_t>{2}) << "after the reload";
    } else if (!marked) {
        EXPECT_EQ(pages.size(), 2 + added) << "the page of one short word is blank";
    } else {
        ASSERT_EQ(pages.size(), 3 + added) << "the page the operator sees a black-out on stays";
        EXPECT_EQ(pages[0], original[0]);
        EXPECT_EQ(pages[2], original[2]);
    }
    if (marked) {
        EXPECT_TRUE(LetteredPages::carriesBlackOut(workingFile(), 2)) << "the black-out stays on its page";
        EXPECT_EQ(LetteredPages::pixelsOf(workingFile(), 2), LetteredPages::pixelsOf(document, 2))
            << "over the page it was drawn on";
    }
    if (row.road == Road::ImportBlankPass) Audit_Code::DropWriterConnection();
}

INSTANTIATE_TEST_SUITE_P(
    Roads, WhitePagesAsSeen,
    ::testing::Values(Row{Road::DeleteBlankPagesKey, Mark::None}, Row{Road::DeleteBlankPagesKey, Mark::Saved},
                      Row{Road::DeleteBlankPagesKey, Mark::Drawn}, Row{Road::ImportBlankPass, Mark::None},
                      Row{Road::ImportBlankPass, Mark::Saved}, Row{Road::ImportBlankPass, Mark::Drawn},
                      Row{Road::SeparatorSearch, Mark::None}, Row{Road::SeparatorSearch, Mark::Saved},
                      Row{Road::SeparatorSearch, Mark::Drawn}),
    rowName);

} // namespace
} // namespace white_pages_as_seen
