// Page procedures on real TIFF files: pages that only move keep their bytes (page
// fingerprints), the compression rules follow the job, and a failure leaves the
// destination as it was.

#include "capture/Image_Code_TiffPages.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/ImageOps.h"
#include "platform/imaging/TiffFile.h"
#include "support/CaptureSettingsTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/TiffTestFiles.h"

#include <QFile>
#include <QPainter>

#include <tiffio.h>

#include <gtest/gtest.h>

using namespace Image_Code;

namespace {
// Builds a white page with one dark red block at 150 by 150 dpi. Only 8 and 1 convert it, to grey
// or bilevel; another value, such as 24, leaves it in colour.
PixImage colourPage(int bits)
{
    QImage image(120, 90, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The painter is a temporary, so it is finished at the end of this statement. It has to be
    // gone before the image is converted and replaced below.
    QPainter(&image).fillRect(10, 10, 60, 30, QColor(180, 40, 40));
    if (bits == 8) image = image.convertToFormat(QImage::Format_Grayscale8);
    if (bits == 1) image = image.convertToFormat(QImage::Format_Mono);
    PixImage page = PixImage::fromQImage(image);
    page.setResolution(150, 150);
    return page;
}

// A failed read is recorded with EXPECT, because ASSERT cannot be used in a function that returns
// a value. The caller then still gets a number, so look for the failure recorded here before
// trusting a mismatch in the comparison.
uint16_t storedCompression(const QString& file, int page = 1)
{
    TiffFile::PageInfo info;
    EXPECT_TRUE(TiffFile::pageInfo(file, page, &info));
    return info.compression;
}

class TiffPagesTest : public CaptureSettingsTest
{
protected:
    // A bilevel document whose page n is made from seed n.
    QString document(const char* name, int pages)
    {
        QList<int> seeds;
        for (int i = 1; i <= pages; ++i)
            seeds << i;
        const QString path = tmp.file(QString::fromLatin1(name));
        EXPECT_TRUE(TiffTestFiles::writeBilevel(path, seeds));
        return path;
    }
    // The fingerprints of a document made by document() for the given seed order.
    QList<QByteArray> expected(const QList<int>& seeds)
    {
        // Each call overwrites expected.tif in the test's own folder, so a test must not use that
        // name for a file of its own. The pages come from the same writer as document(), which is
        // why equal seeds give equal fingerprints.
        const QString path = tmp.file(QStringLiteral("expected.tif"));
        EXPECT_TRUE(TiffTestFiles::writeBilevel(path, seeds));
        return TiffTestFiles::fingerprints(path);
    }
    // One control serves the whole of a test, so what one call leaves in it is there for the next.
    // GoogleTest builds a new fixture for each test, so nothing carries over between tests.
    ImageControl control;
};
} // namespace

TEST_F(TiffPagesTest, CompressionBeforeASaveFollowsDepthAndSettings)
{
    struct Case
    {
        int bits; // 0: no image
        bool uncompressed, lossless, createText;
        int engine;
        int code;
        bool eightBit;
    };
    // The rows show which rule wins. A missing or bilevel image gets the bilevel code whatever the
    // flags say. For colour, uncompressed beats lossless (row three sets both), and lossless gives
    // LZW. Without either, text creation with engine 1 or 2 gives Deflate, and engine 0 or no text
    // gives JPEG. The 8-bit flag is expected only for the grey page that gets Deflate.
    const Case cases[] = {
        {0, true, true, true, 1, ImageControl::kTiffBilevel, false},
        {1, true, false, false, 0, ImageControl::kTiffBilevel, false},
        {24, true, true, false, 0, ImageControl::kTiffUncompressed, false},
        {24, false, true, false, 0, ImageControl::kTiffLzw, false},
        {24, false, false, true, 2, ImageControl::kTiffDeflate, false},
        {24, false, false, true, 0, ImageControl::kTiffJpeg, false},
        {8, false, false, true, 1, ImageControl::kTiffDeflate, true},
        {8, false, false, false, 0, ImageControl::kTiffJpeg, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.bits << " bits, uncompressed " << c.uncompressed << ", lossless " << c.lossless
                     << ", text " << c.createText << ", engine " << c.engine);
        ImageControl page;
        // For 0 bits the control stays without an image, so the call has to cope with an empty
        // one.
        if (c.bits) page.assignImage(colourPage(c.bits));
        SetTiffSaveCompression(page, c.uncompressed, c.lossless, c.createText, c.engine);
        EXPECT_EQ(page.tiffCompression(), c.code);
        EXPECT_EQ(page.save8Bit(), c.eightBit);
    }
}

TEST_F(TiffPagesTest, SavePageTreatsUncompressedColourAsEveryOtherSaveDoes)
{
    // 24-bit pages: "uncompressed colour" on stores them uncompressed, off compresses them
    // (JPEG, or LZW when lossless), as every other page save does.
    struct Case
    {
        const char* job;
        int bits;
        uint16_t stored;
    };
    // The last row shows that the uncompressed setting concerns colour alone: a bilevel page still
    // ends up as CCITT Group 4. The 8-bit row shows that lossless covers grey pages too.
    const Case cases[] = {
        {"UseUncompressedColourTIFS=True", 24, COMPRESSION_NONE},
        {"UseUncompressedColourTIFS=False", 24, COMPRESSION_JPEG},
        {"UseUncompressedColourTIFS=False\r\nUseLosslessCompression=True", 24, COMPRESSION_LZW},
        {"UseLosslessCompression=True", 8, COMPRESSION_LZW},
        {"UseUncompressedColourTIFS=True", 1, COMPRESSION_CCITTFAX4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        useJob(c.job);
        const QString source = tmp.file(QStringLiteral("source.tif"));
        ImageControl writer;
        writer.assignImage(colourPage(c.bits));
        writer.setSaveFileName(source);
        // The source is saved with LZW asked for, which differs from what the NONE, JPEG and
        // CCITTFAX4 rows expect. Those rows therefore pass only if SavePage chooses the
        // compression from the job instead of keeping that of the source.
        writer.setTiffCompression(ImageControl::kTiffLzw);
        ASSERT_TRUE(writer.save());
        const QString target = tmp.file(QStringLiteral("page.tif"));
        ASSERT_TRUE(SavePage(control, source, 1, target));
        EXPECT_EQ(storedCompression(target), c.stored);
    }
}

TEST_F(TiffPagesTest, SavePageWritesTheFormatOfTheExtension)
{
    const QString source = document("doc.tif", 3);
    // The upper-case name checks that the extension is recognised in either letter case.
    for (const char* name : {"p.png", "p.bmp", "p.gif", "p.jpg", "P.TIF"}) {
        SCOPED_TRACE(name);
        const QString target = tmp.file(QString::fromLatin1(name));
        ASSERT_TRUE(SavePage(control, source, 2, target));
        ImageControl back;
        ASSERT_TRUE(back.load(target, 1));
        // The reference width is taken from the control after the save, so this also relies on
        // SavePage leaving the page it wrote loaded there.
        EXPECT_EQ(back.width(), control.width());
    }
    // The log is emptied first so that the count below covers just the two refusals: an extension
    // that is not supported, and page 9 of a document with three pages.
    clearLog();
    EXPECT_FALSE(SavePage(control, source, 2, tmp.file(QStringLiteral("p.pdf"))));
    EXPECT_FALSE(SavePage(control, source, 9, tmp.file(QStringLiteral("p.png"))));
    EXPECT_EQ(texts().filter(QStringLiteral("Image_Code.SavePage")).size(), 2);
}

TEST_F(TiffPagesTest, ReOrderPagesMovesPagesUnchanged)
{
    struct Case
    {
        int pages, type, first, last;
        QList<int> order;
    };
    // Each order lists source pages in their new sequence. Type 1 reverses the range, so 3 to 6 of
    // seven gives 1, 2, 6, 5, 4, 3, 7; a last page of -1 means the end. Type 2 puts a scanned
    // booklet into reading order: eight scans holding pages 8, 1, 2, 7, 6, 3, 4, 5 are read as
    // scans 2, 3, 6, 7, 8, 5, 4, 1. Type 3 moves the first page to the end, and type 0 changes
    // nothing.
    const Case cases[] = {
        {7, 1, 3, 6, {1, 2, 6, 5, 4, 3, 7}},
        {5, 1, 1, -1, {5, 4, 3, 2, 1}},
        {8, 2, 1, -1, {2, 3, 6, 7, 8, 5, 4, 1}},
        {4, 3, 1, -1, {2, 3, 4, 1}},
        {3, 0, 1, -1, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " pages " << c.first << ".." << c.last);
        const QString file = document("order.tif", c.pages);
        // Source and destination are the same file, so the pages must all be read before the
        // original is replaced.
        ASSERT_TRUE(ReOrderPages(control, file, file, c.type, c.first, c.last));
        EXPECT_EQ(TiffTestFiles::fingerprints(file), expected(c.order));
    }
}

TEST_F(TiffPagesTest, ABookletOfSixPagesFailsAndLeavesTheFile)
{
    const QString file = document("six.tif", 6);
    const QByteArray before = TempFolder::read(file);
    clearLog();
    // Type 2 needs whole sheets of four pages, and six pages leave half a sheet over. The call has
    // to find this out before it touches the file, which is also its destination here.
    EXPECT_FALSE(ReOrderPages(control, file, file, 2));
    EXPECT_EQ(TempFolder::read(file), before);
    // The filter looks for the logged words exactly as they are spelled here, so a change to the
    // message text needs the same change in this line.
    EXPECT_FALSE(texts().filter(QStringLiteral("not divisble by 4")).isEmpty());
}

TEST_F(TiffPagesTest, AppendAndPrependWholeFiles)
{
    for (bool prepend : {false, true}) {
        SCOPED_TRACE(prepend ? "prepend" : "append");
        const QString destination = tmp.file(QStringLiteral("dest.tif"));
        const QString source = tmp.file(QStringLiteral("source.tif"));
        // Both files are written afresh in each round, since the append of the round before has
        // changed the destination.
        ASSERT_TRUE(TiffTestFiles::writeBilevel(destination, {1, 2}));
        ASSERT_TRUE(TiffTestFiles::writeBilevel(source, {3, 4, 5}));
        ASSERT_TRUE(AppendToTIF(source, destination, prepend, control));
        // The added file goes in as one block with its own page order kept: prepending 3, 4, 5 to
        // 1, 2 gives 3, 4, 5, 1, 2, not 5, 4, 3, 1, 2.
        EXPECT_EQ(TiffTestFiles::fingerprints(destination),
                  prepend ? expected({3, 4, 5, 1, 2}) : expected({1, 2, 3, 4, 5}));
    }
}

TEST_F(TiffPagesTest, AFailedAppendLeavesTheDestinationAndSaysSo)
{
    const QString destination = document("dest.tif", 2);
    const QByteArray before = TempFolder::read(destination);
    const QString damaged = tmp.write(QStringLiteral("damaged.tif"), before.left(before.size() / 3));
    for (const QString& source : {tmp.file(QStringLiteral("missing.tif")), damaged}) {
        // The recorder is created inside the loop so that each source is judged by its own message
        // box. The count is asserted before the first request is read, because indexing an empty
        // list would be out of range.
        MsgBoxRecorder boxes;
        EXPECT_FALSE(AppendToTIF(source, destination, false, control));
        ASSERT_EQ(boxes.requests().size(), 1);
        EXPECT_EQ(boxes.requests()[0].prompt,
                  QStringLiteral("Append to TIF failed, the destination file has not been altered"));
        EXPECT_EQ(TempFolder::read(destination), before);
    }
}

TEST_F(TiffPagesTest, AppendTiffToTiffCopiesOntoNothingAndAppendsOntoPages)
{
    const QString source = document("source.tif", 2);
    const QString destination = tmp.file(QStringLiteral("combined.tif"));
    // There is no destination yet, so the result must equal the source byte for byte. The same
    // call a few lines on finds two pages there and adds two more; then only the page fingerprints
    // can be compared, as the file as a whole is no longer a copy.
    ASSERT_TRUE(AppendTiffToTiff(destination, source, control, false, false));
    EXPECT_EQ(TempFolder::read(destination), TempFolder::read(source));
    ASSERT_TRUE(AppendTiffToTiff(destination, source, control, false, false));
    EXPECT_EQ(TiffTestFiles::fingerprints(destination), expected({1, 2, 1, 2}));
}

TEST_F(TiffPagesTest, SavePagesWritesARangeAsItWas)
{
    const QString source = document("doc.tif", 5);
    const QString target = tmp.file(QStringLiteral("range.tif"));
    ASSERT_TRUE(SavePages(control, source, 2, 4, target));
    EXPECT_EQ(TiffTestFiles::fingerprints(target), expected({2, 3, 4}));
    EXPECT_EQ(TiffFile::pageCount(source), 5);
    // A range that runs past page 5 fails as a whole. Pages 4 and 5 exist but are not written, and
    // the target keeps the three pages of the earlier call.
    EXPECT_FALSE(SavePages(control, source, 4, 9, target));
    EXPECT_EQ(TiffTestFiles::fingerprints(target), expected({2, 3, 4}));
}

TEST_F(TiffPagesTest, CompactFileWritesEveryPageWithTheJobsCompressionAndLeavesNoWorkFile)
{
    useJob("UseLosslessCompression=True");
    const QString source = tmp.file(QStringLiteral("mixed.tif"));
    using TiffTestFiles::Kind;
    // Three kinds of page are mixed so that the compression has to be chosen for each page: under
    // a lossless job the bilevel one becomes CCITT Group 4, the JPEG and the 16-bit grey one LZW.
    ASSERT_TRUE(TiffTestFiles::write(source, {{Kind::Bilevel, 1}, {Kind::Jpeg, 2}, {Kind::Grey16, 3}}));
    const QString target = tmp.file(QStringLiteral("compact.tif"));
    ASSERT_TRUE(OCR_Code::CompactFile(control, source, target));
    EXPECT_EQ(TiffFile::pageCount(target), 3);
    EXPECT_EQ(storedCompression(target, 1), COMPRESSION_CCITTFAX4);
    EXPECT_EQ(storedCompression(target, 2), COMPRESSION_LZW);
    EXPECT_EQ(storedCompression(target, 3), COMPRESSION_LZW);
    EXPECT_TRUE(cacheFiles().isEmpty()) << cacheFiles().join(QLatin1Char(' ')).toStdString();

    // In place, and a damaged source leaves the destination alone.
    ASSERT_TRUE(OCR_Code::CompactFile(control, target, target));
    EXPECT_EQ(TiffFile::pageCount(target), 3);
    const QByteArray before = TempFolder::read(target);
    const QString damaged = tmp.write(QStringLiteral("damaged.tif"), before.left(before.size() / 2));
    EXPECT_FALSE(OCR_Code::CompactFile(control, damaged, target));
    EXPECT_EQ(TempFolder::read(target), before);
    EXPECT_TRUE(cacheFiles().isEmpty());
}

TEST_F(TiffPagesTest, ResolutionIsNormalisedToInchesAndAUsableDensity)
{
    control.assignImage(colourPage(1));
    // Unit 7 is not a TIFF resolution unit and a density of 0 cannot be used. The vertical 150
    // from colourPage() is fine, and each axis is judged by itself: 0 becomes 200 while 150 stays.
    control.setResolutionUnit(7);
    control.setXResolution(0);
    clearLog();
    EXPECT_TRUE(NormaliseResolution(control));
    EXPECT_EQ(control.resolutionUnit(), 2);
    EXPECT_EQ(control.xResolution(), 200);
    EXPECT_EQ(control.yResolution(), 150);
    EXPECT_TRUE(loggedLine(16, QStringLiteral("Verifying the IResUnits value")));
    EXPECT_TRUE(loggedLine(16, QStringLiteral("Verifying the IResX and IResY values")));
    // Unit 3 is centimetres in TIFF. The call reports success and leaves the unit at 3.
    control.setResolutionUnit(3);
    EXPECT_TRUE(ForceResolutionToInches(control));
    EXPECT_EQ(control.resolutionUnit(), 3);
}

TEST_F(TiffPagesTest, RotateWholeDocumentTurnsTheChosenPagesAndCopiesTheRest)
{
    const QString source = document("turn.tif", 3);
    const QList<QByteArray> before = TiffTestFiles::fingerprints(source);
    ImageControl first;
    ASSERT_TRUE(first.load(source, 1));
    const QString target = tmp.file(QStringLiteral("turned.tif"));
    // With 2 as the page argument, pages 1 and 2 are turned and page 3 is not; 0, used further
    // down, turns them all.
    ASSERT_TRUE(RotateWholeDocument(control, source, false, target, 2, 90));
    ASSERT_EQ(TiffFile::pageCount(target), 3);
    for (int page = 1; page <= 2; ++page) {
        ImageControl original, turned;
        ASSERT_TRUE(original.load(source, page));
        ASSERT_TRUE(turned.load(target, page));
        // The page is compared by its swapped sides, and the depth must still be 1 bit: a rotation
        // that went through colour or grey would lose the bilevel format.
        EXPECT_EQ(turned.width(), original.height());
        EXPECT_EQ(turned.height(), original.width());
        EXPECT_EQ(turned.bitsPerPixel(), 1);
    }
    EXPECT_EQ(TiffTestFiles::fingerprint(target, 3), before[2]) << "the page not turned is copied as it was";
    EXPECT_EQ(TiffTestFiles::fingerprints(source), before);

    // All pages, in place; turning back gives the pixels of the start.
    ASSERT_TRUE(RotateWholeDocument(control, target, false, QString(), 0, -90));
    ImageControl back;
    ASSERT_TRUE(back.load(target, 1));
    EXPECT_EQ(back.width(), first.width());
    EXPECT_TRUE(cacheFiles().isEmpty());
}

TEST_F(TiffPagesTest, RotateWholeDocumentTurnsPositiveAnglesAnticlockwise)
{
    // A bilevel page wider than high with a black mark in its top-left corner. The page
    // menu's "-90" and the clean-up's "Left 90" pass +90: the mark must end bottom-left.
    const struct
    {
        double degrees;
        bool markRight, markBottom;
    } cases[] = {{90, false, true}, {-90, true, false}, {180, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        const QString file = tmp.file(QStringLiteral("mark.tif"));
        ImageControl writer;
        PixImage page = PixImage::blank(300, 200, 1, Qt::white);
        ASSERT_TRUE(ImageOps::fill(page, QRect(0, 0, 40, 40), Qt::black));
        writer.assignImage(page);
        writer.setSaveFileName(file);
        ASSERT_TRUE(writer.save());
        ASSERT_TRUE(RotateWholeDocument(control, file, false, QString(), 0, c.degrees));
        ImageControl turned;
        ASSERT_TRUE(turned.load(file, 1));
        // The probes sit 5 pixels inside each corner, well within the 40-pixel mark. Turned by 90
        // the 300 by 200 page is 200 by 300, so right is 195 and bottom is 295, and the mark is
        // expected at (5, 295).
        const int right = turned.width() - 5, bottom = turned.height() - 5;
        const int markX = c.markRight ? right : 5, markY = c.markBottom ? bottom : 5;
        // All four corners are probed and exactly one may be dark. Checking the expected corner
        // alone would also pass for a page that came out all black.
        for (const QPoint at : {QPoint(5, 5), QPoint(right, 5), QPoint(5, bottom), QPoint(right, bottom)})
            EXPECT_EQ(qGray(turned.image().toQImage().pixel(at)) < 128, at == QPoint(markX, markY))
                << at.x() << "," << at.y();
    }
}

TEST_F(TiffPagesTest, OutputDensityResamplesToTheJobsResolution)
{
    struct Case
    {
        const char* job;
        double xres, yres;
        int width, height;
        double xAfter, yAfter;
    };
    // The new size is the old one times job density over page density: 1700 × 300 / 200 = 2550 and
    // 2200 × 300 / 200 = 3300. Each axis is scaled by itself, so a page already at 300 across
    // keeps its width of 1700. If one of the two job densities is 0, neither axis is resampled.
    const Case cases[] = {
        {"OutputDensityH=300\r\nOutputDensityV=300", 200, 200, 2550, 3300, 300, 300},
        {"OutputDensityH=300\r\nOutputDensityV=300", 300, 200, 1700, 3300, 300, 300},
        {"OutputDensityH=300\r\nOutputDensityV=0", 200, 200, 1700, 2200, 200, 200},
        {"OutputDensityH=200\r\nOutputDensityV=200", 200, 200, 1700, 2200, 200, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        useJob(c.job);
        ImageControl page;
        page.assignImage(PixImage::blank(1700, 2200, 1, Qt::white));
        page.setXResolution(c.xres);
        page.setYResolution(c.yres);
        ApplyOutputDensity(page);
        EXPECT_EQ(page.width(), c.width);
        EXPECT_EQ(page.height(), c.height);
        EXPECT_EQ(page.xResolution(), c.xAfter);
        EXPECT_EQ(page.yResolution(), c.yAfter);
        EXPECT_EQ(page.bitsPerPixel(), 1);
        EXPECT_TRUE(IsBitonalImage(page));
    }
    EXPECT_FALSE(IsBitonalImage(ImageControl()));
}

TEST_F(TiffPagesTest, ADestinationThatCannotBeReadIsNeverOverwritten)
{
    const QString source = document("source.tif", 1);
    const QString good = document("dest.tif", 2);
    const QByteArray bytes = TempFolder::read(good);
    // Without its last 20 bytes the file exists but cannot be read as a TIFF. This must not be
    // taken for an absent destination, which AppendTiffToTiff fills with a copy of the source.
    const QString damaged = tmp.write(QStringLiteral("damaged.tif"), bytes.left(bytes.size() - 20));
    EXPECT_FALSE(AppendTiffToTiff(damaged, source, control, false, false));
    EXPECT_EQ(TempFolder::read(damaged), bytes.left(bytes.size() - 20));
}

TEST_F(TiffPagesTest, ASaveAsAnotherFormatDoesNotLeakIntoLaterTiffWork)
{
    const QString source = document("doc.tif", 3);
    ASSERT_TRUE(SavePage(control, source, 1, tmp.file(QStringLiteral("first.jpg"))));
    // The same control has just saved a JPEG. If that format stayed set, this rewrite in place
    // would not give a TIFF with three pages. The later steps repeat the check after BMP and PNG,
    // with a PNG as the source of the last one.
    ASSERT_TRUE(OCR_Code::CompactFile(control, source, source));
    EXPECT_EQ(TiffFile::pageCount(source), 3);
    ASSERT_TRUE(SavePage(control, source, 2, tmp.file(QStringLiteral("second.bmp"))));
    const QString png = tmp.file(QStringLiteral("third.png"));
    ASSERT_TRUE(SavePage(control, source, 3, png));
    ASSERT_TRUE(SavePages(control, png, 1, 1, tmp.file(QStringLiteral("single.tif"))));
    EXPECT_EQ(TiffFile::pageCount(tmp.file(QStringLiteral("single.tif"))), 1);
}

TEST_F(TiffPagesTest, QuarterTurnsSwapTheResolutionsOfFaxPages)
{
    const QString fax = tmp.file(QStringLiteral("fax.tif"));
    ImageControl writer;
    PixImage page = PixImage::blank(1728, 1100, 1, Qt::white);
    // The densities differ on purpose: 1728 / 204 by 1100 / 98 is about 8.5 by 11.2 inches. After
    // a quarter turn the 1100 pixels run across, so they need the 98 to keep the page's
    // proportions.
    page.setResolution(204, 98);
    writer.assignImage(page);
    writer.setSaveFileName(fax);
    ASSERT_TRUE(writer.save());
    ASSERT_TRUE(RotateWholeDocument(control, fax, false, QString(), 0, 90));
    ImageControl turned;
    ASSERT_TRUE(turned.load(fax, 1));
    EXPECT_EQ(turned.xResolution(), 98);
    EXPECT_EQ(turned.yResolution(), 204);
}

TEST_F(TiffPagesTest, ResolutionsInCentimetresAreComparedInInches)
{
    useJob("OutputDensityH=300\r\nOutputDensityV=300");
    ImageControl page;
    page.assignImage(PixImage::blank(100, 100, 1, Qt::white));
    page.setResolutionUnit(3);
    page.setXResolution(118.11); // 300 dpi
    page.setYResolution(78.74);  // 200 dpi
    // Per inch the densities are 118.11 × 2.54 = 300 and 78.74 × 2.54 = 200, so the width stays
    // and the height grows to 100 × 300 / 200 = 150. Compared without conversion, 118.11 would
    // look too low and the width would become 254.
    ApplyOutputDensity(page);
    EXPECT_EQ(page.width(), 100);
    EXPECT_EQ(page.height(), 150);
    EXPECT_EQ(page.resolutionUnit(), 2);
    // The comparison is exact, so the job's own 300 has to be stored; the converted value would be
    // 299.9994.
    EXPECT_EQ(page.xResolution(), 300);
}
