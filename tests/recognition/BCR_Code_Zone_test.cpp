// Reading a zone's barcode (DoBCR) on pages made here: the Nth barcode and the filters, the
// column mask, the zone, the type, the angle, the routing name, and pages above 400 dpi.

#include "capture/Pages_Code.h"
#include "recognition/BCR_Code.h"
#include "recognition/BarcodeGlobals.h"
#include "support/BarcodeTestPages.h"
#include "support/MsgBoxRecorder.h"
#include "support/TestPages.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace BCR_Code;
using F = ZXing::BarcodeFormat;

namespace {
class ZoneBarcodeReading : public ::testing::Test
{
protected:
    void SetUp() override { Barcodes() = BarcodeGlobals(); }

    QString page(const std::vector<BarcodePlaced>& codes, int turns = 0, const char* name = "page.tif")
    {
        const QString file = m_dir.filePath(QLatin1String(name));
        EXPECT_TRUE(barcodeAppendPages(
            file, {barcodeScannedPage(barcodeSheet({1700, 2200}, codes, turns).image, m_dir.path())}));
        return file;
    }

    QTemporaryDir m_dir;
};
} // namespace

TEST_F(ZoneBarcodeReading, TheNthBarcodeThatPassesTheFiltersIsTaken)
{
    // Three codes top to bottom.
    const QString file = page({{barcodeSymbol(F::Code128, "ZONE-A1", 3), {200, 200}},
                               {barcodeSymbol(F::Code128, "X", 3), {200, 900}},
                               {barcodeSymbol(F::Code128, "ZONE-C3", 3), {200, 1700}}});
    const struct
    {
        const char* name;
        const char* number;
        int32_t minimum, maximum;
        const char* startsWith;
        bool mask;
        QRect zone;
        const char* value;
    } cases[] = {
        {"first", "1", 0, 0, "", false, {}, "ZONE-A1"},
        {"third", "3", 0, 0, "", false, {}, "ZONE-C3"},
        // The second fails the filter: the visit goes on and the last code passes.
        {"second too short", "2", 3, 0, "", false, {}, "ZONE-C3"},
        {"starts with, any case", "1", 0, 0, "zone-c", false, {}, "ZONE-C3"},
        // The last code visited fails: nothing.
        {"too long but the second", "1", 0, 3, "", false, {}, ""},
        {"not a number: the last that passes", "last", 0, 0, "", false, {}, "ZONE-C3"},
        {"column mask", "1", 0, 0, "", true, {}, "A1"},
        {"the zone holds only the bottom code", "1", 0, 0, "", false,
         QRect(QPoint(0, 1500), QPoint(1699, 2199)), "ZONE-C3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZoneRead read;
        read.pageFile = file;
        read.zone = c.zone;
        read.field.ZoneBarcodeType = QStringLiteral("CODE 128");
        read.field.ReadBarcodeNumber = QLatin1String(c.number);
        read.field.BarcodeMinimumLength = c.minimum;
        read.field.BarcodeMaximumLength = c.maximum;
        read.field.BarcodeStartsWith = QLatin1String(c.startsWith);
        read.field.UseBarcodeMask = c.mask;
        read.field.MaskStartColumn = 6;
        read.field.MaskEndColumn = 7;
        bool validationError = false;
        EXPECT_EQ(DoBCR(read, &validationError), QLatin1String(c.value));
        EXPECT_EQ(validationError, !*c.value);
        EXPECT_EQ(Barcodes().LastBarcodeType, *c.value ? QStringLiteral("CODE 128") : QString());
    }
}

TEST_F(ZoneBarcodeReading, NothingFoundLeavesTheFieldInvalidOrGivesTheRoutingName)
{
    const QString file = page({{barcodeSymbol(F::Code128, "ROUTE-9", 3), {200, 200}}});
    MsgBoxRecorder boxes;
    for (int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        Barcodes().BarcodeRotation = 90;
        ZoneRead read;
        read.pageFile = file;
        read.mode = mode;
        read.field.ZoneBarcodeType = QStringLiteral("CODE 39"); // not the page's type
        bool validationError = false;
        const QString value = DoBCR(read, &validationError);
        if (mode == 0) {
            EXPECT_EQ(value, QString());
            EXPECT_TRUE(validationError);
            EXPECT_EQ(Barcodes().BarcodeRotation, 90);
        } else {
            EXPECT_TRUE(value.startsWith(QLatin1String("u_b_v_"))) << qPrintable(value);
            EXPECT_EQ(Barcodes().BarcodeRotation, 0);
        }
        EXPECT_EQ(Barcodes().FoundBarcodeValue, QString());
    }
    // A page that cannot be read: one message, no value.
    ZoneRead missing;
    missing.pageFile = m_dir.filePath(QStringLiteral("page.tif"));
    missing.pageNumber = 5;
    EXPECT_EQ(DoBCR(missing), QString());
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_TRUE(boxes.requests().front().prompt.startsWith(
        QLatin1String("Fatal error detected during barcode processing - page 5 of")))
        << qPrintable(boxes.requests().front().prompt);
}

// A zone that could not be read at all is no zone without a barcode: the index panel's
// field is left for the operator, routing gets the name of an unread document, never an
// empty value to route or index by.
TEST_F(ZoneBarcodeReading, AZoneThatCannotBeReadIsNoEmptyReading)
{
    const QString file = page({{barcodeSymbol(F::Code128, "ROUTE-9", 3), {200, 200}}});
    const struct
    {
        const char* name;
        QString pageFile;
        int pageNumber;
    } cases[] = {{"no such file", m_dir.filePath(QStringLiteral("gone.tif")), 1},
                 {"no such page", file, 5},
                 {"not an image", m_dir.filePath(QStringLiteral("page.tif")) + QStringLiteral(".txt"), 1}};
    QFile text(cases[2].pageFile);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    ASSERT_GT(text.write("ROUTE-9"), 0);
    text.close();
    for (const auto& c : cases)
        for (int mode : {0, 2}) {
            SCOPED_TRACE(std::string(c.name) + " in mode " + std::to_string(mode));
            MsgBoxRecorder boxes;
            ZoneRead read;
            read.pageFile = c.pageFile;
            read.pageNumber = c.pageNumber;
            read.mode = mode;
            bool validationError = false;
            const QString value = DoBCR(read, &validationError);
            if (mode == 0) {
                EXPECT_EQ(value, QString());
                EXPECT_TRUE(validationError);
            } else {
                EXPECT_TRUE(value.startsWith(QLatin1String("u_b_v_"))) << qPrintable(value);
            }
            EXPECT_EQ(Barcodes().FoundBarcodeValue, QString());
        }
    // The control: the same zone on the page that is there reads its value.
    ZoneRead read;
    read.pageFile = file;
    read.mode = 2;
    EXPECT_EQ(DoBCR(read), QStringLiteral("ROUTE-9"));
}

TEST_F(ZoneBarcodeReading, RotationComesFromTheAngleWhenTheFieldAsks)
{
    const std::vector<BarcodePlaced> codes = {{barcodeSymbol(F::Code128, "TURN-1", 3), {200, 200}}};
    const struct
    {
        int turns;
        bool rotate;
        double rotation;
    } cases[] = {{0, true, 0}, {1, true, 270}, {2, true, 180}, {3, true, 90}, {1, false, 45}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.turns * 90);
        Barcodes().BarcodeRotation = 45;
        ZoneRead read;
        read.pageFile = page(codes, c.turns, "turned.tif");
        read.field.RotateAutoBCR = c.rotate;
        EXPECT_EQ(DoBCR(read), QStringLiteral("TURN-1"));
        EXPECT_EQ(Barcodes().BarcodeRotation, c.rotation);
        QFile::remove(read.pageFile);
    }
}

TEST_F(ZoneBarcodeReading, PagesAbove400DpiKeepTheirShapeAndTheBarcodesPlace)
{
    // A Letter page scanned at 600 x 300 dpi: the code lies at (3000, 1500) of the stored page.
    QImage canvas = TestPages::canvas(5100, 3300);
    {
        QPainter p(&canvas);
        const QImage code = barcodeSymbol(F::Code128, "HIRES-600", 3, 150);
        p.drawImage(QRect(3000, 1500, code.width() * 2, code.height()), code);
    }
    PixImage stored = TestPages::page(canvas, 1);
    stored.setResolution(600, 300);
    const QString file = m_dir.filePath(QStringLiteral("hires.tif"));
    ASSERT_TRUE(barcodeAppendPages(file, {stored}));

    ZoneRead read;
    read.pageFile = file;
    EXPECT_EQ(DoBCR(read), QStringLiteral("HIRES-600"));
    EXPECT_NEAR(Barcodes().BarcodeX, 3000, 12);
    // A linear code's place is where its bars were read: within its height.
    EXPECT_GE(Barcodes().BarcodeY, 1500 - 12);
    EXPECT_LE(Barcodes().BarcodeY, 1500 + 150);

    // Separation gives the same place.
    Barcodes() = BarcodeGlobals();
    SeparationSettings s;
    s.doc1.type = QStringLiteral("CODE 128");
    EXPECT_TRUE(FindDocumentWithBarcode(file, s));
    EXPECT_EQ(Barcodes().FoundBarcodeValue, QStringLiteral("HIRES-600"));
    EXPECT_NEAR(Barcodes().BarcodeX, 3000, 12);
    EXPECT_GE(Barcodes().BarcodeY, 1500 - 12);
    EXPECT_LE(Barcodes().BarcodeY, 1500 + 150);
}
