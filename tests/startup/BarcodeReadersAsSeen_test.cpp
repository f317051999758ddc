// A barcode under a black-out is not read: it neither splits a batch nor names a document.
// A batch of three documents, each a Code 39 sheet (INV-0001, INV-0002, INV-0003) and a page
// of its own, opened with a black-out saved over one sheet's barcode, goes out by the two
// roads that separate by barcode: in the main window, the ready "Barcode Separation" job
// (barcode as file name, the barcode values written into the job's CSV file) imports it
// through its button and F4 profiles it; unattended, "velmora -ROUTE Desk" splits it at its
// barcode sheets and names each document after its barcode. The covered value is in no file
// name, no CSV line and no split, its sheet staying with the document before it; the same
// batch with nothing covered goes out as three documents named after their barcodes. In the
// window the same holds for a black-out drawn, moved or deleted after the batch was shown:
// F4 goes by the pages as they are seen when it is pressed. Every page goes out once.

#include "capture/Pages_Code.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormAnnotationMenus.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/annotate/AnnotationView.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PageView.h"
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
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <ostream>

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

// The main window's road: the ready "Barcode Separation" job, with its barcode values written
// into the job's CSV file, imports the batch through its button; F4 profiles it.
class WindowSeparationTest : public FreshStartTest
{
protected:
    // The batch written with its black-out over the covered sheet's barcode (0: none), chosen
    // in the file dialog of the job's button, imported and shown.
    void openBatch(int covered)
    {
        setShippedJobKey(QStringLiteral("Barcode Separation"), QStringLiteral("CreateBarcodeCSVOutput"),
                         QStringLiteral("True"));
        ASSERT_TRUE(start());
        main = Main_Form::instance();
        ASSERT_NE(main, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return main->JobButtons_Frame->isVisibleTo(main); }, kStateWaitMs));
        const QString batchFile = picked.file(QStringLiteral("batch.tif"));
        batch = writeBatch(batchFile, picked.path(), covered);
        ASSERT_FALSE(HasFailure());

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
    }

    // F4 until every document went out, then what went out against the covered sheet: the
    // documents and their names, the job's CSV file and the barcode index file the split
    // writes for the next profiling.
    void profileAndCheck(int covered)
    {
        JobSettings_Class& job = *RequireSettings().CurrentJob();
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
            EXPECT_EQ(boxes.prompts(),
                      QStringList{QStringLiteral(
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
            EXPECT_FALSE(cached.contains(QString::fromLatin1(kBarcodes[covered - 1])))
                << cached.toStdString();
        }
    }

    TempFolder picked;
    Main_Form* main = nullptr;
    Batch batch;
};

// F4 in the main window: the ready "Barcode Separation" job with its barcode values written
// into the job's CSV file.
class WindowSeparationAsSeenTest : public WindowSeparationTest, public ::testing::WithParamInterface<Way>
{
};

TEST_P(WindowSeparationAsSeenTest, ACoveredBarcodeNeitherSplitsNorNamesNorGoesIntoTheCsv)
{
    const int covered = GetParam().coveredSheet;
    ASSERT_NO_FATAL_FAILURE(openBatch(covered));
    ASSERT_NO_FATAL_FAILURE(profileAndCheck(covered));
}

INSTANTIATE_TEST_SUITE_P(Ways, WindowSeparationAsSeenTest, ::testing::ValuesIn(kWays),
                         [](const ::testing::TestParamInfo<Way>& info) {
                             return std::string(info.param.name);
                         });

// A mark changed after the batch was shown and split, before F4: the split goes by the
// pages as they are seen when F4 is pressed. Marks are drawn with the mouse on the page
// view (sheet 2 added to the document with a Ctrl+click on its thumbnail, as annotations
// go only on the document's pages), a saved black-out deleted with the Delete key.
enum class Change {
    Nothing,
    BlackOutOverSheet1,
    BlackOutOverSheet2,
    SavedBlackOutDeleted,
    SavedBlackOutMovedOff,
    HighlightOverSheet1,
};
struct MarkChange
{
    const char* name;
    int savedOver; // the sheet whose barcode a saved black-out covers when shown (0: none)
    Change change;
    int coveredAtF4; // the sheet whose barcode is covered when F4 is pressed (0: none)
};
void PrintTo(const MarkChange& change, std::ostream* os)
{
    *os << change.name;
}
const MarkChange kMarkChanges[] = {
    {"NothingChanged", 0, Change::Nothing, 0},
    {"BlackOutDrawnOverSheet1", 0, Change::BlackOutOverSheet1, 1},
    {"BlackOutDrawnOverSheet2", 0, Change::BlackOutOverSheet2, 2},
    {"SavedBlackOutDeleted", 1, Change::SavedBlackOutDeleted, 0},
    {"SavedBlackOutMovedOffTheBarcode", 1, Change::SavedBlackOutMovedOff, 0},
    // A highlight hides nothing: the control.
    {"HighlightDrawnOverSheet1", 0, Change::HighlightOverSheet1, 0},
};

class WindowSeparationAfterMarksTest : public WindowSeparationTest,
                                       public ::testing::WithParamInterface<MarkChange>
{
protected:
    QPoint inWindow(const QPointF& pagePos) const
    {
        return main->picImage->viewport()->mapTo(main, main->notNotate->fromPage(pagePos));
    }
    void drag(const QRect& area) const
    {
        QWindow* window = main->windowHandle();
        QTest::mousePress(window, Qt::LeftButton, {}, inWindow(area.topLeft()));
        QTest::mouseMove(window, inWindow(area.center()));
        QTest::mouseMove(window, inWindow(area.bottomRight()));
        QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(area.bottomRight()));
    }
    // A Ctrl+click on a thumbnail, as the strip's own events.
    void ctrlClickThumbnail(int box) const
    {
        QWidget* target = main->picThumb[box]->viewport();
        const QPointF at(5, 5);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                              Qt::ControlModifier);
            QCoreApplication::sendEvent(target, &event);
        }
    }
    int marksInView() const
    {
        int n = 0;
        const AnnotationModel& model = main->notNotate->model();
        for (int32_t id : model.layerIds())
            n += int(model.layer(id)->items().size());
        return n;
    }
};

TEST_P(WindowSeparationAfterMarksTest, TheSplitGoesByTheMarksAsTheyAreWhenF4IsPressed)
{
    const MarkChange& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(openBatch(row.savedOver));
    // The window on screen with the whole page in view.
    main->resize(1200, 900);
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    main->mnuZoomPercentage_Click(8);
    QCoreApplication::processEvents();
    // The page to mark made one of the document's (a mark goes only on those) and shown:
    // sheet 2 is page 3; sheet 1 under a saved black-out started no document.
    if (row.change == Change::BlackOutOverSheet2 || row.savedOver == 1) {
        const int32_t page = row.change == Change::BlackOutOverSheet2 ? 3 : 1;
        ctrlClickThumbnail(page - 1);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return main->doc.mnViewedPage == page &&
                       Pages_Code::SelectedPages().HasKey(QString::number(page));
            },
            kStateWaitMs));
    }
    // The palette opened with "Tools".
    QAction* tools = main->menus->button(QStringLiteral("Tools"));
    ASSERT_TRUE(tools && tools->isVisible() && tools->isEnabled());
    tools->trigger();
    ASSERT_TRUE(main->paletteButton(QStringLiteral("Select"))->isEnabled());

    const BarcodePlaced placed{barcodeSymbol(ZXing::BarcodeFormat::Code39, kBarcodes[0], 3), {200, 150}};
    const QRect overBarcode =
        barcodeWhere(barcodeSheet({1701, 2200}, {placed}), placed).adjusted(-30, -30, 30, 30);
    const int before = marksInView();
    switch (row.change) {
    case Change::Nothing:
        break;
    case Change::BlackOutOverSheet1:
    case Change::BlackOutOverSheet2:
        // The rectangle's "Black Out" preset, dragged over the barcode.
        main->annotationMenus->mnuRectangleCustomised.value(0)->trigger();
        ASSERT_EQ(main->notNotate->tool(), AnnotationTools::kRectangle);
        drag(overBarcode);
        ASSERT_EQ(marksInView(), before + 1);
        break;
    case Change::HighlightOverSheet1:
        main->paletteButton(QStringLiteral("Highlight"))->trigger();
        drag(QRect(overBarcode.left(), overBarcode.center().y(), overBarcode.width(), 1));
        ASSERT_EQ(marksInView(), before + 1);
        break;
    case Change::SavedBlackOutDeleted:
        // Picked with the "Select" tool, then the Delete key.
        ASSERT_EQ(before, 1);
        main->paletteButton(QStringLiteral("Select"))->trigger();
        QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {}, inWindow(overBarcode.center()));
        QTest::keyClick(main->notNotate, Qt::Key_Delete);
        ASSERT_EQ(marksInView(), 0);
        break;
    case Change::SavedBlackOutMovedOff: {
        // Dragged with the "Select" tool well below the barcode.
        ASSERT_EQ(before, 1);
        main->paletteButton(QStringLiteral("Select"))->trigger();
        const QPoint from = overBarcode.center();
        drag(QRect(from, from + QPoint(0, 900)));
        const AnnotationModel& model = main->notNotate->model();
        const QList<Annotation> items = model.layer(model.layerIds().first())->items();
        ASSERT_EQ(items.size(), 1);
        ASSERT_FALSE(items.first().bounds().intersects(overBarcode));
        break;
    }
    }
    ASSERT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(profileAndCheck(row.coveredAtF4));
}

INSTANTIATE_TEST_SUITE_P(Changes, WindowSeparationAfterMarksTest, ::testing::ValuesIn(kMarkChanges),
                         [](const ::testing::TestParamInfo<MarkChange>& info) {
                             return std::string(info.param.name);
                         });

// "velmora -ROUTE Desk": a route that splits its documents at their barcode sheets and names
// each after its barcode.
class RouteSeparationAsSeenTest : public RoutingStartUpTest, public ::testing::WithParamInterface<Way>
{
protected:
    MsgBoxRecorder boxes{MsgBoxResult::OK};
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
    SettledRun run;
    ASSERT_NO_FATAL_FAILURE(routeDeskUntilSettled(
        source.path(),
        [&](Route_Form&) {
            // Nor any folder left in the inbox.
            return QDir(source.path()).isEmpty() && (pagesOut() >= pages || QDir(errors).exists());
        },
        run));
    const QString status = run.status + QStringLiteral("; ") + run.count;
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    ASSERT_TRUE(run.settled) << status.toStdString();
    EXPECT_FALSE(QDir(errors).exists()) << "nothing failed: " << status.toStdString();
    checkDocuments(documentsIn(target), batch, covered);
}

INSTANTIATE_TEST_SUITE_P(Ways, RouteSeparationAsSeenTest, ::testing::ValuesIn(kWays),
                         [](const ::testing::TestParamInfo<Way>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace barcode_readers_as_seen
