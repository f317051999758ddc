// The second OCR engine choice: fields set to it read what the internal engine reads, the
// page OCR with its exports by the output flags, the padding of small zones, the row limit,
// and an engine that cannot be reached or a page it cannot read.

#include "ZoneReadingFixture.h"
#include "platform/imaging/ImageControl.h"
#include "platform/ocr/OcrEnginePool.h"
#include "recognition/OCR_Code_SecondEngine.h"
#include "recognition/OCR_Code_ValidateZone.h"
#include "settings/UserSettings_Class.h"
#include "support/MsgBoxRecorder.h"

#include <QPainter>

using namespace OCR_Code;

namespace {

// Draws pages, reads single fields through the second engine, and puts the engine's shared state
// back after each test.
class SecondEngineTest : public ZoneReadingTest
{
protected:
    void TearDown() override
    {
        // SecondEngine() hands out state that outlives a test, so it is replaced with a fresh
        // value lest one test's settings reach the next.
        SecondEngine() = SecondEngineGlobals();
        ZoneReadingTest::TearDown();
    }
    // Reads page 1 of the file at 300 dpi within the field's own rectangle. The engine number is
    // set on the field and also passed to the call, so the two agree. A caller that gives a
    // display image can inspect its size afterwards.
    QString readOP(ZDX_Class& z, int index, const QString& file, int engine, ImageControl* display = nullptr)
    {
        ZDX_Field_Class& field = *z.Fields().item_index(index);
        field.setOCREngine(engine);
        const ZoneRect r = field.GetZoneRect();
        // New images for each call keep one reading's pixels out of the next.
        ImageControl work, scratch;
        return DoOCR_OP(work, &scratch, z, index, IndexPanelMode, file, 1, r.Left, r.Top, r.Right, r.Bottom,
                        300, 300, engine, display);
    }
    // Baselines lie 120 pixels apart from y = 150, and the height grows with the lines: four lines
    // give 200 + 480 = 680 pixels. Tests choose their zones from these positions.
    QString textPage(const QStringList& lines, const char* name, int width = 1600)
    {
        QImage canvas(width, 200 + 120 * lines.size(), QImage::Format_Grayscale8);
        canvas.fill(Qt::white);
        QPainter p(&canvas);
        p.setFont(ZoneFormPages::pixelFont(QStringLiteral("DejaVu Sans"), 12));
        for (int i = 0; i < lines.size(); ++i)
            p.drawText(150, 150 + 120 * i, lines[i]);
        // Painting must end before the canvas is converted.
        p.end();
        PixImage page = PixImage::fromQImage(canvas);
        // Matches the 300 dpi that readOP passes.
        page.setResolution(300, 300);
        return writeScan(name, {page});
    }
};

TEST_F(SecondEngineTest, FieldsSetToTheSecondEngineReadWhatEngineZeroReads)
{
    const ZoneFormPages::Form form = ZoneFormPages::drawForm(3, 8);
    ZDX_Class& z = makeZdx(form);
    const QString file = writeScan("form.tif", {ZoneFormPages::templatePage(form)});
    for (int i = 0; i < form.fields.size(); ++i) {
        SCOPED_TRACE(form.fields[i].value.toStdString());
        ZDX_Field_Class& field = *z.Fields().item_index(i);
        const ZoneRect r = field.GetZoneRect();
        ImageControl work, second;
        // The internal reading comes first, before readOP changes the field's engine number. It is
        // checked against the drawn value, so the engines are not merely compared with a wrong
        // result.
        const QString internal =
            ValidateZone(field, DoOCR_Internal(work, z, i, IndexPanelMode, file, 1, r.Left, r.Top, r.Right,
                                               r.Bottom, 300, 300, &second, false));
        EXPECT_EQ(internal, form.fields[i].value);
        for (int engine : {1, 2, 3})
            EXPECT_EQ(ValidateZone(field, readOP(z, i, file, engine)), internal) << engine;
    }
    // Field readings must not leave behind the text file that page OCR can keep.
    EXPECT_FALSE(QFile::exists(RequireUserSettings().OCRPageFile(QStringLiteral("txt"))));
}

TEST_F(SecondEngineTest, RowsInZoneKeepsTheFirstLinesOnOneLine)
{
    const QString file = textPage({"FIRST LINE", "SECOND LINE", "THIRD LINE", "FOURTH LINE"}, "rows.tif");
    ZDX_Class& z = makeZdx(ZoneFormPages::Form(), false);
    ASSERT_TRUE(z.Fields().AddNew(0, -1));
    ZDX_Field_Class& field = *z.Fields().item_index(0);
    // The order is left, right, top, bottom. Rows 60 to 620 take in the four baselines at 150,
    // 270, 390 and 510.
    field.SetZoneRect(ZoneRect{100, 1200, 60, 620});
    EXPECT_EQ(readOP(z, 0, file, 3), QStringLiteral("FIRST LINE SECOND LINE THIRD LINE FOURTH LINE"));
    field.setZDXRowsInZone(2);
    EXPECT_EQ(readOP(z, 0, file, 3), QStringLiteral("FIRST LINE SECOND LINE"));
}

TEST_F(SecondEngineTest, SmallZonesOfVersions12And14ArePadded)
{
    const QString file = textPage({"A1"}, "small.tif");
    ZDX_Class& z = makeZdx(ZoneFormPages::Form(), false);
    ASSERT_TRUE(z.Fields().AddNew(0, -1));
    z.Fields().item_index(0)->SetZoneRect(ZoneRect{100, 400, 100, 140}); // 300 x 40
    // Engines 1 and 2 raise the 40-pixel height to 50, while engine 3 leaves it alone. The width
    // of 300 stays the same for all three.
    for (const auto& [engine, height] : {std::pair{1, 50}, std::pair{2, 50}, std::pair{3, 40}}) {
        ImageControl display;
        readOP(z, 0, file, engine, &display);
        EXPECT_EQ(display.width(), 300) << engine;
        EXPECT_EQ(display.height(), height) << engine;
    }
}

TEST_F(SecondEngineTest, PageOcrExportsByTheFlags)
{
    const QString file = textPage({"ACCOUNT STATEMENT", "BALANCE 4120"}, "Page.TIF");
    ASSERT_TRUE(PDF_Code::TiffToTextUsingOmnipage(file, file, ExportPdfFlag | ExportRtfFlag | ExportExcelFlag,
                                                  2, false, true, 1));
    EXPECT_TRUE(Recognition().OCRText.contains(QStringLiteral("ACCOUNT STATEMENT\r\nBALANCE 4120")))
        << Recognition().OCRText.toStdString();
    UserSettings_Class& user = RequireUserSettings();
    for (const char* ext : {"pdf", "rtf", "xls"})
        EXPECT_GT(QFileInfo(user.OCRPageFile(QString::fromLatin1(ext))).size(), 0) << ext;
    // The text file was not asked for by the flags, so it must be gone although its text was read
    // into OCRText.
    EXPECT_FALSE(QFile::exists(user.OCRPageFile(QStringLiteral("txt"))));
    EXPECT_FALSE(QFile::exists(user.OCRPageFile(QStringLiteral("tif"))));
    // The page file given back by version 14 is still the page.
    EXPECT_EQ(ImageControl::pageCount(file), 1);

    QFile rtf(user.OCRPageFile(QStringLiteral("rtf")));
    ASSERT_TRUE(rtf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(rtf.readAll().contains("BALANCE 4120\\par"));

    // 27 keeps the text file too; a run deletes the exports of the one before.
    ASSERT_TRUE(
        PDF_Code::TiffToTextUsingOmnipage(file, file, KeepTextFlag | ExportPdfFlag, 3, false, true, 1));
    EXPECT_TRUE(QFile::exists(user.OCRPageFile(QStringLiteral("txt"))));
    EXPECT_TRUE(QFile::exists(user.OCRPageFile(QStringLiteral("pdf"))));
    // The first run made this file and the second did not ask for it, so its absence proves the
    // old exports were cleared.
    EXPECT_FALSE(QFile::exists(user.OCRPageFile(QStringLiteral("rtf"))));
}

TEST_F(SecondEngineTest, OnlyTiffFilesAreRead)
{
    // The picture is a valid PNG, so the refusal comes from its type and not from damage.
    QImage canvas(200, 100, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    const QString png = tmp.file(QStringLiteral("page.png"));
    ASSERT_TRUE(canvas.save(png));
    // Old text is planted to show that even a refused call empties the result.
    Recognition().OCRText = QStringLiteral("old");
    EXPECT_FALSE(OCR_OP_Pages(png, 0, 1, 1, false));
    EXPECT_TRUE(Recognition().OCRText.isEmpty());
    // Another engine number recognises nothing and succeeds.
    const QString file = textPage({"TEXT"}, "page.tif");
    EXPECT_TRUE(OCR_OP_Pages(file, 0, 7, 1, false));
    EXPECT_TRUE(Recognition().OCRText.isEmpty());
}

TEST_F(SecondEngineTest, APageTheEngineCannotReadIsReportedWithTheEngineName)
{
    const QString file = tmp.file(QStringLiteral("broken.tif"));
    // The name and the opening "II*" look like a TIFF, so the failure comes at reading the page.
    tmp.write(QStringLiteral("broken.tif"), "II*\0 not really a TIFF");
    MsgBoxRecorder boxes;
    EXPECT_FALSE(PDF_Code::TiffToTextUsingOmnipage(file, file, 0, 2, false, true, 1));
    ASSERT_EQ(boxes.prompts().size(), 1);
    EXPECT_TRUE(boxes.prompts()[0].startsWith(QStringLiteral("Omnipage Pro 14 OCR processing failed\r\n")))
        << boxes.prompts()[0].toStdString();
    EXPECT_TRUE(QFile::exists(file)); // the caller's file is left as it was
}

// A step of the zone's preparation that fails (a resize past the largest page the program
// makes) leaves the field unread and marked for the operator, never read without it.
TEST_F(SecondEngineTest, AZoneWhosePreparationFailsIsMarkedUnread)
{
    const QString file = textPage({"VALUE"}, "page.tif");
    ZDX_Class& z = makeZdx(ZoneFormPages::Form(), false);
    ASSERT_TRUE(z.Fields().AddNew(0, -1));
    ZDX_Field_Class& field = *z.Fields().item_index(0);
    field.SetZoneRect(ZoneRect{100, 900, 60, 200});
    // Proves that the zone reads without a resize, so the empty values below come from the resize.
    ASSERT_EQ(readOP(z, 0, file, 2), QStringLiteral("VALUE")) << "control: it reads";
    ASSERT_FALSE(field.ValidationError());
    for (const bool horizontally : {true, false}) {
        SCOPED_TRACE(horizontally ? "horizontally" : "vertically");
        // One direction is enlarged while the other is 0, so each failing step is tested by
        // itself.
        field.setResizeZoneHorizontally(horizontally ? 100000 : 0);
        field.setResizeZoneVertically(horizontally ? 0 : 100000);
        // The pass before leaves the mark set; without clearing it the second pass could succeed
        // on the old one.
        field.setValidationError(false);
        EXPECT_EQ(readOP(z, 0, file, 2), QString());
        EXPECT_TRUE(field.ValidationError());
    }
}

TEST_F(SecondEngineTest, AnEngineThatCannotStartGivesAnEmptyValue)
{
    const QString file = textPage({"VALUE"}, "page.tif");
    ZDX_Class& z = makeZdx(ZoneFormPages::Form(), false);
    ASSERT_TRUE(z.Fields().AddNew(0, -1));
    z.Fields().item_index(0)->SetZoneRect(ZoneRect{100, 900, 60, 200});
    TempFolder empty;
    Ocr::setDataFolder(empty.path());
    // Engines already in the pool could still read with the data they had loaded, so the pool is
    // emptied after the folder changes.
    OcrEnginePool::instance().clear();
    MsgBoxRecorder boxes;
    EXPECT_EQ(readOP(z, 0, file, 1), QString());
    // The folder and pool are reset before the ASSERT below, which leaves the test when it fails
    // and would otherwise carry the empty folder into later tests.
    Ocr::setDataFolder(QString());
    OcrEnginePool::instance().clear();
    ASSERT_EQ(boxes.prompts().size(), 1);
    EXPECT_EQ(
        boxes.prompts()[0],
        QStringLiteral("Can't locate properly functioning ScanSoft Omnipage Pro 12 software! Disabling all "
                       "functionality!"));
}

} // namespace

namespace {

TEST_F(SecondEngineTest, TheWindowsCleanUpKeepsTheChosenPagesCleaned)
{
    QImage white(400, 300, QImage::Format_Grayscale8);
    white.fill(Qt::white);
    // The copy shares its pixels until the painter writes to it, so white itself stays blank.
    QImage grey = white;
    QPainter p(&grey);
    p.fillRect(QRect(0, 0, 100, 300), QColor(90, 90, 90));
    p.end();
    PixImage first = PixImage::fromQImage(white), second = PixImage::fromQImage(grey), third = first;
    for (PixImage* page : {&first, &second, &third})
        page->setResolution(300, 300);
    const QString file = writeScan("three.tif", {first, second, third});
    const QString workCopy = tmp.file(QStringLiteral("work.tif"));
    SecondEngineCleanup cleanup;
    // Page 2 is the one with a grey strip, 100 pixels wide. Negated, its white part gives 300 x
    // 300 = 90000 black pixels, whereas a blank page would give 400 x 300 = 120000, so the count
    // also shows that the right page was taken.
    cleanup.startPage = 2;
    cleanup.endPage = 2;
    cleanup.negate = true;
    ASSERT_TRUE(SecondEngineCleanupPages(file, workCopy, cleanup));
    EXPECT_EQ(ImageControl::pageCount(workCopy), 1);
    ImageControl page;
    ASSERT_TRUE(page.load(workCopy, 1));
    EXPECT_EQ(page.bitsPerPixel(), 8);                       // grey stays grey
    EXPECT_EQ(page.countColour(QColor(0, 0, 0)), 300 * 300); // the white part, negated
    // A page outside the file: nothing is made.
    cleanup.endPage = 4;
    // The first call's copy is removed so that the last check speaks for the second call. Pages 2
    // and 3 exist, but an end page of 4 in a three-page file must still produce nothing.
    QFile::remove(workCopy);
    EXPECT_FALSE(SecondEngineCleanupPages(file, workCopy, cleanup));
    EXPECT_FALSE(QFile::exists(workCopy));
}

} // namespace
