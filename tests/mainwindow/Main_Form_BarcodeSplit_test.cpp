// The display's barcode split over working documents made here: the first document and its
// values, the batch header, the turn by the barcode's angle, the barcode index file, and
// Cancel in the progress window while the pages are read.
#include "audit/Audit_Code_Database.h"
#include "capture/Pages_Code.h"
#include "forms/Progress_Dialog.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "output/OutputGlobals.h"
#include "output/ProfileGlobals.h"
#include "platform/imaging/ImageFiles.h"
#include "recognition/BarcodeGlobals.h"
#include "support/BarcodeTestPages.h"
#include "support/MainFormTestBase.h"
#include "support/PageLists.h"
#include "support/TestPages.h"

#include <QAction>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
using F = ZXing::BarcodeFormat;

// Each test builds its pages from scratch, loads them through gxLoadImageFile under a job made of
// key lines, and then checks the global barcode and profiling state, the page selection and the
// files written.
class BarcodeSplitFormTest : public MainFormTestBase
{
protected:
    void SetUp() override
    {
        MainFormTestBase::SetUp();
        // These globals outlive a test. Without the reset, a barcode value or batch header flag
        // set by one test would still be there for the next, and checks for an empty value would
        // depend on test order.
        Barcodes() = BarcodeGlobals();
        Profiling() = ProfilingGlobals{};
        Output() = OutputGlobals{};
    }
    void TearDown() override
    {
        Audit_Code::DropWriterConnection();
        MainFormTestBase::TearDown();
    }

    // A page: the codes upright at the top, text below, turned by quarter turns.
    static PixImage splitPage(std::vector<BarcodePlaced> codes, int turns, const QString& folder)
    {
        // The text block goes at (150, 1000) and is 1400 x 600, so it covers x 150 to 1550 and y
        // 1000 to 1600 of the 1700 x 2200 sheet, clear of a code placed at y 150. The list is
        // taken by value, so adding the text leaves the caller's codes alone.
        QImage text = TestPages::canvas(1400, 600);
        TestPages::paintText(text, text.rect());
        codes.push_back({text, {150, 1000}});
        return barcodeScannedPage(barcodeSheet({1700, 2200}, codes, turns).image, folder);
    }
    static BarcodePlaced code39(const char* text) { return {barcodeSymbol(F::Code39, text, 3), {200, 150}}; }

    QString document(const std::vector<PixImage>& pages)
    {
        // The counter rises with each call, giving batch1.tif, batch2.tif and so on, so a test
        // that loads twice never appends its second document to the first file.
        const QString path = tmp.file(QStringLiteral("batch%1.tif").arg(++m_documents));
        EXPECT_TRUE(barcodeAppendPages(path, pages));
        return path;
    }
    static QByteArray job(const QByteArray& more)
    {
        // UseFixedPageCount with a count of -1 is what makes the job split at barcodes; a barcode
        // type without them leaves the split at separator pages. The caller's keys follow the
        // common ones, so they must start on a new line, which the final line break provides.
        return "UseBatchScanning=True\r\nUseFixedPageCount=True\r\nFixedPageCount=-1\r\nBarcodeType=CODE "
               "39\r\nBarcodeStartsWith=DOC\r\nBarcodeFixedPageCount=0\r\n" +
               more;
    }
    QString barcodeFile() const { return cacheFolder() + QStringLiteral("/barcode_indexes.csv"); }
    QByteArray barcodeFileText() const
    {
        // A missing file and an empty one both come back as empty bytes, so a test that needs the
        // file to be absent has to check for its existence.
        QFile f(barcodeFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QList<int32_t> selected() { return pagesOf(Pages_Code::SelectedPages()); }

    int m_documents = 0;
};
} // namespace

TEST_F(BarcodeSplitFormTest, TheFirstDocumentIsSelectedAndItsValuesReachNamingAndTheIndexFile)
{
    // Mask columns count from 1 and include both ends: in DOC-0001, columns 5 to 8 are 0001 and
    // columns 1 to 3 are DOC.
    useJob(job("UseBarcodeMask=True\r\nBarcodeMaskStartingColumn=5\r\nBarcodeMaskEndingColumn=8\r\n"
               "UseBarcodeMask2=True\r\nBarcodeMaskStartingColumn2=1\r\nBarcodeMaskEndingColumn2=3\r\n"
               "CreateBarcodeCSVOutput=True\r\nBarcodeFieldDelimiter=-"));
    const QString dir = tmp.path();
    // INV-0042 on page 3 does not start with DOC, so it opens no new document. The first document
    // therefore runs from page 1 to page 3 and the next begins at page 4.
    form->gxLoadImageFile(document({splitPage({code39("DOC-0001")}, 0, dir), splitPage({}, 0, dir),
                                    splitPage({code39("INV-0042")}, 0, dir),
                                    splitPage({code39("DOC-0002")}, 0, dir), splitPage({}, 0, dir)}));
    EXPECT_EQ(selected(), QList<int32_t>({1, 2, 3}));
    EXPECT_EQ(Barcodes().BarcodeDocumentPageCount, 3);
    EXPECT_EQ(Barcodes().FoundBarcodeValue, QStringLiteral("DOC-0001"));
    EXPECT_EQ(Barcodes().FoundBarcodeMaskValue, QStringLiteral("0001"));
    EXPECT_EQ(Barcodes().FoundBarcodeMask2Value, QStringLiteral("DOC"));
    EXPECT_EQ(Barcodes().LastBarcodeType, QStringLiteral("CODE 39"));
    EXPECT_FALSE(Profiling().BatchHeaderFound);
    // The delimiter cuts DOC-0001 at the hyphen into two quoted fields. Only the first document
    // has a line, as the second has not been reached yet.
    EXPECT_EQ(barcodeFileText(), QByteArray("\"DOC\",\"0001\"\r\n"));
    const QList<Main_Form::ThumbMark> yellowThree = {
        Main_Form::ThumbMark::Yellow, Main_Form::ThumbMark::Yellow, Main_Form::ThumbMark::Yellow,
        Main_Form::ThumbMark::ButtonFace, Main_Form::ThumbMark::ButtonFace};
    QList<Main_Form::ThumbMark> marks;
    // Thumbnails are indexed from 0 while selected pages count from 1, so indexes 0 to 2 are the
    // selected pages 1 to 3.
    for (int i = 0; i < 5; ++i)
        marks << form->thumbMark(i);
    EXPECT_EQ(marks, yellowThree);
    // No progress window is left behind.
    for (Progress_Dialog* p : form->findChildren<Progress_Dialog*>())
        EXPECT_FALSE(p->isVisible());
}

TEST_F(BarcodeSplitFormTest, ABatchHeaderPageIsFoundAndNoDocumentIsSearched)
{
    // In BATCH-42 the hyphen is column 6, so columns 7 to 8 give 42.
    useJob(job("BatchHeaderBarcodeType=CODE 128\r\nBatchHeaderBarcodeStartsWith=BATCH\r\n"
               "BatchHeaderUseBarcodeMask=True\r\nBatchHeaderBarcodeMaskStartingColumn=7\r\n"
               "BatchHeaderBarcodeMaskEndingColumn=8"));
    const QString dir = tmp.path();
    form->gxLoadImageFile(
        document({splitPage({{barcodeSymbol(F::Code128, "BATCH-42", 3), {200, 150}}}, 0, dir),
                  splitPage({code39("DOC-0001")}, 0, dir), splitPage({}, 0, dir)}));
    EXPECT_TRUE(Profiling().BatchHeaderFound);
    // The header page is selected alone, and the document value stays empty although page 2
    // carries a matching DOC-0001.
    EXPECT_EQ(selected(), QList<int32_t>({1}));
    EXPECT_EQ(Barcodes().FoundBatchHeaderBarcodeValue, QStringLiteral("BATCH-42"));
    EXPECT_EQ(Barcodes().FoundBatchHeaderBarcodeMaskValue, QStringLiteral("42"));
    EXPECT_EQ(Barcodes().FoundBarcodeValue, QString());

    // Without the header page the documents are searched, and the flag goes.
    form->gxLoadImageFile(document({splitPage({code39("DOC-0001")}, 0, dir), splitPage({}, 0, dir)}));
    EXPECT_FALSE(Profiling().BatchHeaderFound);
    EXPECT_EQ(selected(), QList<int32_t>({1, 2}));
    EXPECT_EQ(Barcodes().FoundBarcodeValue, QStringLiteral("DOC-0001"));
}

TEST_F(BarcodeSplitFormTest, TheDocumentIsTurnedUprightByItsBarcodesAngleOnce)
{
    useJob(job("IERotateAutoBCR=True"));
    const QString dir = tmp.path();
    // A document fed sideways, then the next one upright.
    form->gxLoadImageFile(document({splitPage({code39("DOC-0001")}, 1, dir), splitPage({}, 1, dir),
                                    splitPage({code39("DOC-0002")}, 0, dir)}));
    EXPECT_EQ(selected(), QList<int32_t>({1, 2}));
    EXPECT_EQ(Barcodes().FoundBarcodeValue, QStringLiteral("DOC-0001"));
    // Its two pages stand upright now; the next document's page was not touched.
    for (int page = 1; page <= 3; ++page) {
        PixImage image;
        // A page fed sideways measures 2200 x 1700. Finding 1700 x 2200 on pages 1 and 2 shows
        // they were turned, and on page 3 that it did not get the quarter turn meant for the
        // document before it.
        ASSERT_TRUE(ImageFiles::readPage(workingFile(), page, &image, nullptr));
        EXPECT_EQ(QSize(image.width(), image.height()), QSize(1700, 2200)) << page;
    }
    EXPECT_EQ(Barcodes().BarcodeRotation, 0);
}

TEST_F(BarcodeSplitFormTest, CancelWhileThePagesAreReadSelectsNothingAndWritesNoIndexFile)
{
    useJob(job("CreateBarcodeCSVOutput=True"));
    const QString dir = tmp.path();
    std::vector<PixImage> pages = {splitPage({code39("DOC-0001")}, 0, dir)};
    for (int i = 0; i < 7; ++i)
        pages.push_back(splitPage({}, 0, dir));
    const QString file = document(pages);
    // The window's events run while the pages are read: the operator's Cancel arrives.
    int clicks = 0;
    // The load is one blocking call, so this timer can fire only when the load itself lets events
    // run. An interval of 0 makes it fire on every such occasion.
    QTimer operatorHand;
    QObject::connect(&operatorHand, &QTimer::timeout, [&] {
        // The progress window may appear at any point of the load, so it is looked up afresh on
        // each tick.
        for (Progress_Dialog* p : form->findChildren<Progress_Dialog*>())
            if (p->isVisible() && p->Cancel_Button->isEnabled()) {
                // A click on a disabled button does nothing, so the enabled check above keeps such
                // clicks out of the count.
                p->Cancel_Button->click();
                ++clicks;
            }
    });
    operatorHand.start(0);
    form->gxLoadImageFile(file);
    operatorHand.stop();
    // Without at least one click, the checks below would say nothing about cancelling.
    EXPECT_GE(clicks, 1);
    EXPECT_EQ(selected(), QList<int32_t>());
    EXPECT_FALSE(QFileInfo::exists(barcodeFile()));
    // Cancelling stops the split, not the load: the one barcode page and seven plain pages are all
    // still in the working file.
    EXPECT_EQ(ImageFiles::pageCount(workingFile()), 8);
}

TEST_F(BarcodeSplitFormTest, AnAutomaticRunNamesEachDocumentAfterItsBarcode)
{
    const QString out = tmp.file(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    useJob("DefOutputDirectory=\"" + out.toUtf8() + "\"\r\nUseAutoProfiling=True\r\nMultiPage=True\r\n" +
           job("UseBarcodeAsFileName=True\r\nUseBarcodeMask=True\r\nBarcodeMaskStartingColumn=5\r\n"
               "BarcodeMaskEndingColumn=8"));
    ASSERT_TRUE(Audit_Code::PrepareAuditDatabase());
    const QString dir = tmp.path();
    // INV-0009 on page 5 does not start with DOC and stays with the second document, so the
    // documents are pages 1 to 2, 3 to 5 and 6, which gives the page counts 2, 3 and 1 checked
    // below.
    form->gxLoadImageFile(
        document({splitPage({code39("DOC-0001")}, 0, dir), splitPage({}, 0, dir),
                  splitPage({code39("DOC-0002")}, 0, dir), splitPage({}, 0, dir),
                  splitPage({code39("INV-0009")}, 0, dir), splitPage({code39("DOC-0003")}, 0, dir)}));
    ASSERT_TRUE(form->menus->mnuProfile->isEnabled());
    // One trigger is enough for all three documents, because the job profiles automatically.
    form->menus->mnuProfile->trigger();
    const QStringList files = QDir(out).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, QStringList({"0001.tif", "0002.tif", "0003.tif"}));
    const int pages[] = {2, 3, 1};
    // The check on the names lets the test go on after a failure, so the loop is bounded by the
    // files really found as well as by the three counts.
    for (int i = 0; i < files.size() && i < 3; ++i)
        EXPECT_EQ(ImageFiles::pageCount(out + u'/' + files[i]), pages[i]) << files[i].toStdString();
    EXPECT_TRUE(boxes.requests().isEmpty());
}

// With the job's barcode CSV on, each document's barcode line goes on into the job's own CSV
// file in the output folder as the document is profiled.
TEST_F(BarcodeSplitFormTest, AnAutomaticRunCollectsTheBarcodeLinesInTheJobsCsvFile)
{
    const QString out = tmp.file(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    // No mask is set here, so the files are named after the whole barcode value.
    useJob("DefOutputDirectory=\"" + out.toUtf8() + "\"\r\nUseAutoProfiling=True\r\nMultiPage=True\r\n" +
           job("UseBarcodeAsFileName=True\r\nCreateBarcodeCSVOutput=True"));
    ASSERT_TRUE(Audit_Code::PrepareAuditDatabase());
    // An earlier run's line stays in front.
    tmp.write(QStringLiteral("out/Scan.csv"), "\"DOC-0000\"\r\n");
    const QString dir = tmp.path();
    form->gxLoadImageFile(document({splitPage({code39("DOC-0001")}, 0, dir), splitPage({}, 0, dir),
                                    splitPage({code39("DOC-0002")}, 0, dir)}));
    form->menus->mnuProfile->trigger();
    EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name),
              QStringList({"DOC-0001.tif", "DOC-0002.tif", "Scan.csv"}));
    // The lines follow the order in which the documents were profiled, after the line already
    // there, so the file is appended to and not rewritten.
    EXPECT_EQ(TempFolder::read(out + QStringLiteral("/Scan.csv")),
              QByteArray("\"DOC-0000\"\r\n\"DOC-0001\"\r\n\"DOC-0002\"\r\n"));
    EXPECT_TRUE(boxes.requests().isEmpty());
}

// A job that names the barcode type but keeps splitting at separator pages gives one
// document, and the operator is told why, once for the job.
TEST_F(BarcodeSplitFormTest, ABarcodeTypeAloneSplitsNothingAndTheOperatorIsToldOnce)
{
    // The shared job keys are not used here, since they would switch on the split at barcodes.
    useJob("UseBatchScanning=True\r\nBarcodeType=CODE 39\r\n");
    const QString dir = tmp.path();
    // The second load under the same job is what shows that the notice is not repeated.
    for (int load = 0; load < 2; ++load)
        form->gxLoadImageFile(document({splitPage({code39("DOC-0001")}, 0, dir), splitPage({}, 0, dir),
                                        splitPage({code39("DOC-0002")}, 0, dir)}));
    EXPECT_EQ(selected(), QList<int32_t>({1, 2, 3}));
    EXPECT_EQ(Barcodes().FoundBarcodeValue, QString()) << "no barcode was searched";
    // This has to stop the test on failure, because taking the first element of an empty list is
    // undefined.
    ASSERT_EQ(boxes.requests().size(), 1);
    const MsgBoxRequest& told = boxes.requests().front();
    EXPECT_EQ(told.style, MsgBoxStyle::Exclamation);
    EXPECT_TRUE(told.prompt.startsWith(
        QStringLiteral("The job \"Scan\" reads CODE 39 barcodes, but its documents are split at separator pages")))
        << told.prompt.toStdString();
    EXPECT_TRUE(told.prompt.contains(QStringLiteral("UseFixedPageCount=True and FixedPageCount=-1")));
}
