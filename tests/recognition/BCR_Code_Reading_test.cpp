// Reading pages for barcode separation over folders of sample pages made here: each
// symbology at every quarter turn and slightly skewed, clean (1-bit G4) and with scanner
// noise (specks and blur, grey), read as separation reads them (400 dpi, 1 bit, clean-up,
// the type's mask) through the helper, on all cores. A table of expected results per folder,
// and folders that must give nothing.

#include "recognition/BCR_Code.h"
#include "recognition/BarcodeBatchReader.h"
#include "support/BarcodeTestPages.h"
#include "support/TestPages.h"

#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace BCR_Code;

namespace {
struct ReadingFolder
{
    const char* name;
    const char* typeName; // the job's type name: its mask is read
    QImage symbol;
    const char* text;
    const char* reportedType;
};

// The pages of a folder: the code upright on a Letter page at 200 dpi with some text, at
// 0/90/180/270 degrees and skewed 2 degrees, each clean and noisy.
struct ReadingSample
{
    int turns;
    double skew;
    bool noisy;
    int rotation; // BarcodeRotation expected from the reading's angle
};
const ReadingSample kReadingSamples[] = {
    {0, 0, false, 0}, {1, 0, false, 270}, {2, 0, false, 180}, {3, 0, false, 90}, {0, 2, false, 0},
    {0, 0, true, 0},  {1, 0, true, 270},  {2, 0, true, 180},  {3, 0, true, 90},  {0, -2, true, 0},
};

PixImage readingPage(const QImage& symbol, bool patchAtTop, const ReadingSample& s, const QString& folder)
{
    QImage text = TestPages::canvas(1400, 500);
    TestPages::paintText(text, text.rect());
    const std::vector<BarcodePlaced> placed = {{symbol, patchAtTop ? QPoint(600, 120) : QPoint(200, 800)},
                                               {text, {150, 1400}}};
    BarcodeSheet sheet = barcodeSheet({1700, 2200}, placed, s.turns, s.skew);
    if (!s.noisy) return barcodeScannedPage(sheet.image, folder);
    barcodeSpecks(sheet.image, 3000);
    PixImage page = barcodeGreyPage(barcodeBlur(sheet.image));
    return page;
}

std::vector<PageRead> readAll(const QString& file, int32_t mask)
{
    PageReadRequest request;
    request.mask = mask;
    BarcodeBatchReader reader(file, request);
    std::vector<PageRead> reads;
    for (int32_t i = 1; i <= reader.pageCount(); ++i)
        reads.push_back(reader.page(i).value());
    return reads;
}

class BarcodeReadingFolders : public ::testing::Test
{
protected:
    QString folder(const char* name)
    {
        const QString path = m_dir.filePath(QLatin1String(name));
        QDir().mkpath(path);
        return path;
    }
    QTemporaryDir m_dir;
};
} // namespace

TEST_F(BarcodeReadingFolders, EachSymbologyReadsAtEveryTurnCleanAndNoisy)
{
    using F = ZXing::BarcodeFormat;
    const ReadingFolder folders[] = {
        {"code39", "CODE 39", barcodeSymbol(F::Code39, "VELM-0042", 3), "VELM-0042", "CODE 39"},
        {"code128", "CODE 128", barcodeSymbol(F::Code128, "Batch 17/b", 3), "Batch 17/b", "CODE 128"},
        {"qr", "UNKNOWN", barcodeSymbol(F::QRCode, "REF:2026/0815", 10), "REF:2026/0815", "QR CODE"},
        {"ean13", "EAN 13", barcodeSymbol(F::EAN13, "4006381333931", 3), "4006381333931", "EAN 13"},
        {"itf", "INTLEAVED 2 OF 5", barcodeSymbol(F::ITF, "12345678", 3), "12345678", "INTLEAVED 2 OF 5"},
        {"codabar", "CODABAR 2", barcodeSymbol(F::Codabar, "A40156B", 3), "40156", "CODABAR 2"},
        {"patch", "PATCH CODE", barcodePatch("0101"), "PATCH T", "PATCH CODE"},
    };
    for (const ReadingFolder& f : folders) {
        SCOPED_TRACE(f.name);
        const QString dir = folder(f.name);
        const QString file = dir + QStringLiteral("/pages.tif");
        std::vector<PixImage> pages;
        for (const ReadingSample& s : kReadingSamples)
            pages.push_back(readingPage(f.symbol, QLatin1String(f.name) == QLatin1String("patch"), s, dir));
        ASSERT_TRUE(barcodeAppendPages(file, pages));

        const std::vector<PageRead> reads = readAll(file, BarcodeTypeCode(QLatin1String(f.typeName)));
        ASSERT_EQ(reads.size(), std::size(kReadingSamples));
        for (size_t i = 0; i < reads.size(); ++i) {
            const ReadingSample& s = kReadingSamples[i];
            SCOPED_TRACE(QStringLiteral("page %1: %2 degrees, skew %3, %4")
                             .arg(i + 1)
                             .arg(s.turns * 90)
                             .arg(s.skew)
                             .arg(s.noisy ? "noisy" : "clean")
                             .toStdString());
            const PageRead& r = reads[i];
            EXPECT_TRUE(r.loadError.isEmpty()) << qPrintable(r.loadError);
            EXPECT_TRUE(r.readError.isEmpty()) << qPrintable(r.readError);
            EXPECT_EQ(r.results.size(), 1u) << barcodeDescribe(r.results);
            if (r.results.empty()) continue;
            EXPECT_EQ(r.results.front().text, QLatin1String(f.text));
            EXPECT_EQ(r.results.front().typeName, QLatin1String(f.reportedType));
            EXPECT_EQ(RotationFromAngle(r.results.front().angle, -1), s.rotation)
                << "angle " << r.results.front().angle;
        }
    }
}

TEST_F(BarcodeReadingFolders, FoldersWithoutTheirCodesGiveNothing)
{
    QImage form = TestPages::canvas(1700, 2200);
    TestPages::paintText(form, QRect(100, 100, 1500, 2000));
    {
        // Rules, a frame and a bold line of strokes, as forms have them.
        QPainter p(&form);
        for (int y : {1000, 1020, 1040})
            p.fillRect(100, y, 1500, y == 1020 ? 10 : 4, Qt::black);
        p.setPen(QPen(Qt::black, 12));
        p.drawRect(60, 60, 1580, 2080);
        QFont font = p.font();
        font.setPixelSize(90);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRect(100, 1200, 1500, 200), Qt::AlignCenter, QStringLiteral("IIII llll 1111"));
    }
    QImage specks = TestPages::canvas(1700, 2200);
    barcodeSpecks(specks, 40000);
    const QImage code128 =
        barcodeSheet({1700, 2200}, {{barcodeSymbol(ZXing::BarcodeFormat::Code128, "NOT-39", 3), {300, 300}}})
            .image;
    const struct
    {
        const char* name;
        const char* typeName;
        QImage image;
    } folders[] = {
        {"blank", "UNKNOWN", TestPages::canvas(1700, 2200)},
        {"form", "UNKNOWN", form},
        {"specks", "UNKNOWN", specks},
        // A code of another symbology than the job's type.
        {"other-type", "CODE 39", code128},
        // A type no reader knows reads nothing, not everything.
        {"unread-type", "POSTNET", code128},
    };
    for (const auto& f : folders) {
        SCOPED_TRACE(f.name);
        const QString dir = folder(f.name);
        const QString file = dir + QStringLiteral("/pages.tif");
        ASSERT_TRUE(barcodeAppendPages(
            file, {barcodeScannedPage(f.image, dir), barcodeGreyPage(barcodeBlur(f.image))}));
        for (const PageRead& r : readAll(file, BarcodeTypeCode(QLatin1String(f.typeName)))) {
            EXPECT_TRUE(r.results.empty()) << barcodeDescribe(r.results);
            EXPECT_TRUE(r.readError.isEmpty()) << qPrintable(r.readError);
        }
    }
}
