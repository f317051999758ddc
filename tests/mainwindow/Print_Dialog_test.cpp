// Printing the working document from the main window's print commands into a PDF file
// (the printer's PDF output), read back with poppler: the pages, ranges and turns the
// operator chose, on sheets of the printer's page size; and the range messages.
#include "capture/Image_Code_Print.h"
#include "forms/Print_Dialog.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/annotate/AnnotationView.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PixImage.h"
#include "platform/print/PagePrinter.h"
#include "support/MainFormTestBase.h"
#include "support/PdfReadBack.h"
#include "support/PdfTestFiles.h"

#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The fixture sends print output to a file in the temporary folder and answers the modal windows
// that printing opens. A test stores the operator's steps in act and triggers a print command;
// answerModal runs those steps once the Print_Dialog comes up. The PDF is then checked through
// printed() or by measuring the darkness of a rendered sheet. The output path, act and
// printerDialogAnswer stay in force until they are changed, so tests that print several times
// remove the old PDF before each round.
class PrintTest : public MainFormTestBase
{
protected:
    PrintTest() : MainFormTestBase(MsgBoxResult::OK) {}
    void SetUp() override
    {
        MainFormTestBase::SetUp();
        pdf = tmp.file(QStringLiteral("printed.pdf"));
        PagePrinter::setOutputFileForTests(pdf);
    }
    void TearDown() override
    {
        // The path was set through a static call and not on an object owned by this fixture, so it
        // is reset here, before the base class tears down. Otherwise a later test could inherit a
        // path into this test's folder.
        PagePrinter::setOutputFileForTests(QString());
        MainFormTestBase::TearDown();
    }
    // Returns the result code that the modal window is to end with. Pressing Print inside act can
    // open the printer's own dialog, so this method may be entered a second time while the first
    // call is still running act.
    int answerModal(QWidget& window) override
    {
        shown << window.objectName();
        if (auto* dialog = qobject_cast<Print_Dialog*>(&window)) {
            // Calling an empty std::function throws, so a test that sets no steps has its print
            // dialog rejected here, without a click on Cancel.
            if (!act) return int(QDialog::Rejected);
            act(*dialog);
            // Steps that did not end in acceptance are finished with a real click on Cancel, so
            // the dialog's own cancel handling runs. The check of the busy flag depends on this.
            if (dialog->result() != QDialog::Accepted) dialog->Cancel_Button->click();
            return dialog->result();
        }
        if (qobject_cast<QPrintDialog*>(&window)) return printerDialogAnswer;
        return int(QDialog::Rejected);
    }
    // The printed sheets, or none when nothing was printed.
    PdfReadBack::Document printed() const
    {
        if (!QFile::exists(pdf)) return {};
        return PdfReadBack::read(pdf);
    }
    // Takes the full sheet including its margins, in points of 1/72 inch, which is the unit PDF
    // page sizes are compared in. It is read from the printer at each call, so no paper size is
    // fixed in the tests.
    static QSizeF sheetPoints()
    {
        return PagePrinter::printer().pageLayout().fullRect(QPageLayout::Point).size();
    }
    // A landscape page, left half black and right half white, as the working document.
    void loadLandscape()
    {
        QImage image(400, 200, QImage::Format_Mono);
        // In a one-bit image the pixels are indexes into this table: 0 is white and 1 is black.
        // That is why fill(0) gives a white page and painting with Qt::color1 gives black.
        image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        image.fill(0);
        QPainter painter(&image);
        painter.fillRect(0, 0, 200, 200, Qt::color1);
        painter.end();
        PixImage pix = PixImage::fromQImage(image);
        // Equal resolution both ways keeps the pixels square, so the page stays landscape at 4 by
        // 2 inches.
        pix.setResolution(100, 100);
        const QString path = tmp.file(QStringLiteral("landscape.tif"));
        ASSERT_TRUE(ImageFiles::writePage(path, pix, ImageFiles::PageTags{}, ImageFiles::SaveOptions{}));
        form->gxLoadImageFile(path, QString(), 1, false, true);
        ASSERT_TRUE(form->isDocumentLoaded());
    }
    // Darkness (0 white .. 1 black) of a part of a rendered sheet.
    static double darkness(const QImage& sheet, QRect part)
    {
        double sum = 0;
        int n = 0;
        // Samples every second pixel in both directions, about a quarter of them. The bounds use
        // <= because QRect's bottom() and right() are the last row and column inside the
        // rectangle. A black pixel adds 1.0 and a white one 0.
        for (int y = part.top(); y <= part.bottom(); y += 2)
            for (int x = part.left(); x <= part.right(); x += 2, ++n)
                sum += 1.0 - qGray(sheet.pixel(x, y)) / 255.0;
        // A part too small to hold a sample counts as white instead of dividing by zero.
        return n ? sum / n : 0;
    }

    QString pdf;
    // Object names of the modal windows in the order they came up, whether or not they were
    // accepted.
    QStringList shown;
    // The steps often capture loop variables and locals by reference, so a test has to set a new
    // act before it triggers a command outside that scope.
    std::function<void(Print_Dialog&)> act;
    int printerDialogAnswer = QDialog::Accepted;
};

TEST_F(PrintTest, RangesPrintTheirPagesOnSheetsOfThePrintersSize)
{
    loadBilevel(QStringLiteral("seven.tif"), seeds(7));
    if (HasFatalFailure()) return;
    struct Case
    {
        const char* name;
        int option; // range option, -1 as the window opens
        // A null pointer leaves the box as the dialog filled it, while an empty string clears it.
        // The blank start case depends on that difference.
        const char* start;
        const char* end;
        int sheets;
        const char* endShown; // the end box after printing
    };
    // The document has seven pages. For 5 to 99 the end is cut to 7, so pages 5, 6 and 7 give
    // three sheets and the box shows 7. A blank start with end 4 becomes 4 to 4, one sheet.
    const Case cases[] = {
        {"all pages as it opens", -1, nullptr, nullptr, 7, "7"},
        {"pages 5 to 99", Print_Dialog::Pages, "5", "99", 3, "7"},
        {"page 3 to 3", Print_Dialog::Pages, "3", "3", 1, "3"},
        {"blank start takes the end", Print_Dialog::Pages, "", "4", 1, "4"},
        {"current page", Print_Dialog::CurrentPage, nullptr, nullptr, 1, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A PDF left from the previous round would otherwise be read as this round's output.
        QFile::remove(pdf);
        QString endShown;
        act = [&](Print_Dialog& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Print"));
            EXPECT_TRUE(d.optAnnotations[Print_Dialog::AllAnnotations]->isChecked());
            if (c.option >= 0) d.optRange[c.option]->click();
            if (c.start) d.txtStartPage->setText(QString::fromLatin1(c.start));
            if (c.end) d.txtEndPage->setText(QString::fromLatin1(c.end));
            d.Print_Button->click();
            // Read after the click, because the dialog writes the corrected end page back into its
            // box, and inside act, where the dialog is still at hand.
            endShown = d.txtEndPage->text();
        };
        form->menus->mnuPrinter[0]->trigger();
        const PdfReadBack::Document doc = printed();
        ASSERT_TRUE(doc.loaded);
        ASSERT_EQ(doc.pageSizes.size(), c.sheets);
        // The tolerance of one point allows for rounding between the printer's page layout and the
        // sizes stored in the PDF.
        for (const QSizeF& size : doc.pageSizes) {
            EXPECT_NEAR(size.width(), sheetPoints().width(), 1.0);
            EXPECT_NEAR(size.height(), sheetPoints().height(), 1.0);
        }
        EXPECT_EQ(endShown, QString::fromLatin1(c.endShown));
    }
    // The end page past the document and the blank start are corrected silently, without a message
    // box.
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'|').toStdString();
}

TEST_F(PrintTest, BadRangesAndACancelledPrinterDialogPrintNothing)
{
    loadBilevel(QStringLiteral("seven.tif"), seeds(7));
    if (HasFatalFailure()) return;
    struct Case
    {
        const char* start;
        const char* end;
        const char* message;
    };
    // Zero is read as a number and gets a message of its own, while letters and a negative number
    // are refused as not being positive numbers.
    const Case cases[] = {
        {"3", "2", "Invalid page range specified! Start page must be less than end page"},
        {"0", "2", "Invalid page number 0 specified! Page numbers start at 1"},
        {"x", "2", "Invalid Start Page Specified! Must be a positive number"},
        {"1", "-2", "Invalid End Page Specified! Must be a positive number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A new recorder for each round, so the comparison below sees exactly one message, the one
        // this range caused.
        MsgBoxRecorder local;
        bool stayedOpen = false;
        act = [&](Print_Dialog& d) {
            d.optRange[Print_Dialog::Pages]->click();
            d.txtStartPage->setText(QString::fromLatin1(c.start));
            d.txtEndPage->setText(QString::fromLatin1(c.end));
            d.Print_Button->click();
            // Noted while the dialog is still up; answerModal cancels it as soon as act returns.
            stayedOpen = d.result() != QDialog::Accepted;
        };
        form->menus->mnuPrinter[0]->trigger();
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(local.prompts(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_FALSE(QFile::exists(pdf));
    }
    // The range is now left as the dialog opens with it, which is valid, so Print gets as far as
    // the printer's own dialog and the refusal comes from there.
    printerDialogAnswer = QDialog::Rejected;
    bool stayedOpen = false;
    // The act left over from the loop refers to variables that no longer exist, so it must be
    // replaced before the next trigger.
    act = [&](Print_Dialog& d) {
        d.Print_Button->click();
        stayedOpen = d.result() != QDialog::Accepted;
    };
    form->menus->mnuPrinter[0]->trigger();
    EXPECT_TRUE(stayedOpen) << "cancelling the printer's dialog leaves the window open";
    EXPECT_FALSE(QFile::exists(pdf));
    // Cancel clears the busy flag.
    form->doc.IsBusy = true;
    // Steps that do nothing are not the same as no steps: answerModal still reaches its click on
    // Cancel, which an empty act would skip.
    act = [](Print_Dialog&) {};
    form->menus->mnuPrinter[0]->trigger();
    EXPECT_FALSE(form->doc.IsBusy);
}

TEST_F(PrintTest, LandscapePagesTurnUnlessPrintedAsDisplayed)
{
    loadLandscape();
    // A failed ASSERT in loadLandscape returns from that helper alone, so the test has to stop
    // itself here.
    if (HasFatalFailure()) return;
    struct Case
    {
        int annotations;
        bool turned;
    };
    // The two choices that do not follow the display turn the landscape page to suit the sheet;
    // printing as displayed keeps it the way it lies.
    for (const Case c : {Case{Print_Dialog::NoAnnotations, true}, Case{Print_Dialog::AllAnnotations, true},
                         Case{Print_Dialog::DisplayedAnnotations, false}}) {
        SCOPED_TRACE(c.annotations);
        QFile::remove(pdf);
        act = [&](Print_Dialog& d) {
            d.optAnnotations[c.annotations]->click();
            d.Print_Button->click();
        };
        form->menus->mnuPrintImage->trigger(); // the page popup's "Print": the current page
        ASSERT_EQ(printed().pageSizes.size(), 1);
        const QImage sheet = PdfTestFiles::popplerRender(pdf, 0, 20);
        ASSERT_FALSE(sheet.isNull());
        const int w = sheet.width(), h = sheet.height();
        // The four samples stay away from the sheet's edges and from the middle, where black meets
        // white. On a sheet of 160 by 240 pixels, top covers rows 30 to 89 and bottom rows 150 to
        // 209, both over columns 40 to 119.
        const double top = darkness(sheet, QRect(w / 4, h / 8, w / 2, h / 4));
        const double bottom = darkness(sheet, QRect(w / 4, h * 5 / 8, w / 2, h / 4));
        const double left = darkness(sheet, QRect(w / 8, h / 4, w / 4, h / 2));
        const double right = darkness(sheet, QRect(w * 5 / 8, h / 4, w / 4, h / 2));
        if (c.turned) {
            // Turned a quarter clockwise: the black left half is now the top half.
            EXPECT_GT(top, 0.9);
            EXPECT_LT(bottom, 0.1);
        } else {
            // The left and right samples span the middle half of the sheet's height, so they pass
            // when the unturned picture fills nearly all of that height, not when it is a narrow
            // band.
            EXPECT_GT(left, 0.9);
            EXPECT_LT(right, 0.1);
        }
    }
}

TEST_F(PrintTest, WithoutAnImageOnlyFullPageAndBatchModeLocksAnnotations)
{
    act = [](Print_Dialog& d) {
        // Goes through all three ranges because choosing one could switch the size options again;
        // without an image the second size must stay disabled after each click.
        for (int option : {0, 1, 2}) {
            d.optRange[option]->click();
            EXPECT_FALSE(d.optSize[1]->isEnabled());
            EXPECT_TRUE(d.optSize[0]->isChecked());
        }
        EXPECT_TRUE(d.optAnnotations[0]->isEnabled());
    };
    // (The print commands are off without a document; the window itself still copes.)
    form->ShowPrintDialog();
    // The checks inside act run only if the dialog came up, so this makes sure they were not
    // skipped.
    EXPECT_TRUE(shown.contains(QStringLiteral("Print_Dialog")));
    Startup().IsBatchMode = true;
    act = [](Print_Dialog& d) {
        for (QRadioButton* o : d.optAnnotations)
            EXPECT_FALSE(o->isEnabled());
    };
    form->ShowPrintDialog();
    // The flag is put back for whatever runs next. The checks before it are EXPECTs, which record
    // a failure and carry on, so this line is still reached when one of them fails.
    Startup().IsBatchMode = false;
}

TEST_F(PrintTest, PrintDocumentPrintsEveryPageUpright)
{
    const QString file = bilevelTiff(QStringLiteral("three.tif"), seeds(3));
    // No act is set here, so the pages have to come out without anybody pressing Print in the
    // dialog.
    EXPECT_TRUE(Image_Code::PrintDocument(file));
    const PdfReadBack::Document doc = printed();
    // An ASSERT, because the next check reads the first entry of the list.
    ASSERT_EQ(doc.pageSizes.size(), 3);
    EXPECT_NEAR(doc.pageSizes[0].height(), sheetPoints().height(), 1.0);
    // A file that is no image prints nothing and says so.
    QFile::remove(pdf);
    // The file exists and can be opened, so the failure has to come from its content.
    tmp.write(QStringLiteral("junk.tif"), "not an image");
    EXPECT_FALSE(Image_Code::PrintDocument(tmp.file(QStringLiteral("junk.tif"))));
    EXPECT_FALSE(QFile::exists(pdf));
}

// The page popup's "Print" opens the print dialog on "Current Page", the thumbnail popup's
// "Print All" on "All Pages"; the File menu's "&Print" opens it too.
TEST_F(PrintTest, ThePopupsPrintCommandsChooseTheirRange)
{
    loadBilevel(QStringLiteral("three.tif"), seeds(3));
    if (HasFatalFailure()) return;
    QList<int> chosen;
    // Records the index of each checked range button, then lets answerModal cancel. Two openings
    // must leave exactly two entries, in the order of the triggers; a dialog with no button
    // checked, or with two, would change the list.
    act = [&](Print_Dialog& d) {
        for (int i = 0; i < d.optRange.size(); ++i)
            if (d.optRange[i]->isChecked()) chosen << i;
    };
    form->menus->mnuPrintImage->trigger();
    form->menus->mnuPrintThumball->trigger();
    EXPECT_EQ(chosen, (QList<int>{Print_Dialog::CurrentPage, Print_Dialog::AllPages}));
    // The two openings above already logged the dialog's name, so the list is emptied to make the
    // next check count for the File menu alone.
    shown.clear();
    form->menus->mnuPrinter.value(0)->trigger();
    EXPECT_TRUE(shown.contains(QStringLiteral("Print_Dialog")));
    EXPECT_FALSE(QFile::exists(pdf)) << "nothing printed without the Print button";
}

// A page of 200 dpi across and 100 dpi down first gets square pixels (half its width): a
// 400 x 300 page becomes 200 x 300, higher than wide, so it prints upright, not turned.
TEST_F(PrintTest, PrintDocumentSquaresThePixelsBeforeItTurnsAPage)
{
    QImage image(400, 300, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    image.fill(0);
    QPainter painter(&image);
    painter.fillRect(0, 0, 200, 300, Qt::color1);
    painter.end();
    PixImage pix = PixImage::fromQImage(image);
    // 400 pixels at 200 dpi and 300 pixels at 100 dpi make a page 2 inches wide and 3 inches high,
    // although its pixel counts look landscape.
    pix.setResolution(200, 100);
    const QString file = tmp.file(QStringLiteral("uneven.tif"));
    ASSERT_TRUE(ImageFiles::writePage(file, pix, ImageFiles::PageTags{}, ImageFiles::SaveOptions{}));

    EXPECT_TRUE(Image_Code::PrintDocument(file));
    ASSERT_EQ(printed().pageSizes.size(), 1);
    const QImage sheet = PdfTestFiles::popplerRender(pdf, 0, 20);
    ASSERT_FALSE(sheet.isNull());
    const int w = sheet.width(), h = sheet.height();
    // Not turned: the black left half is still on the left, over the sheet's whole height.
    EXPECT_GT(darkness(sheet, QRect(w / 8, h / 4, w / 4, h / 2)), 0.9);
    EXPECT_LT(darkness(sheet, QRect(w * 5 / 8, h / 4, w / 4, h / 2)), 0.1);
    // Two strips near the top and bottom edges, rows 15 to 44 and 195 to 224 on a sheet 240 pixels
    // high. A turned page would have its black half at one end only and fail one of them.
    EXPECT_GT(darkness(sheet, QRect(w / 8, h / 16, w / 4, h / 8)), 0.9);
    EXPECT_GT(darkness(sheet, QRect(w / 8, h * 13 / 16, w / 4, h / 8)), 0.9);
}

TEST_F(PrintTest, AnnotationsPrintBurntInAllOfThemOrAsDisplayed)
{
    useJob("UseBatchScanning=False");
    // Two white portrait pages, each saved with two layers: the top half covered by an
    // item of the first layer and the bottom half by one of the second. The items are dark
    // markers (translucent), not black-outs: a black-out prints whatever is chosen.
    const QString path = tmp.file(QStringLiteral("annotated.tif"));
    ImageFiles::SaveOptions options;
    for (int p = 0; p < 2; ++p) {
        PixImage white = PixImage::blank(200, 300, 1, Qt::white);
        white.setResolution(100, 100);
        ASSERT_TRUE(ImageFiles::writePage(path, white, ImageFiles::PageTags{}, options));
        // The first write creates the file; from then on each write adds a page to it.
        options.append = true;
    }
    form->gxLoadImageFile(path, QString(), 1, false, false);
    ASSERT_TRUE(form->isDocumentLoaded());
    AnnotationModel& view = form->notNotate->model();
    auto cover = [](const QRect& r) {
        Annotation item = Annotation::withBounds(AnnotationKind::Rectangle, r);
        item.style().backStyle = BackStyle::Translucent;
        item.style().fillColour = Qt::black;
        item.style().penColour = Qt::black;
        return item;
    };
    // Page 2 is done first so that page 1 is the page in view when the loop ends, which the cases
    // below rely on.
    for (int p : {2, 1}) {
        form->JumpToPage(p, false);
        // Each item goes into a layer of its own, so that one half of the page can later be hidden
        // without the other. An append that returns 0 has failed.
        const int32_t top = form->GetNewLayer();
        ASSERT_NE(view.append(cover(QRect(0, 0, 200, 150)), top), 0);
        const int32_t bottom = form->GetNewLayer();
        ASSERT_NE(view.append(cover(QRect(0, 150, 200, 150)), bottom), 0);
        // The items were put straight into the model, so the change is marked by hand before
        // saving; the save must come before the jump to the next page.
        form->doc.mbChanged = true;
        ASSERT_TRUE(form->SaveAnyChanges());
    }
    ASSERT_EQ(form->doc.mnViewedPage, 1);
    // The page view shows only the first layer with items.
    int32_t withItems = 0;
    // Empty layers are passed over and the second layer holding an item is hidden, so the top half
    // stays visible on page 1 and the bottom half does not.
    for (int32_t id : view.layerIds()) {
        if (view.layer(id)->count() == 0) continue;
        if (++withItems == 2) view.layer(id)->setVisible(false);
    }
    ASSERT_EQ(withItems, 2);

    struct Case
    {
        const char* name;
        int annotations;
        int page; // printed alone
        bool topDark, bottomDark;
    };
    // Page 2 was saved while both its layers were visible. Its white bottom half in the last case
    // therefore comes from the layer choice in the view, not from anything stored with that page.
    const Case cases[] = {
        {"no annotations", Print_Dialog::NoAnnotations, 1, false, false},
        {"all annotations, the page in view", Print_Dialog::AllAnnotations, 1, true, true},
        {"all annotations, another page", Print_Dialog::AllAnnotations, 2, true, true},
        {"displayed, the page in view", Print_Dialog::DisplayedAnnotations, 1, true, false},
        {"displayed, another page takes the view's layers", Print_Dialog::DisplayedAnnotations, 2, true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(pdf);
        act = [&](Print_Dialog& d) {
            d.optAnnotations[c.annotations]->click();
            d.optRange[Print_Dialog::Pages]->click();
            d.txtStartPage->setText(QString::number(c.page));
            d.txtEndPage->setText(QString::number(c.page));
            d.Print_Button->click();
        };
        form->menus->mnuPrinter[0]->trigger();
        ASSERT_EQ(printed().pageSizes.size(), 1);
        const QImage sheet = PdfTestFiles::popplerRender(pdf, 0, 20);
        ASSERT_FALSE(sheet.isNull());
        const int w = sheet.width(), h = sheet.height();
        const double top = darkness(sheet, QRect(w / 4, h / 8, w / 2, h / 4));
        const double bottom = darkness(sheet, QRect(w / 4, h * 5 / 8, w / 2, h / 4));
        EXPECT_EQ(top > 0.9, c.topDark) << top;
        EXPECT_EQ(bottom > 0.9, c.bottomDark) << bottom;
        // The comparison above would take a half-grey area, say 0.5, as not dark. This demands
        // that the half is either clearly black or clearly white.
        EXPECT_TRUE(top > 0.9 || top < 0.1) << top;
        EXPECT_TRUE(bottom > 0.9 || bottom < 0.1) << bottom;
    }
    EXPECT_FALSE(view.layer(view.layerIds().last())->visible()) << "printing leaves the view as it was";
    // The last case printed as displayed, so a flag left on by printing would show here.
    EXPECT_FALSE(form->mbPrintAsDisplayed);
}

// The page in view prints as it is shown: what was just drawn on it, and not yet written
// into the document, is written back first and prints with it.
TEST_F(PrintTest, AnnotationsJustDrawnOnThePageInViewPrint)
{
    useJob("UseBatchScanning=False");
    const QString path = tmp.file(QStringLiteral("white.tif"));
    PixImage white = PixImage::blank(200, 300, 1, Qt::white);
    white.setResolution(100, 100);
    ASSERT_TRUE(ImageFiles::writePage(path, white, ImageFiles::PageTags{}, ImageFiles::SaveOptions{}));
    form->gxLoadImageFile(path, QString(), 1, false, false);
    ASSERT_TRUE(form->isDocumentLoaded());
    AnnotationModel& view = form->notNotate->model();
    Annotation cover = Annotation::withBounds(AnnotationKind::Rectangle, QRect(0, 0, 200, 150));
    cover.style().backStyle = BackStyle::Opaque;
    cover.style().fillColour = Qt::black;
    cover.style().penColour = Qt::black;
    // Uses the view's current layer if there is one, and a new layer when the id is 0. Nothing is
    // saved after this, so the item exists in the view alone when the first print starts.
    ASSERT_NE(view.append(cover, view.currentLayerId() ? view.currentLayerId() : form->GetNewLayer()), 0);
    form->doc.mbChanged = true; // as the control's events mark it

    // The second round prints after the first has already written the item back, so both the first
    // write-back and a repeated print are covered.
    for (const int annotations :
         {int(Print_Dialog::AllAnnotations), int(Print_Dialog::DisplayedAnnotations)}) {
        SCOPED_TRACE(annotations);
        QFile::remove(pdf);
        act = [&](Print_Dialog& d) {
            d.optAnnotations[annotations]->click();
            d.optRange[Print_Dialog::CurrentPage]->click();
            d.Print_Button->click();
        };
        form->menus->mnuPrinter[0]->trigger();
        ASSERT_EQ(printed().pageSizes.size(), 1);
        const QImage sheet = PdfTestFiles::popplerRender(pdf, 0, 20);
        ASSERT_FALSE(sheet.isNull());
        const int w = sheet.width(), h = sheet.height();
        EXPECT_GT(darkness(sheet, QRect(w / 4, h / 8, w / 2, h / 4)), 0.9);
        EXPECT_LT(darkness(sheet, QRect(w / 4, h * 5 / 8, w / 2, h / 4)), 0.1);
    }
    // Exactly one: the two prints neither removed the item from the view nor added it a second
    // time.
    EXPECT_EQ(view.annotationCount(), 1) << "the page in view keeps its annotations";
}

} // namespace
