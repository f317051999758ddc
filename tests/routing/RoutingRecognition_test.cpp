// Recognition of a routed document: the route's clean-up reaches the pages that are routed,
// barcode, OCR and folder routing give their texts, an unknown routing type fails, and
// only the document's own files are removed after routing.
#include "routing/RouteTest.h"

#include "foundation/Debug_Code.h"
#include "foundation/StartupGlobals.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/ImageOps.h"
#include "recognition/OCRGlobals.h"
#include "recognition/OCR_Code_Page.h"
#include "recognition/OCR_Code_SecondEngine.h"
#include "recognition/PageOcrTestPages.h"
#include "routing/engine/RoutingRecognition.h"
#include "settings/UserSettings_Class.h"
#include "platform/annotate/AnnotationTag.h"
#include "support/BarcodeTestPages.h"
#include "support/BlackOutChecks.h"
#include "support/TestPages.h"
#include "support/TiffTestFiles.h"

#include <ZXing/BarcodeFormat.h>

#include <QPainter>
#include <QTransform>

using namespace Routing_Code;

namespace {

// The route keys every case starts from: no resolution change, so a page changes only by
// the steps a case switches on.
const QByteArray kRecogBaseKeys = "OutputDensityH=0\r\nOutputDensityV=0";

QByteArray recogKeys(const QByteArray& more)
{
    return more.isEmpty() ? kRecogBaseKeys : kRecogBaseKeys + "\r\n" + more;
}

PixImage recogLoad(const QString& file, int page = 1)
{
    ImageControl control;
    EXPECT_TRUE(control.load(file, page)) << file.toStdString();
    return control.copyImage();
}

// Black specks of at most 3 x 3 pixels on the page.
int recogSpecks(const PixImage& page)
{
    QList<ImageOps::Component> components;
    EXPECT_TRUE(ImageOps::blackComponents(page, &components, 1, 1000000));
    int specks = 0;
    for (const ImageOps::Component& c : components)
        if (c.box.width() <= 3 && c.box.height() <= 3) ++specks;
    return specks;
}

} // namespace

class RoutingRecognitionTest : public RouteTest
{
protected:
    void SetUp() override
    {
        RouteTest::SetUp();
        programFolder.write(QStringLiteral("ENGLISH.WDC"), "dictionary");
        root->setApplicationPath(programFolder.path());
        Startup().InputSubFolder.clear();
    }
    void TearDown() override
    {
        Startup().InputSubFolder.clear();
        RouteTest::TearDown();
    }
    void route(const QByteArray& keys)
    {
        useRoute(recogKeys(keys));
        root->setApplicationPath(programFolder.path());
    }
    // The document in the work folder.
    QString document(const QList<PixImage>& pages, const QString& name = QStringLiteral("doc.tif"))
    {
        const QString path = work.file(name);
        EXPECT_TRUE(PageOcrTestPages::writeTiff(path, pages));
        return path;
    }

    TempFolder programFolder;
    TempFolder work; // the route work folder
};

TEST_F(RoutingRecognitionTest, TheCleanedPagesAreWhatIsRouted)
{
    // A skewed 1-bit page with specks, and a grey page for the internal engine.
    const PixImage skewed = PageOcrTestPages::textPage(QStringLiteral("DejaVu Sans"), 12, 1, 3.0).image;
    QImage specked = TestPages::pixels(skewed);
    barcodeSpecks(specked, 400);
    const PixImage bitonal = TestPages::page(specked, 1, PageOcrTestPages::kDpi);
    const PixImage grey = PageOcrTestPages::textPage(QStringLiteral("DejaVu Sans"), 12, 8).image;
    ASSERT_GT(std::abs(ImageOps::skewAngle(bitonal, ImageOps::NormalPage)), 2.0);
    const int specksBefore = recogSpecks(bitonal);
    ASSERT_GT(specksBefore, 100);

    // Folder routing, nothing recognised: the pages still go out cleaned.
    route("RoutingType=2\r\nDeskew=True\r\nDespeckle1=True\r\nDespeckle3=True\r\nOCR_Engine=0");
    const QString p = document({bitonal, grey});
    RoutingHandOver handOver;
    ASSERT_TRUE(RecogniseDocument(p, &handOver));
    EXPECT_EQ(handOver.target, p);
    EXPECT_EQ(ImageControl::pageCount(p), 2);
    const PixImage first = recogLoad(p, 1);
    EXPECT_EQ(first.bitsPerPixel(), 1);
    EXPECT_LT(std::abs(ImageOps::skewAngle(first, ImageOps::NormalPage)), 0.5);
    EXPECT_LT(recogSpecks(first), specksBefore / 10);
    const PixImage second = recogLoad(p, 2);
    EXPECT_EQ(second.bitsPerPixel(), 8) << "a grey page is routed grey";
    EXPECT_EQ(second.width(), grey.width());
    EXPECT_EQ(ImageControl::pageCount(CleanedCopyPath()), 2);
    EXPECT_EQ(recogLoad(CleanedCopyPath(), 2).bitsPerPixel(), 1)
        << "the internal engine reads the grey page made bitonal";
}

// Grey and colour pages go out as they came in barcode and folder routing with the route's
// default clean-up; only recognition reads them reduced to one bit. OCR routing routes the
// bitonal pages it read.
TEST_F(RoutingRecognitionTest, GreyAndColourPagesAreRoutedInTheirOwnDepth)
{
    const struct
    {
        const char* type;
        int routedBits;
    } cases[] = {{"0", 0}, {"2", 0}, {"1", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "RoutingType " << c.type);
        useRoute(QByteArray("RoutingType=") + c.type);
        root->setApplicationPath(programFolder.path());
        const PixImage grey = TestPages::textPage(800, 1000, 8);
        const PixImage colour = TestPages::textPage(800, 1000, 24);
        const QString p = document({grey, colour});
        ASSERT_TRUE(ProcessImage(p));
        EXPECT_FALSE(QFile::exists(p));
        const QString routed = QDir(unmatchedFolder()).filePath(QStringLiteral("doc.tif"));
        ASSERT_EQ(ImageControl::pageCount(routed), 2);
        EXPECT_EQ(recogLoad(routed, 1).bitsPerPixel(), c.routedBits ? c.routedBits : 8);
        EXPECT_EQ(recogLoad(routed, 2).bitsPerPixel(), c.routedBits ? c.routedBits : 24);
        QFile::remove(routed);
    }
}

TEST_F(RoutingRecognitionTest, OutputResolutionCases)
{
    const struct
    {
        int densityH, densityV;
        int width, height;
        double xResolution, yResolution;
    } cases[] = {
        {0, 0, 800, 1000, 200, 200},      // untouched
        {300, 0, 1200, 1000, 300, 200},   // 1.5 times as wide, same height
        {0, 300, 800, 1500, 200, 300},    // only the vertical resolution
        {300, 300, 1200, 1500, 300, 300}, // both
        {200, 200, 800, 1000, 200, 200},  // the resolution it has
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.densityH << " x " << c.densityV);
        useRoute("RoutingType=2\r\nOutputDensityH=" + QByteArray::number(c.densityH) +
                 "\r\nOutputDensityV=" + QByteArray::number(c.densityV));
        const QString p = work.file(QStringLiteral("page.tif"));
        QFile::remove(p);
        ASSERT_TRUE(PageOcrTestPages::writeTiff(p, {TestPages::textPage(800, 1000, 1)}));
        const QByteArray before = TempFolder::read(p);
        RoutingHandOver handOver;
        ASSERT_TRUE(RecogniseDocument(p, &handOver));
        const PixImage page = recogLoad(p);
        EXPECT_EQ(page.width(), c.width);
        EXPECT_EQ(page.height(), c.height);
        EXPECT_EQ(page.xResolution(), c.xResolution);
        EXPECT_EQ(page.yResolution(), c.yResolution);
        EXPECT_EQ(page.bitsPerPixel(), 1);
        if (c.width == 800 && c.height == 1000) {
            EXPECT_EQ(TempFolder::read(p), before) << "a page nothing changed keeps its bytes";
        }
    }
}

TEST_F(RoutingRecognitionTest, BarcodeRoutingTextIsTheDocumentBarcode)
{
    route("RoutingType=0\r\nBarcodeType=\"CODE 128\"");
    QImage canvas = TestPages::canvas(1600, 2000);
    {
        QPainter painter(&canvas);
        painter.drawImage(QPoint(200, 200), barcodeSymbol(ZXing::BarcodeFormat::Code128, "ROUTE-42", 3));
    }
    const QString p = document({TestPages::page(canvas, 1)});
    RoutingHandOver handOver;
    ASSERT_TRUE(RecogniseDocument(p, &handOver));
    EXPECT_EQ(handOver.text, QStringLiteral("ROUTE-42"));
    EXPECT_EQ(Recognition().OCRText, QStringLiteral("ROUTE-42"));
    EXPECT_EQ(handOver.target, p);
    EXPECT_EQ(handOver.subFolder, QString());
    EXPECT_EQ(RoutingState().RoutingPageCount, 1);
}

// A barcode the operator covered with a black-out is not read: routing reads the pages as
// they are seen. A black-out elsewhere on the page leaves the barcode to be read.
TEST_F(RoutingRecognitionTest, BarcodeRoutingReadsNoBarcodeUnderABlackOut)
{
    route("RoutingType=0\r\nBarcodeType=\"CODE 128\"");
    QImage canvas = TestPages::canvas(1600, 2000);
    {
        QPainter painter(&canvas);
        painter.drawImage(QPoint(200, 200), barcodeSymbol(ZXing::BarcodeFormat::Code128, "ROUTE-42", 3));
    }
    const PixImage page = TestPages::page(canvas, 1);
    const struct
    {
        const char* name;
        QRect blackOut;
        QString read;
    } cases[] = {
        {"over the barcode", QRect(150, 150, 1300, 500), QString()},
        {"elsewhere on the page", QRect(150, 1400, 1300, 300), QStringLiteral("ROUTE-42")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = work.file(QStringLiteral("covered.tif"));
        ASSERT_TRUE(BlackOutChecks::writeCoveredPage(p, page, c.blackOut));
        RoutingHandOver handOver;
        ASSERT_TRUE(RecogniseDocument(p, &handOver));
        // A barcode not read gives the unread barcode's value.
        if (c.read.isEmpty())
            EXPECT_TRUE(handOver.text.startsWith(QStringLiteral("u_b_v_"))) << handOver.text.toStdString();
        else
            EXPECT_EQ(handOver.text, c.read);
        EXPECT_EQ(Recognition().OCRText, handOver.text);
        // The document itself is routed as it was, its black-out kept as its tag.
        PixImage routed;
        ImageFiles::PageTags kept;
        ASSERT_TRUE(ImageFiles::readPage(p, 1, &routed, &kept));
        EXPECT_EQ(kept.value(AnnotationTag::kTiffTag), BlackOutChecks::blackOutTag(c.blackOut));
    }
}

// The route's clean-up moves a page's black-out with its pixels: after the border is cut
// off, the page straightened, or both and the page brought to another resolution, the
// black-out still covers its word, so OCR routing does not read it, while the rest of its
// line is read.
TEST_F(RoutingRecognitionTest, TheRoutesCleanUpKeepsABlackOutOverItsWord)
{
    const struct
    {
        const char* name;
        QByteArray keys;
        double skew;
    } cases[] = {
        {"border cut off", "CropBorder=True\r\nCropBorderPixels=150", 0},
        {"page straightened", "Deskew=True", 7},
        {"both, at 200 dpi",
         "CropBorder=True\r\nCropBorderPixels=150\r\nDeskew=True\r\nOutputDensityH=200\r\nOutputDensityV=200", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        route("RoutingType=1\r\nOCR_Engine=0\r\n" + c.keys);
        const PageOcrTestPages::Page page = PageOcrTestPages::textPage(QStringLiteral("DejaVu Sans"), 12, 1, c.skew);
        // The third line's words; the first is covered where it lies on the page as printed.
        ASSERT_FALSE(page.words.isEmpty());
        QList<PageOcrTestPages::DrawnWord> line;
        for (const auto& word : page.words)
            if (word.box.top() > page.words.first().box.bottom() + 150 &&
                (line.isEmpty() || qAbs(word.box.top() - line.first().box.top()) < 20))
                line.append(word);
        ASSERT_GE(line.size(), 3);
        const QTransform printed = QTransform()
                                       .translate(page.image.width() / 2.0, page.image.height() / 2.0)
                                       .rotate(-c.skew)
                                       .translate(-page.image.width() / 2.0, -page.image.height() / 2.0);
        const QRect covered = printed.mapRect(QRectF(line[0].box)).toAlignedRect().adjusted(-12, -12, 12, 12);
        const QString p = work.file(QStringLiteral("covered.tif"));
        ASSERT_TRUE(BlackOutChecks::writeCoveredPage(p, page.image, covered));
        RoutingHandOver handOver;
        ASSERT_TRUE(RecogniseDocument(p, &handOver)) << texts().join(u'\n').toStdString();
        const QString text = handOver.text;
        EXPECT_FALSE(text.contains(line[0].text)) << line[0].text.toStdString() << " in " << text.toStdString();
        // The word beside the black-out may be read into its edge; the one after it is read.
        EXPECT_TRUE(text.contains(line[2].text)) << line[2].text.toStdString() << " not in " << text.toStdString();
    }
}

TEST_F(RoutingRecognitionTest, OcrRoutingReadsThePrintedTextAndTurnsAnUpsideDownDocument)
{
    const auto upright = PageOcrTestPages::textPage(QStringLiteral("DejaVu Sans"), 12, 1);
    auto turned = upright;
    ASSERT_TRUE(ImageOps::rotate(turned.image, 180));
    {
        route("RoutingType=1\r\nOCR_Engine=0");
        const QString p = document({upright.image});
        RoutingHandOver handOver;
        ASSERT_TRUE(RecogniseDocument(p, &handOver));
        EXPECT_TRUE(handOver.text.contains(QStringLiteral("invoice number account")))
            << handOver.text.toStdString();
    }
    {
        // Upside down with RotateImage on: every page of the document is turned before it is
        // routed, and the text is that of the turned page.
        route("RoutingType=1\r\nOCR_Engine=0\r\nRotateImage=True");
        const QString p = document({turned.image, turned.image}, QStringLiteral("turned.tif"));
        RoutingHandOver handOver;
        ASSERT_TRUE(RecogniseDocument(p, &handOver));
        EXPECT_TRUE(handOver.text.contains(QStringLiteral("invoice number account")))
            << handOver.text.toStdString();
        EXPECT_EQ(TestPages::pixels(recogLoad(p, 1)), TestPages::pixels(upright.image));
        EXPECT_EQ(TestPages::pixels(recogLoad(p, 2)), TestPages::pixels(upright.image));
    }
    {
        // With RotateImage off the document stays as it came.
        route("RoutingType=1\r\nOCR_Engine=0");
        const QString p = document({turned.image}, QStringLiteral("kept.tif"));
        const QByteArray before = TempFolder::read(p);
        RoutingHandOver handOver;
        ASSERT_TRUE(RecogniseDocument(p, &handOver));
        EXPECT_FALSE(handOver.text.contains(QStringLiteral("invoice number account")));
        EXPECT_EQ(TempFolder::read(p), before);
    }
}

TEST_F(RoutingRecognitionTest, FolderRoutingHandsOnTheInputSubFolder)
{
    route("RoutingType=2");
    Startup().InputSubFolder = QStringLiteral("/Accounts/2026");
    const QString p = document({TestPages::textPage(800, 1000, 1)});
    RoutingHandOver handOver;
    ASSERT_TRUE(RecogniseDocument(p, &handOver));
    EXPECT_EQ(handOver.subFolder, QStringLiteral("/Accounts/2026"));
    EXPECT_EQ(handOver.target, p);
    EXPECT_EQ(handOver.text, QString());
}

TEST_F(RoutingRecognitionTest, AnUnknownRoutingTypeFailsAndDeletesNothing)
{
    route("RoutingType=4");
    const QString p = document({TestPages::textPage(800, 1000, 1)});
    const QByteArray before = TempFolder::read(p);
    EXPECT_FALSE(ProcessImage(p));
    EXPECT_EQ(TempFolder::read(p), before);
    EXPECT_TRUE(
        loggedLine(Debug_Code::Error, QStringLiteral("Routing_Code.ProcessImage: Process Image Failed: "
                                                     "unknown routing type 4")))
        << texts().join(u'\n').toStdString();
}

TEST_F(RoutingRecognitionTest, OnlyTheDocumentsOwnFilesAreRemovedAfterRouting)
{
    const QString p = work.write(QStringLiteral("doc.tif"), "P");
    const QString pPdf = work.write(QStringLiteral("doc.pdf"), "P pdf");
    const QString named = work.write(QStringLiteral("A_B.tif"), "target");
    const QString namedPdf = work.write(QStringLiteral("A_B.pdf"), "target pdf");
    QDir().mkpath(QFileInfo(CleanedCopyPath()).absolutePath());
    const QString c1 = CleanedCopyPath();
    const QString c2 = TurnedCopyPath();
    ASSERT_TRUE(QFileInfo(c1).absolutePath() == cacheFolder()) << c1.toStdString();
    for (const QString& copy : {c1, c2}) {
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("copy");
    }
    const QString elsewhere = targets.write(QStringLiteral("keep.tif"), "not ours");
    const QString elsewherePdf = targets.write(QStringLiteral("keep.pdf"), "not ours either");

    RemoveRoutedFiles(p, named);
    for (const QString& gone : {p, pPdf, named, namedPdf, c1, c2})
        EXPECT_FALSE(QFile::exists(gone)) << gone.toStdString();

    // A target outside the work folder is never deleted, nor its namesake.
    const QString p2 = work.write(QStringLiteral("doc2.tif"), "P");
    RemoveRoutedFiles(p2, elsewhere);
    EXPECT_FALSE(QFile::exists(p2));
    EXPECT_TRUE(QFile::exists(elsewhere));
    EXPECT_TRUE(QFile::exists(elsewherePdf));
    // Nor is one that leads out of it by "..".
    const QString p3 = work.write(QStringLiteral("doc3.tif"), "P");
    RemoveRoutedFiles(p3, work.path() + QStringLiteral("/") + QDir(work.path()).relativeFilePath(elsewhere));
    EXPECT_TRUE(QFile::exists(elsewhere));
}

TEST_F(RoutingRecognitionTest, OcrRoutingTakesTheSecondEngineUnlessARuleOutputsPdf)
{
    const struct
    {
        int engine;
        bool anyRuleOutputsPdf;
        bool secondEngineUsed;
    } cases[] = {
        {0, false, false},
        {1, false, true},
        {2, true, false}, // a PDF output needs the internal engine's words
    };
    const auto page = PageOcrTestPages::textPage(QStringLiteral("DejaVu Sans"), 12, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.engine);
        route("RoutingType=1\r\nOCR_Engine=" + QByteArray::number(c.engine));
        RoutingState().AnyRuleOutputsPdf = c.anyRuleOutputsPdf;
        OCR_Code::SecondEngine() = OCR_Code::SecondEngineGlobals();
        const QString p = document({page.image}, QStringLiteral("engine%1.tif").arg(c.engine));
        RoutingHandOver handOver;
        ASSERT_TRUE(RecogniseDocument(p, &handOver));
        EXPECT_TRUE(handOver.text.contains(QStringLiteral("invoice"))) << handOver.text.toStdString();
        EXPECT_EQ(OCR_Code::SecondEngine().OmniPageUseCount > 0, c.secondEngineUsed);
    }
    OCR_Code::SecondEngine() = OCR_Code::SecondEngineGlobals();
}

TEST_F(RoutingRecognitionTest, DarkenAndAFixedBorderCropReachTheRoutedPage)
{
    const PixImage page = TestPages::textPage(800, 1000, 1);
    const qint64 blackBefore = ImageOps::countColour(page, QColor(0, 0, 0));
    {
        route("RoutingType=2\r\nDarkenImage=True");
        const QString p = document({page});
        RoutingHandOver handOver;
        ASSERT_TRUE(RecogniseDocument(p, &handOver));
        const PixImage routed = recogLoad(p);
        EXPECT_GT(ImageOps::countColour(routed, QColor(0, 0, 0)), blackBefore);
        EXPECT_EQ(routed.bitsPerPixel(), 1);
    }
    {
        // n pixels off every edge, by the capture clean-up's one border rule.
        route("RoutingType=2\r\nCropBorder=True\r\nCropBorderPixels=10");
        const QString p = document({page}, QStringLiteral("cropped.tif"));
        RoutingHandOver handOver;
        ASSERT_TRUE(RecogniseDocument(p, &handOver));
        const PixImage routed = recogLoad(p);
        EXPECT_EQ(routed.width(), 780);
        EXPECT_EQ(routed.height(), 980);
    }
}
