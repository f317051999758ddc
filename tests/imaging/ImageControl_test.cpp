// The image control over real files: pages saved with every compression come back with
// their pixels, bilevel pages stay 1 bit deep, appends leave earlier pages where they
// are, text tags travel with the page, and damaged files fail cleanly.

#include "support/TempFolder.h"
#include "support/TiffTestFiles.h"

#include "platform/annotate/AnnotationBurn.h"
#include "platform/annotate/AnnotationModel.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/TiffFile.h"

#include <QFile>
#include <QPainter>

#include <functional>
#include <memory>

#include <gtest/gtest.h>
#include <tiffio.h>

namespace {
// A page with text-like marks at the given depth (1, 8 or 24).
PixImage samplePage(int bits, int width = 320, int height = 200)
{
    // Painted in 32 bits whatever depth is asked for and converted at the end, so the three depths
    // show the same marks.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(20, 20, 120, 12, bits == 24 ? QColor(200, 30, 30) : QColor(Qt::black));
    painter.fillRect(30, 60, 200, 8, bits == 24 ? QColor(20, 90, 220) : QColor(60, 60, 60));
    for (int x = 10; x < width - 10; x += 17)
        painter.fillRect(x, 120, 6, 30, Qt::black);
    // The painter has to let go of the image before the image is replaced by its converted form.
    painter.end();
    // A plain threshold instead of a dither pattern: the dark grey bar (60) becomes solid black
    // and the page looks like scanned text.
    if (bits == 1) image = image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    if (bits == 8) image = image.convertToFormat(QImage::Format_Grayscale8);
    PixImage page = PixImage::fromQImage(image);
    // The tests that save and reload a page compare against these 200 dots per inch.
    page.setResolution(200, 200);
    return page;
}

// Largest difference of any channel between two pages of the same size.
int maxDifference(const PixImage& a, const PixImage& b)
{
    // Brought to one format first, so that pages of different depths can be compared, for example
    // a bilevel page that comes back from JPEG as grey.
    const QImage qa = a.toQImage().convertToFormat(QImage::Format_RGB32);
    const QImage qb = b.toQImage().convertToFormat(QImage::Format_RGB32);
    // A channel can differ by 255 at most, so 256 exceeds every tolerance and a wrong size fails
    // the caller's check.
    if (qa.size() != qb.size()) return 256;
    int worst = 0;
    for (int y = 0; y < qa.height(); ++y)
        for (int x = 0; x < qa.width(); ++x) {
            const QRgb p = qa.pixel(x, y), q = qb.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

TiffFile::PageInfo info(const QString& file, int page)
{
    TiffFile::PageInfo result;
    // A failure is recorded here but does not stop the caller, which then goes on with a result
    // that was not filled in.
    EXPECT_TRUE(TiffFile::pageInfo(file, page, &result));
    return result;
}
} // namespace

TEST(ImageControl, PagesComeBackFromEveryTiffCompression)
{
    struct Case
    {
        int bits;
        int code;
        uint16_t storedAs; // TIFF compression tag
        int tolerance;     // largest channel difference allowed
    };
    // The stored compression follows the page's depth as well as the code asked for. Bilevel pages
    // asked for as JPEG are stored as 4, and grey pages asked for as bilevel as 5. The lossless
    // kinds must return the exact pixels; the wide JPEG tolerances allow for the errors around the
    // sharp edges of the marks.
    const Case cases[] = {
        {1, ImageControl::kTiffUncompressed, 1, 0}, {1, ImageControl::kTiffBilevel, 4, 0},
        {1, ImageControl::kTiffLzw, 5, 0},          {1, ImageControl::kTiffDeflate, 8, 0},
        {1, ImageControl::kTiffJpeg, 4, 0}, // no JPEG for bilevel pages: G4 instead
        {8, ImageControl::kTiffUncompressed, 1, 0}, {8, ImageControl::kTiffBilevel, 5, 0}, // G4 asked: LZW
        {8, ImageControl::kTiffLzw, 5, 0},          {8, ImageControl::kTiffDeflate, 8, 0},
        {8, ImageControl::kTiffJpeg, 7, 40},        {24, ImageControl::kTiffUncompressed, 1, 0},
        {24, ImageControl::kTiffLzw, 5, 0},         {24, ImageControl::kTiffDeflate, 8, 0},
        {24, ImageControl::kTiffJpeg, 7, 90},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, code " << c.code);
        const QString file = folder.file(QStringLiteral("page-%1-%2.tif").arg(c.bits).arg(c.code));
        ImageControl control;
        control.assignImage(samplePage(c.bits));
        control.setSaveFileName(file);
        control.setTiffCompression(c.code);
        ASSERT_TRUE(control.save()) << control.lastError().toStdString();
        // Read from the file itself, because the pixel comparison alone would also pass if another
        // lossless compression had been used.
        EXPECT_EQ(info(file, 1).compression, c.storedAs);

        ImageControl back;
        ASSERT_TRUE(back.load(file, 1)) << back.lastError().toStdString();
        EXPECT_EQ(back.bitsPerPixel(), c.bits);
        EXPECT_DOUBLE_EQ(back.xResolution(), 200);
        EXPECT_LE(maxDifference(back.image(), control.image()), c.tolerance);
    }
}

TEST(ImageControl, AppendOnSaveAddsPagesWithoutMovingEarlierOnes)
{
    TempFolder folder;
    const QString file = folder.file(QStringLiteral("doc.tif"));
    ImageControl control;
    control.setSaveFileName(file);
    control.setAppendOnSave(true);
    control.assignImage(samplePage(1));
    ASSERT_TRUE(control.save());
    // Taken right after the first save. Equal strip offsets later show that the page was not
    // moved, and the fingerprint that its content is unchanged.
    const QList<uint64_t> firstStrips = TiffTestFiles::stripOffsets(file, 1);
    const QByteArray firstPage = TiffTestFiles::fingerprint(file, 1);
    control.assignImage(samplePage(24));
    control.setTiffCompression(ImageControl::kTiffLzw);
    ASSERT_TRUE(control.save());
    // The compression set for the page before is still in force, so this page is saved as LZW too.
    control.assignImage(samplePage(8));
    ASSERT_TRUE(control.save());

    EXPECT_EQ(ImageControl::pageCount(file), 3);
    EXPECT_EQ(TiffTestFiles::stripOffsets(file, 1), firstStrips);
    EXPECT_EQ(TiffTestFiles::fingerprint(file, 1), firstPage);
    // In the order of the saves. Each page keeps its own depth; an append does not bring it in
    // line with the pages already there.
    const int depths[] = {1, 24, 8};
    for (int page = 1; page <= 3; ++page) {
        ImageControl back;
        ASSERT_TRUE(back.load(file, page));
        EXPECT_EQ(back.bitsPerPixel(), depths[page - 1]) << "page " << page;
    }

    // Without append the file is replaced by the one page.
    control.setAppendOnSave(false);
    // The control still holds the last page, and the same save that appended before now replaces
    // all three pages by this one.
    ASSERT_TRUE(control.save());
    EXPECT_EQ(ImageControl::pageCount(file), 1);
}

TEST(ImageControl, AppendOntoAFileThatIsNotATiffChangesNothing)
{
    TempFolder folder;
    const QString file = folder.file(QStringLiteral("notes.tif"));
    folder.write(QStringLiteral("notes.tif"), QByteArray("just some text, not an image"));
    ImageControl control;
    control.assignImage(samplePage(1));
    control.setSaveFileName(file);
    control.setAppendOnSave(true);
    // An append needs a file it can add to. It must fail here and not fall back to replacing the
    // text by a new TIFF.
    EXPECT_FALSE(control.save());
    EXPECT_FALSE(control.lastError().isEmpty());
    EXPECT_EQ(TempFolder::read(file), QByteArray("just some text, not an image"));
}

TEST(ImageControl, OtherFormatsKeepPixelsAndResolution)
{
    struct Case
    {
        ImageControl::SaveFileType type;
        const char* name;
        int bits;
        int expectedBits;
        int tolerance;
    };
    // JPEG has no 1-bit form, so the bilevel page comes back with 8 bits; the other formats keep
    // the depth. Only the JPEG rows need a tolerance.
    const Case cases[] = {
        {ImageControl::SaveFileType::Png, "a.png", 1, 1, 0},
        {ImageControl::SaveFileType::Png, "b.png", 24, 24, 0},
        {ImageControl::SaveFileType::Bmp, "c.bmp", 8, 8, 0},
        {ImageControl::SaveFileType::Bmp, "d.bmp", 24, 24, 0},
        {ImageControl::SaveFileType::Jpeg, "e.jpg", 24, 24, 90},
        {ImageControl::SaveFileType::Jpeg, "f.jpg", 1, 8, 60},
        {ImageControl::SaveFileType::Gif, "g.gif", 8, 8, 0},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = folder.file(QString::fromLatin1(c.name));
        ImageControl control;
        control.assignImage(samplePage(c.bits));
        control.setSaveFileType(c.type);
        control.setSaveFileName(file);
        ASSERT_TRUE(control.save()) << control.lastError().toStdString();
        ImageControl back;
        ASSERT_TRUE(back.load(file, 1)) << back.lastError().toStdString();
        EXPECT_EQ(back.bitsPerPixel(), c.expectedBits);
        EXPECT_LE(maxDifference(back.image(), control.image()), c.tolerance);
        // GIF has no field for dots per inch, so there is nothing to compare.
        if (c.type != ImageControl::SaveFileType::Gif) {
            // PNG and BMP store whole pixels per metre: 200 dots per inch is 7874.016, saved as
            // 7874 and read back as about 199.9996.
            EXPECT_NEAR(back.xResolution(), 200, 0.5);
        }
        EXPECT_EQ(ImageControl::pageCount(file), 1);
        // These files hold a single page, so asking for a second one has to fail and must not give
        // the first again.
        EXPECT_FALSE(back.load(file, 2));
    }
}

TEST(ImageControl, EveryKindOfTiffPageDecodes)
{
    using TiffTestFiles::Kind;
    TempFolder folder;
    const QString file = folder.file(QStringLiteral("mixed.tif"));
    // The number beside each kind ends up in that page's text tag, which lets the loop tell the
    // pages apart.
    ASSERT_TRUE(TiffTestFiles::write(
        file, {{Kind::Bilevel, 1}, {Kind::Colour, 2}, {Kind::Grey16, 3}, {Kind::Tiled, 4}, {Kind::Jpeg, 5}}));
    // The depth after decoding, not the stored one: the 16-bit grey page is reduced to 8.
    const int bits[] = {1, 24, 8, 8, 24};
    for (int page = 1; page <= 5; ++page) {
        ImageControl control;
        // Set before the file name, since setFileName already loads the page that is chosen at
        // that moment.
        control.setPageNumber(page);
        ASSERT_TRUE(control.setFileName(file))
            << "page " << page << ": " << control.lastError().toStdString();
        EXPECT_EQ(control.bitsPerPixel(), bits[page - 1]) << "page " << page;
        EXPECT_GT(control.width(), 0);
        // Tag 305 is the TIFF software tag. Its number has to match the page, so a tag taken from
        // page 1 for all of them would be noticed.
        EXPECT_EQ(control.tagValue(305).value_or(QString()), QStringLiteral("Test Scanner %1").arg(page));
    }
}

TEST(ImageControl, TextTagsTravelWithThePage)
{
    TempFolder folder;
    const QString source = folder.file(QStringLiteral("in.tif"));
    const QString target = folder.file(QStringLiteral("out.tif"));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(source, {7}));
    ImageControl control;
    ASSERT_TRUE(control.load(source, 1));
    // Tag 306 is the TIFF date and time; just the part up to the minutes is compared.
    EXPECT_TRUE(control.tagValue(306).value_or(QString()).startsWith(QStringLiteral("2024:01:02 03:04:")));
    ASSERT_TRUE(control.addTag(305, ImageControl::kTagTypeAscii, QStringLiteral("Velmora 1.0")));
    EXPECT_TRUE(control.deleteTag(306));
    // The second deletion finds nothing left to remove and says so.
    EXPECT_FALSE(control.deleteTag(306));
    // Only text can be added. A refused call must also leave the value set above alone, which the
    // check on the saved file confirms.
    EXPECT_FALSE(control.addTag(305, 3, QStringLiteral("short")));
    // Tag 256 is the image width in TIFF. It describes the pixels, so it cannot be set as free
    // text.
    EXPECT_FALSE(control.addTag(256, ImageControl::kTagTypeAscii, QStringLiteral("width")));
    control.setSaveFileName(target);
    ASSERT_TRUE(control.save());

    QString value;
    EXPECT_TRUE(TiffFile::readTag(target, 1, 305, &value));
    EXPECT_EQ(value, QStringLiteral("Velmora 1.0"));
    // A deleted tag must not return in the saved page from the file the page was loaded from.
    EXPECT_FALSE(TiffFile::readTag(target, 1, 306, &value));
}

TEST(ImageControl, DamagedFilesFailCleanlyAndStayAsTheyWere)
{
    TempFolder folder;
    const QString good = folder.file(QStringLiteral("good.tif"));
    // Two pages, so that the truncated copy can be asked for its second page and page 3 lies just
    // beyond the end.
    ASSERT_TRUE(TiffTestFiles::writeBilevel(good, {1, 2}));
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    struct Case
    {
        const char* name;
        QByteArray content;
        int page;
    };
    // The 8 bytes of header-only.tif are a TIFF header that points to a directory no longer there.
    // The two huge files claim 65535 x 65535 pixels with hardly any data behind them; in the BMP
    // the size follows the 18 bytes written before it. Lengths are given where the bytes contain
    // zeros. The last case uses an intact file, but pages count from 1.
    const Case cases[] = {
        {"truncated.tif", bytes.left(bytes.size() / 2), 2},
        {"header-only.tif", bytes.left(8), 1},
        {"empty.tif", QByteArray(), 1},
        {"text.tif", QByteArray("This is not an image at all."), 1},
        {"fake.jpg", QByteArray("\xFF\xD8\xFF\xE0 broken jpeg"), 1},
        {"fake.png", QByteArray("\x89PNG\r\n\x1A\n broken"), 1},
        {"beyond.tif", bytes, 3},
        {"huge.gif", QByteArray("GIF89a\xFF\xFF\xFF\xFF\x80\0\0", 13) + QByteArray(64, '\0'), 1},
        {"huge.bmp",
         QByteArray("BM", 2) + QByteArray(16, '\0') + QByteArray("\xFF\xFF\0\0\xFF\xFF\0\0", 8) +
             QByteArray(40, '\0'),
         1},
        {"zero.tif", bytes, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.write(QString::fromLatin1(c.name), c.content);
        ImageControl control;
        EXPECT_FALSE(control.load(folder.file(QString::fromLatin1(c.name)), c.page));
        EXPECT_EQ(control.loadStatus(), ImageControl::kLoadFailed);
        EXPECT_FALSE(control.lastError().isEmpty());
        EXPECT_FALSE(control.hasImage());
        // Loading must leave the file alone, even when it cannot make sense of it.
        EXPECT_EQ(TempFolder::read(folder.file(QString::fromLatin1(c.name))), c.content);
        control.resetLoadStatus();
        // The failed status stays until it is reset, and 0 is the neutral value.
        EXPECT_EQ(control.loadStatus(), 0);
    }
    ImageControl control;
    EXPECT_FALSE(control.load(folder.file(QStringLiteral("missing.tif")), 1));
    // A missing file counts as having no pages; the count is how a caller learns of it here.
    EXPECT_EQ(ImageControl::pageCount(folder.file(QStringLiteral("missing.tif"))), 0);
}

TEST(ImageControl, UndoRestoresTheLastChangeOnce)
{
    ImageControl control;
    control.assignImage(samplePage(1));
    // A copy, because the control's own page is about to be replaced.
    const PixImage original = control.copyImage();
    control.setUndoEnabled(true);
    ASSERT_TRUE(control.createBlank(50, 40, 24, Qt::red));
    EXPECT_EQ(control.bitsPerPixel(), 24);
    ASSERT_TRUE(control.undo());
    EXPECT_EQ(maxDifference(control.image(), original), 0);
    // One step is kept. The first undo used it up, so a second call reports that there is nothing
    // to go back to.
    EXPECT_FALSE(control.undo());

    control.setUndoEnabled(false);
    ASSERT_TRUE(control.createBlank(50, 40, 8, Qt::white));
    // With undo switched off the change is made without keeping the page before it.
    EXPECT_FALSE(control.undo());
}

// A change that cannot be made says why in lastError(), whatever failed before it, and
// leaves the page (and the undo page) as they were.
TEST(ImageControl, AChangeThatFailsSaysWhy)
{
    ImageControl control;
    EXPECT_FALSE(control.rotate(90));
    EXPECT_EQ(control.lastError(), QStringLiteral("Cannot rotate: no page is loaded"));

    // Leaves an error message behind on purpose; each failing change below has to replace it with
    // its own.
    ASSERT_FALSE(control.load(QStringLiteral("/no/such/file.tif"), 1));
    control.assignImage(PixImage::blank(80, 60, 1, Qt::white));
    control.setUndoEnabled(true);
    const struct
    {
        const char* name;
        std::function<bool()> change;
        QString error;
    } cases[] = {
        {"crop outside the page", [&] { return control.crop(QRect(500, 500, 10, 10)); },
         QStringLiteral("Cannot crop the 80 x 60 page of 1 bits")},
        {"resize to nothing", [&] { return control.resize(0, 10); },
         QStringLiteral("Cannot resize the 80 x 60 page of 1 bits")},
        {"fill with no colour", [&] { return control.fill(QRect(0, 0, 5, 5), QColor()); },
         QStringLiteral("Cannot fill an area of the 80 x 60 page of 1 bits")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.change());
        EXPECT_EQ(control.lastError(), c.error);
        EXPECT_EQ(control.width(), 80);
        // Undo was switched on after the page was assigned, so nothing is stored yet. If a failed
        // change kept a page anyway, undo would succeed here.
        EXPECT_FALSE(control.undo()) << "a failed change leaves nothing to undo";
    }
}

TEST(ImageControl, ASaveThatCannotBeWrittenLeavesNoFile)
{
    TempFolder folder;
    ImageControl control;
    EXPECT_FALSE(control.save()); // no image
    control.assignImage(samplePage(1));
    // The folders in this path do not exist, so the file cannot be created; save must say so and
    // not just return false.
    control.setSaveFileName(folder.file(QStringLiteral("no/such/folder/page.tif")));
    EXPECT_FALSE(control.save());
    EXPECT_FALSE(control.lastError().isEmpty());
}

TEST(ImageControl, AnnotationsBurnIntoTheControlsPageAndCanBeUndone)
{
    ImageControl control;
    control.assignImage(PixImage::blank(80, 60, 1, Qt::white));
    // Differs from the other tests' 200 so that the check after the burn shows the page's own
    // resolution surviving.
    control.setXResolution(300);
    control.setYResolution(300);
    control.setUndoEnabled(true);
    Annotation box = Annotation::withBounds(AnnotationKind::Rectangle, QRect(10, 10, 20, 10));
    // Opaque and with fill and pen both black, so the whole rectangle can be counted as black
    // pixels.
    box.style().backStyle = BackStyle::Opaque;
    box.style().fillColour = Qt::black;
    box.style().penColour = Qt::black;
    AnnotationModel model;
    model.createLayer();
    model.append(box);

    ASSERT_TRUE(AnnotationBurn::burnInto(model, control));
    // Burning must give the page back at its own depth; a bilevel page that came back in colour
    // would be saved quite differently.
    EXPECT_EQ(control.bitsPerPixel(), 1);
    EXPECT_EQ(control.xResolution(), 300);
    // The bounds are 20 by 10, so exactly 200 pixels turn black: the outline stays inside the
    // bounds and adds no extra row or column.
    EXPECT_EQ(control.countColour(Qt::black), 20 * 10);
    ASSERT_TRUE(control.undo());
    EXPECT_EQ(control.countColour(Qt::black), 0);
    // A control without a page has nothing to burn into, and the call reports that with false.
    EXPECT_FALSE(AnnotationBurn::burnInto(model, *std::make_unique<ImageControl>()));
}

TEST(ImageControl, APageThatCannotBeEncodedLeavesTheFileItIsAddedTo)
{
    TempFolder folder;
    const QString file = folder.file(QStringLiteral("doc.tif"));
    ImageControl control;
    control.assignImage(samplePage(8));
    control.setSaveFileName(file);
    control.setTiffCompression(ImageControl::kTiffLzw);
    ASSERT_TRUE(control.save());
    const QByteArray before = TempFolder::read(file);
    // JPEG cannot hold a line this long.
    control.assignImage(PixImage::blank(65520, 16, 8, Qt::white));
    control.setTiffCompression(ImageControl::kTiffJpeg);
    control.setAppendOnSave(true);
    EXPECT_FALSE(control.save());
    EXPECT_EQ(TempFolder::read(file), before);
    // Hidden files are listed too, so a half-written temporary file left beside the document would
    // be found.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("doc.tif")});
}

TEST(ImageControl, PagesAreReadAsTheyAreMeantToBeSeen)
{
    TempFolder folder;
    // A transparent PNG is paper, not black.
    QImage clear(20, 10, QImage::Format_ARGB32);
    // Transparent pixels here have black as their colour value, so simply dropping the alpha
    // channel would give a black page.
    clear.fill(Qt::transparent);
    const QString png = folder.file(QStringLiteral("clear.png"));
    ASSERT_TRUE(clear.save(png));
    ImageControl control;
    ASSERT_TRUE(control.load(png, 1));
    // All 20 x 10 pixels have to be white.
    EXPECT_EQ(control.countColour(Qt::white), 200);

    // A bilevel page stored bottom-up comes out upright.
    const QString tiff = folder.file(QStringLiteral("bottomup.tif"));
    // Written with libtiff directly, since the test needs an orientation and a row order it can
    // choose itself.
    TIFF* t = TIFFOpen(QFile::encodeName(tiff).constData(), "w");
    ASSERT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 8);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 2);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    // Zero bits are white here, so 0xFF is a row of eight black pixels. At 8 pixels per row each
    // row takes one byte.
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_BOTLEFT);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 2);
    uint8_t rows[2] = {0xFF, 0x00}; // first stored row black: the bottom of the page
    TIFFWriteEncodedStrip(t, 0, rows, 2);
    // Closing writes the directory; loaded before this, the file would have no page.
    TIFFClose(t);
    ASSERT_TRUE(control.load(tiff, 1));
    EXPECT_EQ(control.bitsPerPixel(), 1);
    const QImage page = control.image().toQImage();
    // The first stored row must come out as the lower one, y = 1. If the orientation were ignored,
    // the two rows would be swapped.
    EXPECT_EQ(qGray(page.pixel(0, 1)), 0);
    EXPECT_EQ(qGray(page.pixel(0, 0)), 255);
}
