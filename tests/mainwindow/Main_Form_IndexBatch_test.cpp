// A batch of filled forms indexed end to end as the operator does it: the real start on a
// fresh data folder from the shipped settings with a ZDX job of the operator's own, the
// batch file taken from the job's input queue with Ctrl+O ("Open Queue"), F4 (Profile),
// the index panel walked with its buttons and keys, and Submit, Route, Delete and Halt
// pressed. Each form carries a printed invoice
// number (OCR), two tick boxes (OMR) and a client code (barcode); the client's name comes
// from a SQLite file through ODBC and its region from the PostgreSQL server of the tests
// (names and regions hold quotes), one field takes part of the invoice number, one part of
// the input file's name, and two are keyed. What the operator gets is checked: the output
// documents and the index record the ZDX output writes for each, every page in the batch
// ending up somewhere, and each field of each document read once, also when a queue that
// keeps polling brings the next batch file into the panel by itself.

#include "forms/Polling_Form.h"
#include "forms/ZDX_RouteTo_Form.h"
#include "foundation/StartupGlobals.h"
#include "indexing/IndexingGlobals.h"
#include "platform/imaging/ImageFiles.h"
#include "recognition/BarcodeGlobals.h"
#include "recognition/OCR_Code_ZoneReader.h"
#include "recognition/TickBoxPages.h"
#include "recognition/ZoneFormPages.h"
#include "settings/JobsSettings_Collection.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "settings/ZDX_TemplatePages.h"
#include "support/BarcodeTestPages.h"
#include "support/BuildProgramFolder.h"
#include "support/OdbcStrings.h"
#include "support/PostgresServer.h"
#include "support/RoadTest.h"
#include "support/StateWait.h"
#include "zdx/entry/IndexPanel.h"

#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Where the tick boxes and the client's barcode go on the form (template pixels, 300 dpi).
const QPoint kIndexBatchTicksAt(160, 900);
const QPoint kIndexBatchBarcodeAt(200, 1700);

struct BatchClient
{
    const char* code;   // on the form's barcode
    const char* name;   // in the SQLite file
    const char* region; // on the PostgreSQL server, by the name as the lookup gives it
};
const BatchClient kIndexBatchClients[] = {
    {"C1", "O'Brien & Sons", "North's Side"},
    {"C2", "Say \"Hi\" Ltd", "East 'Q'"},
    {"C3", "D'Arcy Müller", "Süd"},
    {"C4", "Plain Co", "West; Far, Inland"},
    {"C5", "L'Anse", "O'Hara's"},
    {"C6", "Six", "Sixth"},
    {"C7", "Seven", "Seventh"},
    {"C8", "Eight", "Eighth"},
};

// A lookup result has its double quotes turned into single ones.
QString asLookedUp(const char* text)
{
    return QString::fromUtf8(text).replace(u'"', u'\'');
}

// One form of the batch: what is printed and ticked on it, and the page.
struct BatchForm
{
    QString invoice;
    bool paid = false, urgent = false;
    int client = 0;
    PixImage page;
};

class IndexBatchRoad : public RoadTest
{
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        if (HasFatalFailure()) return;
        pg = PostgresServer::instance();
        if (!pg) GTEST_SKIP() << PostgresServer::failureReason().toStdString();
        if (OdbcStrings::sqliteDriverPath().isEmpty())
            GTEST_SKIP() << "the SQLite ODBC driver is not installed";
        out = picked.file(QStringLiteral("out"));
        ASSERT_TRUE(QDir().mkpath(out));
        seedDatabases();
        if (HasFatalFailure()) return;
        layout = ZoneFormPages::drawForm(0, 4);
    }
    void TearDown() override
    {
        OCR_Code::ZoneReading() = OCR_Code::ZoneReadingGlobals();
        Indexing() = IndexingGlobals{};
        Barcodes() = BarcodeGlobals{};
        RoadTest::TearDown();
    }

    void seedDatabases()
    {
        clientsFile = picked.file(QStringLiteral("clients.db"));
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("indexBatchSeed"));
            db.setDatabaseName(clientsFile);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE Clients (Code TEXT, Name TEXT)")));
            ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO Clients VALUES (?, ?)")));
            for (const BatchClient& c : kIndexBatchClients) {
                q.addBindValue(QString::fromUtf8(c.code));
                q.addBindValue(QString::fromUtf8(c.name));
                ASSERT_TRUE(q.exec());
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("indexBatchSeed"));
        QString error;
        ASSERT_TRUE(pg->resetDatabase(&error)) << error.toStdString();
        Db::Connection db;
        ASSERT_TRUE(db.open(pg->connectionSettings())) << db.lastError().toStdString();
        ASSERT_TRUE(
            db.execute(QStringLiteral("CREATE TABLE Regions (Client VARCHAR(60), Region VARCHAR(60))")))
            << db.lastError().toStdString();
        for (const BatchClient& c : kIndexBatchClients)
            ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO Regions (Client, Region) VALUES (?, ?)"),
                                   {asLookedUp(c.name), QString::fromUtf8(c.region)}))
                << db.lastError().toStdString();
    }

    // The program started on the shipped settings with the operator's ZDX job "Index Forms"
    // (one document per page, deleted documents kept) as the current job, and another job
    // "Other" to route to; jobKeys are added to the ZDX job.
    Main_Form* startWithZdxJob(const QByteArray& jobKeys = QByteArray())
    {
        otherInput = picked.file(QStringLiteral("otherInput"));
        input = picked.file(QStringLiteral("input"));
        EXPECT_TRUE(QDir().mkpath(input));
        EXPECT_TRUE(QDir().mkpath(otherInput));
        shipWithJobs("Index Forms;Other", "Index Forms",
                     "\r\n[ZDX]\r\nZDXNames=\"Forms\"\r\nLastZDXName=\"Forms\"\r\n"
                     "\r\n[Settings_Index Forms]\r\nIntegrationType=\"ZDX\"\r\nZDXName=\"Forms\"\r\n"
                     "DefOutputDirectory=\"" +
                         out.toUtf8() + "\"\r\nDefInputDirectory=\"" + input.toUtf8() +
                         "\"\r\nEnableInputQueuePolling=True\r\nFilesToImport=\"*.tif\"\r\nUseBatchScanning="
                         "True\r\nUseFixedPageCount=True\r\nFixedPageCount=1\r\n"
                         "RetainDeletedImages=True\r\nOCRDictionary=English\r\nOCRConfidenceThreshold=0\r\n" +
                         jobKeys + "\r\n[Settings_Other]\r\nDefInputDirectory=\"" + otherInput.toUtf8() +
                         "\"\r\n");
        Main_Form* main = start();
        if (!main) return nullptr;
        // The dictionaries of the text reader are those the build puts beside the program.
        RequireSettings().setApplicationPath(BuildProgramFolder());
        EXPECT_EQ(RequireSettings().CurrentJob()->name(), QStringLiteral("Index Forms"));
        Indexing() = IndexingGlobals{};
        return main;
    }

    // The ZDX "Forms", as the operator designed it over the template form.
    ZDX_Class& designZdx()
    {
        ZDX_Class& z = *RequireSettings().CurrentZDX();
        z.setSuppressZDXMessages(true);
        EXPECT_TRUE(z.TemplatePages().AddNew(-1, -1));
        ZDX_TemplatePage_Class& page = *z.TemplatePages().item_index(0);
        page.setHorizontalResolution(ZoneFormPages::kTemplateDpi);
        page.setVerticalResolution(ZoneFormPages::kTemplateDpi);
        // The "PAID" stamp in the invoice number's zone is left out of the reading.
        EXPECT_TRUE(page.OmitZones().AddNew(-1, -1));
        page.OmitZones().item_index(0)->SetRect(zoneOf(layout.omitZone));

        const ZoneFormPages::FormField& printed = layout.fields[0];
        ZDX_Field_Class& invoice = add(z, QStringLiteral("Invoice No"), printed.zone);
        invoice.setUseZoneAsOCRZone(true);
        invoice.setInputCharactersToRemove(printed.remove);
        invoice.setOCRConfidenceThreshold(0);
        invoice.setEnableZoneDespeckle(true);
        invoice.setZoneDespecklePixels(3);
        invoice.setIsMandatory(true);
        const QList<QRect> boxes = tickBoxes();
        for (int k = 0; k < 2; ++k) {
            ZDX_Field_Class& omr =
                add(z, k == 0 ? QStringLiteral("Paid") : QStringLiteral("Urgent"), boxes[k]);
            omr.setUseZoneAsOMRZone(true);
            omr.setZoneOMRBorderPercentage(15);
            omr.setHitFillMinimumPercentage(8);
            omr.setHitFillQuestionablePercentage(3);
            omr.setHitFillMaximumPercentage(90);
            omr.setHitValue(QStringLiteral("Y"));
            omr.setMissValue(QStringLiteral("N"));
        }
        ZDX_Field_Class& code = add(z, QStringLiteral("Client Code"), barcodeZone());
        code.setUseZoneAsBCRZone(true);
        code.setZoneBarcodeType(QStringLiteral("CODE 128"));
        ZDX_Field_Class& client = add(z, QStringLiteral("Client"));
        client.setZDXEnableODBCLookup(true);
        client.setZDXRebuildODBCLookupList(4);
        client.setZDXODBCDSN(OdbcStrings::sqliteConnectionString(clientsFile));
        client.setZDXODBCSQLStatement(QStringLiteral("SELECT Name FROM Clients WHERE Code = '<<F4>>'"));
        ZDX_Field_Class& region = add(z, QStringLiteral("Region"));
        region.setZDXEnableODBCLookup(true);
        region.setZDXRebuildODBCLookupList(4);
        region.setZDXODBCDSN(pg->odbcConnectionString());
        region.setZDXODBCUserid(pg->user());
        region.setZDXODBCPassword(pg->password());
        region.setZDXODBCSQLStatement(QStringLiteral("SELECT Region FROM Regions WHERE Client = '<<F5>>'"));
        // The number of the invoice: item 2 of field 1 split at the hyphen.
        ZDX_Field_Class& number = add(z, QStringLiteral("Number"));
        number.setPreviousValueField(1);
        number.setSplitDelimiter(QStringLiteral("-"));
        number.setExtractItem(2);
        // The batch number: the last item of the input file's name split at "_".
        ZDX_Field_Class& batch = add(z, QStringLiteral("Batch"));
        batch.setPreviousValueField(-1);
        batch.setSplitDelimiter(QStringLiteral("_"));
        batch.setExtractItem(99);
        add(z, QStringLiteral("Reference")).setIsMandatory(true);
        add(z, QStringLiteral("Note"));
        return z;
    }
    static ZoneRect zoneOf(const QRect& r)
    {
        return ZoneRect{r.left(), r.right() + 1, r.top(), r.bottom() + 1};
    }
    static ZDX_Field_Class& add(ZDX_Class& z, const QString& name, const QRect& zone = QRect())
    {
        EXPECT_TRUE(z.Fields().AddNew(z.Fields().Count(), -1));
        ZDX_Field_Class& f = *z.Fields().item_index(z.Fields().Count() - 1);
        f.setName(name);
        if (!zone.isNull()) f.SetZoneRect(zoneOf(zone));
        return f;
    }
    static QList<QRect> tickBoxes()
    {
        QList<QRect> boxes =
            TickBoxPages::drawTickForm(ZoneFormPages::kTemplateDpi,
                                       {TickBoxPages::Mark::Empty, TickBoxPages::Mark::Empty})
                .boxes;
        for (QRect& r : boxes)
            r.translate(kIndexBatchTicksAt);
        return boxes;
    }
    static QImage barcodeOf(int client)
    {
        return barcodeSymbol(ZXing::BarcodeFormat::Code128, kIndexBatchClients[client].code, 4, 150);
    }
    static QRect barcodeZone()
    {
        return QRect(kIndexBatchBarcodeAt, barcodeOf(0).size()).adjusted(-60, -60, 60, 60);
    }

    // Form n: its own invoice number, ticks and client, scanned at 300 dpi, 1 bit deep.
    BatchForm makeForm(int n, int client)
    {
        ZoneFormPages::Form drawn = ZoneFormPages::drawForm(n, 4);
        BatchForm f;
        f.invoice = drawn.fields[0].value;
        f.paid = n % 2 == 0;
        f.urgent = n % 3 == 0;
        f.client = client;
        using TickBoxPages::Mark;
        const TickBoxPages::TickForm ticks =
            TickBoxPages::drawTickForm(ZoneFormPages::kTemplateDpi, {f.paid ? Mark::Filled : Mark::Empty,
                                                                     f.urgent ? Mark::Filled : Mark::Empty});
        {
            QPainter p(&drawn.image);
            p.drawImage(kIndexBatchTicksAt, ticks.page.toQImage());
            p.drawImage(kIndexBatchBarcodeAt, barcodeOf(client));
        }
        f.page = ZoneFormPages::scanForm(drawn, ZoneFormPages::Scan{});
        return f;
    }
    // The forms written as one multi-page TIFF file of the operator's.
    QString batchFile(const QString& name, const QList<BatchForm>& forms)
    {
        QList<PixImage> pages;
        for (const BatchForm& f : forms)
            pages << f.page;
        const QString path = picked.file(name);
        EXPECT_TRUE(ZoneFormPages::writePages(path, pages));
        return path;
    }

    // The batch file put into the job's input folder and taken from there with Ctrl+O
    // ("Open Queue"), as the operator takes the next file of the queue.
    void openFromQueue(Main_Form& main, const QString& path)
    {
        const QString queued = QDir(input).filePath(QFileInfo(path).fileName());
        ASSERT_TRUE(QFile::copy(path, queued));
        QTest::keyClick(&main, Qt::Key_O, Qt::ControlModifier);
        ASSERT_TRUE(main.isDocumentLoaded()) << boxes.prompts().join(u'|').toStdString();
    }

    IndexPanel& panel(Main_Form& main) { return *main.indexPanel; }
    static bool panelOpen(Main_Form& main) { return main.fraZDX->isVisibleTo(&main); }
    // Waits for the first field of the document in hand to be processed (spy made before
    // the action that starts it).
    static ::testing::AssertionResult firstFieldProcessed(QSignalSpy& processed)
    {
        if (!caughtOrWait(processed))
            return ::testing::AssertionFailure() << "the first field was not processed";
        return ::testing::AssertionSuccess();
    }
    // The operator walks on with Next Zone to the field (each field is read as it is
    // reached).
    static void walkTo(Main_Form& main, int field)
    {
        for (int step = 0; step < 20 && main.indexPanel->PanelFieldIndex() < field; ++step)
            main.indexPanel->NextZone_Button->click();
        ASSERT_EQ(main.indexPanel->PanelFieldIndex(), field);
    }
    // Keys typed into field i's value box, then Enter.
    static void keyIn(Main_Form& main, int i, const QString& text)
    {
        QComboBox* box = main.indexPanel->ZoneValue_ComboBox[i];
        box->setFocus();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    // The operator's indexing of the document in hand (its first field processed): the
    // read values looked at, the walk to the keyed fields, the reference and the note
    // typed. The record the ZDX output is to write for it.
    QString indexDocument(Main_Form& main, const BatchForm& form, int n,
                          const QString& batch = QStringLiteral("0042"))
    {
        EXPECT_EQ(main.FieldValue(0).trimmed(), form.invoice);
        walkTo(main, 8);
        if (::testing::Test::HasFatalFailure()) return QString();
        const QString reference = QStringLiteral("R-%1").arg(101 + n);
        keyIn(main, 8, reference);
        EXPECT_EQ(main.indexPanel->PanelFieldIndex(), 9);
        // A double quote typed into a text field is dropped.
        keyIn(main, 9, n == 1 ? QStringLiteral("it's \"urgent\", 50%") : QStringLiteral("ok %1").arg(n));
        const QString note = n == 1 ? QStringLiteral("it's urgent, 50%") : QStringLiteral("ok %1").arg(n);
        EXPECT_EQ(main.FieldValue(9), note);
        return expectedRecord(form, reference, note, batch);
    }
    // The index records written so far, one per index file beside its document.
    QStringList writtenRecords()
    {
        const QStringList documents = outputEnding(QStringLiteral(".tif"));
        QStringList records;
        for (const QString& f : outputEnding(QStringLiteral(".txt"))) {
            EXPECT_TRUE(documents.contains(f.chopped(4) + QStringLiteral(".tif"))) << f.toStdString();
            const QString text = readOut(f);
            EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n"))) << text.toStdString();
            records << text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        }
        return records;
    }
    static bool holdsRecord(const QStringList& records, const QString& record)
    {
        for (const QString& r : records)
            if (r.contains(record)) return true;
        return false;
    }

    // The record the ZDX output writes for form f with the keyed texts.
    QString expectedRecord(const BatchForm& f, const QString& reference, const QString& note,
                           const QString& batch) const
    {
        const BatchClient& c = kIndexBatchClients[f.client];
        const QStringList values{f.invoice,
                                 f.paid ? QStringLiteral("Y") : QStringLiteral("N"),
                                 f.urgent ? QStringLiteral("Y") : QStringLiteral("N"),
                                 QString::fromUtf8(c.code),
                                 asLookedUp(c.name),
                                 asLookedUp(c.region),
                                 f.invoice.mid(4),
                                 batch,
                                 reference,
                                 note};
        QStringList quoted;
        for (QString v : values)
            quoted << u'"' + v.replace(u'"', QStringLiteral("\"\"")) + u'"';
        return quoted.join(u',');
    }

    // Every file below out (relative paths), sorted.
    QStringList outputFiles() const
    {
        QStringList found;
        QDirIterator it(out, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << QDir(out).relativeFilePath(it.next());
        found.sort();
        return found;
    }
    QStringList outputEnding(const QString& suffix, bool deleted = false) const
    {
        QStringList found;
        for (const QString& f : outputFiles())
            if (f.endsWith(suffix, Qt::CaseInsensitive) && f.startsWith(QLatin1String("Deleted/")) == deleted)
                found << f;
        return found;
    }
    int pagesIn(const QString& folder, const QStringList& relative) const
    {
        int pages = 0;
        for (const QString& f : relative)
            pages += ImageFiles::pageCount(QDir(folder).filePath(f));
        return pages;
    }
    // The panel's values, for failure messages.
    static QString fieldValues(Main_Form& main)
    {
        QStringList values;
        for (int i = 0; i < main.indexPanel->ZoneValue_ComboBox.size(); ++i)
            values << main.FieldValue(i);
        return values.join(u'|');
    }
    static int workingPages(Main_Form& main)
    {
        return main.isDocumentLoaded() ? ImageFiles::pageCount(workingFile()) : 0;
    }
    QString readOut(const QString& relative) const
    {
        return QString::fromUtf8(TempFolder::read(QDir(out).filePath(relative)));
    }

    PostgresServer* pg = nullptr;
    QString out, input, otherInput, clientsFile;
    ZoneFormPages::Form layout;
};

TEST_F(IndexBatchRoad, EveryFormOfTheBatchIsReadCompletedKeyedAndSubmittedWithItsIndexRecord)
{
    Main_Form* main = startWithZdxJob();
    ASSERT_NE(main, nullptr);
    designZdx();
    QList<BatchForm> forms;
    for (int n = 0; n < 5; ++n)
        forms << makeForm(n, n);
    const QString batch = batchFile(QStringLiteral("Forms_0042.tif"), forms);
    openFromQueue(*main, batch);
    ASSERT_EQ(workingPages(*main), 5);

    QStringList expected;
    QList<int> fieldsProcessed;
    QObject::connect(main->indexPanel, &IndexPanel::fieldProcessed, main,
                     [&](int i) { fieldsProcessed << i; });
    QSignalSpy processed(main->indexPanel, &IndexPanel::fieldProcessed);
    ASSERT_TRUE(use(main->menus->mnuProfile));
    ASSERT_TRUE(panelOpen(*main));
    for (int n = 0; n < 5; ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(firstFieldProcessed(processed));
        expected << indexDocument(*main, forms[n], n);
        if (HasFatalFailure()) return;
        processed.clear();
        panel(*main).Submit_Button->click();
        EXPECT_EQ(outputEnding(QStringLiteral(".tif")).size(), n + 1)
            << outputFiles().join(u' ').toStdString() << " with " << fieldValues(*main).toStdString();
        if (n < 4) {
            ASSERT_TRUE(panelOpen(*main)) << Indexing().FieldValidationMessage.toStdString();
            EXPECT_EQ(workingPages(*main), 4 - n);
        }
    }
    EXPECT_FALSE(main->isDocumentLoaded());
    EXPECT_FALSE(panelOpen(*main));
    // Each field of each document was read once.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(fieldsProcessed.count(i), 5) << "field " << i;

    // One document of one page and one index record per form, with the form's values.
    const QStringList documents = outputEnding(QStringLiteral(".tif"));
    ASSERT_EQ(documents.size(), 5) << outputFiles().join(u' ').toStdString();
    EXPECT_EQ(pagesIn(out, documents), 5);
    const QStringList records = writtenRecords();
    ASSERT_EQ(records.size(), 5) << records.join(u'\n').toStdString();
    // Each form's record names the document that holds that form's page.
    for (int n = 0; n < 5; ++n) {
        SCOPED_TRACE(n);
        QString named;
        for (const QString& r : records)
            if (r.contains(expected[n])) named = r.section(u',', 0, 0).remove(u'"');
        ASSERT_FALSE(named.isEmpty()) << "missing " << expected[n].toStdString() << "\nin\n"
                                      << records.join(u'\n').toStdString();
        PixImage page;
        ImageFiles::PageTags tags;
        ASSERT_TRUE(ImageFiles::readPage(QDir(out).filePath(named), 1, &page, &tags)) << named.toStdString();
        EXPECT_EQ(page.toQImage().convertToFormat(QImage::Format_Mono),
                  forms[n].page.toQImage().convertToFormat(QImage::Format_Mono))
            << named.toStdString() << " does not hold form " << n;
    }
    EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'\n').toStdString();
    // The batch file left the queue once its last document was out.
    EXPECT_TRUE(QDir(input).entryList(QDir::Files).isEmpty());
}

// Halt, Route and Delete on documents of a batch: Halt leaves the document (and the rest of
// the batch) in the window and F4 starts it afresh; Route hands the document to the chosen
// job's input folder, Delete keeps it in "Deleted", Submit outputs the last. Every page of
// the batch ends up in exactly one of those places.
TEST_F(IndexBatchRoad, HaltRouteAndDeleteEndDocumentsOfTheBatchWithoutLosingAPage)
{
    Main_Form* main = startWithZdxJob();
    ASSERT_NE(main, nullptr);
    designZdx();
    QList<BatchForm> forms;
    for (int n = 0; n < 3; ++n)
        forms << makeForm(5 + n, 5 + n);
    openFromQueue(*main, batchFile(QStringLiteral("Forms_0042.tif"), forms));
    ASSERT_EQ(workingPages(*main), 3);
    QSignalSpy processed(main->indexPanel, &IndexPanel::fieldProcessed);
    ASSERT_TRUE(use(main->menus->mnuProfile));
    ASSERT_TRUE(firstFieldProcessed(processed));

    // Halt: the panel closes with nothing output, the OCR button (off while indexing) is
    // given back; F4 opens the same document afresh.
    QAction* ocr = main->menus->button(QStringLiteral("OCR"));
    ASSERT_NE(ocr, nullptr);
    EXPECT_FALSE(ocr->isEnabled());
    indexDocument(*main, forms[0], 0);
    panel(*main).Halt_Button->click();
    EXPECT_FALSE(panelOpen(*main));
    EXPECT_TRUE(ocr->isEnabled());
    EXPECT_EQ(Output().IndexOutcome, IndexOutcomeCode::Halt);
    EXPECT_EQ(workingPages(*main), 3);
    EXPECT_TRUE(outputFiles().isEmpty()) << outputFiles().join(u' ').toStdString();
    processed.clear();
    ASSERT_TRUE(use(main->menus->mnuProfile));
    ASSERT_TRUE(panelOpen(*main));
    ASSERT_TRUE(firstFieldProcessed(processed));
    EXPECT_EQ(main->FieldValue(0).trimmed(), forms[0].invoice);
    EXPECT_EQ(main->FieldValue(8), QString());

    // Route to the job "Other", without keying: no validation comes first.
    onWindow<ZDX_RouteTo_Form>([](ZDX_RouteTo_Form& w) {
        const auto items = w.Job_ListBox->findItems(QStringLiteral("Other"), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        w.Job_ListBox->setCurrentItem(items.first());
        w.Route_Button->click();
    });
    processed.clear();
    panel(*main).cmdRoute->click();
    const QStringList routed = QDir(otherInput).entryList(QDir::Files);
    ASSERT_EQ(routed.size(), 1) << modals.join(u' ').toStdString();
    EXPECT_EQ(pagesIn(otherInput, routed), 1);
    ASSERT_TRUE(panelOpen(*main));
    EXPECT_EQ(workingPages(*main), 2);

    // Delete, answered Yes: kept in "Deleted".
    ASSERT_TRUE(firstFieldProcessed(processed));
    EXPECT_EQ(main->FieldValue(0).trimmed(), forms[1].invoice);
    boxes.queueAnswer(MsgBoxResult::Yes);
    processed.clear();
    panel(*main).cmdDelete->click();
    EXPECT_TRUE(
        boxes.prompts().contains(QStringLiteral("Are you sure you really want to delete this image?")));
    const QStringList deleted = outputEnding(QStringLiteral(".tif"), true);
    ASSERT_EQ(deleted.size(), 1) << outputFiles().join(u' ').toStdString();
    EXPECT_EQ(pagesIn(out, deleted), 1);
    ASSERT_TRUE(panelOpen(*main));
    EXPECT_EQ(workingPages(*main), 1);

    // The last one submitted.
    ASSERT_TRUE(firstFieldProcessed(processed));
    const QString record = indexDocument(*main, forms[2], 2);
    panel(*main).Submit_Button->click();
    EXPECT_FALSE(main->isDocumentLoaded());
    const QStringList documents = outputEnding(QStringLiteral(".tif"));
    ASSERT_EQ(documents.size(), 1) << outputFiles().join(u' ').toStdString();
    const QStringList records = writtenRecords();
    ASSERT_EQ(records.size(), 1) << records.join(u'\n').toStdString();
    EXPECT_TRUE(holdsRecord(records, record)) << record.toStdString() << "\nin\n" << records[0].toStdString();

    // Pages in: 3; out: one routed, one deleted, one submitted.
    EXPECT_EQ(pagesIn(otherInput, routed) + pagesIn(out, deleted) + pagesIn(out, documents), 3);
    EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'\n').toStdString();
}

// A queue that keeps polling and starts its job by itself: when the last document of one
// batch file is submitted, the run that output it takes the next file from the queue and
// opens the panel on its first document. That document's first field is read once, and
// the operator indexes it as any other.
TEST_F(IndexBatchRoad, TheNextQueuedFileComesIntoThePanelByItselfWithItsFirstFieldReadOnce)
{
    Main_Form* main = startWithZdxJob("KeepPolling=True\r\nAutoStartJob=True\r\n");
    ASSERT_NE(main, nullptr);
    designZdx();
    // The polling window, should the run wait for more files: the operator stops polling.
    ModalHook road = MsgBoxTesting::setModalHook(ModalHook());
    MsgBoxTesting::setModalHook([&](QWidget& window) {
        if (auto* polling = qobject_cast<Polling_Form*>(&window)) {
            polling->cmdStop->click();
            return 0;
        }
        return road(window);
    });
    const auto restore = qScopeGuard([&] { MsgBoxTesting::setModalHook(road); });
    const QList<BatchForm> first{makeForm(0, 0), makeForm(1, 1)};
    const QList<BatchForm> second{makeForm(2, 2)};
    ASSERT_TRUE(QFile::copy(batchFile(QStringLiteral("Forms_0042.tif"), first),
                            QDir(input).filePath(QStringLiteral("Forms_0042.tif"))));
    ASSERT_TRUE(QFile::copy(batchFile(QStringLiteral("Forms_0043.tif"), second),
                            QDir(input).filePath(QStringLiteral("Forms_0043.tif"))));
    QList<int> fieldsProcessed;
    QObject::connect(main->indexPanel, &IndexPanel::fieldProcessed, main,
                     [&](int i) { fieldsProcessed << i; });
    QSignalSpy processed(main->indexPanel, &IndexPanel::fieldProcessed);
    QTest::keyClick(main, Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(firstFieldProcessed(processed)) << boxes.prompts().join(u'|').toStdString();
    ASSERT_TRUE(panelOpen(*main));
    QStringList expected;
    const QList<BatchForm> forms = first + second;
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(firstFieldProcessed(processed));
        // The second file's document comes into the panel by the run's own timer.
        ASSERT_TRUE(panelOpen(*main));
        expected << indexDocument(*main, forms[n], n,
                                  n < 2 ? QStringLiteral("0042") : QStringLiteral("0043"));
        if (HasFatalFailure()) return;
        processed.clear();
        panel(*main).Submit_Button->click();
        EXPECT_EQ(outputEnding(QStringLiteral(".tif")).size(), n + 1)
            << outputFiles().join(u' ').toStdString();
    }
    EXPECT_FALSE(main->isDocumentLoaded());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(fieldsProcessed.count(i), 3) << "field " << i;
    const QStringList records = writtenRecords();
    ASSERT_EQ(records.size(), 3) << records.join(u'\n').toStdString();
    for (const QString& record : expected)
        EXPECT_TRUE(holdsRecord(records, record)) << "missing " << record.toStdString() << "\nin\n"
                                                  << records.join(u'\n').toStdString();
    EXPECT_TRUE(QDir(input).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'\n').toStdString();
}

} // namespace
