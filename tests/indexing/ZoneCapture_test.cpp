// The image of a zone written to its own file in each format, and the failures that must
// not pass for success: a missing page, a zone off the page, an unknown format.

#include "indexing/ZoneCapture.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/ImageFiles.h"
#include "recognition/ZoneFormPages.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// A white 800 x 600 page at 200 dpi with a black block at (100, 100)-(300, 200) on page 2.
QString zoneCapturePages(const TempFolder& tmp)
{
    // An 8-bit canvas serves for both pages: the blank page is taken from it before the block is
    // painted and the marked page after, so the order of these steps decides what each page shows.
    QImage canvas(800, 600, QImage::Format_Grayscale8);
    canvas.fill(Qt::white);
    PixImage blank = PixImage::fromQImage(canvas);
    blank.setResolution(200, 200);
    QPainter p(&canvas);
    // QRect takes x, y, width and height, so 200 by 100 from (100, 100) ends at 300 across and 200
    // down, the same sides the tests pass to CaptureZone.
    p.fillRect(QRect(100, 100, 200, 100), Qt::black);
    // The painter has to be finished before the canvas is read again, or the block might not be in
    // the image yet.
    p.end();
    PixImage marked = PixImage::fromQImage(canvas);
    marked.setResolution(200, 200);
    const QString path = tmp.file("doc.tif");
    // The check is an EXPECT because gtest's ASSERT macros return without a value and do not
    // compile in a function that returns a QString.
    EXPECT_TRUE(ZoneFormPages::writePages(path, {blank, marked}));
    return path;
}

} // namespace

TEST(ZoneCaptureFormats, TheZoneOfThePageIsWrittenInEachFormat)
{
    TempFolder tmp;
    const QString doc = zoneCapturePages(tmp);
    // The magic is compared with the start of the written file, so a file of the wrong kind under
    // the right extension fails.
    const struct
    {
        const char* format;
        const char* ext;
        const char* magic;
    } cases[] = {
        {"TIF", "tif", "II*"}, {"PNG", "png", "\x89PNG"}, {"JPG", "jpg", "\xff\xd8"},
        {"BMP", "bmp", "BM"},  {"GIF", "gif", "GIF8"},    {"pdf", "pdf", "%PDF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const QString out = tmp.file(QStringLiteral("zone_1_image.") + c.ext);
        QFile::remove(out);
        // The temporary QFile closes at the end of the statement and leaves an empty file at the
        // target path, which the capture has to overwrite.
        ASSERT_TRUE(QFile(out).open(QIODevice::WriteOnly)); // an older file is replaced
        ImageControl work;
        QString error;
        ASSERT_TRUE(ZoneCapture::CaptureZone(work, doc, out, 2, "100", "100", "300", "200", c.format, &error))
            << error.toStdString();
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.read(8).startsWith(QByteArray(c.magic))) << out.toStdString();
        EXPECT_FALSE(QFile::exists(out + u'~')) << "the temporary TIFF of a PDF is removed";
        // A PDF is judged by its first bytes alone; the size and pixel checks below are for the
        // raster formats.
        if (QString(c.ext) == "pdf") continue;
        const QImage image(out);
        ASSERT_FALSE(image.isNull());
        // The right and bottom sides are exclusive: 300 - 100 gives 200 columns and 200 - 100
        // gives 100 rows.
        EXPECT_EQ(image.size(), QSize(200, 100));
        // Pixel (100, 50) of the cut is (200, 150) on the page, the middle of the block. The limit
        // of 64 instead of pure black leaves room for lossy JPG.
        EXPECT_LT(qGray(image.pixel(100, 50)), 64) << "the black block, not the blank first page";
    }
}

TEST(ZoneCaptureFormats, FailuresAreReportedAndLeaveNoFile)
{
    TempFolder tmp;
    const QString doc = zoneCapturePages(tmp);
    const QString out = tmp.file("zone.tif");
    // A page whose marks cannot be read: what they hide cannot be told, so nothing is cut.
    const QString unreadMarks = tmp.file("marks.tif");
    {
        PixImage page;
        ASSERT_TRUE(ImageFiles::readPage(doc, 2, &page, nullptr));
        ImageFiles::PageTags tags;
        // The page itself is readable and the text under the annotation tag is the sole defect, so
        // the failure can be put down to the marks.
        tags.insert(AnnotationTag::kTiffTag, QStringLiteral("not an annotation list"));
        ASSERT_TRUE(ImageFiles::writePage(unreadMarks, page, tags, ImageFiles::SaveOptions()));
    }
    const struct
    {
        const char* name;
        QString source;
        int page;
        // The right side is the one coordinate that varies. With the left at 100, "100" gives a
        // width of 0, and "3x0" tests the conversion from text.
        const char* right;
        const char* format;
    } cases[] = {
        {"missing file", tmp.file("none.tif"), 1, "300", "TIF"},
        {"missing page", doc, 5, "300", "TIF"},
        {"zone of no width", doc, 1, "100", "TIF"},
        {"not a number", doc, 1, "3x0", "TIF"},
        {"unknown format", doc, 1, "300", "XYZ"},
        {"marks that cannot be read", unreadMarks, 1, "300", "TIF"},
        {"marks that cannot be read, as PNG", unreadMarks, 1, "300", "PNG"},
    };
    for (const auto& c : cases) {
        ImageControl work;
        QString error;
        EXPECT_FALSE(ZoneCapture::CaptureZone(work, c.source, out, c.page, "100", "100", c.right, "200",
                                              c.format, &error))
            << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
        // All rows share one target that nothing creates beforehand, so a file found here was left
        // by a failed capture.
        EXPECT_FALSE(QFile::exists(out)) << c.name;
    }
}
