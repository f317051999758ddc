// A barcode under a black-out is not read: it neither splits a batch nor names a document.
// A batch of three documents, each a Code 39 sheet (INV-0001, INV-0002, INV-0003) and a page
// of its own, opened with a black-out saved over one sheet's barcode, goes out by the two
// roads that separate by barcode: in the main window, the ready "Barcode Separation" job
// (barcode as file name, the barcode values written into the job's CSV file) imports it
// through its button and F4 profiles it; unattended, "velmora -ROUTE Desk" splits it at its
// barcode sheets and names each document after its barcode. The covered value is in no file
// name, no CSV line and no split, its sheet staying with the document before it; the same
// batch with nothing covered goes out as three documents named after their barcodes. Every
// page goes out once.

#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/imaging/ImageFiles.h"
#include "routing/admin/Route_Form.h"
#include "routing/engine/RoutingPickup.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "startup/FreshStartTest.h"
#include "startup/RoutingStartUpTest.h"
#include "support/BarcodeTestPages.h"
#include "support/BlackOutChecks.h"
#include "support/MsgBoxRecorder.h"
#include "support/StateWait.h"
#include "support/TempFolder.h"
#include "support/TestPages.h"
#include "support/TiffTestFiles.h"

#include <QDate>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

// Named apart: the start-up suites share unity batches.
namespace barcode_readers_as_seen {
namespace {

// Which sheet carries the black-out over its barcode (0: none, the control row).
struct Way
{
    const char* name;
    int coveredSheet;
};
const Way kWays[] = {{"NothingCovered", 0}, {"FirstSheetCovered", 1}, {"SecondSheetCovered", 2}};

const char* const kBarcodes[] = {"INV-0001", "INV-0002", "INV-0003"};

// The batch: sheet n is 1701 + n pixels wide, the page after it 1500 + 10 n; the black-out
// saved in the covered sheet's annotation tag over its whole barcode.
struct Batch
{
    QList<int> sheetWidths, pageWidths;
    QList<int> all() const
    {
        QList<int> widths;
        for (qsizetype i = 0; i < sheetWidths.size(); ++i)
            widths << sheetWidths[i] << pageWidths[i];
        return widths;
    }
};

Batch writeBatch(const QString& path, const QString& scratch, int coveredSheet)
{
    Batch batch;
    QFile::remove(path);
    for (int n = 0; n < 3; ++n) {
        const BarcodePlaced placed{barcodeSymbol(ZXing::BarcodeFormat::Code39, kBarcodes[n], 3), {200, 150}};
        const BarcodeSheet sheet = barcodeSheet({1701 + n, 2200}, {placed});
        const PixImage sheetPage = barcodeScannedPage(sheet.image, scratch);
        const PixImage ownPage = TestPages::textPage(1500 + 10 * n, 2000);
        batch.sheetWidths << sheetPage.width();
        batch.pageWidths << ownPage.width();
        for (const PixImage* page : {&sheetPage, &ownPage}) {
            ImageFiles::PageTags tags;
            if (page == &sheetPage && coveredSheet == n + 1)
                tags.insert(
                    AnnotationTag::kTiffTag,
                    BlackOutChecks::blackOutTag(barcodeWhere(sheet, placed).adjusted(-30, -30, 30, 30)));
            ImageFiles::SaveOptions options;
            options.compression = ImageFiles::TiffCompression::G4;
            options.append = QFile::exists(path);
            QString error;
            EXPECT_TRUE(ImageFiles::writePage(path, *page, tags, options, &error)) << error.toStdString();
        }
    }
    return batch;
}

// What the documents that went out carry: their pages' widths by file name.
QMap<QString, QList<int>> documentsIn(const QString& folder)
{
    QMap<QString, QList<int>> docs;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.tif")}, QDir::Files, QDir::Name))
        docs[name] = TiffTestFiles::pageWidths(QDir(folder).filePath(name));
    return docs;
}

// The documents the way must give, by name: a covered sheet stays with the document before
// it and names nothing; a first document whose sheet is covered has a name of its own that
// is none of the barcodes (the name is checked apart).
QMap<QString, QList<int>> expectedDocuments(const Batch& batch, int coveredSheet)
{
    QMap<QString, QList<int>> expected;
    QString previous;
    for (int n = 0; n < 3; ++n) {
        const QList<int> pages{batch.sheetWidths[n], batch.pageWidths[n]};
        if (coveredSheet == n + 1 && n > 0) {
            expected[previous] += pages;
            continue;
        }
        previous = QString::fromLatin1(kBarcodes[n]) + QStringLiteral(".tif");
        if (coveredSheet == n + 1) previous = QStringLiteral("?"); // named apart
        expected[previous] = pages;
    }
    return expected;
}

// Checks the documents that went out against the way: every page once, the covered barcode
// in no name, the others naming their documents.
void checkDocuments(const QMap<QString, QList<int>>& got, const Batch& batch, int coveredSheet)
{
    QMap<QString, QList<int>> expected = expectedDocuments(batch, coveredSheet);
    QMap<QString, QList<int>> named = got;
    if (expected.contains(QStringLiteral("?"))) {
        // The first document: its own name, not a barcode's, holding its sheet and page.
        const QList<int> pages = expected.take(QStringLiteral("?"));
        QString unnamed;
        for (auto it = named.cbegin(); it != named.cend(); ++it)
            if (it.value() == pages) unnamed = it.key();
        EXPECT_FALSE(unnamed.isEmpty()) << "no document of the first sheet and its page";
        named.remove(unnamed);
    }
    EXPECT_EQ(named, expected);
    QList<int> out;
    for (const QList<int>& pages : got)
        out += pages;
    QList<int> all = batch.all();
    std::sort(out.begin(), out.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(out, all) << "every page goes out once";
    if (coveredSheet > 0)
        for (const QString& name : got.keys())
            EXPECT_FALSE(name.contains(QString::fromLatin1(kBarcodes[coveredSheet - 1])))
                << name.toStdString();
}

// F4 in the main window: the ready "Barcode Separation" job with its barcode values written
// into the job's CSV file.
class WindowSeparationAsSeenTest : public FreshStartTest, public ::testing::WithParamInterface<Way>
{
protected:
    TempFolder picked;
};

TEST_P(WindowSeparationAsSeenTest, ACoveredBarcodeNeitherSplitsNorNamesNorGoesIntoTheCsv)
{
    const int covered = GetParam().coveredSheet;
    setShippedJobKey(QStringLiteral("Barcode Separation"), QStringLiteral("CreateBarcodeCSVOutput"),
                     QStringLiteral("True"));
    ASSERT_TRUE(start());
    Main_Form* main = Main_Form::instance();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->JobButtons_Frame->isVisibleTo(main); }, kStateWaitMs));
    const QString batchFile = picked.file(QStringLiteral("batch.tif"));
    const Batch batch = writeBatch(batchFile, picked.path(), covered);
    ASSERT_FALSE(HasFailure());

    // The job's button: the batch chosen in the file dialog, imported and shown.
    files = {batchFile};
    int button = -1;
    for (int i = 0; i < 14 && button < 0; ++i)
        if (main->Job_Button[i]->text().endsWith(QStringLiteral(".  Barcode Separation"))) button = i;
    ASSERT_GE(button, 0);
    QTest::mouseClick(main->Job_Button[button], Qt::LeftButton);
    ASSERT_TRUE(main->isDocumentLoaded()) << boxes.prompts().join(u'|').toStdString();
    JobSettings_Class& job = *RequireSettings().CurrentJob();
    ASSERT_EQ(job.name(), QStringLiteral("Barcode Separation"));
    ASSERT_TRUE(job.CreateBarcodeCSVOutput());

    // F4 until every document went out.
    const QString out = job.DefOutputDirectory();
    for (int presses = 0; presses < 4 && main->isDocumentLoaded(); ++presses) {
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        QTest::keyClick(main, Qt::Key_F4);
        // A batch whose first page shows no barcode has no first document: the operator is
        // told, and chooses its pages; nothing goes out, nothing is lost.
        if (covered == 1) break;
    }
    if (covered == 1) {
        EXPECT_EQ(boxes.prompts(), QStringList{QStringLiteral(
                                       "There are no pages selected for Profiling! Please select manually")});
        ASSERT_TRUE(main->isDocumentLoaded());
        EXPECT_EQ(TiffTestFiles::pageWidths(RequireUserSettings().TempFilePath(0)), batch.all());
        EXPECT_TRUE(documentsIn(out).isEmpty()) << documentsIn(out).keys().join(u'|').toStdString();
    } else {
        EXPECT_FALSE(main->isDocumentLoaded())
            << "every page went out; " << boxes.prompts().join(u'|').toStdString();
        checkDocuments(documentsIn(out), batch, covered);
    }

    // The job's CSV file: a line for each barcode read, none for the covered one.
    const QString csv =
        QString::fromUtf8(TempFolder::read(QDir(out).filePath(job.name() + QStringLiteral(".csv"))));
    for (int n = 0; n < 3; ++n) {
        const QString line = u'"' + QString::fromLatin1(kBarcodes[n]) + u'"';
        EXPECT_EQ(csv.contains(line), covered == 0 || (covered == 2 && n != 1))
            << kBarcodes[n] << " in the CSV file:\n"
            << csv.toStdString();
    }
    // Nor in the barcode index file the display writes for the next profiling.
    if (covered > 0) {
        const QString cached = QString::fromUtf8(TempFolder::read(
            QDir(RequireUserSettings().CachePath()).filePath(QStringLiteral("barcode_indexes.csv"))));
        EXPECT_FALSE(cached.contains(QString::fromLatin1(kBarcodes[covered - 1]))) << cached.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, WindowSeparationAsSeenTest, ::testing::ValuesIn(kWays),
                         [](const ::testing::TestParamInfo<Way>& info) {
                             return std::string(info.param.name);
                         });

// "velmora -ROUTE Desk": a route that splits its documents at their barcode sheets and names
// each after its barcode.
class RouteSeparationAsSeenTest : public RoutingStartUpTest, public ::testing::WithParamInterface<Way>
{
protected:
    int answerRouteWindow(Route_Form& route) override
    {
        if (whileUp) whileUp(route);
        return 0;
    }
    MsgBoxRecorder boxes{MsgBoxResult::OK};
    std::function<void(Route_Form&)> whileUp;
    TempFolder source, logs, targets, scratch;
};

TEST_P(RouteSeparationAsSeenTest, ACoveredBarcodeNeitherSplitsNorNames)
{
    const int covered = GetParam().coveredSheet;
    const QString target = targets.file(QStringLiteral("out"));
    const QString errors = logs.file(QStringLiteral("errors"));
    const auto quoted = [](const QString& path) { return "\"" + path.toUtf8() + "\""; };
    QByteArray cfg = shippedSettings();
    cfg += "\r\n[Routing]\r\nRoutingNames=\"_Default;Desk\"\r\n\r\n[Routing_Desk]\r\n"
           "RoutingType=0\r\nSeparatorType=2\r\nBarcodeType=\"CODE 39\"\r\nFixedPageCount=-1\r\n"
           "UseBarcodeAsFileName=True\r\nPollingInterval=1\r\nHaltOnError=False\r\nEnableAuditLog=True\r\n"
           "OutputDensityH=0\r\nOutputDensityV=0\r\nSourcePath=" +
           quoted(source.path()) + "\r\nAuditPath=" + quoted(logs.file(QStringLiteral("audit"))) +
           "\r\nErrorPath=" + quoted(errors) +
           "\r\nRoutingRules=\"UNMATCHED\"\r\n\r\n[Routing_Desk_UNMATCHED]\r\n" +
           "TargetPath=" + quoted(target) + "\r\n";
    shipSettings(cfg);

    // Into the source folder whole, as a scanner delivers a finished file.
    const Batch batch = writeBatch(scratch.file(QStringLiteral("batch.tif")), scratch.path(), covered);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(
        QFile::rename(scratch.file(QStringLiteral("batch.tif")), source.file(QStringLiteral("batch.tif"))));

    const int pages = int(batch.all().size());
    const auto pagesOut = [&] {
        int n = 0;
        for (const QList<int>& doc : documentsIn(target))
            n += int(doc.size());
        return n;
    };
    bool settled = false;
    QString status;
    whileUp = [&](Route_Form& w) {
        settled = routeUntil([&] {
            return QDir(source.path()).isEmpty() &&
                   QDir(Routing_Code::RouteWorkFolder()).isEmpty(QDir::Files) &&
                   w.txtJobStatusValue->text().startsWith(QStringLiteral("Waiting..")) &&
                   (pagesOut() >= pages || QDir(errors).exists());
        });
        status = w.txtJobStatusValue->text() + QStringLiteral("; ") + w.lblRouteCount->text();
    };
    int exitCode = -1;
    ASSERT_TRUE(Globals_Code::StartUp(QStringLiteral("-ROUTE Desk"), &exitCode, program.path()));
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    ASSERT_TRUE(settled) << status.toStdString();
    EXPECT_FALSE(QDir(errors).exists()) << "nothing failed: " << status.toStdString();
    checkDocuments(documentsIn(target), batch, covered);
}

INSTANTIATE_TEST_SUITE_P(Ways, RouteSeparationAsSeenTest, ::testing::ValuesIn(kWays),
                         [](const ::testing::TestParamInfo<Way>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace barcode_readers_as_seen
