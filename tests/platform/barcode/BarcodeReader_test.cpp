// The barcode control over real pages: codes written by zxing-cpp's writer and patch codes
// drawn bar by bar, on pages turned a quarter at a time, skewed, speckled and blurred,
// read through the decode helper as outside pages are.

#include "platform/barcode/BarcodeReader.h"
#include "platform/imaging/ImageFiles.h"
#include "support/BarcodeTestPages.h"
#include "support/TestPages.h"

#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QCoreApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {
struct BarcodeExpected
{
    ZXing::BarcodeFormat format;
    std::string written;
    const char* text; // as read
    const char* typeName;
};

// The six symbologies of the reading table, each at its place on an upright Letter page.
const BarcodeExpected kBarcodeSymbols[] = {
    {ZXing::BarcodeFormat::Code39, "VELM-0042", "VELM-0042", "CODE 39"},
    {ZXing::BarcodeFormat::Code128, "Batch 17/b", "Batch 17/b", "CODE 128"},
    {ZXing::BarcodeFormat::QRCode, "https://example.org/q?id=7", "https://example.org/q?id=7", "QR CODE"},
    {ZXing::BarcodeFormat::EAN13, "4006381333931", "4006381333931", "EAN 13"},
    {ZXing::BarcodeFormat::ITF, "12345678", "12345678", "INTLEAVED 2 OF 5"},
    {ZXing::BarcodeFormat::Codabar, "A40156B", "40156", "CODABAR 2"},
};

std::vector<BarcodePlaced> barcodeTableSymbols()
{
    const QPoint places[] = {{150, 150}, {900, 150}, {200, 800}, {900, 850}, {150, 1500}, {900, 1500}};
    std::vector<BarcodePlaced> placed;
    for (size_t i = 0; i < std::size(kBarcodeSymbols); ++i) {
        const BarcodeExpected& e = kBarcodeSymbols[i];
        placed.push_back(
            {barcodeSymbol(e.format, e.written, e.format == ZXing::BarcodeFormat::QRCode ? 8 : 3),
             places[i]});
    }
    return placed;
}

class BarcodeReaderTest : public ::testing::Test
{
protected:
    void TearDown() override { qunsetenv("DECODE_TEST_BARCODE_FAULT"); }

    // The control as the program uses it: pages read in the helper beside the test program.
    static BarcodeReader reader(int32_t mask = 0)
    {
        BarcodeReader r;
        r.setSymbologyMask(mask);
        return r;
    }
    static QString testJobs()
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/decode_test_jobs");
    }

    QTemporaryDir m_dir;
};
} // namespace

TEST_F(BarcodeReaderTest, ReadsEachSymbologyAtEveryQuarterTurnCleanAndScannedRough)
{
    const std::vector<BarcodePlaced> symbols = barcodeTableSymbols();
    // Clean: a 1-bit G4 page. Rough: skewed 2 degrees, speckled, blurred, grey.
    for (int turns = 0; turns < 4; ++turns) {
        for (bool rough : {false, true}) {
            SCOPED_TRACE(QStringLiteral("turned %1 degrees, %2")
                             .arg(turns * 90)
                             .arg(rough ? "rough" : "clean")
                             .toStdString());
            BarcodeSheet sheet = barcodeSheet({1700, 2200}, symbols, turns, rough ? 2.0 : 0.0);
            PixImage page;
            if (rough) {
                barcodeSpecks(sheet.image, 3000);
                page = barcodeGreyPage(barcodeBlur(sheet.image));
            } else {
                page = barcodeScannedPage(sheet.image, m_dir.path());
            }
            BarcodeReader r = reader();
            r.setImage(page);
            EXPECT_TRUE(r.read());
            EXPECT_TRUE(r.lastError().isEmpty()) << qPrintable(r.lastError());
            EXPECT_TRUE(r.lostReaders().isEmpty());
            EXPECT_EQ(r.count(), int(std::size(kBarcodeSymbols))) << barcodeDescribe(r.results());
            for (size_t i = 0; i < std::size(kBarcodeSymbols); ++i) {
                const BarcodeExpected& e = kBarcodeSymbols[i];
                const Barcode::Result* found = barcodeFind(r.results(), QString::fromUtf8(e.text));
                ASSERT_NE(found, nullptr) << e.text << "\n" << barcodeDescribe(r.results());
                EXPECT_EQ(found->typeName, QString::fromLatin1(e.typeName)) << e.text;
                EXPECT_EQ(found->orientation(), turns * 90) << e.text << " angle " << found->angle;
                const QRect where = barcodeWhere(sheet, symbols[i]).adjusted(-10, -10, 10, 10);
                EXPECT_TRUE(where.contains(found->box.center()))
                    << e.text << " found at " << found->box.center().x() << "," << found->box.center().y();
            }
            // A page the program made itself may be read in this process: the same results.
            BarcodeReader here = reader();
            BarcodeReader::Options inProcess;
            inProcess.inProcess = true;
            here.setOptions(inProcess);
            here.setImage(page);
            EXPECT_TRUE(here.read());
            EXPECT_EQ(barcodeDescribe(here.results()), barcodeDescribe(r.results()));
        }
    }
}

TEST_F(BarcodeReaderTest, PatchCodesAreToldApartByTheirBarsAtEveryQuarterTurn)
{
    // Wide bars from the leading edge in: patch 1 and 6, 3 and T are each other read
    // backwards, so the edge the patch lies at decides.
    const struct
    {
        const char* wide;
        const char* text;
    } patches[] = {{"1100", "PATCH 1"}, {"1001", "PATCH 2"}, {"1010", "PATCH 3"},
                   {"0110", "PATCH 4"}, {"0011", "PATCH 6"}, {"0101", "PATCH T"}};
    QImage textBlock = TestPages::canvas(1400, 600);
    TestPages::paintText(textBlock, textBlock.rect());
    const BarcodePlaced text{textBlock, {150, 700}};
    for (const auto& patch : patches) {
        // The standard sheet: the patch near the leading (top) edge, some text below it.
        const BarcodePlaced placed{barcodePatch(patch.wide), {600, 120}};
        for (int turns = 0; turns < 4; ++turns) {
            for (bool rough : {false, true}) {
                SCOPED_TRACE(QStringLiteral("%1 turned %2 degrees, %3")
                                 .arg(QLatin1String(patch.text))
                                 .arg(turns * 90)
                                 .arg(rough ? "rough" : "clean")
                                 .toStdString());
                BarcodeSheet sheet = barcodeSheet({1700, 2200}, {placed, text}, turns, rough ? 1.5 : 0.0);
                if (rough) barcodeSpecks(sheet.image, 3000);
                BarcodeReader r = reader(Barcode::PatchCode);
                r.setImage(rough ? barcodeGreyPage(sheet.image)
                                 : barcodeScannedPage(sheet.image, m_dir.path()));
                EXPECT_TRUE(r.read()) << qPrintable(r.lastError());
                ASSERT_EQ(r.count(), 1) << barcodeDescribe(r.results());
                const Barcode::Result& found = r.results().front();
                EXPECT_EQ(found.text, QLatin1String(patch.text));
                EXPECT_EQ(found.typeName, QStringLiteral("PATCH CODE"));
                EXPECT_EQ(found.orientation(), turns * 90);
                EXPECT_TRUE(barcodeWhere(sheet, placed).adjusted(-10, -10, 10, 10).contains(found.box));
            }
        }
    }
}


// Code 128 symbols hold runs of four bars, wide and narrow, that look like a patch code once
// the thinnest bars between them are left out. A patch code is read only where its bar
// pattern is whole: four bars, white spaces between them and white beyond them. Pages
// with a Code 128 of large modules (the decoys) give no patch code at any quarter turn;
// a patch sheet that also carries such a code still gives its patch code alone.
TEST_F(BarcodeReaderTest, ACode128IsNeverReadAsAPatchCode)
{
    // Texts of many shapes: words, numbers (Code 128 packs digits in pairs), mixed.
    std::vector<std::string> texts;
    for (int i = 0; i < 20; ++i) {
        texts.push_back("INV-" + std::to_string(1000 + 37 * i));
        texts.push_back(std::to_string(100000 + 7919 * i));
    }
    int pages = 0;
    for (const std::string& text : texts) {
        for (const int module : {3, 4, 5}) {
            const BarcodePlaced decoy{barcodeSymbol(ZXing::BarcodeFormat::Code128, text, module, 400),
                                      {100, 150}};
            if (decoy.symbol.width() > 1600) continue;
            // Bars across and along the page (a half turn reads the same bars).
            for (int turns = 0; turns < 2; ++turns) {
                SCOPED_TRACE(QStringLiteral("\"%1\", module %2, turned %3 degrees")
                                 .arg(QString::fromStdString(text))
                                 .arg(module)
                                 .arg(turns * 90)
                                 .toStdString());
                const BarcodeSheet sheet = barcodeSheet({1700, 700}, {decoy}, turns);
                BarcodeReader r = reader(Barcode::PatchCode);
                BarcodeReader::Options inProcess;
                inProcess.inProcess = true;
                r.setOptions(inProcess);
                // As scanned at 200 dpi, and from a file that names no resolution.
                PixImage page = barcodeScannedPage(sheet.image, m_dir.path());
                for (const bool resolution : {true, false}) {
                    if (!resolution) page.setResolution(0, 0);
                    r.setImage(page);
                    EXPECT_FALSE(r.read());
                    EXPECT_EQ(r.count(), 0) << barcodeDescribe(r.results()) << (resolution ? "" : " (no dpi)");
                    ++pages;
                }
            }
        }
    }
    EXPECT_GE(pages, 400);

    // A patch sheet with a large Code 128 beside its patch.
    const BarcodePlaced patch{barcodePatch("0110"), {600, 120}};
    const BarcodePlaced decoy{barcodeSymbol(ZXing::BarcodeFormat::Code128, "INV-0001", 5, 400), {150, 900}};
    for (int turns = 0; turns < 4; ++turns) {
        const BarcodeSheet sheet = barcodeSheet({1700, 2200}, {patch, decoy}, turns);
        BarcodeReader r = reader(Barcode::PatchCode);
        r.setImage(barcodeScannedPage(sheet.image, m_dir.path()));
        EXPECT_TRUE(r.read()) << qPrintable(r.lastError());
        ASSERT_EQ(r.count(), 1) << barcodeDescribe(r.results());
        EXPECT_EQ(r.results().front().text, QStringLiteral("PATCH 4"));
        EXPECT_EQ(r.results().front().orientation(), turns * 90);
    }
}

TEST_F(BarcodeReaderTest, PagesWithoutCodesGiveNothing)
{
    QImage blank = TestPages::canvas(1700, 2200);
    QImage text = TestPages::canvas(1700, 2200);
    TestPages::paintText(text, QRect(100, 100, 1500, 2000));
    {
        // Rules and a heavy frame as forms have them, and a bold heading.
        QPainter p(&text);
        p.fillRect(100, 1000, 1500, 4, Qt::black);
        p.fillRect(100, 1020, 1500, 10, Qt::black);
        p.fillRect(100, 1040, 1500, 4, Qt::black);
        p.fillRect(100, 1054, 1500, 10, Qt::black);
        p.setPen(QPen(Qt::black, 12));
        p.drawRect(60, 60, 1580, 2080);
        QFont f = p.font();
        f.setPixelSize(90);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(100, 1200, 1500, 200), Qt::AlignCenter, QStringLiteral("IIII llll 1111"));
    }
    QImage specks = TestPages::canvas(1700, 2200);
    barcodeSpecks(specks, 40000);
    const struct
    {
        const char* name;
        QImage image;
    } pages[] = {{"blank", blank}, {"text", text}, {"specks", specks}};
    for (const auto& c : pages) {
        for (int bits : {1, 8}) {
            SCOPED_TRACE(std::string(c.name) + (bits == 1 ? " 1 bit" : " grey"));
            BarcodeReader r = reader();
            r.setImage(bits == 1 ? barcodeScannedPage(c.image, m_dir.path())
                                 : barcodeGreyPage(barcodeBlur(c.image)));
            EXPECT_FALSE(r.read());
            EXPECT_EQ(r.count(), 0) << barcodeDescribe(r.results());
            EXPECT_TRUE(r.lastError().isEmpty()) << qPrintable(r.lastError());
        }
    }
}

TEST_F(BarcodeReaderTest, TheSymbologyMaskKeepsOnlyItsTypes)
{
    // Code 128 with FNC1 first (U+00F1 to zxing's writer) is the GS1 form, "EAN 128".
    const std::vector<BarcodePlaced> symbols = {
        {barcodeSymbol(ZXing::BarcodeFormat::Code39, "MASK39", 3), {150, 150}},
        {barcodeSymbol(ZXing::BarcodeFormat::Code128, "MASK128", 3), {900, 150}},
        {barcodeSymbol(ZXing::BarcodeFormat::Code128,
                       "\xC3\xB1"
                       "0101234567890128",
                       3),
         {150, 500}},
        {barcodeSymbol(ZXing::BarcodeFormat::EAN13, "4006381333931", 3), {900, 500}},
        {barcodeSymbol(ZXing::BarcodeFormat::QRCode, "MASKQR", 8), {150, 900}},
        {barcodePatch("0101"), {600, 1900}},
    };
    const BarcodeSheet sheet = barcodeSheet({1700, 2200}, symbols);
    const PixImage page = barcodeScannedPage(sheet.image, m_dir.path());
    using B = Barcode::Symbology;
    const struct
    {
        int32_t mask;
        QStringList types;
    } cases[] = {
        {0, {"CODE 39", "CODE 128", "EAN 128", "EAN 13", "QR CODE", "PATCH CODE"}},
        {B::Code39, {"CODE 39"}},
        {B::Code128, {"CODE 128"}},
        {B::Ucc128, {"EAN 128"}},
        {B::Code39 | B::Ean13, {"CODE 39", "EAN 13"}},
        {B::PatchCode, {"PATCH CODE"}},
        {B::Ean8 | B::UpcE, {}},
        // Symbologies no reader here knows read nothing, rather than everything.
        {B::Industry2of5 | B::Postnet, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("mask " + std::to_string(c.mask));
        BarcodeReader r = reader(c.mask);
        r.setImage(page);
        EXPECT_EQ(r.read(), !c.types.isEmpty());
        QStringList types;
        for (const Barcode::Result& res : r.results())
            types << res.typeName;
        types.sort();
        QStringList expected = c.types;
        expected.sort();
        EXPECT_EQ(types, expected) << barcodeDescribe(r.results());
    }
    // The GS1 form's text has no FNC1 in it.
    BarcodeReader r = reader(B::Ucc128);
    r.setImage(page);
    ASSERT_TRUE(r.read());
    ASSERT_EQ(r.count(), 1);
    EXPECT_EQ(r.results().front().text, QStringLiteral("0101234567890128"));
}

TEST_F(BarcodeReaderTest, AnAreaReadFindsOnlyTheCodesInsideIt)
{
    // A code in each quarter of the page, and a patch code at the top.
    const std::vector<BarcodePlaced> symbols = {
        {barcodeSymbol(ZXing::BarcodeFormat::Code39, "TOPLEFT", 3), {100, 500}},
        {barcodeSymbol(ZXing::BarcodeFormat::Code39, "TOPRIGHT", 3), {1000, 500}},
        {barcodeSymbol(ZXing::BarcodeFormat::Code128, "BOTTOMLEFT", 3), {100, 1700}},
        {barcodeSymbol(ZXing::BarcodeFormat::QRCode, "BOTTOMRIGHT", 8), {1200, 1600}},
        {barcodePatch("1001"), {600, 60}},
    };
    const BarcodeSheet sheet = barcodeSheet({1700, 2200}, symbols);
    const PixImage page = barcodeScannedPage(sheet.image, m_dir.path());
    const struct
    {
        QRect area;
        QStringList texts;
    } cases[] = {
        {QRect(0, 0, 0, 0), {"PATCH 2", "TOPLEFT", "TOPRIGHT", "BOTTOMRIGHT", "BOTTOMLEFT"}},
        {QRect(0, 400, 850, 700), {"TOPLEFT"}},
        {QRect(850, 400, 850, 700), {"TOPRIGHT"}},
        {QRect(0, 1100, 850, 1100), {"BOTTOMLEFT"}},
        {QRect(850, 1100, 850, 1100), {"BOTTOMRIGHT"}},
        {QRect(0, 0, 1700, 400), {"PATCH 2"}},
        // The top third, as separation searches it; and an area reaching past the page.
        {QRect(0, 0, 1700, 733), {"PATCH 2", "TOPLEFT", "TOPRIGHT"}},
        {QRect(850, 1100, 5000, 5000), {"BOTTOMRIGHT"}},
        // Half a code is no code.
        {QRect(0, 400, 300, 700), {}},
        {QRect(3000, 3000, 100, 100), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("area %1,%2 %3x%4")
                         .arg(c.area.x())
                         .arg(c.area.y())
                         .arg(c.area.width())
                         .arg(c.area.height())
                         .toStdString());
        BarcodeReader r = reader();
        r.setImage(page);
        EXPECT_EQ(r.read(c.area.x(), c.area.y(), c.area.width(), c.area.height()), !c.texts.isEmpty());
        QStringList texts;
        for (const Barcode::Result& res : r.results())
            texts << res.text;
        EXPECT_EQ(texts, c.texts) << barcodeDescribe(r.results());
        // Positions are page positions.
        for (const Barcode::Result& res : r.results()) {
            const auto s = std::find_if(symbols.begin(), symbols.end(), [&](const BarcodePlaced& p) {
                return barcodeWhere(sheet, p).adjusted(-10, -10, 10, 10).contains(res.box.center());
            });
            EXPECT_NE(s, symbols.end()) << qPrintable(res.text) << " reported away from any code";
        }
    }
}

TEST_F(BarcodeReaderTest, AReaderThatAbortsOrHangsCostsOnlyItsReadingOfThatPage)
{
    const std::vector<BarcodePlaced> symbols = {
        {barcodeSymbol(ZXing::BarcodeFormat::Code128, "KEEP-128", 3), {150, 150}},
        {barcodeSymbol(ZXing::BarcodeFormat::QRCode, "LOST-QR", 8), {900, 600}},
        {barcodePatch("0101"), {600, 1900}},
    };
    const PixImage page = barcodeScannedPage(barcodeSheet({1700, 2200}, symbols).image, m_dir.path());
    const PixImage qrOnly = barcodeGreyPage(barcodeSheet({1700, 2200}, {symbols[1]}).image);
    const struct
    {
        const char* fault;
        int timeoutMs;
        const char* why;
    } cases[] = {
        {"abort:zxing", 30000, "the zxing reader failed on this page: the decoder stopped (aborted)"},
        // The hang's limit holds for the readers that do not hang too: long enough for them
        // on a loaded machine.
        {"hang:zxing", 10000, "the zxing reader took longer than the time limit of 10 s on this page"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        qputenv("DECODE_TEST_BARCODE_FAULT", c.fault);
        BarcodeReader r = reader();
        BarcodeReader::Options o;
        o.program = testJobs();
        o.timeoutMs = c.timeoutMs;
        r.setOptions(o);
        r.setImage(page);
        // zbar reads the linear code again, the patch code was read before zxing's turn
        // (a patch T at the bottom edge reads as patch 3 from there); the QR code is lost
        // with zxing.
        EXPECT_TRUE(r.read()) << qPrintable(r.lastError());
        EXPECT_TRUE(r.lastError().isEmpty()) << qPrintable(r.lastError());
        ASSERT_EQ(r.lostReaders().size(), 1);
        EXPECT_TRUE(r.lostReaders().front().startsWith(QLatin1String(c.why)))
            << qPrintable(r.lostReaders().front());
        QStringList texts;
        for (const Barcode::Result& res : r.results())
            texts << res.reader + QLatin1Char(' ') + res.typeName + QLatin1Char(' ') + res.text;
        EXPECT_EQ(texts, QStringList({"zbar CODE 128 KEEP-128", "patch PATCH CODE PATCH 3"}));
        const Barcode::Result* kept = barcodeFind(r.results(), QStringLiteral("KEEP-128"));
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->orientation(), 0);
        EXPECT_TRUE(QRect(150, 150, 500, 130).contains(kept->box.center()));

        // A page whose only code zxing would have read: nothing found, and the reason.
        r.setImage(qrOnly);
        EXPECT_FALSE(r.read());
        EXPECT_TRUE(r.lastError().contains(QLatin1String("zxing"))) << qPrintable(r.lastError());

        // The next page of the caller reads in full once the reader behaves.
        qunsetenv("DECODE_TEST_BARCODE_FAULT");
        r.setImage(page);
        EXPECT_TRUE(r.read());
        EXPECT_TRUE(r.lostReaders().isEmpty());
        EXPECT_EQ(r.count(), 3) << barcodeDescribe(r.results());
    }
}

TEST_F(BarcodeReaderTest, ASeparatorSheetThatAbortsZxingIsStillReadByZbarAtEveryQuarterTurn)
{
    // The same Code 39 twice on a sheet, as separator sheets print it at head and foot:
    // zxing-cpp 1.4 stops on an assertion when it merges the two. The real helper loses
    // zxing's reading of the page, zbar reads both codes, and the program goes on.
    const QImage code = barcodeSymbol(ZXing::BarcodeFormat::Code39, "PATCHT", 3);
    const std::vector<BarcodePlaced> symbols = {{code, {200, 300}}, {code, {200, 1800}}};
    for (int turns = 0; turns < 4; ++turns) {
        SCOPED_TRACE(QStringLiteral("turned %1 degrees").arg(turns * 90).toStdString());
        const BarcodeSheet sheet = barcodeSheet({1700, 2200}, symbols, turns);
        BarcodeReader r = reader();
        r.setImage(barcodeScannedPage(sheet.image, m_dir.path()));
        EXPECT_TRUE(r.read()) << qPrintable(r.lastError());
        ASSERT_EQ(r.lostReaders().size(), 1);
        EXPECT_TRUE(r.lostReaders().front().contains(QLatin1String("the zxing reader failed on this page")))
            << qPrintable(r.lostReaders().front());
        ASSERT_EQ(r.count(), 2) << barcodeDescribe(r.results());
        for (const BarcodePlaced& placed : symbols) {
            const QRect where = barcodeWhere(sheet, placed);
            const auto found =
                std::find_if(r.results().begin(), r.results().end(),
                             [&](const Barcode::Result& res) { return where.contains(res.box.center()); });
            ASSERT_NE(found, r.results().end()) << barcodeDescribe(r.results());
            EXPECT_EQ(found->text, QStringLiteral("PATCHT"));
            EXPECT_EQ(found->typeName, QStringLiteral("CODE 39"));
            EXPECT_EQ(found->reader, QStringLiteral("zbar"));
            EXPECT_EQ(found->orientation(), turns * 90);
        }
    }
}

TEST_F(BarcodeReaderTest, WithoutAPageOrItsHelperTheControlSaysWhyAndFindsNothing)
{
    const PixImage page = barcodeGreyPage(
        barcodeSheet({1700, 2200}, {{barcodeSymbol(ZXing::BarcodeFormat::Code39, "NOHELPER", 3), {150, 150}}})
            .image);
    BarcodeReader::Options missing;
    missing.program = m_dir.filePath(QStringLiteral("no-such-helper"));
    const struct
    {
        const char* name;
        PixImage page;
        BarcodeReader::Options options;
        const char* error;
    } cases[] = {
        {"no page", PixImage(), {}, "there is no page"},
        {"helper missing", page, missing, "the barcode reader could not read the page"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BarcodeReader r = reader();
        r.setOptions(c.options);
        r.setImage(c.page);
        EXPECT_FALSE(r.read());
        EXPECT_EQ(r.count(), 0);
        EXPECT_TRUE(r.lastError().startsWith(QLatin1String(c.error))) << qPrintable(r.lastError());
    }
}
