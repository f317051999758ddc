// Deleting pages, deleting blank pages and moving pages of the working document: the
// page-list and move rules as tables, then the commands on real TIFF documents, checking
// page by page (fingerprints of the stored pages) what the working file holds afterwards.

#include "capture/CaptureGlobals.h"
#include "capture/Pages_Code.h"
#include "forms/CustomMsgBox2_Dialog.h"
#include "forms/SelectPages_Form.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/Move_Form.h"
#include "pageedit/PageDelete_Code.h"
#include "platform/imaging/ImageFiles.h"
#include "support/MainFormTestBase.h"
#include "support/SmallFileSystem.h"
#include "support/TempFolder.h"
#include "support/MsgBoxRecorder.h"
#include "support/PageLists.h"
#include "support/TestPages.h"
#include "support/TiffTestFiles.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using PageDelete_Code::SeparatorChange;

// ---- Rules

TEST(PageDeleteRules, SelectedPagesAfterADeletedPage)
{
    // The rule behind these rows: when the deleted page is in the selection, it goes and the
    // higher numbers drop by one; when it isn't, the selection stays as it is, even if the deleted
    // page lies in front of it. Deleting 2 from {1, 2, 3} takes out 2 and turns 3 into 2, which
    // gives {1, 2}.
    struct Case
    {
        const char* name;
        std::initializer_list<int32_t> before;
        int32_t page;
        bool batch;
        QList<int32_t> after;
    };
    const Case cases[] = {
        {"a selected page goes, later ones move down", {1, 2, 3}, 2, true, {1, 2}},
        {"the order of the list is kept", {3, 1, 2}, 1, true, {2, 1}},
        {"the last selected page empties the list", {1}, 1, true, {}},
        {"a page that was not selected changes nothing", {1, 2, 3}, 5, true, {1, 2, 3}},
        {"nor when it lies before the selected pages", {2, 3, 4}, 1, true, {2, 3, 4}},
        {"without batch scanning nothing changes", {1, 2, 3}, 2, false, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        // The call edits the list in place, so each row starts from a list of its own.
        Collection list = pageListOf(c.before);
        PageDelete_Code::RemovePageFromSelected(list, c.page, c.batch);
        EXPECT_EQ(pagesOf(list), c.after) << c.name;
        expectKeyedByNumber(list);
    }
}

TEST(PageDeleteRules, SeparatorPagesAfterADeletedPage)
{
    // Separators follow another rule than the selection: a deleted page in front of them moves
    // them down although it is not in the list itself. The returned change tells whether a
    // separator went, numbers only moved, or nothing happened.
    struct Case
    {
        const char* name;
        std::initializer_list<int32_t> before;
        int32_t page;
        bool batch;
        QList<int32_t> after;
        SeparatorChange change;
    };
    // Removal wins over shifting in the result: deleting 2 from {2, 5} also turns 5 into 4, yet
    // the answer is Removed. Shifted is left for deletions that only renumber, such as page 1,
    // which makes {1, 4} of {2, 5}.
    const Case cases[] = {
        {"a page before a separator moves it down", {4}, 3, true, {3}, SeparatorChange::Shifted},
        {"a deleted separator goes", {2, 5}, 5, true, {2}, SeparatorChange::Removed},
        {"the first of two separators", {2, 5}, 2, true, {4}, SeparatorChange::Removed},
        {"the header page moves every separator", {2, 5}, 1, true, {1, 4}, SeparatorChange::Shifted},
        {"the only separator empties the list", {3}, 3, true, {}, SeparatorChange::Removed},
        {"a page after the last separator changes nothing", {2, 5}, 6, true, {2, 5}, SeparatorChange::None},
        {"without batch scanning nothing changes", {2, 5}, 1, false, {2, 5}, SeparatorChange::None},
    };
    for (const Case& c : cases) {
        Collection list = pageListOf(c.before);
        EXPECT_EQ(PageDelete_Code::RemovePageFromSeparators(list, c.page, c.batch), c.change) << c.name;
        EXPECT_EQ(pagesOf(list), c.after) << c.name;
        expectKeyedByNumber(list);
    }
}

TEST(PageDeleteRules, ARangeDeletedFromTheLastPageRenumbersBothLists)
{
    // Pages 2-3 of 5 go; page 4 is the separator and pages 1-3 the first document.
    Collection selected = pageListOf({1, 2, 3});
    Collection separators = pageListOf({4});
    // Going down keeps the numbers still to be deleted valid. Page 3 first: the selection becomes
    // {1, 2} and the separator 3; then page 2: {1} and 2. Going up would fail: after page 2 the
    // separator is numbered 3, so the step for page 3 would take it out as if it were deleted.
    for (int32_t p = 3; p >= 2; --p) {
        PageDelete_Code::RemovePageFromSelected(selected, p, true);
        PageDelete_Code::RemovePageFromSeparators(separators, p, true);
    }
    EXPECT_EQ(pagesOf(selected), (QList<int32_t>{1}));
    EXPECT_EQ(pagesOf(separators), (QList<int32_t>{2}));
}

TEST(PageDeleteRules, BlankTestAreaAndThreshold)
{
    // The across and down values are percentages of the page's width and height, and the tested
    // area is centred. For 1000 x 2000 at 80 and 90, the area is 800 x 1800 with a margin of 100
    // on each side.
    struct AreaCase
    {
        int w, h, across, down;
        QRect area;
    };
    // A value of 100 in either direction gives the whole page, whatever the other one says: 100
    // across with 90 down still tests all 2000 rows. In the last row the top margin is 5 x 0.25 =
    // 1.25, which becomes 1.
    const AreaCase areas[] = {
        {1000, 2000, 80, 90, QRect(100, 100, 800, 1800)},
        {1000, 2000, 100, 90, QRect(0, 0, 1000, 2000)},
        {1000, 2000, 80, 100, QRect(0, 0, 1000, 2000)},
        // Halves go to the even neighbour: 101 x 0.25 = 25.25, 101 x 0.5 = 50.5, 5 x 0.5 = 2.5.
        {101, 5, 50, 50, QRect(25, 1, 50, 2)},
    };
    for (const AreaCase& c : areas)
        EXPECT_EQ(PageDelete_Code::BlankTestArea(c.w, c.h, c.across, c.down), c.area)
            << c.w << "x" << c.h << " " << c.across << "/" << c.down;

    // The threshold counts hundredths of a percent, so 9950 is 99.50 %. A share of 995 in 1000 is
    // 9950 in 10000 and just reaches it. An area of 0 is answered with false even at a threshold
    // of 0.
    struct ShareCase
    {
        qint64 white, area;
        int32_t percent;
        bool blank;
    };
    const ShareCase shares[] = {
        {994, 1000, 9950, false}, // 99.4 % stays at 99.50 %
        {995, 1000, 9950, true},  // exactly the threshold is blank
        {990, 1000, 9900, true},  {989, 1000, 9900, false}, {0, 0, 0, false}, // no pixels, never blank
    };
    for (const ShareCase& c : shares)
        EXPECT_EQ(PageDelete_Code::IsBlankShare(c.white, c.area, c.percent), c.blank)
            << c.white << "/" << c.area << " at " << c.percent;

    // These four results fit a range that runs from the third argument to the second, both ends
    // included: 3 lies in 0 to 4 and 5 does not, while 5 to 5 admits page 5 alone.
    EXPECT_TRUE(PageDelete_Code::InPageRange(3, 4, 0));
    EXPECT_FALSE(PageDelete_Code::InPageRange(5, 4, 0));
    EXPECT_TRUE(PageDelete_Code::InPageRange(5, 5, 5));
    EXPECT_FALSE(PageDelete_Code::InPageRange(4, 5, 5));
}

TEST(PageDeleteRules, BlankPagesReport)
{
    // Only a count of 1 takes the singular. Zero uses the plural wording but changes the style, so
    // the operator gets a warning and not a plain notice when nothing was found.
    EXPECT_EQ(PageDelete_Code::BlankPagesReport(1).text, QStringLiteral("1 blank page was deleted."));
    EXPECT_EQ(PageDelete_Code::BlankPagesReport(1).style, MsgBoxStyle::Information);
    EXPECT_EQ(PageDelete_Code::BlankPagesReport(3).text, QStringLiteral("3 blank pages were deleted."));
    EXPECT_EQ(PageDelete_Code::BlankPagesReport(3).style, MsgBoxStyle::Information);
    EXPECT_EQ(PageDelete_Code::BlankPagesReport(0).text, QStringLiteral("0 blank pages were deleted."));
    EXPECT_EQ(PageDelete_Code::BlankPagesReport(0).style, MsgBoxStyle::Exclamation);
}

TEST(PageDeleteRules, MoveChecksAndNewOrder)
{
    // An empty refusal means that the move is allowed and its order is compared. Rows with a
    // refusal leave the order empty, as it is not looked at.
    struct Case
    {
        const char* name;
        int32_t total, start, count, target;
        QString refusal;
        QList<int> order;
    };
    // Targets are numbers from before the move. Going back, the block lands in front of the
    // target: 5 to 2 gives 1, 5, 2. Going on, it lands behind it: 2 to 5 gives 3, 4, 5, 2. For the
    // block 2-4, target 3 is refused, whereas 4, its last page, is accepted and changes nothing. A
    // block of 4 from page 3 would end at 6, which 5 pages don't have.
    const Case cases[] = {
        {"page 5 back to 2", 6, 5, 1, 2, {}, {1, 5, 2, 3, 4, 6}},
        {"page 2 on to 5", 6, 2, 1, 5, {}, {1, 3, 4, 5, 2, 6}},
        {"pages 1-2 to the end", 6, 1, 2, 7, {}, {3, 4, 5, 6, 1, 2}},
        {"pages 4-6 to the front", 6, 4, 3, 1, {}, {4, 5, 6, 1, 2, 3}},
        {"a target past the end is the end", 6, 2, 2, 40, {}, {1, 4, 5, 6, 2, 3}},
        {"the block's last page as target leaves the order", 6, 2, 3, 4, {}, {1, 2, 3, 4, 5, 6}},
        {"target right after the block", 6, 2, 3, 5, {}, {1, 5, 2, 3, 4, 6}},
        {"start equals target", 6, 3, 2, 3, PageDelete_Code::kStartEqualsTarget, {}},
        {"block past the last page", 5, 3, 4, 1, PageDelete_Code::kBlockTooLong, {}},
        {"target inside the block", 6, 2, 3, 3, PageDelete_Code::kTargetInsideBlock, {}},
        {"target inside a longer block", 8, 1, 6, 4, PageDelete_Code::kTargetInsideBlock, {}},
        {"no starting page", 6, 0, 1, 3, QStringLiteral("Starting Page must be greater than 0"), {}},
    };
    for (const Case& c : cases) {
        const PageDelete_Code::MoveCheck check =
            PageDelete_Code::CheckMove(c.start, c.count, c.target, c.total);
        EXPECT_EQ(check.text, c.refusal) << c.name;
        // MovedPageOrder is asked only for values that CheckMove has accepted, so its result for
        // refused ones is not tested here.
        if (!c.refusal.isEmpty()) continue;
        const QList<int> order = PageDelete_Code::MovedPageOrder(c.total, c.start, c.count, c.target);
        EXPECT_EQ(order, c.order) << c.name;
    }
}

// ---- The commands on the main window

class PageDeleteTest : public MainFormTestBase
{
protected:
    // Stands in for the operator. The type of the window decides the answer, and each answer is
    // given by pressing the dialog's own buttons, so that the dialog's handlers set the result
    // that is returned. Windows of other types go to the base class.
    int answerModal(QWidget& window) override
    {
        if (auto* select = qobject_cast<SelectPages_Form*>(&window)) {
            selectShown = true;
            selectCaption = select->windowTitle();
            // Read before the boxes are changed below; afterwards it would show the test's own
            // range and not the one the program proposed.
            selectProposed = {select->FirstPageSelected(), select->LastPageSelected()};
            if (selectRange.first == 0) {
                select->Cancel_Button->click();
            } else {
                select->FirstPage_UpDown->setValue(selectRange.first);
                select->LastPage_UpDown->setValue(selectRange.second);
                select->OK_Button->click();
            }
            return select->result();
        }
        if (auto* question = qobject_cast<CustomMsgBox2_Dialog*>(&window)) {
            ++rangeQuestions;
            // The prompt is kept before the click, while the question is still as the program set
            // it up.
            rangePrompt = question->findChild<QLabel*>(QStringLiteral("Message_Label"))->text();
            question->cmdButton[rangeButton]->click();
            return question->result();
        }
        if (auto* move = qobject_cast<Move_Form*>(&window)) {
            // Without an action the dialog is left untouched and its present result is returned.
            if (moveAction) moveAction(*move);
            return move->result();
        }
        return MainFormTestBase::answerModal(window);
    }

    // Loads bilevel pages as the working document and keeps their fingerprints.
    void loadPages(int pages)
    {
        loadBilevel(QStringLiteral("doc.tif"), seeds(pages));
        original = TiffTestFiles::fingerprints(workingFile());
        // A failed ASSERT leaves only this helper, not the test that called it; the test goes on
        // with what was loaded.
        ASSERT_EQ(original.size(), pages);
    }
    // The original pages, by number, that the working file should now hold.
    QList<QByteArray> originalPages(const QList<int>& pages) const
    {
        // Page numbers start at 1 and the list at 0. A number outside the document yields an empty
        // fingerprint through value(), so a wrong expectation shows up as a failed comparison and
        // not as a crash.
        QList<QByteArray> prints;
        for (int p : pages)
            prints << original.value(p - 1);
        return prints;
    }
    // Reads the file again at each call, so two calls around a command compare the states before
    // and after it.
    QList<QByteArray> workingPages() const { return TiffTestFiles::fingerprints(workingFile()); }
    QString undoFile() const { return RequireUserSettings().UndoFilePath(); }
    bool undoAllEnabled() const { return form->menus->mnuUndoAll->isEnabled(); }
    QStringList prompts() const { return boxes.prompts(); }
    // Static because the separators are kept by Pages_Code and not by the form or this fixture.
    static QList<int32_t> separators() { return pagesOf(Pages_Code::SeparatorPages()); }

    // Answer of the Select Pages dialog: the range to delete ({0, 0} cancels).
    std::pair<int32_t, int32_t> selectRange{0, 0};
    // Tells a dialog that was cancelled from one that never came up, since both leave the document
    // unchanged.
    bool selectShown = false;
    QString selectCaption;
    std::pair<int32_t, int32_t> selectProposed{0, 0};
    // Answer of the range question of Delete Blank Pages: 0 Current, 1 1st Doc, 2 All, 3 Cancel.
    int rangeButton = 2;
    // Counts up with each range question and isn't reset by itself; tests that run several passes
    // set it back to 0 between them.
    int rangeQuestions = 0;
    QString rangePrompt;
    std::function<void(Move_Form&)> moveAction;
    // Fingerprints from the last load. A test that loads another document gets new ones, and
    // comparisons from then on refer to that document.
    QList<QByteArray> original;
};

TEST_F(PageDeleteTest, DeletingARangeKeepsTheOtherPagesAsTheyWereAndMakesTheUndoCopy)
{
    useJob("UseBatchScanning=False");
    // The form is built again after useJob, so the job's keys are in place when its constructor
    // runs.
    form = std::make_unique<Main_Form>();
    loadPages(5);
    form->JumpToPage(3, false);
    // The chosen range differs from the proposed one, 3 to 3, which shows that the deletion
    // follows the dialog's answer and not the page in view.
    selectRange = {2, 3};
    form->mnuDeletePages_Click();
    EXPECT_TRUE(selectShown);
    EXPECT_EQ(selectCaption, QStringLiteral("Delete"));
    EXPECT_EQ(selectProposed, (std::pair<int32_t, int32_t>{3, 3})) << "the page in view is proposed";
    EXPECT_EQ(workingPages(), originalPages({1, 4, 5}));
    EXPECT_EQ(TiffTestFiles::fingerprints(undoFile()), original) << "Undo All gets the five pages back";
    EXPECT_TRUE(form->isDocumentLoaded());
    // Three pages are left, so the thumbnail at index 2 shows page 3 and index 3 has no page,
    // reported as 0.
    EXPECT_EQ(form->thumbnailPage(2), 3);
    EXPECT_EQ(form->thumbnailPage(3), 0);
    EXPECT_TRUE(undoAllEnabled());
    // The deletion is taken back through Undo All only; the single-step Undo stays disabled.
    EXPECT_FALSE(form->menus->mnuUndo->isEnabled());
    EXPECT_TRUE(form->doc.DocumentChanged);
    // The deleted range stays in the document's data as first page and count: pages 2 to 3 give 2
    // and 3 - 2 + 1 = 2.
    EXPECT_EQ(form->doc.mnStart, 2);
    EXPECT_EQ(form->doc.mnNumPages, 2);
    EXPECT_TRUE(boxes.requests().isEmpty());
}

// The input file a queued document came from follows a deletion (it is written with the
// pages left). On a full disk it cannot: the operator is told that it still holds the
// deleted pages, and the document keeps its deletion (before, nothing was said and the
// file went on holding pages the operator had deleted).
TEST_F(PageDeleteTest, AnInputFileThatCannotFollowTheDeletionIsNamed)
{
    useJob("UseBatchScanning=False");
    form = std::make_unique<Main_Form>();
    loadPages(4);
    SmallFileSystem disk(tmp.file(QStringLiteral("queue")), 256);
    // Where the small disk can't be mounted the test is skipped, because a full disk can't be had
    // in another way here.
    if (!disk.mounted()) GTEST_SKIP() << disk.failure().toStdString();
    const QString input = tmp.file(QStringLiteral("queue/batch.tif"));
    ASSERT_TRUE(QFile::copy(workingFile(), input));
    const QByteArray inputBytes = TempFolder::read(input);
    // The disk is filled only after the copy, which still needs room on it. From here on a new
    // version of the input file finds no space.
    ASSERT_TRUE(disk.fill());
    Startup().InputFilePath = input;
    selectRange = {2, 2};

    // Runs the command through its menu entry, so the connection from the entry to the command is
    // tested along with it.
    form->menus->mnuDeletePages->trigger();

    EXPECT_EQ(workingPages(), originalPages({1, 3, 4}));
    ASSERT_EQ(prompts().size(), 1) << prompts().join(u'|').toStdString();
    EXPECT_TRUE(prompts()[0].contains(input) && prompts()[0].contains(QStringLiteral("it still holds them")))
        << prompts()[0].toStdString();
    EXPECT_EQ(TempFolder::read(input), inputBytes) << "the input file is whole as it was";
    // The path is global state and would otherwise still be set for the tests that follow.
    Startup().InputFilePath.clear();
}

TEST_F(PageDeleteTest, CancellingTheRangeChangesNothing)
{
    loadPages(3);
    selectRange = {0, 0};
    form->mnuDeletePages_Click();
    EXPECT_TRUE(selectShown);
    EXPECT_EQ(workingPages(), original);
    EXPECT_FALSE(form->doc.DocumentChanged);
}

TEST_F(PageDeleteTest, DeletingASeparatorAsksAndKeepsTheRenumberedSeparators)
{
    loadPages(6);
    // Separators set by hand on pages 3 and 5 (pages the search would not find).
    Pages_Code::SetSeparatorPages(pageListOf({3, 5}));
    form->doc.ManualSeparatorPages = true;

    // Cancel at the warning: nothing changes.
    boxes.queueAnswer(MsgBoxResult::Cancel);
    form->Delete_Pressed(2, 3);
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(
        boxes.requests()[0].prompt,
        QStringLiteral("WARNING: One (or more) of the pages that you have selected to delete is a separator "
                       "page - this will merge 2 (or more) documents - Continue?"));
    EXPECT_EQ(boxes.requests()[0].style, MsgBoxStyle::OKCancel);
    EXPECT_EQ(workingPages(), original);
    EXPECT_EQ(separators(), (QList<int32_t>{3, 5}));

    // OK: pages 2-3 go; the separator that was page 5 is page 3 and stays one after the
    // reload, although a page before it that was no separator was deleted last.
    boxes.queueAnswer(MsgBoxResult::OK);
    // Set again so that the second run starts from the same state, whatever the cancelled run did
    // to the flag.
    form->doc.ManualSeparatorPages = true;
    form->Delete_Pressed(2, 3);
    // Deleting from the last page, step 3 removes separator 3 and turns 5 into 4, then step 2
    // turns 4 into 3. Page 3 of the new file is the old page 5, so the mark is still on the same
    // sheet.
    EXPECT_EQ(workingPages(), originalPages({1, 4, 5, 6}));
    EXPECT_EQ(separators(), (QList<int32_t>{3}));
    EXPECT_TRUE(form->doc.ManualSeparatorPages);
    // The first document consists of the pages in front of the first separator, here 1 and 2
    // before page 3.
    EXPECT_EQ(pagesOf(Pages_Code::SelectedPages()), (QList<int32_t>{1, 2})) << "the first document";
}

TEST_F(PageDeleteTest, TheTrashCanDeletesTheFirstDocumentWithoutTheWarning)
{
    loadPages(5);
    Pages_Code::SetSeparatorPages(pageListOf({3}));
    // Page 3 is a separator and lies in the range deleted below. An ordinary deletion of it asks
    // first, as the test above shows; the trash can is expected not to.
    Pages_Code::SetSelectedPages(pageListOf({1, 2}));
    form->doc.ManualSeparatorPages = true;
    selectRange = {1, 3};
    form->tbrToolbar_ButtonClick(QStringLiteral("TrashCan"));
    EXPECT_EQ(selectProposed, (std::pair<int32_t, int32_t>{1, 3})) << "the first document and its separator";
    EXPECT_TRUE(boxes.requests().isEmpty()) << "no separator warning: " << prompts().join(u'|').toStdString();
    EXPECT_EQ(workingPages(), originalPages({4, 5}));
    // The flag must be down again once the command is over, so that it doesn't carry over to the
    // next deletion.
    EXPECT_FALSE(Startup().TrashCanDeleting);
}

TEST_F(PageDeleteTest, DeletingEveryPageClearsTheWindowAndRemovesTheWorkingFile)
{
    loadPages(2);
    selectRange = {1, 2};
    form->mnuDeletePages_Click();
    EXPECT_FALSE(QFileInfo::exists(workingFile()));
    EXPECT_FALSE(form->isDocumentLoaded());
    // The undo copy outlives the working file, which keeps both pages recoverable after the
    // document is gone.
    EXPECT_EQ(TiffTestFiles::fingerprints(undoFile()), original);
}

TEST_F(PageDeleteTest, TheDeleteKeysRunTheirCommands)
{
    useJob("UseBatchScanning=False\r\nPctWhiteBP=9900\r\nBlankPageHorizontalAreaPercent=100");
    form = std::make_unique<Main_Form>();
    loadPages(3);
    form->show();
    form->JumpToPage(2, false);
    selectRange = {2, 2};
    EXPECT_TRUE(form->Form_KeyDown(Qt::Key_Delete, Qt::NoModifier));
    EXPECT_EQ(selectProposed, (std::pair<int32_t, int32_t>{2, 2}));
    EXPECT_EQ(workingPages(), originalPages({1, 3}));
    // Cancelling is enough here: the question coming up already proves which command the key ran.
    rangeButton = 3; // Cancel
    EXPECT_TRUE(form->Form_KeyDown(Qt::Key_Delete, Qt::ControlModifier));
    EXPECT_EQ(rangeQuestions, 1) << "Ctrl+Delete asks the blank-page range";
    EXPECT_EQ(rangePrompt, QStringLiteral("Delete blank pages .... Choose page range?:"));
    EXPECT_EQ(workingPages(), originalPages({1, 3}));
}

// Documents whose pages the blank test tells apart: 't' a page of text lines, 'W' all white,
// '4' white but for 0.6 % ink in the middle, 'F' white but for a black band along the
// top (5 % of the page), 'g' light grey (230) and 'G' mid grey (200), both 8 bits deep.
class PageDeleteBlankTest : public PageDeleteTest
{
protected:
    // Each character of the string makes one page, in order, so the position in the string is the
    // page number in the tests. A character without a case of its own, such as 'W', leaves the
    // canvas white.
    void writeBlankTestDocument(const QString& path, const char* pages)
    {
        for (int i = 0; pages[i]; ++i) {
            // The canvas has 200 x 100 = 20000 pixels, the base of the ink shares in the cases
            // below.
            QImage canvas = TestPages::canvas(200, 100);
            int bits = 1;
            {
                // The inner block ends the painter before the canvas is turned into a page; an
                // image shouldn't be used elsewhere while a painter is still active on it.
                QPainter painter(&canvas);
                switch (pages[i]) {
                case 't':
                    // Four lines, at 20, 35, 50 and 65, with 160 x 6 = 960 pixels each: 3840 of
                    // 20000, far too much ink for the thresholds used here.
                    for (int y = 20; y < 80; y += 15)
                        painter.fillRect(QRect(20, y, 160, 6), Qt::black); // lines of text, 19 % ink
                    break;
                case '4':
                    painter.fillRect(QRect(94, 45, 12, 10), Qt::black); // 120 of 20000 pixels
                    break;
                case 'F':
                    painter.fillRect(QRect(0, 0, 200, 5), Qt::black);
                    break;
                case 'g':
                    canvas.fill(QColor(230, 230, 230));
                    // Grey needs 8 bits; in a bilevel page it would be lost. The depth also picks
                    // the compression below, since G4 stores bilevel images only.
                    bits = 8;
                    break;
                case 'G':
                    canvas.fill(QColor(200, 200, 200));
                    bits = 8;
                    break;
                default:
                    break;
                }
            }
            ImageFiles::SaveOptions options;
            options.compression =
                bits == 1 ? ImageFiles::TiffCompression::G4 : ImageFiles::TiffCompression::Lzw;
            // The first page starts the file and the later ones are added to it.
            options.append = i > 0;
            QString error;
            ASSERT_TRUE(ImageFiles::writePage(path, TestPages::page(canvas, bits), {}, options, &error))
                << error.toStdString();
        }
    }
    void loadBlankTestDocument(const char* pages)
    {
        // A new number for each load gives each document a file of its own, so one test can load
        // several without touching the earlier ones.
        const QString path = tmp.file(QStringLiteral("blank%1.tif").arg(++m_documents));
        writeBlankTestDocument(path, pages);
        form->gxLoadImageFile(path, QString(), 1, false, false);
        ASSERT_TRUE(form->isDocumentLoaded());
        original = TiffTestFiles::fingerprints(workingFile());
    }
    int m_documents = 0;
};

TEST_F(PageDeleteBlankTest, RemovesExactlyThePagesBlankAtTheJobsThresholdAndReports)
{
    struct Case
    {
        const char* name;
        const char* jobKeys;
        QList<int> kept;
    };
    // Page 3 has 99.40 % white: it stays at 99.50 and goes at 99.30. The centred area is 160 x 90
    // from (20, 5), so the band of page 4 in rows 0 to 4 falls outside and that page goes, while
    // page 3's 120 pixels are now 0.83 % of 14400 and it stays. Page 5's light grey counts as
    // white throughout, page 6's darker grey does not.
    const Case cases[] = {
        {"99.50 %, whole page", "PctWhiteBP=9950\r\nBlankPageHorizontalAreaPercent=100", {1, 3, 4, 6}},
        {"99.30 %, whole page", "PctWhiteBP=9930\r\nBlankPageHorizontalAreaPercent=100", {1, 4, 6}},
        {"99.50 %, centred 80 % x 90 %",
         "PctWhiteBP=9950\r\nBlankPageHorizontalAreaPercent=80\r\nBlankPageVerticalAreaPercent=90",
         {1, 3, 6}},
    };
    for (const Case& c : cases) {
        useJob(QByteArray("UseBatchScanning=False\r\n") + c.jobKeys);
        form = std::make_unique<Main_Form>();
        loadBlankTestDocument("tW4FgG");
        // The recorder keeps the boxes of all the rows, so each row compares with the count before
        // its own command.
        const qsizetype before = boxes.requests().size();
        form->mnuDeleteBlankPages_Click();
        EXPECT_EQ(rangeQuestions, 1) << c.name;
        // Back to 0 so that the next row again expects exactly one question.
        rangeQuestions = 0;
        EXPECT_EQ(workingPages(), originalPages(c.kept)) << c.name;
        EXPECT_EQ(form->doc.BlankPagesDeleted, 6 - c.kept.size()) << c.name;
        ASSERT_EQ(boxes.requests().size(), before + 1) << c.name;
        EXPECT_EQ(boxes.requests().last().prompt,
                  QString::number(6 - c.kept.size()) + QStringLiteral(" blank pages were deleted."))
            << c.name;
        EXPECT_EQ(boxes.requests().last().style, MsgBoxStyle::Information) << c.name;
        EXPECT_EQ(TiffTestFiles::fingerprints(undoFile()), original) << c.name;
        EXPECT_TRUE(undoAllEnabled()) << c.name;
    }
}

TEST_F(PageDeleteBlankTest, TheRangeQuestionLimitsTheTestedPages)
{
    useJob("UseBatchScanning=False\r\nPctWhiteBP=9900\r\nBlankPageHorizontalAreaPercent=100");
    form = std::make_unique<Main_Form>();
    // Pages 1, 3 and 4 are all blank; only the range can keep 1 and 4 in the file.
    loadBlankTestDocument("WtWW");
    form->JumpToPage(3, false);
    rangeButton = 0; // Current: only the page in view
    form->mnuDeleteBlankPages_Click();
    EXPECT_EQ(workingPages(), originalPages({1, 2, 4}));
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].prompt, QStringLiteral("1 blank page was deleted."));

    rangeButton = 3; // Cancel
    // Taken after the first pass. Blank pages are still among the three that are left, so an
    // unchanged file shows that the cancel took effect.
    const QList<QByteArray> before = workingPages();
    form->mnuDeleteBlankPages_Click();
    EXPECT_EQ(workingPages(), before);
    EXPECT_EQ(boxes.requests().size(), 1) << "a cancelled pass reports nothing";
}

TEST_F(PageDeleteBlankTest, NoBlankPageWarnsButDuringACaptureNothingIsShown)
{
    useJob("UseBatchScanning=False\r\nPctWhiteBP=9900\r\nBlankPageHorizontalAreaPercent=100");
    form = std::make_unique<Main_Form>();
    loadBlankTestDocument("tt");
    form->mnuDeleteBlankPages_Click();
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].prompt, QStringLiteral("0 blank pages were deleted."));
    EXPECT_EQ(boxes.requests()[0].style, MsgBoxStyle::Exclamation);
    EXPECT_EQ(form->doc.BlankPagesDeleted, 0);

    loadBlankTestDocument("tWtW");
    // Set only after the document is loaded and taken back right after the command, because the
    // flag is global and other code would see it too.
    Capture().CaptureInProgress = true;
    rangeQuestions = 0;
    form->mnuDeleteBlankPages_Click();
    Capture().CaptureInProgress = false;
    EXPECT_EQ(rangeQuestions, 0) << "a capture tests every page without asking";
    // The one box is the warning from the first pass; the capture pass must not add a second.
    EXPECT_EQ(boxes.requests().size(), 1) << "and reports nothing itself";
    EXPECT_EQ(workingPages(), originalPages({1, 3}));
    // With no message shown, this count is where the result of the pass can still be read.
    EXPECT_EQ(form->doc.BlankPagesDeleted, 2);
}

TEST_F(PageDeleteBlankTest, ADocumentOfBlankPagesIsClosed)
{
    useJob("UseBatchScanning=False\r\nPctWhiteBP=9900\r\nBlankPageHorizontalAreaPercent=100");
    form = std::make_unique<Main_Form>();
    // Light grey passes as blank as well, so no page is left over and the document has to be
    // closed instead of rewritten.
    loadBlankTestDocument("WgW");
    form->mnuDeleteBlankPages_Click();
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].prompt, QStringLiteral("3 blank pages were deleted."));
    EXPECT_FALSE(QFileInfo::exists(workingFile()));
    EXPECT_FALSE(form->isDocumentLoaded());
    EXPECT_EQ(form->doc.BlankPagesDeleted, 3);
    EXPECT_FALSE(form->menus->mnuDeletePages->isEnabled());
    // Deleting needs a document and is disabled, but Undo All stays available because the undo
    // copy still holds the three pages.
    EXPECT_TRUE(undoAllEnabled());
    EXPECT_EQ(TiffTestFiles::fingerprints(undoFile()), original);
}

// ---- Moving pages

class PageMoveTest : public PageDeleteTest
{
protected:
    // Opens Move Pages, types the three values and presses Move; whether the dialog closed.
    bool move(int start, int count, int target)
    {
        // Filled in by the action below. The action refers to this variable and to the arguments,
        // so it may run only while this call lasts; the next call replaces it before opening the
        // dialog.
        bool closed = false;
        moveAction = [&](Move_Form& d) {
            // Both texts are read before anything is typed, so they hold what the dialog proposed.
            shownTotal = d.Label4->text();
            shownTarget = d.txtMoveToPage->text();
            d.txtStartingPage->setText(QString::number(start));
            d.txtNumPages->setText(QString::number(count));
            d.txtMoveToPage->setText(QString::number(target));
            d.cmdMove->click();
            // A refused move leaves the dialog without an accepted result, which is how callers
            // tell refusal from success.
            closed = d.result() == QDialog::Accepted;
        };
        form->mnuMoveSelected_Click();
        return closed;
    }
    QString shownTotal, shownTarget;
};

TEST_F(PageMoveTest, MovesBackOnAndToTheEndCopyingEachPage)
{
    struct Case
    {
        const char* name;
        int start, count, target;
        QList<int> order;
    };
    const Case cases[] = {
        {"back", 5, 1, 2, {1, 5, 2, 3, 4, 6}},
        {"on", 2, 1, 5, {1, 3, 4, 5, 2, 6}},
        {"to the end", 1, 2, 7, {3, 4, 5, 6, 1, 2}},
    };
    for (const Case& c : cases) {
        // Loaded anew for each row; otherwise the moves would add up and the expected orders,
        // which count from 1 to 6, would no longer fit.
        loadPages(6);
        EXPECT_TRUE(move(c.start, c.count, c.target)) << c.name;
        EXPECT_EQ(shownTotal, QStringLiteral("Total Page Count = 6")) << c.name;
        // The proposed target is one past the last page, 6 + 1 = 7, which means the end of the
        // document.
        EXPECT_EQ(shownTarget, QStringLiteral("7")) << c.name;
        EXPECT_EQ(workingPages(), originalPages(c.order)) << c.name;
        EXPECT_EQ(TiffTestFiles::fingerprints(undoFile()), original) << c.name;
        EXPECT_TRUE(undoAllEnabled()) << c.name;
        EXPECT_TRUE(form->isDocumentLoaded()) << c.name;
    }
    EXPECT_TRUE(boxes.requests().isEmpty());
}

TEST_F(PageMoveTest, RefusedMovesLeaveTheDocumentAndTheDialogOpen)
{
    struct Case
    {
        const char* name;
        int start, count, target;
        QString message;
    };
    // On five pages, the block 2-4 has page 3 strictly inside it, and four pages from 3 would end
    // at 6. The messages are the constants that CheckMove returns, so the dialog must show the
    // rule's own text.
    const Case cases[] = {
        // Moving page by page, this target lost pages; it is refused.
        {"target inside the block", 2, 3, 3, PageDelete_Code::kTargetInsideBlock},
        {"start equals target", 3, 1, 3, PageDelete_Code::kStartEqualsTarget},
        {"block past the end", 3, 4, 1, PageDelete_Code::kBlockTooLong},
    };
    // One load serves all rows, because a refused move must leave the file as it was; a row that
    // changed it would also fail the rows after it.
    loadPages(5);
    for (const Case& c : cases) {
        const qsizetype before = boxes.requests().size();
        EXPECT_FALSE(move(c.start, c.count, c.target)) << c.name;
        ASSERT_EQ(boxes.requests().size(), before + 1) << c.name;
        EXPECT_EQ(boxes.requests().last().prompt, c.message) << c.name;
        EXPECT_EQ(boxes.requests().last().style, MsgBoxStyle::Exclamation) << c.name;
        EXPECT_EQ(workingPages(), original) << c.name;
    }
}

TEST_F(PageMoveTest, TheBoxesTakeDigitsOnlyAndRefuseZero)
{
    loadPages(4);
    // Declared outside the action, because the dialog is closed by the time they are checked.
    QString afterLetters, afterZero;
    moveAction = [&](Move_Form& d) {
        d.txtNumPages->clear();
        // Real key presses are needed: QLineEdit applies a validator to typing, while setText goes
        // past it. The box was cleared first, so the 2 can come only from the keys.
        QTest::keyClicks(d.txtNumPages, QStringLiteral("a2-"));
        afterLetters = d.txtNumPages->text();
        d.txtStartingPage->setText(QStringLiteral("0"));
        // Read straight after setText: the message and the return to the old value must both have
        // happened by the time that call is back.
        afterZero = d.txtStartingPage->text();
        d.cmdExit->click();
    };
    form->mnuMoveSelected_Click();
    EXPECT_EQ(afterLetters, QStringLiteral("2"));
    EXPECT_EQ(afterZero, QStringLiteral("1")) << "back to the page in view";
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].prompt, QStringLiteral("Starting Page must be greater than 0"));
    EXPECT_EQ(boxes.requests()[0].style, MsgBoxStyle::Critical);
    EXPECT_EQ(workingPages(), original);
}

// A page whose stored data cannot be read makes every rewrite fail: the working file
// stays as it was and the operator is told.
TEST_F(PageMoveTest, AFailedRewriteLeavesTheWorkingFileAsItWas)
{
    useJob("UseBatchScanning=False\r\nPctWhiteBP=9900\r\nBlankPageHorizontalAreaPercent=100");
    struct Case
    {
        const char* name;
        std::function<void(Main_Form&)> run;
        const char* message;
    };
    // Both commands name page 1 and neither names the damaged page 3, but writing the new file
    // means reading all the pages that stay, so each of them runs into it.
    const Case cases[] = {
        {"delete", [](Main_Form& f) { f.Delete_Pressed(1, 1); }, "The pages could not be deleted"},
        {"move", [](Main_Form& f) { EXPECT_FALSE(f.MovePages(1, 1, 3)); }, "The pages could not be moved"},
    };
    for (const Case& c : cases) {
        form = std::make_unique<Main_Form>();
        loadPages(3);
        // Page 3's strip is said to lie past the end of the file.
        const QList<uint64_t> strips = TiffTestFiles::stripOffsets(workingFile(), 3);
        // One strip is required because a single offset is stored directly in the directory entry,
        // where the search below looks for it; several would be kept in a separate table.
        ASSERT_EQ(strips.size(), 1);
        QFile file(workingFile());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        const uint32_t offset = uint32_t(strips.first());
        // A TIFF directory entry is 12 bytes, here with the low byte first: tag 0x0111 (strip
        // offsets), type 4 (32-bit number), count 1, then the offset itself. Including the page's
        // own offset keeps the search from matching another page's entry.
        const QByteArray entry = QByteArray::fromHex("1101") + QByteArray::fromHex("0400") +
                                 QByteArray::fromHex("01000000") +
                                 QByteArray(reinterpret_cast<const char*>(&offset), 4);
        const qsizetype at = bytes.lastIndexOf(entry);
        ASSERT_GE(at, 0) << c.name;
        const uint32_t past = 0x7ffffff0;
        // Tag, type and count take 2 + 2 + 4 = 8 bytes, so the offset starts at 8. Four bytes
        // replace four, which leaves the file's length and all its other offsets unchanged.
        bytes.replace(at + 8, 4, QByteArray(reinterpret_cast<const char*>(&past), 4));
        // Reading left the position at the end of the file; without going back, the changed bytes
        // would be added behind the old ones.
        file.seek(0);
        file.write(bytes);
        // Closed before the command runs, so that the changed bytes are written out and the form
        // reads the damaged file.
        file.close();
        const qsizetype before = boxes.requests().size();
        c.run(*form);
        QFile after(workingFile());
        ASSERT_TRUE(after.open(QIODevice::ReadOnly)) << c.name;
        // Compared with the damaged bytes and not with the fingerprints, as page 3 can no longer
        // be read; byte equality also rules out a partly written file.
        EXPECT_EQ(after.readAll(), bytes) << c.name;
        ASSERT_EQ(boxes.requests().size(), before + 1) << c.name;
        // Only the beginning is compared, so the message may go on with details of the failure.
        EXPECT_TRUE(boxes.requests().last().prompt.startsWith(QString::fromLatin1(c.message))) << c.name;
        EXPECT_EQ(boxes.requests().last().style, MsgBoxStyle::Critical) << c.name;
    }
}
