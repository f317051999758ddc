// The barcode generator: every symbology it writes is read back by zxing-cpp and zbar (where
// they read it) and patch codes by our own reader, on a white page at the natural
// resolution; texts a symbology cannot hold and sizes out of range are refused with a reason.

#include "platform/barcode/BarcodeEngines.h"
#include "platform/barcode/BarcodeWriter.h"
#include "support/BarcodeTestPages.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {
using Barcode::WriteFormat;

// The generated image at the top left of a white Letter page, as 8-bit grey at 200 dpi.
Barcode::GreyImage writerPage(const QImage& symbol, QPoint at = QPoint(60, 60))
{
    QImage page(int(8.5 * Barcode::kNaturalDpi), 11 * Barcode::kNaturalDpi, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawImage(at, symbol);
    painter.end();
    PixImage pix = barcodeGreyPage(page);
    pix.setResolution(Barcode::kNaturalDpi, Barcode::kNaturalDpi);
    return Barcode::greyArea(pix, QRect(0, 0, page.width(), page.height()));
}

struct WrittenCase
{
    WriteFormat format;
    const char* text;
    const char* read; // as the readers give it
    const char* typeName;
    bool zbarReads;
};

TEST(BarcodeWriter, EverySymbologyReadsBack)
{
    const WrittenCase cases[] = {
        {WriteFormat::Code39, "ABC-009 $/+%", "ABC-009 $/+%", "CODE 39", true},
        {WriteFormat::Code39Extended, "ABC009", "ABC009", "CODE 39", true},
        {WriteFormat::Interleaved2of5, "123456", "123456", "INTLEAVED 2 OF 5", true},
        {WriteFormat::Interleaved2of5, "12345", "012345", "INTLEAVED 2 OF 5", true},
        {WriteFormat::Codabar, "40156", "40156", "CODABAR 2", true},
        {WriteFormat::Code128, "Batch 17/b", "Batch 17/b", "CODE 128", true},
        {WriteFormat::Ean128, "0112345678901231", "0112345678901231", "EAN 128", true},
        {WriteFormat::UpcA, "03600029145", "036000291452", "UPCA", true},
        {WriteFormat::UpcE, "123456", "01234565", "UPCE", true},
        // UPC-A numbers by zero suppression, one of each of the four forms.
        {WriteFormat::UpcE, "01200000345", "01234505", "UPCE", true},
        {WriteFormat::UpcE, "04350000067", "04356735", "UPCE", true},
        {WriteFormat::UpcE, "1234000005", "01234543", "UPCE", true},
        {WriteFormat::UpcE, "012345000058", "01234558", "UPCE", true},
        {WriteFormat::Ean8, "9638507", "96385074", "EAN 8", true},
        {WriteFormat::Ean13, "400638133393", "4006381333931", "EAN 13", true},
        {WriteFormat::Code93, "VELM-42", "VELM-42", "CODE 93", true},
        {WriteFormat::QrCode, "Invoice 0010 / Ürün", "Invoice 0010 / Ürün", "QR CODE", false},
    };
    for (const WrittenCase& c : cases) {
        SCOPED_TRACE(c.text);
        Barcode::WriteOptions options;
        options.format = c.format;
        options.barHeight = 200;
        options.barWidth = Barcode::isMatrixFormat(c.format) ? 6 : 3;
        QString error;
        const QImage image = Barcode::writeBarcode(QString::fromUtf8(c.text), options, &error);
        ASSERT_FALSE(image.isNull()) << error.toStdString();
        EXPECT_TRUE(error.isEmpty());
        const Barcode::GreyImage page = writerPage(image);
        const Barcode::Results zx = Barcode::readWithZxing(page, 0);
        const Barcode::Result* found = barcodeFind(zx, QString::fromUtf8(c.read));
        ASSERT_NE(found, nullptr) << barcodeDescribe(zx);
        EXPECT_EQ(found->typeName, QString::fromLatin1(c.typeName)) << barcodeDescribe(zx);
        if (c.zbarReads) {
            const Barcode::Results zb = Barcode::readWithZbar(page, 0);
            EXPECT_EQ(zb.size(), 1u) << barcodeDescribe(zb);
            if (!zb.empty() && c.format != WriteFormat::UpcA && c.format != WriteFormat::UpcE) {
                EXPECT_EQ(zb.front().text, QString::fromUtf8(c.read)) << barcodeDescribe(zb);
            }
        }
    }
}

TEST(BarcodeWriter, PatchCodesReadBackWithOurReader)
{
    const char* const expected[] = {"PATCH 1", "PATCH 2", "PATCH 3", "PATCH 4", "PATCH 6", "PATCH T"};
    for (int value = 1; value <= 6; ++value) {
        SCOPED_TRACE(value);
        Barcode::WriteOptions options;
        options.format = WriteFormat::PatchCode;
        options.barWidth = 5;
        options.barHeight = 200; // a patch is at least 2 in long whatever is asked
        QString error;
        const QImage image = Barcode::writeBarcode(QString::number(value), options, &error);
        ASSERT_FALSE(image.isNull()) << error.toStdString();
        EXPECT_GE(image.height(), 2 * Barcode::kNaturalDpi);
        const Barcode::Results found = Barcode::readPatchCodes(writerPage(image));
        ASSERT_EQ(found.size(), 1u) << barcodeDescribe(found);
        EXPECT_EQ(found.front().text, QString::fromLatin1(expected[value - 1]));
        // Linear readers see no barcode in a patch.
        EXPECT_TRUE(Barcode::readWithZbar(writerPage(image), 0).empty());
    }
}

TEST(BarcodeWriter, Industrial2of5HasItsBarsAndSpaces)
{
    // Start (wide, wide, narrow bars), digit 1 (W N N N W bars), stop (wide, narrow, wide).
    const std::vector<int> one = {3, 1, 3, 1, 1, 1, 3, 1, 1, 1, 1, 1, 1, 1, 3, 1, 3, 1, 1, 1, 3};
    EXPECT_EQ(Barcode::industrial2of5Pattern(QStringLiteral("1")), one);
    EXPECT_EQ(Barcode::industrial2of5Pattern(QStringLiteral("12")).size(), one.size() + 10);
    EXPECT_TRUE(Barcode::industrial2of5Pattern(QStringLiteral("1A")).empty());
    Barcode::WriteOptions options;
    options.format = WriteFormat::Industrial2of5;
    options.barWidth = 2;
    options.fontSize = 0;
    QString error;
    const QImage image = Barcode::writeBarcode(QStringLiteral("1"), options, &error);
    ASSERT_FALSE(image.isNull()) << error.toStdString();
    // Width: quiet zones of 10 narrow bars each side and 33 narrow units of pattern (10 + 14 + 9).
    EXPECT_EQ(image.width(), (20 + 33) * 2);
    EXPECT_EQ(image.height(), options.barHeight);
    // The first bar is 3 narrow units black from the quiet zone's end.
    EXPECT_EQ(qGray(image.pixel(20, 10)), 0);
    EXPECT_EQ(qGray(image.pixel(20 + 5, 10)), 0);
    EXPECT_EQ(qGray(image.pixel(20 + 6, 10)), 255);
}

TEST(BarcodeWriter, TextUnderTheBarsAtTheFontSize)
{
    Barcode::WriteOptions options;
    options.format = WriteFormat::Code128;
    options.barHeight = 100;
    options.fontSize = 0;
    QString error;
    const QImage bare = Barcode::writeBarcode(QStringLiteral("X1"), options, &error);
    options.fontSize = 36;
    options.valueGap = 10;
    const QImage labelled = Barcode::writeBarcode(QStringLiteral("X1"), options, &error);
    ASSERT_FALSE(bare.isNull());
    ASSERT_FALSE(labelled.isNull());
    EXPECT_EQ(bare.height(), 100);
    // 36 points at 96 dpi is 48 pixels; the line is a little higher, plus the gap.
    EXPECT_GE(labelled.height(), 100 + 10 + 48);
    EXPECT_LE(labelled.height(), 100 + 10 + 48 * 3 / 2);
    // The gap under the bars stays white.
    for (int x = 0; x < labelled.width(); x += 3)
        EXPECT_EQ(qGray(labelled.pixel(x, 105)), 255) << x;
}

TEST(BarcodeWriter, ALongTextUnderASmallSymbolIsCutShort)
{
    Barcode::WriteOptions options;
    options.format = WriteFormat::QrCode;
    options.barWidth = 2;
    options.fontSize = 72;
    QString error;
    const QImage image = Barcode::writeBarcode(QString(1500, u'W'), options, &error);
    ASSERT_FALSE(image.isNull()) << error.toStdString();
    EXPECT_EQ(image.width(), Barcode::kMaxWriteSide);
    EXPECT_LT(image.height(), 400);
}

TEST(BarcodeWriter, RefusesWhatTheSymbologyCannotHold)
{
    struct Refused
    {
        WriteFormat format;
        const char* text;
        int barWidth;
        int barHeight;
    };
    static const std::string longText(2000, 'A');
    static const std::string longDigits(240, '5');
    const Refused cases[] = {
        {WriteFormat::Code39, "abc", 3, 100},
        {WriteFormat::Code93, "a", 3, 100},
        {WriteFormat::Code39Extended, "Ü", 3, 100},
        {WriteFormat::Interleaved2of5, "12A4", 3, 100},
        {WriteFormat::Industrial2of5, "1-2", 3, 100},
        {WriteFormat::Industrial2of5, longDigits.c_str(), 5, 100},
        {WriteFormat::PatchCode, "7", 5, 100},
        {WriteFormat::PatchCode, "12", 5, 100},
        {WriteFormat::Ean13, "12345", 3, 100},
        {WriteFormat::UpcA, "ABCDEFGHIJK", 3, 100},
        {WriteFormat::UpcE, "01234567890", 3, 100},
        {WriteFormat::UpcE, "21200000345", 3, 100},
        {WriteFormat::UpcE, "012345000059", 3, 100}, // a wrong check digit   {WriteFormat::Code128, "", 3,
                                                     // 100},
        {WriteFormat::Code128, "A", 0, 100},
        {WriteFormat::Code128, "A", 3, 0},
        {WriteFormat::Code128, "A", 3, 20000},
        {WriteFormat::Code128, longText.c_str(), 100, 100},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.text);
        Barcode::WriteOptions options;
        options.format = c.format;
        options.barWidth = c.barWidth;
        options.barHeight = c.barHeight;
        QString error;
        EXPECT_TRUE(Barcode::writeBarcode(QString::fromUtf8(c.text), options, &error).isNull());
        EXPECT_FALSE(error.isEmpty());
    }
}
} // namespace
