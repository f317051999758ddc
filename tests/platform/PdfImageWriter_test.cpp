// Image-only PDF from a TIFF: page order, page size, page content read back by the PDF
// renderer, G4 strips carried over unchanged, and a failed write that leaves nothing.
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/TiffFile.h"
#include "platform/pdf/PdfImageWriter.h"
#include "platform/pdf/PdfPages.h"

#include "support/SmallFileSystem.h"
#include "support/TempFolder.h"
#include "support/TestPages.h"
#include "support/TiffTestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {
using TiffTestFiles::Kind;

// Share of pixels that differ by more than tolerance in any channel.
double pdfWriterDifference(const PixImage& a, const PixImage& b, int tolerance)
{
    const QImage x = TestPages::pixels(a), y = TestPages::pixels(b);
    if (x.size() != y.size()) return 1.0;
    qint64 differ = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > tolerance)
                ++differ;
        }
    return double(differ) / double(x.width() * x.height());
}

struct PdfWriterPageCase
{
    Kind kind;
    int seed;
    double dpi;          // the page's resolution
    int tolerance;       // per channel
    double maxDiffering; // share of pixels beyond the tolerance
};

// A bilevel page stored as one G4 strip, 590 x 88 as stored, with an orientation tag: its
// marks (a block near the first stored pixel, a bar along the first stored row) show any
// turn or mirror.
bool writeOrientedFax(const QString& path, uint16_t orientation)
{
    constexpr uint32_t width = 590, height = 88;
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!t) return false;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(t, TIFFTAG_ORIENTATION, orientation);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, height);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 200.0);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 200.0);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    const size_t rowBytes = (width + 7) / 8;
    std::vector<uint8_t> rows(rowBytes * height, 0);
    const auto black = [&](uint32_t x, uint32_t y) {
        rows[y * rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8));
    };
    for (uint32_t y = 8; y < 40; ++y)
        for (uint32_t x = 8; x < 60; ++x)
            black(x, y);
    for (uint32_t x = 100; x < 560; ++x)
        for (uint32_t y = 0; y < 6; ++y)
            black(x, y);
    const bool ok = TIFFWriteEncodedStrip(t, 0, rows.data(), tmsize_t(rows.size())) >= 0;
    TIFFClose(t);
    return ok;
}

class PdfImageWriterTest : public ::testing::Test
{
protected:
    TempFolder tmp;
};

// Each page comes back in its place, at its size, with its pixels: bilevel and grey
// pixel for pixel, colour within what JPEG changes.
TEST_F(PdfImageWriterTest, PagesKeepTheirOrderSizeAndContent)
{
    const PdfWriterPageCase cases[] = {
        {Kind::Bilevel, 3, 200, 0, 0.002}, {Kind::Colour, 4, 150, 48, 0.05}, {Kind::Tiled, 5, 96, 2, 0.0},
        {Kind::Bilevel, 6, 200, 0, 0.002}, {Kind::Grey16, 7, 300, 2, 0.0},
    };
    QList<TiffTestFiles::Page> pages;
    for (const PdfWriterPageCase& c : cases)
        pages.append({c.kind, c.seed});
    const QString tiff = tmp.file(QStringLiteral("mixed.tif"));
    ASSERT_TRUE(TiffTestFiles::write(tiff, pages));
    const QString pdf = tmp.file(QStringLiteral("mixed.pdf"));
    QString error;
    ASSERT_TRUE(PdfImageWriter::writeTiff(tiff, pdf, {}, &error)) << error.toStdString();

    PdfPages read;
    ASSERT_TRUE(read.open(pdf, &error)) << error.toStdString();
    ASSERT_EQ(read.pageCount(), int(std::size(cases)));
    for (int i = 0; i < read.pageCount(); ++i) {
        const PdfWriterPageCase& c = cases[i];
        PixImage original;
        ASSERT_TRUE(ImageFiles::readPage(tiff, i + 1, &original, nullptr, &error)) << error.toStdString();
        const QSizeF size = read.pageSize(i);
        EXPECT_NEAR(size.width(), original.width() * 72.0 / c.dpi, 0.01) << "page " << i + 1;
        EXPECT_NEAR(size.height(), original.height() * 72.0 / c.dpi, 0.01) << "page " << i + 1;
        PixImage rendered;
        ASSERT_TRUE(read.renderPage(i, c.dpi, original.bitsPerPixel() == 1, &rendered, &error))
            << error.toStdString();
        EXPECT_LE(pdfWriterDifference(original, rendered, c.tolerance), c.maxDiffering) << "page " << i + 1;
    }
    // Pages of different seeds differ, so a swap of two bilevel pages would show.
    PixImage first, fourth;
    ASSERT_TRUE(read.renderPage(0, 200, true, &first));
    ASSERT_TRUE(read.renderPage(3, 200, true, &fourth));
    EXPECT_GT(pdfWriterDifference(first, fourth, 0), 0.01);
}

// A G4 page goes into the PDF as the very bytes of its TIFF strip, so it is neither
// decoded nor made larger; a page coded "white is 1" is drawn the right way round.
TEST_F(PdfImageWriterTest, G4StripsPassThroughUnchanged)
{
    const QString tiff = tmp.file(QStringLiteral("g4.tif"));
    ASSERT_TRUE(TiffTestFiles::write(tiff, {{Kind::Bilevel, 11}, {Kind::Bilevel, 12}}));
    const QString pdf = tmp.file(QStringLiteral("g4.pdf"));
    ASSERT_TRUE(PdfImageWriter::writeTiff(tiff, pdf));
    const QByteArray bytes = TempFolder::read(pdf);
    for (int page = 1; page <= 2; ++page) {
        TiffFile::FaxStrip strip;
        ASSERT_TRUE(TiffFile::readFaxStrip(tiff, page, &strip));
        ASSERT_GT(strip.data.size(), 100);
        EXPECT_TRUE(bytes.contains(strip.data)) << "page " << page;
    }
    EXPECT_TRUE(bytes.contains("/CCITTFaxDecode"));
    EXPECT_TRUE(bytes.contains("/K -1"));
    EXPECT_LT(bytes.size(), QFileInfo(tiff).size() + 4000) << "nothing but the strips and the PDF's frame";
}

// A G4 page whose orientation tag turns or mirrors it goes into the PDF as it is seen (as
// the TIFF is read), not as its rows are stored: 88 x 590 for the quarter turns.
TEST_F(PdfImageWriterTest, APageTurnedByItsOrientationTagIsWrittenAsItIsSeen)
{
    for (uint16_t orientation = ORIENTATION_TOPLEFT; orientation <= ORIENTATION_LEFTBOT; ++orientation) {
        SCOPED_TRACE(orientation);
        const QString tiff = tmp.file(QStringLiteral("orient%1.tif").arg(orientation));
        ASSERT_TRUE(writeOrientedFax(tiff, orientation));
        PixImage seen;
        QString error;
        ASSERT_TRUE(ImageFiles::readPage(tiff, 1, &seen, nullptr, &error)) << error.toStdString();
        const QSize expected = orientation >= ORIENTATION_LEFTTOP ? QSize(88, 590) : QSize(590, 88);
        ASSERT_EQ(QSize(seen.width(), seen.height()), expected) << "the reader turns the page";

        const QString pdf = tmp.file(QStringLiteral("orient%1.pdf").arg(orientation));
        ASSERT_TRUE(PdfImageWriter::writeTiff(tiff, pdf, {}, &error)) << error.toStdString();
        PdfPages read;
        ASSERT_TRUE(read.open(pdf, &error)) << error.toStdString();
        EXPECT_NEAR(read.pageSize(0).width(), expected.width() * 72.0 / 200, 0.01);
        EXPECT_NEAR(read.pageSize(0).height(), expected.height() * 72.0 / 200, 0.01);
        PixImage rendered;
        ASSERT_TRUE(read.renderPage(0, 200, true, &rendered, &error)) << error.toStdString();
        EXPECT_LE(pdfWriterDifference(seen, rendered, 0), 0.002);
        // Only the upright page keeps its stored strip.
        const QByteArray bytes = TempFolder::read(pdf);
        EXPECT_EQ(bytes.contains("/CCITTFaxDecode"), orientation == ORIENTATION_TOPLEFT);
    }
}

// A page the writer cannot pass through (G4 in several strips) is decoded and kept
// bit for bit.
TEST_F(PdfImageWriterTest, OtherBilevelPagesAreKeptLosslessly)
{
    PixImage page = TestPages::textPage(300, 200, 1);
    const QString tiff = tmp.file(QStringLiteral("lzw.tif"));
    ImageFiles::SaveOptions lzw;
    lzw.compression = ImageFiles::TiffCompression::Lzw;
    ASSERT_TRUE(ImageFiles::writePage(tiff, page, {}, lzw));
    TiffFile::FaxStrip strip;
    QString why;
    EXPECT_FALSE(TiffFile::readFaxStrip(tiff, 1, &strip, &why));
    EXPECT_TRUE(why.isEmpty()) << "not a fault, only not a G4 strip";
    const QString pdf = tmp.file(QStringLiteral("lzw.pdf"));
    ASSERT_TRUE(PdfImageWriter::writeTiff(tiff, pdf));
    PdfPages read;
    ASSERT_TRUE(read.open(pdf));
    PixImage rendered;
    ASSERT_TRUE(read.renderPage(0, TestPages::kDpi, true, &rendered));
    EXPECT_LE(pdfWriterDifference(page, rendered, 0), 0.002);
}

// A source that cannot be read, or a folder that cannot be written, leaves an existing
// target as it was and no partial file beside it.
TEST_F(PdfImageWriterTest, AFailedWriteLeavesTheTargetAndNothingElse)
{
    QDir().mkpath(tmp.file(QStringLiteral("out")));
    const QString target = tmp.write(QStringLiteral("out/old.pdf"), "%PDF-old");
    const QString text = tmp.write(QStringLiteral("notes.tif"), "just some text\n");
    const QString truncated = tmp.file(QStringLiteral("cut.tif"));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(truncated, {1, 2}));
    QFile cut(truncated);
    ASSERT_TRUE(cut.resize(cut.size() / 2));

    for (const QString& source : {text, truncated, tmp.file(QStringLiteral("missing.tif"))}) {
        QString error;
        EXPECT_FALSE(PdfImageWriter::writeTiff(source, target, {}, &error)) << source.toStdString();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(TempFolder::read(target), QByteArray("%PDF-old"));
        EXPECT_EQ(QDir(tmp.file(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("old.pdf")});
    }
    const QString good = tmp.file(QStringLiteral("good.tif"));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(good, {1}));
    QString error;
    EXPECT_FALSE(
        PdfImageWriter::writeTiff(good, tmp.file(QStringLiteral("no/such/folder/x.pdf")), {}, &error));
    EXPECT_FALSE(error.isEmpty());
}
// A disk that fills while the PDF is written, at every point of the file: the write either
// says it failed (the target is left as it was and nothing beside it), or the file is whole,
// byte for byte what a disk with room gets. Before, the writer's last buffered bytes could be
// lost at the close with the write reported done.
TEST_F(PdfImageWriterTest, AWriteOnADiskThatFillsIsWholeOrSaysItFailed)
{
    const QString source = tmp.file(QStringLiteral("three.tif"));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(source, {3, 4, 5}));
    const QString reference = tmp.file(QStringLiteral("reference.pdf"));
    QString error;
    ASSERT_TRUE(PdfImageWriter::writeTiff(source, reference, {}, &error)) << error.toStdString();
    const QByteArray whole = TempFolder::read(reference);
    ASSERT_GT(whole.size(), 0);

    SmallFileSystem disk(tmp.file(QStringLiteral("disk")), 256);
    if (!disk.mounted()) GTEST_SKIP() << disk.failure().toStdString();
    const QString target = disk.path() + QStringLiteral("/out.pdf");
    int failed = 0, written = 0;
    // The room left runs from none to more than the file needs, a page of the disk at a time.
    for (qint64 room = 0; room <= whole.size() + 8192; room += 4096) {
        SCOPED_TRACE(room);
        QFile::remove(target);
        ASSERT_TRUE(disk.makeRoom());
        ASSERT_TRUE(disk.fill());
        QFile filler(disk.fillerPath());
        ASSERT_TRUE(filler.resize(std::max<qint64>(filler.size() - room, 0)));
        QString why;
        if (PdfImageWriter::writeTiff(source, target, {}, &why)) {
            ++written;
            EXPECT_EQ(TempFolder::read(target), whole) << "a write said done is the whole file";
        } else {
            ++failed;
            EXPECT_FALSE(why.isEmpty());
            EXPECT_FALSE(QFile::exists(target));
        }
        const QStringList left = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_TRUE(left.isEmpty() || left == (QStringList{QStringLiteral(".filler")}) ||
                    left == (QStringList{QStringLiteral(".filler"), QStringLiteral("out.pdf")}))
            << left.join(u' ').toStdString();
    }
    EXPECT_GT(failed, 0) << "the disk was never too small";
    EXPECT_GT(written, 0) << "the disk never had room";
}
} // namespace
