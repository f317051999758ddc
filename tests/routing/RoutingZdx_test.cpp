// ZDX routes: the fields of the route's ZDX read from the document's zones, the values
// turned into the routing text, the output name beside the document and the sub-folder,
// values that would lead out of the folders refused or made safe, and zones placed on
// the page.
#include "routing/RouteTest.h"

#include "foundation/StartupGlobals.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/ImageOps.h"
#include "recognition/OCRGlobals.h"
#include "recognition/PageOcrTestPages.h"
#include "recognition/ZoneFormPages.h"
#include "routing/engine/RoutingJournal.h"
#include "routing/engine/RoutingPass.h"
#include "routing/engine/RoutingPickup.h"
#include "routing/engine/RoutingRecognition.h"
#include "routing/engine/RoutingZdx.h"
#include "settings/UserSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "settings/ZDX_TemplatePages.h"
#include "support/BarcodeTestPages.h"
#include "support/BlackOutChecks.h"
#include "support/TestPages.h"
#include "support/TiffTestFiles.h"

#include <ZXing/BarcodeFormat.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QPainter>

#include <vector>

using namespace Routing_Code;

namespace {

constexpr int kZdxRouteDpi = 300;

// The form every ZDX case reads: a printed number and a Code 128 barcode.
PixImage zdxRouteForm(const QString& number = QStringLiteral("INV 40213"))
{
    QImage canvas = TestPages::canvas(1200, 1200);
    {
        QPainter p(&canvas);
        p.setFont(ZoneFormPages::pixelFont(QStringLiteral("DejaVu Sans"), 12));
        p.setPen(Qt::black);
        p.drawText(100, 170, number);
        p.drawImage(QPoint(100, 300), barcodeSymbol(ZXing::BarcodeFormat::Code128, "VM2026", 3, 120));
    }
    return TestPages::page(canvas, 1, kZdxRouteDpi);
}

} // namespace

class RoutingZdxTest : public RouteTest
{
protected:
    void SetUp() override
    {
        RouteTest::SetUp();
        programFolder.write(QStringLiteral("ENGLISH.WDC"), "dictionary");
        zdxRoute("");
    }
    // The route reads the ZDX "_Default", which has a template of one page at 300 dpi and
    // no field yet.
    void zdxRoute(const QByteArray& keys, bool withTemplate = true)
    {
        useRoute("RoutingType=3\r\nOutputDensityH=0\r\nOutputDensityV=0\r\nROUTINGTemplateName=\"_Default\"" +
                 (keys.isEmpty() ? QByteArray() : "\r\n" + keys));
        root->setApplicationPath(programFolder.path());
        zdx = root->CurrentZDX();
        ASSERT_NE(zdx, nullptr);
        if (!withTemplate) return;
        zdx->setTemplatePath(QStringLiteral("_Default.tif"));
        ASSERT_TRUE(zdx->TemplatePages().AddNew(-1, -1));
        zdx->TemplatePages().item_index(0)->setHorizontalResolution(kZdxRouteDpi);
        zdx->TemplatePages().item_index(0)->setVerticalResolution(kZdxRouteDpi);
    }
    // A ZDX route whose one field names every output "Other"; its work folder, made.
    QString routeNamedOther()
    {
        zdxRoute("HaltOnError=False\r\nPollingInterval=1");
        ZDX_Field_Class& name = addField(QStringLiteral("Name"));
        name.setDefault(QStringLiteral("Other"));
        name.setPreviousValueField(-4);
        name.setUseFieldAsFilename(true);
        const QString workFolder = Routing_Code::RouteWorkFolder();
        QDir().mkpath(workFolder);
        return workFolder;
    }
    ZDX_Field_Class& addField(const QString& name)
    {
        EXPECT_TRUE(zdx->Fields().AddNew(zdx->Fields().Count(), -1));
        ZDX_Field_Class& f = *zdx->Fields().item_index(zdx->Fields().Count() - 1);
        f.setName(name);
        f.setOCRConfidenceThreshold(0);
        return f;
    }
    // Two fields over the form: the printed number, read into the routing text, and the
    // barcode, which names the output.
    void readInvoiceAndCode()
    {
        ZDX_Field_Class& invoice = addField(QStringLiteral("Invoice"));
        setZone(invoice, QRect(QPoint(80, 80), QPoint(700, 200)));
        invoice.setUseZoneAsOCRZone(true);
        invoice.setUseFieldAsRoutingText(true);
        ZDX_Field_Class& code = addField(QStringLiteral("Code"));
        setZone(code, QRect(QPoint(60, 260), QPoint(800, 460)));
        code.setUseZoneAsBCRZone(true);
        code.setUseFieldAsFilename(true);
    }
    static void setZone(ZDX_Field_Class& f, QRect zone)
    {
        f.setZoneLeft(zone.left());
        f.setZoneTop(zone.top());
        f.setZoneRight(zone.right());
        f.setZoneBottom(zone.bottom());
        f.setZonePageNumber(1);
    }
    QString document(const QString& number = QStringLiteral("INV 40213"))
    {
        const QString path = work.file(QStringLiteral("form.tif"));
        QFile::remove(path);
        EXPECT_TRUE(PageOcrTestPages::writeTiff(path, {zdxRouteForm(number)}));
        return path;
    }

    TempFolder programFolder;
    TempFolder work;
    ZDX_Class* zdx = nullptr;
};

TEST_F(RoutingZdxTest, BarcodeAndOcrZonesGiveTheRoutingTextAndTheOutputName)
{
    readInvoiceAndCode();

    const QString p = document();
    RoutingHandOver handOver;
    ASSERT_TRUE(RecogniseDocument(p, &handOver)) << texts().join(u'\n').toStdString();
    EXPECT_EQ(handOver.text, QStringLiteral("INV 40213"));
    EXPECT_EQ(Recognition().OCRText, QStringLiteral("INV 40213"));
    EXPECT_EQ(handOver.target, work.file(QStringLiteral("VM2026.tif")));
    EXPECT_EQ(handOver.subFolder, QString());
    // The monitor's index rows: one per field, showing the values read.
    ASSERT_EQ(monitor.rows.size(), 2);
    EXPECT_EQ(monitor.rows[0].text, QStringLiteral("INV 40213"));
    EXPECT_EQ(monitor.rows[1].text, QStringLiteral("VM2026"));
    EXPECT_TRUE(monitor.rows[0].visible);
    EXPECT_TRUE(monitor.rows[1].labelSet);
}

// Zones the operator covered with a black-out read nothing: neither the printed number nor
// the barcode under it reaches the routing text or the output's name. A black-out elsewhere
// leaves both to be read.
TEST_F(RoutingZdxTest, ZonesUnderABlackOutReadNothing)
{
    readInvoiceAndCode();
    const struct
    {
        const char* name;
        QRect blackOut;
        QString text, target;
    } cases[] = {
        {"over both zones", QRect(60, 60, 800, 420), QString(), QStringLiteral("form.tif")},
        {"elsewhere on the page", QRect(60, 900, 800, 200), QStringLiteral("INV 40213"),
         QStringLiteral("VM2026.tif")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = work.file(QStringLiteral("form.tif"));
        ASSERT_TRUE(BlackOutChecks::writeCoveredPage(p, zdxRouteForm(), c.blackOut));
        RoutingHandOver handOver;
        ASSERT_TRUE(RecogniseDocument(p, &handOver)) << texts().join(u'\n').toStdString();
        EXPECT_EQ(handOver.text, c.text);
        EXPECT_EQ(handOver.target, work.file(c.target));
    }
}

// A route that turns upside-down documents judges the turn on the page as the operator sees
// it: an upright letter with a block of upside-down words under a black-out stays as it
// came; the same letter with that block in sight reads better turned, and is turned.
TEST_F(RoutingZdxTest, TheTurnIsJudgedOnThePageAsItIsSeen)
{
    zdxRoute("RotateImage=True");
    ZDX_Field_Class& invoice = addField(QStringLiteral("Invoice"));
    setZone(invoice, QRect(QPoint(80, 80), QPoint(1400, 200)));
    invoice.setUseZoneAsOCRZone(true);
    QImage canvas = TestPages::canvas(1700, 2200);
    QRect block;
    {
        QPainter p(&canvas);
        p.setFont(ZoneFormPages::pixelFont(QStringLiteral("DejaVu Sans"), 12));
        p.setPen(Qt::black);
        p.drawText(100, 170, QStringLiteral("invoice number account payment"));
        // The block printed upside down: its lines turned about the block's centre.
        block = QRect(80, 600, 1500, 1400);
        p.translate(block.center());
        p.rotate(180);
        p.translate(-block.center());
        const QStringList words = PageOcrTestPages::pageOcrWords();
        for (int l = 0; l < 12; ++l)
            p.drawText(block.left() + 40, block.top() + 100 + l * 105,
                       QStringList(words.mid((l * 5) % (words.size() - 5), 5)).join(u' '));
    }
    const PixImage page = TestPages::page(canvas, 1, kZdxRouteDpi);
    const struct
    {
        const char* name;
        bool covered, turned;
    } cases[] = {{"the block under a black-out", true, false}, {"the block in sight", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = work.file(QStringLiteral("letter.tif"));
        QFile::remove(p);
        if (c.covered)
            ASSERT_TRUE(BlackOutChecks::writeCoveredPage(p, page, block));
        else
            ASSERT_TRUE(PageOcrTestPages::writeTiff(p, {page}));
        RoutingHandOver handOver;
        ASSERT_TRUE(RecogniseDocument(p, &handOver)) << texts().join(u'\n').toStdString();
        ImageControl control;
        ASSERT_TRUE(control.load(p, 1));
        const QImage upright = TestPages::pixels(page);
        const QImage upsideDown = upright.transformed(QTransform().rotate(180));
        const QImage routed = TestPages::pixels(control.copyImage());
        EXPECT_TRUE(routed == (c.turned ? upsideDown : upright))
            << (routed == (c.turned ? upright : upsideDown) ? "turned the other way" : "changed");
    }
}

// A capital O printed among digits reads as a nought the reading doubts: a number field
// says it is the nought and routes by it; a field of any characters cannot say which, and
// a route taken on a guess is a document misfiled, so it is routed as unread.
TEST_F(RoutingZdxTest, ALookAlikeTheFieldDoesNotDecideRoutesNowhere)
{
    const struct
    {
        const char* what;
        bool numeric;
        const char* text;
    } cases[] = {
        {"a number field", true, "40213"},
        {"a field of any characters", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zdxRoute("");
        ZDX_Field_Class& number = addField(QStringLiteral("Number"));
        setZone(number, QRect(QPoint(80, 80), QPoint(700, 200)));
        number.setUseZoneAsOCRZone(true);
        number.setUseFieldAsRoutingText(true);
        number.setOCRConfidenceThreshold(50);
        number.setIsNumeric(c.numeric);
        number.setFormat(c.numeric ? QStringLiteral("999") : QStringLiteral("All"));
        const QString p = document(QStringLiteral("4O213"));
        RoutingHandOver handOver;
        ASSERT_TRUE(RecogniseDocument(p, &handOver)) << texts().join(u'\n').toStdString();
        EXPECT_EQ(handOver.text, QString::fromLatin1(c.text))
            << "read: " << Recognition().OCRText.toStdString();
    }
}

TEST_F(RoutingZdxTest, ABarcodeLocatedAnywhereIsReadOverTheWholePage)
{
    const struct
    {
        bool anywhere;
        const char* text;
    } cases[] = {
        {true, "VM2026"},
        {false, ""}, // no barcode in the zone: routed at once with no text, name or sub-folder
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.anywhere);
        zdxRoute("");
        ZDX_Field_Class& code = addField(QStringLiteral("Code"));
        setZone(code, QRect(QPoint(900, 900), QPoint(1000, 1000))); // an empty corner of the form
        code.setUseZoneAsBCRZone(true);
        code.setBarcodeLocatedAnywhere(c.anywhere);
        code.setUseFieldAsRoutingText(true);
        code.setUseFieldAsFilename(true);
        const QString p = document();
        RoutingHandOver handOver;
        ASSERT_TRUE(RecogniseDocument(p, &handOver));
        EXPECT_EQ(handOver.text, QString::fromLatin1(c.text));
        EXPECT_EQ(handOver.target, c.anywhere ? work.file(QStringLiteral("VM2026.tif")) : p);
        EXPECT_EQ(handOver.subFolder, QString());
    }
}

// Fields that take their value from their own list text (PreviousValueField -4), each with
// what it is used for.
struct ZdxDerivedField
{
    const char* value;
    bool fileName = false;
    bool subFolder = false;
    bool routingText = false;
    bool numeric = false;
    const char* range = "";
    int32_t extractItem = -4;
    const char* delimiter = "\\";
};
struct ZdxDerivedCase
{
    const char* what;
    std::vector<ZdxDerivedField> fields;
    bool routed;
    const char* fileName; // "" for the document itself
    const char* subFolder;
    const char* text;
};

TEST_F(RoutingZdxTest, DerivedValuesNameTheFileAndTheSubFolder)
{
    const ZdxDerivedCase cases[] = {
        {"two name fields", {{"A", true}, {"B", true}}, true, "A_B.tif", "", ""},
        {"a value in a range",
         {{"150", false, true, false, true, "100-199;200-299;"}},
         true,
         "",
         "\\100-199",
         ""},
        {"a value in no range",
         {{"350", false, true, false, true, "100-199;200-299;"}},
         true,
         "",
         "\\350",
         ""},
        {"two sub-folder fields",
         {{"Sales", false, true}, {"2026", false, true}},
         true,
         "",
         "\\Sales\\2026",
         ""},
        {"own text left of the third delimiter",
         {{"A-B-C-D", false, false, true, false, "", -3, "-"}},
         true,
         "",
         "",
         "A-B-C"},
        {"own text right of the last delimiter",
         {{"A-B-C-D", false, false, true, false, "", -4, "-"}},
         true,
         "",
         "",
         "D"},
        // Values that would lead out of the folders: made safe while something is left of
        // them, refused when nothing is.
        {"a name with a separator", {{"a/b", true}}, true, "ab.tif", "", ""},
        {"a name of dots", {{"..", true}}, false, "", "", ""},
        {"a sub-folder with separators", {{"../a/b", false, true}}, true, "", "\\..ab", ""},
        {"a sub-folder of dots", {{"..", false, true}}, false, "", "", ""},
        {"a sub-folder of a separator", {{"/", false, true}}, false, "", "", ""},
    };
    for (const ZdxDerivedCase& c : cases) {
        SCOPED_TRACE(c.what);
        zdxRoute("");
        for (const ZdxDerivedField& d : c.fields) {
            ZDX_Field_Class& f = addField(QStringLiteral("F%1").arg(zdx->Fields().Count() + 1));
            f.setDefault(QString::fromUtf8(d.value));
            f.setPreviousValueField(-4);
            f.setExtractItem(d.extractItem);
            f.setSplitDelimiter(QString::fromUtf8(d.delimiter));
            f.setUseFieldAsFilename(d.fileName);
            f.setUseFieldAsSubdirectoryName(d.subFolder);
            f.setUseFieldAsRoutingText(d.routingText);
            f.setIsNumeric(d.numeric);
            f.setSubDirectoryRange(QString::fromUtf8(d.range));
        }
        clearLog();
        const QString p = document();
        RoutingHandOver handOver;
        const bool routed = RecogniseDocument(p, &handOver);
        EXPECT_EQ(routed, c.routed);
        EXPECT_TRUE(QFile::exists(p));
        if (!c.routed) {
            EXPECT_TRUE(texts().join(u'\n').contains(QStringLiteral("cannot be used as")))
                << texts().join(u'\n').toStdString();
            continue;
        }
        EXPECT_EQ(handOver.target, *c.fileName ? work.file(QString::fromUtf8(c.fileName)) : p);
        EXPECT_EQ(handOver.subFolder, QString::fromUtf8(c.subFolder));
        EXPECT_EQ(handOver.text, QString::fromUtf8(c.text));
    }
}

TEST_F(RoutingZdxTest, AZdxWithoutTemplateFailsTheDocument)
{
    zdxRoute("", false);
    zdx->setTemplatePath(QString());
    addField(QStringLiteral("Code")).setUseZoneAsBCRZone(true);
    const QString p = document();
    RoutingHandOver handOver;
    EXPECT_FALSE(RecogniseDocument(p, &handOver));
    EXPECT_TRUE(loggedLine(
        Debug_Code::Error,
        QStringLiteral("Routing_Code.ProcessImage: Process Image Failed: The selected ZDX type does "
                       "not have a template assigned to it!")))
        << texts().join(u'\n').toStdString();
    EXPECT_TRUE(QFile::exists(p));
}

TEST_F(RoutingZdxTest, ZonesArePlacedOnThePage)
{
    // A 200 dpi page of 1700 x 2200 pixels and a template page of the same resolution.
    const QString page = work.file(QStringLiteral("page.tif"));
    PixImage blank = PixImage::blank(1700, 2200, 1, Qt::white);
    blank.setResolution(200, 200);
    ASSERT_TRUE(PageOcrTestPages::writeTiff(page, {blank}));
    const struct
    {
        const char* what;
        QRect zone;
        bool corner;
        int templateDpi;
        ZoneEdges placed;
    } cases[] = {
        {"near the top left", QRect(QPoint(20, 20), QPoint(320, 120)), true, 200, {1, 1, 301, 102}},
        {"near the bottom right",
         QRect(QPoint(1300, 1900), QPoint(1600, 2000)),
         true,
         200,
         {1399, 2099, 1699, 2199}},
        {"not anchored", QRect(QPoint(20, 20), QPoint(320, 120)), false, 200, {20, 20, 320, 120}},
        {"a 300 dpi template", QRect(QPoint(30, 60), QPoint(330, 360)), false, 300, {20, 40, 220, 240}},
        {"beyond the page",
         QRect(QPoint(1500, 2000), QPoint(1900, 2400)),
         false,
         200,
         {1500, 2000, 1699, 2199}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zdxRoute("");
        zdx->TemplatePages().item_index(0)->setHorizontalResolution(c.templateDpi);
        zdx->TemplatePages().item_index(0)->setVerticalResolution(c.templateDpi);
        ZDX_Field_Class& f = addField(QStringLiteral("Zone"));
        setZone(f, c.zone);
        f.setZoneLocatedRelativeToCorner(c.corner);
        ImageControl control;
        ASSERT_TRUE(control.load(page, 1));
        Recognition().ActiveZonePage = 1;
        const ZoneEdges placed = CalculateActualZoneRect(
            page, control, 0, {c.zone.left(), c.zone.top(), c.zone.right(), c.zone.bottom()});
        EXPECT_EQ(placed, c.placed) << placed.Left << "," << placed.Top << "," << placed.Right << ","
                                    << placed.Bottom;
    }
}

TEST_F(RoutingZdxTest, ValueSourcesOfDerivedFields)
{
    const struct
    {
        int32_t source, item;
        const char* delimiter;
        const char* value;
    } cases[] = {
        {1, 0, "\\", "first"},                    // the text of field 1
        {-1, 0, "\\", "scan0001"},                // the input file's base name
        {-2, -3, "\\", "Accounts\\scan0001.tif"}, // sub-folder and file name
        {-2, -2, "\\", "Accounts"},               // the sub-folder
        {-2, -1, "\\", "scan0001.tif"},           // the file name
        {-2, 2, "\\", "scan0001.tif"},            // item 2 of the two
        {-2, 3, "\\", ""},                        // fewer items
        {-3, -3, "\\", "C:\\In\\scan0001.pdf"},   // the opened file
        {-3, -2, "\\", "C:\\In"},                 // its folder
        {-3, 2, "\\", "In"},                      // item 2 of the opened file's path
        {-4, 1, "\\", "C:"},                      // item 1 of the opened file's path
        {-2, -3, "", "own"},                      // no delimiter: unchanged
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source << " / " << c.item);
        zdxRoute("");
        Startup().InputFileBaseName = QStringLiteral("scan0001");
        Startup().InputFileName = QStringLiteral("scan0001.tif");
        Startup().InputSubFolder = QStringLiteral("Accounts");
        Startup().OpenedFilePath = QStringLiteral("C:\\In\\scan0001.pdf");
        addField(QStringLiteral("First")).setDefault(QStringLiteral("first"));
        ZDX_Field_Class& f = addField(QStringLiteral("Derived"));
        f.setDefault(QStringLiteral("own"));
        f.setPreviousValueField(c.source);
        f.setExtractItem(c.item);
        f.setSplitDelimiter(QString::fromLatin1(c.delimiter));
        f.setUseFieldAsRoutingText(true);
        const QString p = document();
        RoutingHandOver handOver;
        ASSERT_TRUE(RecogniseDocument(p, &handOver));
        EXPECT_EQ(handOver.text, QString::fromLatin1(c.value));
        EXPECT_EQ(monitor.rows.value(1).text, QString::fromLatin1(c.value));
    }
    Startup().InputFileBaseName.clear();
    Startup().InputFileName.clear();
    Startup().InputSubFolder.clear();
    Startup().OpenedFilePath.clear();
}

// The files of a folder tree, hidden ones too, as (relative path, bytes).
QMap<QString, QByteArray> treeFiles(const QString& root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(root).relativeFilePath(path), TempFolder::read(path));
    }
    return files;
}

// Puts a folder tree back as it was.
void restoreTree(const QString& root, const QMap<QString, QByteArray>& files)
{
    QDir(root).removeRecursively();
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QString path = QDir(root).filePath(it.key());
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(it.value());
    }
}

// A routing run ended (as by a kill) once the copy of a document whose name field names its
// output was made, and run again: the output name chosen the first time is taken again, so
// the document arrives once, under its field's name, and nothing is left in the work folder.
TEST_F(RoutingZdxTest, ARunTakenUpAgainUsesTheOutputNameItChoseBefore)
{
    const QString workFolder = routeNamedOther();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(PageOcrTestPages::writeTiff(QDir(workFolder).filePath(QStringLiteral("form.tif")),
                                            {zdxRouteForm(), zdxRouteForm()}));
    // The folders as a kill just after the copy was made leaves them.
    QMap<QString, QByteArray> work, routed;
    Routing_Code::SetOutputStepHook([&](const QString& step) {
        if (step != QLatin1String("copy made") || !work.isEmpty()) return;
        work = treeFiles(workFolder);
        routed = treeFiles(unmatchedFolder());
    });
    RoutingState().RoutingActive = true;
    Routing_Code::RunRouting();
    Routing_Code::SetOutputStepHook({});
    ASSERT_FALSE(work.isEmpty());
    ASSERT_EQ(routed.keys(), QStringList{QStringLiteral("Other.tif")});

    restoreTree(workFolder, work);
    restoreTree(unmatchedFolder(), routed);
    RoutingState().RoutingActive = true;
    Routing_Code::RunRouting();

    const QDir out(unmatchedFolder());
    EXPECT_EQ(out.entryList(QDir::Files, QDir::Name), QStringList{QStringLiteral("Other.tif")});
    EXPECT_EQ(TiffTestFiles::pageWidths(out.filePath(QStringLiteral("Other.tif"))).size(), 2);
    EXPECT_TRUE(QDir(workFolder).entryList(QDir::Files).isEmpty())
        << QDir(workFolder).entryList(QDir::Files).join(u' ').toStdString();
}

// A routing pass over two documents waiting in the work folder: the first one's name field
// gives the name of the second. The output takes a free name beside it and both documents
// arrive with their own pages; nothing waiting is replaced.
TEST_F(RoutingZdxTest, AnOutputNameOfAnotherWaitingDocumentIsNeverReplaced)
{
    const QString workFolder = routeNamedOther();
    if (HasFatalFailure()) return;
    const QString first = QDir(workFolder).filePath(QStringLiteral("form.tif"));
    const QString other = QDir(workFolder).filePath(QStringLiteral("Other.tif"));
    ASSERT_TRUE(PageOcrTestPages::writeTiff(first, {zdxRouteForm(), zdxRouteForm(), zdxRouteForm()}));
    ASSERT_TRUE(PageOcrTestPages::writeTiff(other, {zdxRouteForm(), zdxRouteForm()}));
    // The three-page document waits longest and is taken first.
    QFile older(first);
    ASSERT_TRUE(older.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        older.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    older.close();

    RoutingState().RoutingActive = true;
    Routing_Code::RunRouting();

    const QDir out(unmatchedFolder());
    const QStringList routed = out.entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(routed, (QStringList{"Other (2).tif", "Other.tif"}));
    EXPECT_EQ(TiffTestFiles::pageWidths(out.filePath(routed[0])).size(), 3);
    EXPECT_EQ(TiffTestFiles::pageWidths(out.filePath(routed[1])).size(), 2);
    EXPECT_EQ(RoutingState().RoutedCount, 2);
    EXPECT_TRUE(QDir(workFolder).entryList(QDir::Files).isEmpty());
}

// A ZDX route that carries the index file: another document's index file of the copy's name
// in the target folder is never replaced. The copy takes the first version name whose image
// and index file names are both free, and its index file names it; versions whose image
// name alone is free are passed over.
TEST_F(RoutingZdxTest, TheCopysIndexFileNeverReplacesAnotherDocumentsIndexFile)
{
    zdxRoute("HaltOnError=False\r\nPollingInterval=1\r\nRouteZDXIndexFile=True");
    if (HasFatalFailure()) return;
    addField(QStringLiteral("Invoice")).setDefault(QStringLiteral("INV"));
    ASSERT_TRUE(PageOcrTestPages::writeTiff(source.file(QStringLiteral("form.tif")), {zdxRouteForm()}));
    source.write(QStringLiteral("form.txt"), "form.tif,K1");
    const QDir target(unmatchedFolder());
    // Another document's index file of the copy's name, and of its first version's name.
    targets.write(QStringLiteral("unmatched/form.txt"), "other.tif,THEIRS");
    targets.write(QStringLiteral("unmatched/form_1.txt"), "another.tif,THEIRS TOO");

    RoutingState().RoutingActive = true;
    Routing_Code::RunRouting();

    EXPECT_EQ(target.entryList({QStringLiteral("*.tif")}, QDir::Files, QDir::Name),
              QStringList{"form_2.tif"});
    EXPECT_EQ(TempFolder::read(target.filePath(QStringLiteral("form.txt"))), QByteArray("other.tif,THEIRS"));
    EXPECT_EQ(TempFolder::read(target.filePath(QStringLiteral("form_1.txt"))),
              QByteArray("another.tif,THEIRS TOO"));
    EXPECT_TRUE(TempFolder::read(target.filePath(QStringLiteral("form_2.txt"))).startsWith("form_2.tif,K1"))
        << TempFolder::read(target.filePath(QStringLiteral("form_2.txt"))).toStdString();
    EXPECT_EQ(RoutingState().RoutedCount, 1);
    EXPECT_TRUE(QDir(source.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(Routing_Code::RouteWorkFolder()).entryList(QDir::Files).isEmpty())
        << QDir(Routing_Code::RouteWorkFolder()).entryList(QDir::Files).join(u' ').toStdString();
    EXPECT_TRUE(QDir(errors.path()).entryList(QDir::Files).isEmpty());
}
