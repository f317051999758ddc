// The annotation road as a new user walks it: the real start on a fresh data folder from the
// shipped settings, a letter opened through File > Open, a click on the greyed palette
// telling how to open it, the palette opened with the "Tools" button, then a highlight, a
// sticky note, a rubber stamp and a black-out redaction drawn with the mouse on the page
// view. The marks land where the operator dragged, go into the document saved with File >
// Save As (under the letter's name as proposed), are there again when the program is
// started anew and the saved file opened, and come out on paper (a PDF printer) through the
// print window. The letter imported as a new document is offered under its own name too.

#include "forms/Import_Form.h"
#include "forms/InputRubberStampText_Form.h"
#include "forms/Print_Dialog.h"
#include "mainwindow/Main_FormAnnotationMenus.h"
#include "platform/annotate/AnnotationView.h"
#include "platform/imaging/PageView.h"
#include "platform/print/PagePrinter.h"
#include "support/PdfTestFiles.h"
#include "support/PrintedToFile.h"
#include "support/RoadTest.h"

#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

class RoadAnnotate : public RoadTest
{
protected:
    // The window on screen at 100 % with the page's top-left in view, as the operator
    // would have it to draw.
    void showAtFullSize(Main_Form* main)
    {
        main->resize(1200, 900);
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        main->mnuZoomPercentage_Click(3); // 100 %
        main->picImage->setScrollPosition(QPoint(0, 0));
        QCoreApplication::processEvents();
    }
    static QPoint inWindow(Main_Form* main, const QPointF& pagePos)
    {
        return main->picImage->viewport()->mapTo(main, main->notNotate->fromPage(pagePos));
    }
    static void drag(Main_Form* main, const QPointF& from, const QPointF& to)
    {
        QWindow* window = main->windowHandle();
        QTest::mousePress(window, Qt::LeftButton, {}, inWindow(main, from));
        QTest::mouseMove(window, inWindow(main, (from + to) / 2));
        QTest::mouseMove(window, inWindow(main, to));
        QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(main, to));
    }
    static ::testing::AssertionResult choose(Main_Form* main, const QString& tool)
    {
        return use(main->paletteButton(tool));
    }
    // Every item of every layer of the page in view, in drawing order.
    static QList<Annotation> marks(Main_Form* main)
    {
        QList<Annotation> all;
        const AnnotationModel& model = main->notNotate->model();
        for (int32_t id : model.layerIds())
            all << model.layer(id)->items();
        return all;
    }
    static const Annotation* find(const QList<Annotation>& items, AnnotationKind kind)
    {
        for (const Annotation& a : items)
            if (a.kind() == kind) return &a;
        return nullptr;
    }
    // The black and the red pixels of a printed sheet.
    struct SheetInk
    {
        int black = 0;
        int red = 0;
    };
    static SheetInk inkOf(const QImage& sheet)
    {
        SheetInk ink;
        for (int y = 0; y < sheet.height(); ++y)
            for (int x = 0; x < sheet.width(); ++x) {
                const QRgb p = sheet.pixel(x, y);
                if (qRed(p) < 80 && qGreen(p) < 80 && qBlue(p) < 80) ++ink.black;
                if (qRed(p) > 180 && qGreen(p) < 100 && qBlue(p) < 100) ++ink.red;
            }
        return ink;
    }

    PrintedToFile printed{picked.file(QStringLiteral("printed.pdf"))};
    const QString& pdf = printed.file();
};

TEST_F(RoadAnnotate, MarksDrawnWithTheMouseAreSavedComeBackAfterARestartAndPrint)
{
    Main_Form* main = start();
    ASSERT_NE(main, nullptr);
    ASSERT_NO_FATAL_FAILURE(showAtFullSize(main));
    // A one-page letter, 1200 x 1600 at 200 dpi, printed text on white.
    ImageControl letter;
    letter.setSaveFileName(picked.file(QStringLiteral("letter.tif")));
    letter.setSaveFileType(ImageControl::SaveFileType::Tiff);
    letter.setTiffCompression(ImageControl::kTiffBilevel);
    PixImage page = TestPages::textPage(1200, 1600);
    page.setResolution(200, 200);
    letter.assignImage(page);
    ASSERT_TRUE(letter.save()) << letter.lastError().toStdString();
    files = {letter.saveFileName()};
    ASSERT_TRUE(use(main->menus->mnuOpenImage));
    ASSERT_TRUE(main->isDocumentLoaded());
    ASSERT_NO_FATAL_FAILURE(showAtFullSize(main));

    // Before "Tools" the palette is greyed; a click on a tool says how to open it.
    QWidget* greyed = main->tbrToolbar1->widgetForAction(main->paletteButton(QStringLiteral("Highlight")));
    ASSERT_NE(greyed, nullptr);
    ASSERT_FALSE(greyed->isEnabled());
    QTest::mouseClick(greyed, Qt::LeftButton);
    ASSERT_EQ(boxes.prompts().size(), 1);
    EXPECT_TRUE(boxes.prompts().first().contains(QStringLiteral("\"Show Annotation Palette\"")))
        << boxes.prompts().first().toStdString();

    // "Tools" opens the palette: its buttons come on. The shipped jobs scan in batches, but a
    // file opened to be viewed is no document being profiled: its page can be marked.
    ASSERT_TRUE(use(main->menus->button(QStringLiteral("Tools"))));
    ASSERT_TRUE(main->paletteButton(QStringLiteral("Select"))->isEnabled());

    // A highlight across a line of text.
    ASSERT_TRUE(choose(main, QStringLiteral("Highlight")));
    drag(main, QPointF(100, 200), QPointF(500, 200));
    // A sticky note with a word typed into it; choosing another tool ends the typing.
    ASSERT_TRUE(choose(main, QStringLiteral("Sticky")));
    drag(main, QPointF(700, 150), QPointF(1000, 260));
    ASSERT_TRUE(main->notNotate->isEditingText());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Call back"));
    // A rubber stamp with a new text from the stamp menu's "New".
    onWindow<InputRubberStampText_Form>([](InputRubberStampText_Form& w) {
        w.txtStampText->setPlainText(QStringLiteral("APPROVED"));
        w.OK_Button->click();
    });
    main->annotationMenus->mnuRubberStampTextNew->trigger();
    ASSERT_EQ(main->notNotate->tool(), AnnotationTools::kStamp);
    // The lower half of the page scrolled into view.
    main->picImage->setScrollPosition(QPoint(0, 800));
    QCoreApplication::processEvents();
    QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {}, inWindow(main, QPointF(150, 900)));
    // A redaction: the rectangle's "Black Out" preset, then a drag over a line.
    main->annotationMenus->mnuRectangleCustomised.value(0)->trigger();
    ASSERT_EQ(main->notNotate->tool(), AnnotationTools::kRectangle);
    drag(main, QPointF(100, 1200), QPointF(700, 1260));

    const QList<Annotation> drawn = marks(main);
    ASSERT_EQ(drawn.size(), 4);
    const Annotation* highlight = find(drawn, AnnotationKind::Highlight);
    const Annotation* note = find(drawn, AnnotationKind::StickyNote);
    const Annotation* stamp = find(drawn, AnnotationKind::Stamp);
    const Annotation* redaction = find(drawn, AnnotationKind::Rectangle);
    ASSERT_TRUE(highlight && note && stamp && redaction);
    EXPECT_EQ(highlight->points().first(), QPoint(100, 200));
    // New items but rectangles come out a tenth wider to the right (the window's rule).
    EXPECT_EQ(highlight->points().last().x(), 540);
    EXPECT_EQ(note->left(), 700);
    EXPECT_EQ(note->top(), 150);
    EXPECT_EQ(note->text(), QStringLiteral("Call back"));
    EXPECT_EQ(stamp->left(), 150);
    EXPECT_EQ(stamp->top(), 900);
    EXPECT_EQ(stamp->text(), QStringLiteral("APPROVED"));
    EXPECT_EQ(redaction->bounds(), QRect(QPoint(100, 1200), QPoint(699, 1259)));
    EXPECT_EQ(redaction->style().backStyle, BackStyle::Opaque);
    EXPECT_EQ(redaction->style().fillColour, QColor(Qt::black));

    // File > Save As a TIFF of the operator's; the letter's own name is proposed.
    const QString saved = picked.file(QStringLiteral("letter-marked.tif"));
    files = {saved};
    ASSERT_TRUE(use(main->menus->mnuSaveImageAs));
    EXPECT_EQ(QFileInfo(dialogOffer).fileName(), QStringLiteral("letter.tif"));
    ASSERT_TRUE(QFileInfo::exists(saved)) << complaints().join(u'|').toStdString();
    EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();

    // The program ends and starts anew on the same data folder; the saved file is opened.
    main = restartAndOpen(main, saved);
    ASSERT_NE(main, nullptr) << complaints().join(u'|').toStdString();
    const QList<Annotation> back = marks(main);
    ASSERT_EQ(back.size(), 4);
    for (const Annotation& a : drawn) {
        bool found = false;
        for (const Annotation& b : back)
            found = found || a.sameContent(b);
        EXPECT_TRUE(found) << AnnotationKinds::name(a.kind()).toStdString() << " did not come back as drawn";
    }

    // Print onto the PDF printer, with "All Annotations" (as the window opens) and with
    // "No Annotations": the marks are on the first sheet and not on the second, but for the
    // redaction, which hides its line on paper whatever is chosen.
    auto print = [&](int option, bool* offeredAll) {
        QFile::remove(pdf);
        onWindow<Print_Dialog>([&, option](Print_Dialog& d) {
            if (offeredAll) *offeredAll = d.optAnnotations[Print_Dialog::AllAnnotations]->isChecked();
            d.optAnnotations[option]->click();
            d.Print_Button->click();
        });
        onWindow<QPrintDialog>([](QPrintDialog& w) { w.setResult(QDialog::Accepted); });
        EXPECT_TRUE(use(main->menus->button(QStringLiteral("Print"))));
        EXPECT_TRUE(QFileInfo::exists(pdf));
        return PdfTestFiles::popplerRender(pdf, 0, 50);
    };
    bool offeredAll = false;
    const QImage withMarks = print(Print_Dialog::AllAnnotations, &offeredAll);
    EXPECT_TRUE(offeredAll) << "the print window offers every annotation first";
    const QImage bare = print(Print_Dialog::NoAnnotations, nullptr);
    ASSERT_FALSE(withMarks.isNull());
    ASSERT_FALSE(bare.isNull());
    // At 50 dpi the 200 dpi page prints at most a quarter of its size: the 600 x 60
    // redaction at most 150 x 15 sheet pixels, the highlight 400 x 40 at most 100 x 10.
    const SheetInk marked = inkOf(withMarks), plain = inkOf(bare);
    EXPECT_GT(marked.red, 200) << "the highlight prints red";
    EXPECT_EQ(plain.red, 0);
    // The page is stretched over the sheet's printable area.
    const QRectF paint = PagePrinter::printer().pageLayout().paintRectPoints();
    const double dots = 50.0 / 72.0, sx = paint.width() * dots / 1200, sy = paint.height() * dots / 1600;
    const QRect underRedaction = QRectF(paint.left() * dots + 100 * sx, paint.top() * dots + 1200 * sy, 600 * sx,
                                        60 * sy)
                                     .toAlignedRect()
                                     .adjusted(2, 2, -2, -2);
    for (const QImage* sheet : {&withMarks, &bare}) {
        int light = 0;
        for (int y = underRedaction.top(); y <= underRedaction.bottom(); ++y)
            for (int x = underRedaction.left(); x <= underRedaction.right(); ++x)
                light += qGray(sheet->pixel(x, y)) >= 128;
        EXPECT_EQ(light, 0) << (sheet == &bare ? "without annotations" : "with them") << ": the redaction prints black";
    }

    // The letter brought in as a new document with the "Import Files" job button: its page
    // is chosen for the next document (yellow), and Save As proposes the letter's name, not
    // the working file's.
    ASSERT_TRUE(use(main->menus->mnuClose));
    files = {letter.saveFileName()};
    onWindow<Import_Form>([](Import_Form& w) { w.Import_Button->click(); });
    ASSERT_TRUE(use(main->menus->mnuScan.value(1))); // "New Document": the job buttons
    ASSERT_TRUE(main->Job_Button[1]->text().endsWith(QStringLiteral("Import Files")));
    main->Job_Button[1]->click();
    ASSERT_TRUE(main->isDocumentLoaded());
    EXPECT_EQ(main->thumbMark(0), Main_Form::ThumbMark::Yellow);
    ASSERT_TRUE(use(main->menus->mnuSaveImageAs)); // cancelled: no file chosen
    EXPECT_EQ(QFileInfo(dialogOffer).fileName(), QStringLiteral("letter.tif"));
}

} // namespace
