// Barcode separation over batches made here as multi-page TIFF files: batch header sheets,
// separator sheets, barcodes on first pages, fixed page counts and decoy codes, read through
// the helper process on all cores; and pages that make a decoder abort or hang.

#include "capture/Pages_Code.h"
#include "capture/ProgressReport.h"
#include "recognition/BCR_Code.h"
#include "recognition/BarcodeBatchReader.h"
#include "recognition/BarcodeGlobals.h"
#include "support/BarcodeTestPages.h"
#include "support/LoggedTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/PageLists.h"
#include "support/StateWait.h"
#include "support/TestPages.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

using namespace BCR_Code;
using F = ZXing::BarcodeFormat;

namespace {
// A page of the batch: the codes placed upright, some text, turned and noisy as asked.
struct SepPage
{
    std::vector<BarcodePlaced> codes;
    int turns = 0;
    bool noisy = false;
    int width = 1700;
};

QImage sepText()
{
    QImage text = TestPages::canvas(1400, 700);
    TestPages::paintText(text, text.rect());
    return text;
}

PixImage sepPageImage(const SepPage& p, const QString& folder)
{
    std::vector<BarcodePlaced> placed = p.codes;
    placed.push_back({sepText(), {150, 1000}});
    BarcodeSheet sheet = barcodeSheet({p.width, 2200}, placed, p.turns);
    if (!p.noisy) return barcodeScannedPage(sheet.image, folder);
    barcodeSpecks(sheet.image, 3000);
    return barcodeGreyPage(barcodeBlur(sheet.image));
}

BarcodePlaced sepCode39(const char* text, QPoint at = {200, 150})
{
    return {barcodeSymbol(F::Code39, text, 3), at};
}

class BarcodeSeparation : public LoggedTest
{
protected:
    void SetUp() override
    {
        LoggedTest::SetUp();
        Barcodes() = BarcodeGlobals();
        Pages_Code::SetSelectedPages(Collection());
        Pages_Code::SetSeparatorPages(Collection());
    }
    void TearDown() override
    {
        qunsetenv("DECODE_TEST_BARCODE_FAULT");
        LoggedTest::TearDown();
    }

    QString batch(const std::vector<SepPage>& pages, const char* name = "batch.tif")
    {
        const QString file = m_dir.filePath(QLatin1String(name));
        std::vector<PixImage> images;
        for (const SepPage& p : pages)
            images.push_back(sepPageImage(p, m_dir.path()));
        EXPECT_TRUE(barcodeAppendPages(file, images));
        return file;
    }

    static SeparationSettings documents(const char* type = "CODE 39", const char* startsWith = "DOC")
    {
        SeparationSettings s;
        s.doc1.type = QLatin1String(type);
        s.doc1.startsWith = QLatin1String(startsWith);
        s.doc1.fixedPageCount = 0;
        s.rotate = true;
        return s;
    }

    static std::vector<SeparatedDocument> separate(const QString& file, const SeparationSettings& s,
                                                   int threads = 0)
    {
        BarcodeBatchReader reader(file, ReadRequestFor(s), threads);
        return SeparateBatch(reader, s);
    }

    static QString testJobs()
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/decode_test_jobs");
    }

    QTemporaryDir m_dir;
};

struct SepExpected
{
    int32_t first;
    int32_t count;
    bool delimited;
    const char* value; // "" none (the "u_b_v_" name)
    const char* mask;
    double rotation;
};

void expectDocuments(const std::vector<SeparatedDocument>& got, const std::vector<SepExpected>& expected)
{
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE("document " + std::to_string(i + 1));
        const SeparatedDocument& d = got[i];
        const SepExpected& e = expected[i];
        EXPECT_EQ(d.firstPage, e.first);
        EXPECT_EQ(d.pageCount, e.count);
        EXPECT_EQ(d.delimited, e.delimited);
        EXPECT_EQ(d.values.FoundBarcodeValue, QLatin1String(e.value));
        if (*e.value) {
            EXPECT_EQ(d.values.FoundBarcodeMaskValue, QLatin1String(e.mask));
            EXPECT_EQ(d.values.LastBarcodeType, QStringLiteral("CODE 39"));
        } else {
            EXPECT_TRUE(d.values.FoundBarcodeMaskValue.startsWith(QLatin1String("u_b_v_")));
        }
        EXPECT_EQ(d.values.BarcodeRotation, e.rotation);
    }
}
} // namespace

TEST_F(BarcodeSeparation, ABatchSplitsAtItsSeparatorSheetsWithExactlyItsValues)
{
    const QImage text = sepText();
    const std::vector<SepPage> pages = {
        // 1: the batch header sheet.
        {{{barcodeSymbol(F::Code128, "BATCH-2026-12", 3), {200, 150}}}},
        // 2-4: a separator sheet, then an invoice with decoys: an EAN, a Code 39 of another
        // kind and a QR code that starts like a document barcode.
        {{sepCode39("DOC-0001")}},
        {},
        {{{barcodeSymbol(F::EAN13, "4006381333931", 3), {200, 150}},
          sepCode39("INV-42", {900, 150}),
          {barcodeSymbol(F::QRCode, "DOC-9999", 8), {1300, 1800}}}},
        // 5-6: a separator sheet fed sideways.
        {{sepCode39("DOC-0002")}, 1},
        {},
        // 7-9: a separator sheet with its code at head and foot (zxing stops on it; zbar reads
        // it), and a page repeating the document's code above a decoy of the same type.
        {{sepCode39("DOC-0003"), sepCode39("DOC-0003", {200, 1900})}},
        {},
        {{sepCode39("DOC-0003"), sepCode39("INV-7", {200, 1900})}},
        // 10-11: a separator sheet scanned rough.
        {{sepCode39("DOC-0004")}, 0, true},
        {},
    };
    const QString file = batch(pages);

    // The batch-header pass: page 1 alone.
    SeparationSettings header;
    header.doc1.type = QStringLiteral("CODE 128");
    header.doc1.startsWith = QStringLiteral("BATCH");
    header.doc1.useMask1 = true;
    header.doc1.mask1Start = 7;
    header.doc1.mask1End = 10;
    header.doc1.fixedPageCount = -1;
    header.batchHeaderMode = true;
    EXPECT_TRUE(FindDocumentWithBarcode(file, header));
    EXPECT_EQ(Barcodes().FoundBatchHeaderBarcodeValue, QStringLiteral("BATCH-2026-12"));
    EXPECT_EQ(Barcodes().FoundBatchHeaderBarcodeMaskValue, QStringLiteral("2026"));
    EXPECT_EQ(Barcodes().BarcodeDocumentPageCount, 1);
    EXPECT_EQ(pagesOf(Pages_Code::SelectedPages()), QList<int32_t>({1}));

    // The documents, on all cores and on one: the same.
    SeparationSettings docs = documents();
    docs.doc1.useMask1 = true;
    docs.doc1.mask1Start = 5;
    docs.doc1.mask1End = 8;
    const std::vector<SepExpected> expected = {
        {1, 1, false, "", "", 0},
        {2, 3, true, "DOC-0001", "0001", 0},
        {5, 2, true, "DOC-0002", "0002", 270},
        {7, 3, true, "DOC-0003", "0003", 0},
        {10, 2, true, "DOC-0004", "0004", 0},
    };
    for (int threads : {0, 1}) {
        SCOPED_TRACE(threads ? "one thread" : "all cores");
        expectDocuments(separate(file, docs, threads), expected);
    }
    // The batch header's values outlive the document searches.
    EXPECT_EQ(Barcodes().FoundBatchHeaderBarcodeValue, QStringLiteral("BATCH-2026-12"));
}

TEST_F(BarcodeSeparation, FirstPageBarcodesWithFixedPageCounts)
{
    // Barcodes on the first page of each document, any symbology starting "F-", and an EAN
    // decoy on every page.
    const auto first = [](F format, const char* text) {
        return SepPage{{{barcodeSymbol(format, text, format == F::QRCode ? 8 : 3), {200, 150}},
                        {barcodeSymbol(F::EAN13, "4006381333931", 3), {1000, 1900}}}};
    };
    const SepPage plain{{{barcodeSymbol(F::EAN13, "4006381333931", 3), {1000, 1900}}}};
    const QString file = batch({first(F::Code128, "F-100"), plain, plain, first(F::QRCode, "F-101"), plain,
                                first(F::Code128, "F-101"), plain});
    const struct
    {
        int32_t fixed;
        std::vector<std::pair<int32_t, int32_t>> documents; // first page, page count
        std::vector<const char*> values;
    } cases[] = {
        // Until another value: the same value on page 6 goes on.
        {0, {{1, 3}, {4, 4}}, {"F-100", "F-101"}},
        // Every barcode page starts a document.
        {-1, {{1, 3}, {4, 2}, {6, 2}}, {"F-100", "F-101", "F-101"}},
        // Two pages at most: page 3 is a document of its own without a barcode.
        {2, {{1, 2}, {3, 1}, {4, 2}, {6, 2}}, {"F-100", "", "F-101", "F-101"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("fixed page count " + std::to_string(c.fixed));
        SeparationSettings s = documents("UNKNOWN", "F-");
        s.doc1.fixedPageCount = c.fixed;
        const std::vector<SeparatedDocument> got = separate(file, s);
        ASSERT_EQ(got.size(), c.documents.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(std::make_pair(got[i].firstPage, got[i].pageCount), c.documents[i]) << i;
            EXPECT_EQ(got[i].values.FoundBarcodeValue, QLatin1String(c.values[i])) << i;
        }
    }
}

TEST_F(BarcodeSeparation, CornersAreSearchedWhereTheyLieOnPagesThatAreNotSquare)
{
    const struct
    {
        const char* name;
        QSize size;
        std::vector<BarcodePlaced> codes;
        const char* value;
    } cases[] = {
        {"portrait, bottom left only", {1700, 2200}, {sepCode39("CORNER-BL", {60, 1900})}, "CORNER-BL"},
        {"landscape, top right only", {2200, 1700}, {sepCode39("CORNER-TR", {1660, 100})}, "CORNER-TR"},
        {"landscape, bottom left only", {2200, 1700}, {sepCode39("CORNER-BL", {30, 1400})}, "CORNER-BL"},
        // Top right is searched before bottom left.
        {"portrait, two corners",
         {1700, 2200},
         {sepCode39("CORNER-BL", {60, 1900}), sepCode39("CORNER-TR", {1000, 100})},
         "CORNER-TR"},
        // The middle of the page is no corner.
        {"portrait, middle", {1700, 2200}, {sepCode39("MIDDLE", {600, 1000})}, ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = m_dir.filePath(QStringLiteral("corner%1.tif").arg(++n));
        ASSERT_TRUE(barcodeAppendPages(
            file, {barcodeScannedPage(barcodeSheet(c.size, c.codes).image, m_dir.path())}));
        PageReadRequest request;
        request.mask = BarcodeTypeCode(QStringLiteral("CODE 39"));
        request.location = QStringLiteral("C");
        const PageRead read = ReadPageForSeparation(file, 1, request);
        EXPECT_TRUE(read.readError.isEmpty()) << qPrintable(read.readError);
        QStringList texts;
        for (const Barcode::Result& r : read.results)
            texts << r.text;
        EXPECT_EQ(texts, *c.value ? QStringList{QLatin1String(c.value)} : QStringList())
            << barcodeDescribe(read.results);
    }
}

TEST_F(BarcodeSeparation, APageThatMakesTheDecoderAbortOrHangCostsOnlyThatPagesReading)
{
    // Page 3 is one pixel narrower: the faulty decoder trips on it alone.
    const QString file = batch({{{sepCode39("DOC-0001")}},
                                {},
                                {{sepCode39("DOC-0002")}, 0, false, 1699},
                                {},
                                {{sepCode39("DOC-0003")}},
                                {}});
    const struct
    {
        const char* fault;
        int timeoutMs;
        std::vector<SepExpected> expected;
        const char* logged;
        int lines; // page 3 is page 1 of the search that starts there
    } cases[] = {
        // Every reader stops on page 3: its separator is lost and its pages join the first document.
        {"abort:*:1699",
         30000,
         {{1, 4, true, "DOC-0001", "DOC-0001", 0}, {5, 2, true, "DOC-0003", "DOC-0003", 0}},
         "Barcode separation, page 3: the zxing reader failed on this page: the decoder stopped",
         3},
        // zxing hangs on page 3 and is given up; zbar reads the Code 39. (The limit leaves the
        // other pages' readings room on a loaded machine.)
        {"hang:zxing:1699",
         5000,
         {{1, 2, true, "DOC-0001", "DOC-0001", 0},
          {3, 2, true, "DOC-0002", "DOC-0002", 0},
          {5, 2, true, "DOC-0003", "DOC-0003", 0}},
         "Barcode separation, page 3: the zxing reader took longer than the time limit of 5 s",
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        clearLog();
        qputenv("DECODE_TEST_BARCODE_FAULT", c.fault);
        SeparationSettings s = documents();
        s.readerOptions.program = testJobs();
        s.readerOptions.timeoutMs = c.timeoutMs;
        expectDocuments(separate(file, s), c.expected);
        const QStringList lines = texts().filter(QLatin1String("Barcode separation, page"));
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines.front().startsWith(QLatin1String(c.logged))) << qPrintable(lines.join(u'\n'));
        EXPECT_EQ(lines.size(), c.lines) << qPrintable(lines.join(u'\n'));
    }
}

namespace {
// Presses Cancel once the given page has been handed out.
class SepCancelAt : public ProgressReport
{
public:
    explicit SepCancelAt(int32_t page) : m_page(page) {}
    void ShowDialog(const QString&, bool, const QString&, bool, int32_t, bool, int32_t, bool) override {}
    void UpdateStatus(const QString& text, int32_t value) override
    {
        last = text;
        m_cancelled = m_cancelled || value >= m_page;
    }
    void Complete(const QString&) override {}
    bool UserCancelled() const override { return m_cancelled; }
    QString last;

private:
    int32_t m_page;
    bool m_cancelled = false;
};
} // namespace

TEST_F(BarcodeSeparation, CancelEndsTheSearchAndBadFilesAreRefusedWithoutLoss)
{
    const QString file = batch({{{sepCode39("DOC-0001")}}, {}, {}, {}, {}, {}});
    MsgBoxRecorder boxes;
    SepCancelAt cancel(2);
    EXPECT_FALSE(FindDocumentWithBarcode(file, documents(), &cancel));
    EXPECT_EQ(cancel.last, QStringLiteral("Reading barcodes: page 2 of 6"));
    EXPECT_TRUE(loggedLine(4, QStringLiteral("Barcode separation was cancelled at page 2")));
    EXPECT_TRUE(boxes.requests().isEmpty());

    // A file that is no image: nothing delimited, the reason logged, the file left as it was.
    const QString notImage = m_dir.filePath(QStringLiteral("notes.tif"));
    QFile f(notImage);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a page");
    f.close();
    EXPECT_FALSE(FindDocumentWithBarcode(notImage, documents()));
    EXPECT_FALSE(texts().filter(QLatin1String("Barcode separation: ")).isEmpty());
    EXPECT_EQ(QFileInfo(notImage).size(), 10);
    EXPECT_TRUE(boxes.requests().isEmpty());
}

// A search that ends early leaves pages read ahead that nobody asks for: the reader's end
// gives them up instead of waiting for their readings. Here the page after the one asked
// for blocks in its reader until the test releases it, and the reader must be gone while
// that reading still blocks.
TEST_F(BarcodeSeparation, TheReaderEndsWithoutWaitingForPagesReadAheadThatNobodyAskedFor)
{
    const QString file = batch({{{sepCode39("DOC-0001")}}, {{}, 0, false, 1699}, {}});
    const QString blocked = m_dir.filePath(QStringLiteral("blocked"));
    const QString release = m_dir.filePath(QStringLiteral("release"));
    qputenv("DECODE_TEST_BARCODE_FAULT", "block:*:1699");
    qputenv("DECODE_TEST_BARCODE_BLOCKED", QFile::encodeName(blocked));
    qputenv("DECODE_TEST_BARCODE_RELEASE", QFile::encodeName(release));
    SeparationSettings s = documents();
    s.readerOptions.program = testJobs();
    s.readerOptions.timeoutMs = 3600000; // no time limit gives the blocked reading up
    auto reader = std::make_unique<BarcodeBatchReader>(file, ReadRequestFor(s), 1);
    const std::optional<PageRead> first = reader->page(1);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->results.size(), 1u) << barcodeDescribe(first->results);

    // The guards below are against a hang only: nothing here is timed.
    const auto waitUntil = [](const std::function<bool()>& done) {
        QDeadlineTimer guard(kStateWaitMs);
        while (!done() && !guard.hasExpired())
            QThread::msleep(10);
        return done();
    };
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(blocked); })) << "page 2 was not read ahead";
    std::atomic<bool> ended{false};
    std::thread ending([&] {
        reader.reset();
        ended = true;
    });
    const bool endedWhileBlocked = waitUntil([&] { return ended.load(); });
    QFile(release).open(QIODevice::WriteOnly);
    ending.join();
    EXPECT_TRUE(endedWhileBlocked) << "the reader's end waited for a page nobody asked for";
    qunsetenv("DECODE_TEST_BARCODE_BLOCKED");
    qunsetenv("DECODE_TEST_BARCODE_RELEASE");
}
