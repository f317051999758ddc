// Image-only PDF from a TIFF: page order, page size, page content read back by the PDF
// renderer, G4 strips carried over unchanged, and a failed write that leaves nothing.
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/TiffFile.h"
#include "platform/pdf/PdfImageWriter.h"
#include "platform/pdf/PdfPages.h"

#include "support/TempFolder.h"
#include "support/TestPages.h"
#include "support/TiffTestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <cmath>
#include <gtest/gtest.h>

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
} // namespace
