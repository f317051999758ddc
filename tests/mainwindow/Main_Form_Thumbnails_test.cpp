// The thumbnail strip of the main window on real multi-page TIFF files: building it,
// the scroll bar, the page buttons, jumps, clicks with Ctrl and Shift, QA, the popup
// menu, the page-number box and the shape of the thumbnails.
#include "capture/Pages_Code.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PageView.h"
#include "support/MainFormTestBase.h"
#include "support/MsgBoxRecorder.h"
#include "support/PageLists.h"
#include "support/TestPages.h"
#include "support/TiffTestFiles.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {
// Drives the main window's five thumbnail boxes, its scroll bar and its page controls with direct
// calls and synthetic Qt events, then reads back which pages, marks and buttons the window shows.
// The fixture splits into helpers that act (load, mouse, click, type) and helpers that read
// (shownPages, marks, pageButtons). Boxes count from 0 and pages from 1, so in an unscrolled strip
// box 2 shows page 3. Selected and separator pages live in Pages_Code, outside the form. Tests
// that need job settings call useJob before they load a document.
class ThumbStripTest : public MainFormTestBase
{
protected:
    ThumbStripTest() : MainFormTestBase(MsgBoxResult::OK) {}
    // Loads a document of bilevel pages (as Open does, unsplit).
    void load(int pages) { loadBilevel(QStringLiteral("in%1.tif").arg(pages), seeds(pages), true); }
    // The page numbers the visible boxes show, from the top.
    QList<int32_t> shownPages() const
    {
        QList<int32_t> pages;
        // Hidden boxes are left out, so a three-page document gives a list of three, not five.
        for (int i = 0; i < 5; ++i)
            if (!form->picThumb[i]->isHidden()) {
                pages << form->thumbnailPage(i);
                // The label is checked on each call, so a test that only asks for the shown pages
                // also proves that the number under each box agrees with its page.
                EXPECT_EQ(form->lblPageNum[i]->text(), QString::number(form->thumbnailPage(i)));
            }
        return pages;
    }
    bool enabled(const char* key) const
    {
        return Main_FormMenus::itemEnabled(form->menus->button(QString::fromLatin1(key)));
    }
    std::pair<bool, bool> pageButtons() const { return {enabled("PrevPage"), enabled("NextPage")}; }
    void mouse(int box, QEvent::Type type, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {})
    {
        // The event goes to the viewport inside the box, since that is the widget on which a Qt
        // scroll area receives its mouse input.
        QWidget* target = form->picThumb[box]->viewport();
        const QPointF at(5, 5);
        // Qt's buttons argument is the state after the event: a press or double click includes the
        // button, while a release no longer does, hence NoButton there.
        QMouseEvent event(type, at, target->mapToGlobal(at), button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
                          modifiers);
        // sendEvent runs the handlers before it returns, so a test can check the result on its
        // next line, and the event may live on the stack.
        QCoreApplication::sendEvent(target, &event);
    }
    void click(int box, Qt::KeyboardModifiers modifiers = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        mouse(box, QEvent::MouseButtonPress, button, modifiers);
        mouse(box, QEvent::MouseButtonRelease, button, modifiers);
    }
    void doubleClick(int box)
    {
        // Qt delivers a double click as press, release, double click, release. The form therefore
        // handles a whole single click first, and the double-click event takes the place of the
        // second press.
        click(box);
        mouse(box, QEvent::MouseButtonDblClick, Qt::LeftButton);
        mouse(box, QEvent::MouseButtonRelease, Qt::LeftButton);
    }
    void type(const QString& keys)
    {
        for (const QChar c : keys) {
            // The key code is 0 and only the text carries the character, so the box has to judge
            // the key by its text. Sending straight to the box makes keyboard focus irrelevant.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(form->menus->txtPageNum, &press);
        }
    }
    QList<Main_Form::ThumbMark> marks() const
    {
        QList<Main_Form::ThumbMark> list;
        // Takes in all five boxes, hidden ones too, so a test with a shorter document compares
        // only the front of the list.
        for (int i = 0; i < 5; ++i)
            list << form->thumbMark(i);
        return list;
    }
};

using Mark = Main_Form::ThumbMark;
} // namespace

TEST_F(ThumbStripTest, AOnePageDocumentUsesOneBoxWithoutBarOrPageButtons)
{
    load(1);
    EXPECT_EQ(shownPages(), (QList<int32_t>{1}));
    EXPECT_TRUE(form->vscThumb->isHidden());
    EXPECT_EQ(pageButtons(), std::make_pair(false, false));
    EXPECT_EQ(form->doc.mnLastSelectedThumb, 0);
    EXPECT_TRUE(form->picThumb[0]->selectedFrame());
    EXPECT_TRUE(form->picImage->hasImage());
    EXPECT_EQ(form->menus->txtPageNum->text(), QStringLiteral("1"));
}

TEST_F(ThumbStripTest, ASixPageDocumentScrollsOverTwoValuesAndALateStartShowsTheLastFive)
{
    load(6);
    EXPECT_FALSE(form->vscThumb->isHidden());
    EXPECT_EQ(form->vscThumb->minimum(), 1);
    // The bar's value is the first page in the strip. Six pages in five boxes can start at page 1
    // or 2, so the maximum is 6 - 5 + 1 = 2.
    EXPECT_EQ(form->vscThumb->maximum(), 2);
    EXPECT_EQ(shownPages(), (QList<int32_t>{1, 2, 3, 4, 5}));

    // Starting at page 5 would fill only two boxes, so the start is pulled back to 2 and the strip
    // shows 2 to 6.
    form->DisplayThumbnails(form->doc.mcFileName, 5);
    EXPECT_EQ(shownPages(), (QList<int32_t>{2, 3, 4, 5, 6}));
    EXPECT_EQ(form->vscThumb->value(), 2);

    // Moving the bar builds the strip from its value; the page in view stays.
    form->vscThumb->setValue(1);
    EXPECT_EQ(shownPages(), (QList<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(form->doc.mnViewedPage, 1);
    EXPECT_EQ(form->doc.mnLastSelectedThumb, 0);
}

// The arrows were enabled in an empty window; with a document they follow the page in
// view at each end.
TEST_F(ThumbStripTest, PageButtonsFollowNavigationThroughASevenPageDocument)
{
    EXPECT_EQ(pageButtons(), std::make_pair(false, false)) << "empty window";
    load(7);
    EXPECT_EQ(pageButtons(), std::make_pair(false, true)) << "page 1";
    form->JumpToPage(form->doc.mnViewedPage + 1, true);
    EXPECT_EQ(form->doc.mnViewedPage, 2);
    EXPECT_EQ(pageButtons(), std::make_pair(true, true)) << "page 2";
    form->JumpToPage(7, false);
    EXPECT_EQ(form->doc.mnViewedPage, 7);
    EXPECT_EQ(pageButtons(), std::make_pair(true, false)) << "page 7";
    form->JumpToPage(form->doc.mnViewedPage - 1, false);
    EXPECT_EQ(pageButtons(), std::make_pair(true, true)) << "page 6";
    form->JumpToPage(1, false);
    EXPECT_EQ(pageButtons(), std::make_pair(false, true)) << "back on page 1";
    // A click on a thumbnail writes the page number, which sets the buttons too.
    form->JumpToPage(7, false);
    // With page 7 of 7 in view the strip shows 3 to 7 and the selected box is 4; one less is box
    // 3, which shows page 6. The subtraction needs a selected box other than the first.
    click(form->doc.mnLastSelectedThumb - 1);
    EXPECT_EQ(form->doc.mnViewedPage, 6);
    EXPECT_EQ(pageButtons(), std::make_pair(true, true)) << "clicked page 6";
    form->gxClearForm(true, false);
    EXPECT_EQ(pageButtons(), std::make_pair(false, false)) << "closed";
}

// Jumps through a 12-page document (bar values 1 to 8): the strip scrolls only when no box
// shows the page, the page is in view and its box selected afterwards.
TEST_F(ThumbStripTest, JumpToPageScrollsTheStripByTheRules)
{
    load(12);
    struct Step
    {
        int32_t page;
        bool offset;
        int32_t value;  // the bar afterwards
        int32_t viewed; // the page in view afterwards
    };
    // The order matters, as each jump starts from the strip the one before it left. Page 6 needs
    // no scroll only because the jump to 2 left 2 to 6 showing, and page 7 then lies just below
    // that strip, so with the offset it moves by one to 3 to 7.
    const Step steps[] = {
        {3, false, 1, 3},                    // shown already: no scroll
        {10, false, 8, 10},                  // in the last five: the strip ends at the last page
        {2, false, 2, 2},                    // inside the range: the page starts the strip
        {6, false, 2, 6},                    // shown (2..6)
        {7, true, 3, 7},                     // the next page just below the strip: one box on
        {8, true, 4, 8},    {5, true, 4, 5}, // shown: no scroll
        {20, false, 8, 12},                  // beyond the end: the last page
        {1, true, 1, 1},
    };
    for (const Step& s : steps) {
        form->JumpToPage(s.page, s.offset);
        const std::string what = "jump to " + std::to_string(s.page) + (s.offset ? " with offset" : "");
        EXPECT_EQ(form->vscThumb->value(), s.value) << what;
        EXPECT_EQ(form->doc.mnViewedPage, s.viewed) << what;
        EXPECT_EQ(form->picImageControl.pageNumber(), s.viewed) << what;
        // Stops the test before a negative index, meaning no selected box, is used to reach into
        // the box arrays below.
        ASSERT_GE(form->doc.mnLastSelectedThumb, 0) << what;
        EXPECT_EQ(form->thumbnailPage(form->doc.mnLastSelectedThumb), s.viewed) << what;
        EXPECT_TRUE(form->picThumb[form->doc.mnLastSelectedThumb]->selectedFrame()) << what;
        EXPECT_EQ(form->menus->txtPageNum->text(), QString::number(s.viewed)) << what;
        EXPECT_EQ(shownPages().first(), s.value) << what;
    }
}

TEST_F(ThumbStripTest, AJumpInAnEmptyWindowChangesNothing)
{
    form->JumpToPage(3, false);
    EXPECT_EQ(form->doc.mnViewedPage, 0);
    EXPECT_FALSE(form->isDocumentLoaded());
}

// The page in view is not loaded again (its file is gone here), but QA marks it.
TEST_F(ThumbStripTest, ClickingTheBoxOfThePageInViewReloadsNothingButMarksQA)
{
    load(3);
    form->doc.mbQA = true;
    // With the file gone, a reload could not succeed, so an image still present afterwards is the
    // one loaded before.
    ASSERT_TRUE(QFile::remove(form->doc.mcFileName));
    form->picThumb_Click(0);
    EXPECT_TRUE(form->picImage->hasImage()) << "nothing was reloaded";
    ASSERT_TRUE(form->doc.moPageQAd.has_value());
    // Pages seen in QA are kept under their page number written as text.
    EXPECT_TRUE(form->doc.moPageQAd->HasKey(QStringLiteral("1")));
    EXPECT_EQ(form->thumbMark(0), Mark::Green);
}

TEST_F(ThumbStripTest, QAModeMarksEachPageViewedAndEnablesMarkingWhenAllAreSeen)
{
    load(2);
    form->doc.mbQA = true;
    // Page 1 is already in view after loading, yet the click counts it as seen. Page 2 is still
    // missing, so marking stays disabled until the next click.
    click(0);
    EXPECT_FALSE(Main_FormMenus::itemEnabled(form->menus->mnuMarkAsQAd));
    click(1);
    // Only the first two marks are compared, because marks() returns five and this document fills
    // two boxes.
    EXPECT_EQ(marks().mid(0, 2), (QList<Mark>{Mark::Green, Mark::Green}));
    EXPECT_TRUE(Main_FormMenus::itemEnabled(form->menus->mnuMarkAsQAd));
    EXPECT_TRUE(enabled("QA"));
}

TEST_F(ThumbStripTest, CtrlOnTheRedFirstSeparatorDoesNothing)
{
    useJob("UseFixedPageCount=True\r\nUseBatchScanning=True");
    load(5);
    Pages_Code::SetSeparatorPages(pageListOf({3}));
    // The separator list was set after loading, so the strip is built again to let box 2, which
    // shows page 3, take its red mark from it.
    form->DisplayThumbnails(form->doc.mcFileName, 1);
    ASSERT_EQ(form->thumbMark(2), Mark::Red);
    click(2, Qt::ControlModifier);
    EXPECT_EQ(form->thumbMark(2), Mark::Red);
    EXPECT_EQ(Pages_Code::SelectedPages().Count(), 0);
    // Another box toggles.
    click(3, Qt::ControlModifier);
    // Box 3 shows page 4. The first Ctrl click adds that page and marks it yellow; the second
    // removes it and gives the box its plain colour back.
    EXPECT_EQ(pagesOf(Pages_Code::SelectedPages()), (QList<int32_t>{4}));
    EXPECT_EQ(form->thumbMark(3), Mark::Yellow);
    click(3, Qt::ControlModifier);
    EXPECT_EQ(Pages_Code::SelectedPages().Count(), 0);
    EXPECT_EQ(form->thumbMark(3), Mark::ButtonFace);
}

TEST_F(ThumbStripTest, ShiftExtendsTheCtrlSelectionAndShrinksIt)
{
    useJob("UseFixedPageCount=True");
    load(7);
    ASSERT_EQ(marks(), QList<Mark>(5, Mark::ButtonFace));
    click(0, Qt::ControlModifier);
    click(1, Qt::ControlModifier);
    click(2, Qt::ControlModifier);
    EXPECT_EQ(pagesOf(Pages_Code::SelectedPages()), (QList<int32_t>{1, 2, 3}));
    // The selection ends at the page clicked with Shift: box 4 stretches 1 to 3 into 1 to 5, and
    // box 1 afterwards cuts it back to 1 and 2.
    click(4, Qt::ShiftModifier);
    EXPECT_EQ(pagesOf(Pages_Code::SelectedPages()), (QList<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(marks(), QList<Mark>(5, Mark::Yellow));
    click(1, Qt::ShiftModifier);
    EXPECT_EQ(pagesOf(Pages_Code::SelectedPages()), (QList<int32_t>{1, 2}));
    EXPECT_EQ(marks(), (QList<Mark>{Mark::Yellow, Mark::Yellow, Mark::ButtonFace, Mark::ButtonFace,
                                    Mark::ButtonFace}));
    // Ctrl and Shift held together are neither.
    click(3, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(pagesOf(Pages_Code::SelectedPages()), (QList<int32_t>{1, 2}));
}

TEST_F(ThumbStripTest, ARightClickSelectsThePageAndOpensTheMenuOnlyWhenAllowed)
{
    load(4);
    form->mbThumbMenuAllowed = false;
    click(2, {}, Qt::RightButton);
    EXPECT_EQ(form->doc.mnViewedPage, 3);
    EXPECT_FALSE(form->menus->mnuThumbPopup->isVisible());
    // The page is viewed even when the menu is not allowed, but the popup's box number keeps its
    // 0.
    EXPECT_EQ(form->mnPopupThumb, 0);

    form->mbThumbMenuAllowed = true;
    click(1, {}, Qt::RightButton);
    EXPECT_EQ(form->doc.mnViewedPage, 2);
    EXPECT_TRUE(form->menus->mnuThumbPopup->isVisible());
    // Counted from 1, so a click on box 1 gives 2.
    EXPECT_EQ(form->mnPopupThumb, 2);
    // Closes the popup so that it does not stay open when the test ends.
    form->menus->mnuThumbPopup->hide();
}

TEST_F(ThumbStripTest, ADoubleClickTogglesTheSelectionExceptInQAMode)
{
    for (const bool qa : {false, true}) {
        useJob("UseFixedPageCount=True");
        // The selection outlives the form, so without this the page 2 selected in the first pass
        // could still be there in the QA pass, which expects none.
        Pages_Code::SetSelectedPages(Collection());
        // The new form is built before the old one is destroyed, so for a moment both exist.
        form = std::make_unique<Main_Form>();
        load(3);
        form->doc.mbQA = qa;
        doubleClick(1);
        EXPECT_EQ(form->doc.mnViewedPage, 2) << "QA " << qa;
        EXPECT_EQ(pagesOf(Pages_Code::SelectedPages()), qa ? QList<int32_t>{} : QList<int32_t>{2})
            << "QA " << qa;
    }
}

TEST_F(ThumbStripTest, ForcedQAShowsTheDocumentMessageOnceWhenItsLastPageIsViewed)
{
    useJob("ForceQA=True");
    load(3);
    // Disabled by hand first, so that finding it enabled at the end can only come from viewing the
    // last page.
    form->menus->mnuProfile->setEnabled(false);
    click(0);
    click(1);
    EXPECT_TRUE(boxes.requests().isEmpty());
    EXPECT_FALSE(Main_FormMenus::itemEnabled(form->menus->mnuProfile)) << "not every page seen yet";
    click(2);
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests().first().prompt, QStringLiteral("Document QA'ed, profiling enabled"));
    // The mask keeps the icon part of the style, so the comparison does not depend on which
    // buttons the box has.
    EXPECT_EQ(boxes.requests().first().style & 0x70, MsgBoxStyle::Information);
    EXPECT_TRUE(form->doc.DocumentPagesQAd);
    EXPECT_TRUE(Main_FormMenus::itemEnabled(form->menus->mnuProfile));
    EXPECT_FALSE(Main_FormMenus::itemEnabled(form->menus->mnuMarkAsQAd));
    // Viewing pages again, the last one included, must not bring the message back once the
    // document counts as done.
    click(0);
    click(2);
    EXPECT_EQ(boxes.requests().size(), 1) << "shown once";
}

// The box took any text ("4+"); now only digits can be typed, and a pasted text that is
// not a page number is refused with the last valid number put back.
TEST_F(ThumbStripTest, ThePageNumberBoxTakesOnlyPageNumbers)
{
    load(7);
    QLineEdit* box = form->menus->txtPageNum;
    ASSERT_EQ(box->text(), QStringLiteral("1"));
    // Emptying the box is accepted without a message, as the check after typing shows; otherwise
    // the operator could not clear it to enter another number.
    box->clear();
    type(QStringLiteral("4+a."));
    EXPECT_EQ(box->text(), QStringLiteral("4")) << "only digits can be typed";
    EXPECT_TRUE(boxes.requests().isEmpty());

    // setText goes round the key filter as a paste does, so the text itself has to be checked.
    // Putting "4" back also changes the text, but must not raise a second message.
    box->setText(QStringLiteral("4+"));
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests().last().prompt,
              QStringLiteral("Invalid number, please re-enter.  Page Number must be greater than 0."));
    EXPECT_EQ(boxes.requests().last().style & 0x70, MsgBoxStyle::Critical);
    EXPECT_EQ(box->text(), QStringLiteral("4"));

    // Zero is made of digits but is not a page, so it gets a message of its own and the last valid
    // number again returns.
    box->setText(QStringLiteral("0"));
    ASSERT_EQ(boxes.requests().size(), 2);
    EXPECT_EQ(boxes.requests().last().prompt, QStringLiteral("Page Number must be greater than 0"));
    EXPECT_EQ(box->text(), QStringLiteral("4"));

    // Enter jumps to the number.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(box, &enter);
    EXPECT_EQ(form->doc.mnViewedPage, 4);
    EXPECT_EQ(pageButtons(), std::make_pair(true, true));
}

TEST_F(ThumbStripTest, SelectionItemsRefillTheListsAndColourTheShownBoxes)
{
    useJob("UseFixedPageCount=True");
    load(7);
    // Set only to show that the selection item empties the list, although the item itself is about
    // selected pages.
    Pages_Code::SetSeparatorPages(pageListOf({3}));
    form->mnuSelect_Click(0);
    EXPECT_EQ(pagesOf(Pages_Code::SelectedPages()), (QList<int32_t>{1, 2, 3, 4, 5, 6, 7}));
    expectKeyedByNumber(Pages_Code::SelectedPages());
    EXPECT_EQ(Pages_Code::SeparatorPages().Count(), 0) << "every item empties the separators";
    EXPECT_EQ(marks(), QList<Mark>(5, Mark::Yellow));

    Pages_Code::SetSeparatorPages(pageListOf({5}));
    // Takes the place of a right click on box 2: the item triggered below selects from page 1 up
    // to this one.
    form->mnPopupThumb = 3;
    // The display shows and enables the items for jobs that split by count or barcode.
    for (QAction* item : form->menus->mnuSelect) {
        item->setVisible(true);
        item->setEnabled(true);
    }
    // Goes through the menu action instead of calling the handler, so the connection between them
    // is tested too. A disabled QAction ignores trigger(), which is why the items are enabled
    // first.
    form->menus->mnuSelect[1]->trigger();
    EXPECT_EQ(pagesOf(Pages_Code::SelectedPages()), (QList<int32_t>{1, 2, 3}));
    EXPECT_EQ(Pages_Code::SeparatorPages().Count(), 0);
    EXPECT_EQ(marks(),
              (QList<Mark>{Mark::Yellow, Mark::Yellow, Mark::Yellow, Mark::ButtonFace, Mark::ButtonFace}));

    // Scrolling colours the new boxes by the list.
    form->vscThumb->setValue(2);
    // At bar value 2 the boxes show pages 2 to 6. Of the selected pages 1 to 3 only 2 and 3 are
    // among them, so two boxes are yellow.
    EXPECT_EQ(marks(), (QList<Mark>{Mark::Yellow, Mark::Yellow, Mark::ButtonFace, Mark::ButtonFace,
                                    Mark::ButtonFace}));

    form->mnuSelect_Click(2);
    EXPECT_EQ(Pages_Code::SelectedPages().Count(), 0);
    EXPECT_EQ(marks(), QList<Mark>(5, Mark::ButtonFace));
    form->vscThumb->setValue(3);
    EXPECT_EQ(marks(), QList<Mark>(5, Mark::ButtonFace)) << "nothing selected stays unmarked after a scroll";
}

// A fax page (204 x 98 dpi) is drawn as tall as it is printed, in the image and in the
// box, also after the operator has left it; the page-number frame sits on the number of
// the page in view.
TEST_F(ThumbStripTest, AFaxPageThumbnailHasThePagesShapeOnPaper)
{
    const QString path = tmp.file(QStringLiteral("fax.tif"));
    PixImage a4 = TestPages::textPage(1000, 1414);
    a4.setResolution(120, 120);
    // In TIFF, resolution unit 2 is the inch, which makes the values above dots per inch.
    a4.setResolutionUnit(2);
    PixImage fax = TestPages::textPage(1728, 1100);
    fax.setResolution(204, 98);
    fax.setResolutionUnit(2);
    ImageFiles::SaveOptions options;
    ASSERT_TRUE(ImageFiles::writePage(path, a4, {}, options));
    // The first write creates the file; from here on a page is added behind the existing one.
    options.append = true;
    ASSERT_TRUE(ImageFiles::writePage(path, fax, {}, options));
    form->show();
    form->gxLoadImageFile(path, QString(), 1, false, true);
    // Lets the pending show and layout events run, since the checks below measure real widget
    // sizes.
    QCoreApplication::processEvents();

    // About 8.47 by 11.22 inches, a ratio near 0.75. The bare pixels give 1728 / 1100, about 1.57,
    // so a thumbnail that ignored the resolutions would miss the tolerance by far.
    const double paper = (1728.0 / 204) / (1100.0 / 98); // width / height on paper
    const auto ratio = [](QSize s) { return double(s.width()) / s.height(); };
    for (const int viewed : {1, 2, 1}) {
        form->JumpToPage(viewed, false);
        QCoreApplication::processEvents();
        const PixImage& thumb = form->picThumb[1]->image();
        EXPECT_NEAR(double(thumb.width()) / thumb.height(), paper, 0.02) << "viewing page " << viewed;
        EXPECT_NEAR(ratio(form->picThumb[1]->size()), paper, 0.05) << "viewing page " << viewed;
        EXPECT_NEAR(ratio(form->picThumb[0]->size()), 1000.0 / 1414, 0.05) << "viewing page " << viewed;

        // Both pages fit in the strip, which starts at page 1, so a page's label index is its
        // number less one.
        const QLabel* label = form->lblPageNum[viewed - 1];
        EXPECT_FALSE(form->PageNumberBorder_Shape->isHidden());
        EXPECT_TRUE(form->PageNumberBorder_Shape->geometry().contains(label->geometry().center()))
            << "viewing page " << viewed;
        // One pixel is allowed because the centre of a rectangle is rounded to whole pixels.
        EXPECT_LE(
            std::abs(form->PageNumberBorder_Shape->geometry().center().y() - label->geometry().center().y()),
            1);
    }
}

TEST_F(ThumbStripTest, APageThatCannotBeDecodedIsReportedAndTheStripGoesOn)
{
    const QString path = tmp.file(QStringLiteral("damaged.tif"));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(path, {1, 2, 3}));
    {
        // Page 2's coded data is overwritten.
        const QList<uint64_t> strips = TiffTestFiles::stripOffsets(path, 2);
        ASSERT_FALSE(strips.isEmpty());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        for (const uint64_t offset : strips) {
            file.seek(static_cast<qint64>(offset));
            file.write(QByteArray(64, '\0'));
        }
    }
    PixImage page;
    // The block above has closed the file, so its bytes are written before this read. If the
    // decoder copes with them there is no failure to report, and the test has nothing to check.
    if (ImageFiles::readPage(path, 2, &page, nullptr)) GTEST_SKIP() << "the damage still decodes";
    // The strip is built here without loading a document, so the form is given the file name by
    // hand.
    form->doc.mcFileName = path;
    form->DisplayThumbnails(path, 1);
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_TRUE(boxes.requests().first().prompt.startsWith(
        QStringLiteral("Unable to display next thumbnail image.")));
    // The damaged page keeps its box and number, and page 3 behind it is still drawn, so one bad
    // page costs one message and not the rest of the strip.
    EXPECT_EQ(shownPages(), (QList<int32_t>{1, 2, 3}));
    EXPECT_TRUE(form->picThumb[2]->hasImage());
}

// The separator items of the thumbnail popup follow the mode at each mouse-down.
TEST_F(ThumbStripTest, MouseDownSetsTheSeparatorItemsForTheMode)
{
    struct Case
    {
        const char* name;
        const char* jobKeys;
        bool profile, qa;
        // The expected menu state after the press. Shown and enabled are kept apart because in
        // profile mode Insert is visible but disabled.
        bool makeAndClearShown, insertAndAppendShown, insertEnabled;
    };
    // Make and Clear belong to profile mode alone. With neither mode on, the job's batch scanning
    // setting decides whether Insert and Append are shown; QA mode shows them even with that
    // setting off.
    const Case cases[] = {
        {"profile mode", "UseBatchScanning=False", true, false, true, true, false},
        {"QA mode", "UseBatchScanning=False", false, true, false, true, true},
        {"stand-alone batch scanning", "UseBatchScanning=True", false, false, false, true, true},
        {"stand-alone, no batch scanning", "UseBatchScanning=False", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        useJob(c.jobKeys);
        form = std::make_unique<Main_Form>();
        // Taken only after the form is replaced, since a reference to the earlier form's menus
        // would dangle.
        Main_FormMenus& m = *form->menus;
        // Starts disabled, so the rows that expect it enabled prove that the mouse-down did it.
        m.mnuInsertSeparator->setEnabled(false);
        load(3);
        form->doc.mbProfile = c.profile;
        form->doc.mbQA = c.qa;
        // Checked between press and release, because the items must already be right when the
        // button goes down.
        mouse(1, QEvent::MouseButtonPress, Qt::LeftButton);
        EXPECT_EQ(m.mnuMakeSeparator->isVisible(), c.makeAndClearShown) << c.name;
        EXPECT_EQ(m.mnuClearSeparator->isVisible(), c.makeAndClearShown) << c.name;
        EXPECT_EQ(m.mnuInsertSeparator->isVisible(), c.insertAndAppendShown) << c.name;
        EXPECT_EQ(m.mnuAppendSeparator->isVisible(), c.insertAndAppendShown) << c.name;
        EXPECT_EQ(Main_FormMenus::itemEnabled(m.mnuInsertSeparator), c.insertEnabled) << c.name;
        mouse(1, QEvent::MouseButtonRelease, Qt::LeftButton);
    }
    // In profile mode a red box offers Clear, any other Make.
    form->doc.mbProfile = true;
    // Only the box's mark is set, not the separator list, so the choice between Make and Clear is
    // shown to follow the mark of the pressed box.
    form->setThumbMark(2, Mark::Red);
    mouse(2, QEvent::MouseButtonPress, Qt::LeftButton);
    EXPECT_FALSE(Main_FormMenus::itemEnabled(form->menus->mnuMakeSeparator));
    EXPECT_TRUE(Main_FormMenus::itemEnabled(form->menus->mnuClearSeparator));
    // Box 0 is not red, so the same form swaps the two items back on the next press.
    mouse(0, QEvent::MouseButtonPress, Qt::LeftButton);
    EXPECT_TRUE(Main_FormMenus::itemEnabled(form->menus->mnuMakeSeparator));
    EXPECT_FALSE(Main_FormMenus::itemEnabled(form->menus->mnuClearSeparator));
}
