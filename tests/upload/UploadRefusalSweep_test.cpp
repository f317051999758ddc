// Two upload rows into each document-management destination, through the upload run without a
// window, with the calls the destination's stand-in was asked to make refused (each on every
// call and on its k-th call, each with each clean-up call). A row reported uploaded holds
// everything it carried, exactly as the clean run stored it; a failed row leaves the store as
// it was or says what it left, keeps its document where it was and its values in the _error
// rows; sent again, those rows are stored once.

#include "connectors/DocushareTestStore.h"
#include "connectors/TrimTestStore.h"
#include "connectors/objective/Objective63_Code.h"
#include "connectors/objective/Objective70_Code.h"
#include "connectors/worksite/WorkSite8X_Code.h"
#include "platform/dms/domino/DominoStore.h"
#include "platform/dms/hummingbird/HummingbirdDmStore.h"
#include "platform/dms/worksite/WorkSiteStore.h"
#include "support/HummingbirdDmTestStore.h"
#include "support/MeridioTestServer.h"
#include "support/ObjectiveTestStore.h"
#include "support/RefusalSweep.h"
#include "support/SmallFileSystem.h"
#include "support/TiffTestFiles.h"
#include "support/UploadTypeKeys.h"
#include "support/WorkSiteTestStore.h"
#include "upload/UploadRunFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <memory>

#include <gtest/gtest.h>

namespace {

using RefusalSweep::Outcome;
using RefusalSweep::Road;

// UTF-8, to match the toUtf8 with which the rows are written to the index file and looked for
// again in the log.
QString q(const char* text)
{
    return QString::fromUtf8(text);
}

using UploadTypeKeys::mapped;

// Each value is somewhere among the lines the clean row added to the store.
void expectCarried(const QStringList& added, const QStringList& values)
{
    // A value counts as carried when it is part of any one line. This does not show that two
    // values stand in the same record, unless the caller passes them joined, as the ODBC test
    // does.
    for (const QString& value : values)
        EXPECT_TRUE(std::any_of(added.begin(), added.end(),
                                [&](const QString& line) { return line.contains(value); }))
            << value.toStdString() << " is not in what the row stored:\n"
            << added.join(u'\n').toStdString();
}

// One way of writing the DocuShare target column. The form decides whether a row makes a document
// of its own or changes the one that docuShareSweep stored beforehand.
struct DocuShareForm
{
    // Becomes part of the road's name, "DocuShare ByPath" for instance, and of the test's name.
    // The entries of kKnownLeftovers are spelled with it, so the two have to change together.
    const char* name;
    const char* target; // %1: the Alpha collection, %2: the stored document
};

struct ObjectiveVersion
{
    // Names the road, and so has to agree with the entries of kKnownLeftovers.
    const char* name;
    // Serves both as the destination's name in the upload and as the prefix of its setting keys.
    const char* prefix;
};

// The refusals after which a row leaves something in the store unsaid, and the rerun of its
// _error row files it a second time. They are run on their own, as the suite
// UploadRefusalSweepLeftovers, until the writers mend them:
// - the row's clean-up is refused too: the writer does not say what it left (its number or
//   path) nor take it up when the row comes again;
// - the second row's walk cannot read an existing folder (its handle or its name): the folder
//   is taken as missing and a second one made beside it, and the row is filed there.
const char* const kKnownLeftovers[] = {
    // Clean-up refused too.
    "DocuShare ByPath, DSSaveProps (every call) with DSDelete (every call)",
    "DocuShare ByPath, DSUpload (every call) with DSDelete (every call)",
    "DocuShare ByPath, setAuthor (every call) with DSDelete (every call)",
    "DocuShare ByPath, setCustomProp (every call) with DSDelete (every call)",
    "Meridio, FileInFolder (every call) with RemoveDocument (every call)",
    "Meridio, FileInFolder (call 2) with RemoveDocument (every call)",
    "TRIM Context, new container, SetContainer (every call) with RemoveRecord (every call)",
    "TRIM Context, new container, SetContainer (call 2) with RemoveRecord (every call)",
    "TRIM Context, new container, Save (call 4) with RemoveRecord (every call)",
    "Hummingbird DM, RegisterFile (every call) with Remove (every call)",
    "Hummingbird DM, RegisterFile (call 2) with Remove (every call)",
    "Objective70, ObjPBAddDocument2 (every call) with ObjPBDeleteObject (every call)",
    "Objective70, ObjPBCommitCatalogueData (every call) with ObjPBDeleteObject (every call)",
    "Objective70, ObjPBCommitCatalogueData (call 4) with ObjPBDeleteObject (every call)",
    "Objective70, ObjPBGetCatHandle (every call) with ObjPBDeleteObject (every call)",
    "Objective70, ObjPBGetCatHandle (call 4) with ObjPBDeleteObject (every call)",
    "Objective70, ObjPBGetObjectAttr (every call) with ObjPBDeleteObject (every call)",
    "Objective70, ObjPBGetObjectAttr (call 6) with ObjPBDeleteObject (every call)",
    "Objective70, ObjPBGetObjectHdl (every call) with ObjPBDeleteObject (every call)",
    "Objective70, ObjPBGetObjectHdl (call 7) with ObjPBDeleteObject (every call)",
    "Objective70, ObjPBSetCatFieldValue (every call) with ObjPBDeleteObject (every call)",
    "Objective70, ObjPBSetCatFieldValue (call 4) with ObjPBDeleteObject (every call)",
    "Objective63, ObjPBAddDocument2 (every call) with ObjPBDeleteObject (every call)",
    "Objective63, ObjPBGetObjectAttr (every call) with ObjPBDeleteObject (every call)",
    "Objective63, ObjPBGetObjectAttr (call 6) with ObjPBDeleteObject (every call)",
    "Objective63, ObjPBGetObjectHdl (every call) with ObjPBDeleteObject (every call)",
    "Objective63, ObjPBGetObjectHdl (call 6) with ObjPBDeleteObject (every call)",
    "Objective63, ObjPBUpdateCatData (every call) with ObjPBDeleteObject (every call)",
    "Objective63, ObjPBUpdateCatData (call 2) with ObjPBDeleteObject (every call)",
    // An existing folder that cannot be read taken for missing.
    "Objective70, ObjPBGetObjectAttr (call 3)",
    "Objective70, ObjPBGetObjectAttr (call 4)",
    "Objective70, ObjPBGetObjectHdl (call 4)",
    "Objective70, ObjPBGetObjectHdl (call 5)",
    "Objective63, ObjPBGetObjectAttr (call 3)",
    "Objective63, ObjPBGetObjectAttr (call 4)",
    "Objective63, ObjPBGetObjectHdl (call 3)",
    "Objective63, ObjPBGetObjectHdl (call 4)",
};

bool KnownLeftover(const std::string& what)
{
    // The whole text has to match, road name, call and clean-up call alike. An entry that no
    // longer matches is not reported: its refusal simply moves from the leftovers suite into the
    // ordinary sweep.
    return std::any_of(std::begin(kKnownLeftovers), std::end(kKnownLeftovers),
                       [&](const char* known) { return what == known; });
}

// Drives the sweeps. Each ...Sweep method seeds a store, points the upload at it, describes two
// rows as a Road and hands that to sweep, which calls back into runRows and rerunRows for every
// refusal. Both end in runIndex, which runs the upload and reads the outcome of each row from the
// log, the _error file and the input folder.
class UploadRefusalSweep : public UploadRunTest
{
protected:
    void TearDown() override
    {
        // Done before the base class takes its part down. TearDown also runs after a failed
        // assertion has cut a sweep short, so nothing set for this test is still there for the
        // next.
        StandInStore::AnyStandIn().clear();
        UploadRunTest::TearDown();
    }

    // The rows' index file and their two-page TIFF documents, afresh; then the run.
    QList<Outcome> runRows(const QList<QStringList>& rows, const QList<int>& which)
    {
        // The index holds just the rows named in which, so one row can be run without the other.
        // The values are joined with plain commas and are not quoted, so no value of a row may
        // contain a comma.
        QByteArray index;
        for (int i : which) {
            const QString document = inFile(rows[i][0]);
            // An earlier run may have left this document behind or taken it away, so each run
            // starts from a newly written one.
            QFile::remove(document);
            // Row 0 gets pages made from 21 and 22, row 1 from 23 and 24. No number is shared, so
            // the pages found in a store tell which row they came from. pages() repeats this
            // formula and must follow any change to it.
            EXPECT_TRUE(TiffTestFiles::writeBilevel(document, {21 + 2 * i, 22 + 2 * i}));
            index += rows[i].join(u',').toUtf8() + "\r\n";
        }
        return runIndex(rows, index);
    }
    // The last run's _error rows as the next input, over the documents as that run kept them.
    QList<Outcome> rerunRows(const QList<QStringList>& rows)
    {
        // Read before runIndex is called, because runIndex deletes batch_error.csv. The documents
        // are not written again, unlike in runRows, so this run can only succeed with what the
        // failed run kept.
        const QByteArray failed = bytesOf(inFile(q("batch_error.csv")));
        // bytesOf answers "<missing>" for a file that is not there. With no _error file, or an
        // empty one, there is nothing to send again and so no outcome.
        if (failed == "<missing>" || failed.trimmed().isEmpty()) return {};
        return runIndex(rows, failed);
    }
    // Runs this index file. A row is uploaded when its log line says so; a failed row keeps
    // its document and has its _error row, values and all.
    QList<Outcome> runIndex(const QList<QStringList>& rows, const QByteArray& index)
    {
        // What the previous run wrote would otherwise be read as this run's: an old "upload
        // completed" line would make a failed row look stored.
        for (const char* name : {"batch.log", "batch_error.csv", "batch.csv_journal"})
            QFile::remove(inFile(q(name)));
        indexFile(index);
        run();
        const QByteArray log = bytesOf(inFile(q("batch.log")));
        const QByteArray errors = bytesOf(inFile(q("batch_error.csv")));
        QList<Outcome> outcomes;
        for (int i = 0; i < rows.size(); ++i) {
            const QByteArray line = rows[i].join(u',').toUtf8();
            // A row that was not sent gets no outcome, so the list can be shorter than rows, and
            // outcome.row keeps the number. The search is for a part of the text because an _error
            // row can hold more than the row's own values.
            if (!index.contains(line)) continue;
            const QByteArray name = rows[i][0].toUtf8();
            Outcome outcome;
            outcome.row = i;
            // Every log line that names the document is gathered, with a space after each. That
            // trailing space is why the pattern below allows white space before the end.
            for (const QByteArray& logLine : log.split('\n'))
                if (logLine.contains(name + " - ")) outcome.said += logLine.trimmed().toStdString() + ' ';
            outcome.stored = log.contains(name + " - upload completed");
            // Matches only when nothing follows "Could not upload." at the very end of the
            // gathered text. A reason after it, or a later line for the same document, makes the
            // pattern fail and the row counts as explained.
            static const QRegularExpression noReason(QStringLiteral("Could not upload\\.\\s*$"));
            if (!outcome.stored && QString::fromStdString(outcome.said).contains(noReason))
                outcome.saidWhy = ::testing::AssertionFailure()
                                  << "its log line gives no reason: " << outcome.said;
            // The row's own values are taken out, so what stays in errorRow is what the run itself
            // added to them. The comma after the name keeps the match to the first column.
            for (const QByteArray& errorLine : errors.split('\n'))
                if (errorLine.startsWith(name + ','))
                    outcome.errorRow = QString::fromUtf8(errorLine.trimmed()).remove(QString::fromUtf8(line));
            // Worked out for uploaded rows too, which have no _error row and so end with a failure
            // here. It tells something only where outcome.stored is false.
            if (!QFileInfo::exists(inFile(rows[i][0])))
                outcome.keptWhatFailed = ::testing::AssertionFailure() << "the failed row's document is gone";
            else if (!errors.contains(line))
                outcome.keptWhatFailed = ::testing::AssertionFailure()
                                         << "no _error row: " << errors.toStdString()
                                         << "\nlog: " << log.toStdString();
            outcomes << outcome;
        }
        return outcomes;
    }
    // The road of these rows into the store's folders (mark: a value only that row carries);
    // nothing kept between runs to drop.
    Road rowsRoad(const std::string& name, const QStringList& storeFolders, const QList<QStringList>& rows,
                  const QStringList& marks)
    {
        Road road;
        road.name = name;
        road.storeFolders = storeFolders;
        // One mark for each row, in the order of rows.
        road.marks = marks;
        // A callable that does nothing, for destinations that keep no connection. Those that do
        // put their own in its place before they call sweep.
        road.reset = [] {};
        // The rows are copied into the callbacks, but the fixture is held by its pointer, so a
        // road must not be used after its test has ended.
        road.runRows = [this, rows](const QList<int>& which) { return runRows(rows, which); };
        road.rerun = [this, rows] { return rerunRows(rows); };
        return road;
    }
    // Every refusal but the known leftovers, or (leftoversOnly) those alone.
    void sweep(Road road)
    {
        // Has to come after the destination's method has filled in the road, since
        // hummingbirdDmSweep sets this to true. The road is taken by value, so only this sweep
        // sees the change.
        if (explainedOnly) road.failuresUnexplained = false;
        // The two flags are compared for equality, so each refusal belongs to exactly one suite:
        // an entry of the list runs when leftoversOnly is true, every other refusal when it is
        // false.
        const RefusalSweep::Figures figures = RefusalSweep::Sweep(
            road, [this](const std::string& what) { return KnownLeftover(what) == leftoversOnly; });
        // Without this, a sweep whose refusals never reached the upload would pass with nothing
        // tested. It is asked only of the ordinary sweep.
        if (!leftoversOnly) EXPECT_GT(figures.failedRows, 0) << road.name << ": some refusal fails the row";
        RecordProperty(road.name + "_refusals", figures.refusals);
    }
    // Read only in sweep, so a test may still change it before it calls a ...Sweep method.
    bool leftoversOnly = false;
    // Whether each failed row's log line says why, on a road known to leave it unsaid.
    bool explainedOnly = false;
    // The pages of row i's document.
    QList<QByteArray> pages(int i) const
    {
        // Written anew to a file of its own and not read from the row's document, so the answer
        // does not depend on what the run did with that document. Each call overwrites the file of
        // the one before.
        const QString path = tmp.file(q("expected.tif"));
        EXPECT_TRUE(TiffTestFiles::writeBilevel(path, {21 + 2 * i, 22 + 2 * i}));
        return TiffTestFiles::fingerprints(path);
    }

    void docuShareSweep(const DocuShareForm& form)
    {
        DocushareTestStore ds;
        ASSERT_TRUE(ds.seed());
        const QString stored = tmp.file(q("stored.tif"));
        ASSERT_TRUE(TiffTestFiles::writeBilevel(stored, {1, 2}));
        // The document that the -pf, -af and -rf targets name by its handle. Its pages are made
        // from 1 and 2, numbers that no row uses, so they can be told from the rows' pages after a
        // merge.
        const int32_t existing = ds.addDocument(ds.alpha, stored, q("p.tif"));
        ASSERT_NE(existing, 0);
        // In mapped, the first number is the grid row and the last one the column of the index
        // file, counted from 1. Title is in grid row 2 and reads column 3, because column 1 is the
        // document and column 2 the target.
        useDestination("DocuShare", UploadTypeKeys::docuShare(DocushareTestStore::kAddress) +
                                        mapped("DS", 2, "Title", "String", 3) +
                                        mapped("DS", 3, "Approved", "Boolean", 4) +
                                        mapped("DS", 4, "Author", "String", 5) +
                                        mapped("DS", 5, "Received", "Date", 6, "10"));
        root->CurrentUpload()->setDocuSharePassword(q("secret"));
        // Only a target with %2 names a stored document, so its absence means that each row makes
        // a new one. The titles, the marks and the checks below all follow from this.
        const bool newDocument = !QByteArray(form.target).contains("%2");
        const QString target = q(form.target)
                                   .replace(q("%1"), QString::number(ds.alpha))
                                   .replace(q("%2"), QString::number(existing));
        // The title is left empty when the row goes into a stored document. The dates are written
        // with the day first, and checkStored expects 05.03.2024 to come back as 2024-03-05.
        const QList<QStringList> rows{{q("a.tif"), target, newDocument ? q("Invoice 7") : QString(),
                                       q("True"), q("Ann Author"), q("05.03.2024")},
                                      {q("b.tif"), target, newDocument ? q("Invoice 8") : QString(),
                                       q("True"), q("Bob Author"), q("06.03.2024")}};

        // Into a stored document, the second row's values take the place of the first's.
        Road road =
            rowsRoad(std::string("DocuShare ") + form.name, {ds.store.folder()}, rows,
                     newDocument ? QStringList{q("Ann Author"), q("Bob Author")} : QStringList{{}, {}});
        // With one shared document the order of the rows shows in the result: prepending a and
        // then b gives other pages than b and then a.
        road.rowsCommute = newDocument;
        road.volatileTables = {q("servers")}; // the next handle to give
        road.reset = [] { Docushare_Code::ResetConnection(); };
        // Captures the locals by reference, which holds because sweep is called before this method
        // returns.
        road.checkStored = [&](const QStringList& added) {
            // The second row's values must be there in every form. The first row's are asked for
            // only if it has a document of its own, since in a shared one the second row replaces
            // them.
            expectCarried(added, {q("Bob Author"), q("2024-03-06")});
            if (newDocument) expectCarried(added, {q("Ann Author"), q("2024-03-05")});
            // The second word from the end: "-pf" in "p.tif -pf 57", "-cf" in the form by handle,
            // and nothing in a path, which has no spaces. Only -pf and -af are told apart below;
            // the rest expect the row's pages alone.
            const QString mode = target.section(u' ', -2, -2);
            const QList<QByteArray> kept = TiffTestFiles::fingerprints(stored);
            QList<QByteArray> expected = kept;
            for (int i = 0; i < 2; ++i) {
                const int32_t handle =
                    newDocument ? ds.store.handleByTitle(DocushareTestStore::kAddress, rows[i][2]) : existing;
                ASSERT_NE(handle, 0) << "stored under its title";
                const DocuShare::StoredItem item = ds.item(handle);
                EXPECT_EQ(item.property(q("Approved")), QVariant(true));
                ASSERT_FALSE(item.versions.isEmpty());
                // Builds up over both rows. Starting from pages 1, 2, prepending gives 21, 22, 1,
                // 2 after row 0 and 23, 24, 21, 22, 1, 2 after row 1. Appending gives 1, 2, 21,
                // 22, 23, 24, and replacing leaves 23, 24.
                expected = mode == q("-pf")   ? pages(i) + expected
                           : mode == q("-af") ? expected + pages(i)
                                              : pages(i);
                // Both rows have already run when this is called, so the newest version of a
                // shared document holds the result of row 1. What is expected after row 0 is only
                // a step on the way there.
                if (newDocument || i == 1)
                    EXPECT_EQ(TiffTestFiles::fingerprints(item.versions.back().file), expected);
                // The path form has to end in Q1 below 2024 below Alpha. Each folder is looked up
                // under its parent, so a folder of the same title elsewhere does not satisfy the
                // check.
                if (target.startsWith(u'\\')) {
                    const int32_t year =
                        ds.store.handleByTitle(DocushareTestStore::kAddress, q("2024"), ds.alpha);
                    EXPECT_EQ(item.parent,
                              ds.store.handleByTitle(DocushareTestStore::kAddress, q("Q1"), year));
                } else if (newDocument) {
                    EXPECT_EQ(item.parent, ds.alpha);
                }
            }
        };
        sweep(road);
    }

    void dominoSweep()
    {
        TempFolder notes;
        Notes::DominoStore store{notes.file(q("store"))};
        QString error;
        // The steps are chained with && because each needs the one before: a form goes into a
        // database that exists. The first step to fail stops the chain, and its message is the one
        // shown.
        ASSERT_TRUE(store.create(&error) &&
                    store.addDatabase(q("Mail01/Acme"), q("archive/scans.nsf"), &error) &&
                    store.addForm(q("Mail01/Acme"), q("archive/scans.nsf"), q("ScannedDoc"), {}, &error) &&
                    store.makeCurrent(&error))
            << error.toStdString();
        // Grid row 0 is the document, and the fields begin at row 1. The other destinations here
        // have a second fixed row, so their fields begin at row 2.
        useDestination(
            "Domino",
            "DominoServer=\"Mail01/Acme\"\r\nDominoDataBase=\"archive/scans.nsf\"\r\n"
            "DominoFormName=\"ScannedDoc\"\r\nDominoComputeWithForm=False\r\nInputFieldNumber0=1\r\n" +
                mapped("Domino", 1, "Title", "String", 2) + mapped("Domino", 2, "Amount", "Float", 3) +
                mapped("Domino", 3, "Reference", "String", 4));
        const QList<QStringList> rows{{q("a.tif"), q("Invoice 7"), q("12.5"), q("REF-42")},
                                      {q("b.tif"), q("Invoice 8"), q("13.5"), q("REF-43")}};

        Road road = rowsRoad("Domino", {notes.file(q("store"))}, rows, {q("Invoice 7"), q("Invoice 8")});
        road.checkStored = [&](const QStringList& added) {
            expectCarried(added,
                          {q("Invoice 7"), q("12.5"), q("REF-42"), q("Invoice 8"), q("13.5"), q("REF-43")});
        };
        sweep(road);
    }

    // Into an existing container, or (newContainer) each row into a container it makes.
    void trimContextSweep(bool newContainer = false)
    {
        TrimTestStore trim;
        ASSERT_TRUE(trim.seed());
        // The container that both rows name by its number, ABC/123, has to be there beforehand. It
        // is also made for the new-container road, which does not use it.
        ASSERT_NE(trim.addRecord(q("File"), q("Annual Report"), q("ABC/123")), 0);
        useDestination("TRIM Context",
                       "TRIMDatabase=\"45\"\r\nTRIMObjectType=\"Document\"\r\nInputFieldNumber0=1\r\n"
                       "InputFieldNumber1=2\r\n" +
                           mapped("TRIM", 2, newContainer ? "Container New" : "Container", "String", 3) +
                           mapped("TRIM", 3, "Invoice Number", "String", 4) +
                           mapped("TRIM", 4, "Approved", "Boolean", 5));
        // In the new-container form each row names a different box, so each makes a container of
        // its own and neither can lean on the other's.
        const QList<QStringList> rows{
            {q("a.tif"), q("Invoice 7"), newContainer ? q("Folder||Box 9") : q("ABC/123"), q("INV-42"),
             q("True")},
            {q("b.tif"), q("Invoice 8"), newContainer ? q("Folder||Box 10") : q("ABC/123"), q("INV-43"),
             q("True")}};

        Road road = rowsRoad(newContainer ? "TRIM Context, new container" : "TRIM Context",
                             {trim.folderOfStore.file(q("trim"))}, rows, {q("Invoice 7"), q("Invoice 8")});
        road.volatileColumns = {q("databases.next_number")}; // a failed row may use up a number
        road.reset = [] { TrimTestStore::forgetConnection(); };
        // Drops the connections at the store itself, apart from reset, which goes through the test
        // store.
        road.dropSession = [] { TrimContext::TrimContextStore::dropConnections(); };
        road.checkStored = [&](const QStringList& added) {
            expectCarried(added, {q("Invoice 7"), q("INV-42"), q("Invoice 8"), q("INV-43")});
        };
        sweep(road);
    }

    void hummingbirdDmSweep()
    {
        TempFolder dm;
        HummingbirdDm::HummingbirdDmStore store{dm.file(q("store"))};
        QString error;
        ASSERT_TRUE(MakeDmTestLibrary(store, &error)) << error.toStdString();
        useDestination("HummingbirdDM",
                       "PowerDOCSAPP_ID=\"IMAGING\"\r\nInputFieldNumber0=1\r\nInputFieldNumber1=2\r\n" +
                           mapped("PowerDOCS", 2, "AUTHOR_ID", "String", 3) +
                           mapped("PowerDOCS", 3, "Amount", "Decimal", 4) +
                           mapped("PowerDOCS", 4, "Filed", "Boolean", 5));
        const QList<QStringList> rows{{q("a.tif"), q("Invoice 7"), q("JSMITH"), q("12.5"), q("True")},
                                      {q("b.tif"), q("Invoice 8"), q("JSMITH"), q("13.5"), q("True")}};

        Road road = rowsRoad("Hummingbird DM", {dm.file(q("store"))}, rows, {q("Invoice 7"), q("Invoice 8")});
        // Its failed rows log "Could not upload. " and no reason; see UploadRefusalSweepLeftovers.
        road.failuresUnexplained = true;
        road.checkStored = [&](const QStringList& added) {
            expectCarried(added, {q("Invoice 7"), q("JSMITH"), q("12.5"), q("Invoice 8"), q("13.5")});
            const QList<HummingbirdDm::StoredDocument> documents = store.documents();
            // An assertion, since the loop below indexes both entries. It also catches a row that
            // was filed twice.
            ASSERT_EQ(documents.size(), 2);
            for (int i = 0; i < 2; ++i) {
                ASSERT_FALSE(documents[i].versions.isEmpty());
                // Document i is held against row i, so this relies on the store listing its
                // documents in the order they were filed.
                EXPECT_EQ(TiffTestFiles::fingerprints(documents[i].versions.back().file), pages(i));
            }
        };
        sweep(road);
    }

    void workSiteSweep()
    {
        TempFolder ws;
        WorkSite::WorkSiteStore store{ws.file(q("store"))};
        FillWorkSiteTestStore(store);
        // Removed before the first run and again at every reset, so nothing that one run leaves in
        // this file reaches the next.
        QFile::remove(WorkSite8X_Code::NrtIniPath());
        // The type is nullptr in these rows, where the other destinations name one.
        useDestination("WorkSite8X", UploadTypeKeys::workSite8X() +
                                         mapped("WorkSite8X", 2, "Class", nullptr, 3) +
                                         mapped("WorkSite8X", 3, "SubClass", nullptr, 4) +
                                         mapped("WorkSite8X", 4, "Comments", nullptr, 5) +
                                         mapped("WorkSite8X", 5, "Folder", nullptr, 6));
        const QList<QStringList> rows{
            {q("a.tif"), q("Invoice 7"), q("INV"), q("PAID"), q("paid late"), q("F101")},
            {q("b.tif"), q("Invoice 8"), q("INV"), q("PAID"), q("paid early"), q("F101")}};

        Road road = rowsRoad("WorkSite", {ws.file(q("store"))}, rows, {q("Invoice 7"), q("Invoice 8")});
        road.reset = [] { QFile::remove(WorkSite8X_Code::NrtIniPath()); };
        // Class, subclass and folder are the same in both rows, so only the names and the comments
        // show that each row arrived.
        road.checkStored = [&](const QStringList& added) {
            expectCarried(added, {q("Invoice 7"), q("INV"), q("PAID"), q("paid late"), q("F101"),
                                  q("Invoice 8"), q("paid early")});
        };
        sweep(road);
    }

    void objectiveSweep(const ObjectiveVersion& version)
    {
        ObjectiveTestStore objective;
        ASSERT_TRUE(objective.ok()) << objective.error().toStdString();
        // The catalogue and its two fields must exist before the rows run, because the mapping
        // sends Project Code and Client to them.
        ASSERT_FALSE(
            objective.store.addCatalogue(q("Document Type Catalogue"), {q("Project Code"), q("Client")})
                .isEmpty());
        const char* p = version.prefix;
        const QByteArray prefix(p);
        useDestination(prefix,
                       UploadTypeKeys::objective(prefix) + mapped(p, 2, "Parent Folder", "String", 3) +
                           mapped(p, 3, "Project Code", "String", 4) + mapped(p, 4, "Client", "String", 5) +
                           mapped(p, 5, "Comment", "String", 6));
        // Set after useDestination, since it goes into the current upload and not into the text of
        // the settings.
        UploadTypeKeys::setObjectivePassword(*root->CurrentUpload(), prefix);
        const QList<QStringList> rows{
            {q("a.tif"), q("Invoice 7"), q("\\Accounts\\2024"), q("ABC"), q("Smith"), q("Scanned")},
            {q("b.tif"), q("Invoice 8"), q("\\Accounts\\2024"), q("ABC"), q("Jones"), q("Scanned")}};

        Road road = rowsRoad(version.name, {objective.folder.file(q("objective"))}, rows,
                             {q("Invoice 7"), q("Invoice 8")});
        road.volatileTables = {q("sequences")};
        // Disconnects both versions, whichever one is being swept, and then the store, so a run
        // after a reset has to connect from the start.
        road.reset = [] {
            Objective70_Code::DisconnectObjective70();
            Objective63_Code::DisconnectObjective63();
            Objective::ObjectiveStore::dropConnections();
        };
        // Only the store's side is dropped here. The upload code is not told, so it meets the loss
        // on its next call.
        road.dropSession = [] { Objective::ObjectiveStore::dropConnections(); };
        road.checkStored = [&](const QStringList& added) {
            // Accounts and 2024 are among the values because the rows' folders are themselves part
            // of what is added to the store.
            expectCarried(added, {q("Invoice 7"), q("Accounts"), q("2024"), q("ABC"), q("Smith"),
                                  q("Scanned"), q("Invoice 8"), q("Jones")});
            const QList<Objective::StoredObject> documents = objective.store.documents();
            ASSERT_EQ(documents.size(), 2);
            // Both documents must have the same parent. A second folder made beside the first for
            // row 1 would show up here.
            for (const Objective::StoredObject& document : documents)
                EXPECT_EQ(document.parentId, objective.store.folderAt(q("\\Accounts\\2024")));
        };
        sweep(road);
    }

    void meridioSweep()
    {
        MeridioTestServer server;
        ASSERT_TRUE(server.start());
        TempFolder share;
        useDestination("Meridio44", "MeridioServer=\"" + server.serverName().toUtf8() +
                                        "\"\r\nMeridioUser=\"" + MeridioTestServer::user().toUtf8() +
                                        "\"\r\nMeridioUploadShare=\"" + share.path().toUtf8() +
                                        "\"\r\nInputFieldNumber0=1\r\nInputFieldNumber1=2\r\n" +
                                        mapped("Meridio", 2, "Author", "String", 3) +
                                        mapped("Meridio", 3, "Folder ID", "Integer", 4) +
                                        mapped("Meridio", 4, "Keyword IDs", "String", 5) +
                                        mapped("Meridio", 5, "Category ID", "Integer", 6));
        root->CurrentUpload()->setMeridioPassword(MeridioTestServer::password());
        const QString folder = QString::number(MeridioTestServer::kInvoicesFolder);
        const QString category = QString::number(MeridioTestServer::kFinanceCategory);
        // The folder and category numbers are sent as text, and the two keywords share one column,
        // parted by a bar, which leaves the comma free to part the columns.
        const QList<QStringList> rows{
            {q("a.tif"), q("Invoice 7"), q("Ann Author"), folder, q("12|7"), category},
            {q("b.tif"), q("Invoice 8"), q("Bob Author"), folder, q("12|7"), category}};

        // The upload share is watched as well as the server's store, so a file left lying on the
        // share counts as something left behind.
        Road road = rowsRoad("Meridio", {server.folder() + q("/store"), share.path()}, rows,
                             {q("Invoice 7"), q("Invoice 8")});
        road.volatileTables = {q("sessions")};
        // The server forgets every log-on, as a restarted one does.
        road.dropSession = [database = server.folder() + q("/store/meridio.db")] {
            Db::Connection db;
            Db::ConnectionSettings settings;
            settings.database = database;
            ASSERT_TRUE(db.open(settings)) << db.lastError().toStdString();
            ASSERT_TRUE(db.execute(q("DELETE FROM sessions"))) << db.lastError().toStdString();
            db.close();
        };
        road.checkStored = [&](const QStringList& added) {
            expectCarried(added, {q("Invoice 7"), q("Ann Author"), q("Invoice 8"), q("Bob Author")});
        };
        sweep(road);
    }
};

// The same roads, only the refusals known to leave something behind unsaid.
class UploadRefusalSweepLeftovers : public UploadRefusalSweep
{
protected:
    void SetUp() override
    {
        // The base class is set up first; the flag only has to be true by the time sweep is
        // called.
        UploadRefusalSweep::SetUp();
        leftoversOnly = true;
    }
};

// ---- DocuShare, in each form of its target ---------------------------------------------

class DocuShareUploadRefusals : public UploadRefusalSweep, public testing::WithParamInterface<DocuShareForm>
{
};

TEST_P(DocuShareUploadRefusals, TheRowIsStoredWholeOrNotAtAll)
{
    docuShareSweep(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Forms, DocuShareUploadRefusals,
                         testing::Values(DocuShareForm{"ByHandle", "Alpha -cf %1"},
                                         DocuShareForm{"ByPath", "\\Projects\\Alpha\\2024\\Q1"},
                                         DocuShareForm{"Prepend", "p.tif -pf %2"},
                                         DocuShareForm{"Append", "p.tif -af %2"},
                                         DocuShareForm{"Replace", "p.tif -rf %2"}),
                         [](const testing::TestParamInfo<DocuShareForm>& info) {
                             // Used as the end of the test's name, where GoogleTest takes letters
                             // and digits, so a form's name may not hold spaces.
                             return std::string(info.param.name);
                         });

// ---- The other destinations ------------------------------------------------------------

TEST_F(UploadRefusalSweep, DominoRowIsStoredWholeOrNotAtAll)
{
    dominoSweep();
}

TEST_F(UploadRefusalSweep, TrimContextRowIsStoredWholeOrNotAtAll)
{
    trimContextSweep();
}

TEST_F(UploadRefusalSweep, TrimContextRowIntoANewContainerIsStoredWholeOrNotAtAll)
{
    // The same method as for the existing container, but under another road name, so the entries
    // of kKnownLeftovers for "TRIM Context, new container" apply to this test only.
    trimContextSweep(true);
}

TEST_F(UploadRefusalSweep, HummingbirdDmRowIsStoredWholeOrNotAtAll)
{
    hummingbirdDmSweep();
}

TEST_F(UploadRefusalSweep, WorkSiteRowIsStoredWholeOrNotAtAll)
{
    workSiteSweep();
}

class ObjectiveUploadRefusals : public UploadRefusalSweep,
                                public testing::WithParamInterface<ObjectiveVersion>
{
};

TEST_P(ObjectiveUploadRefusals, TheRowIsStoredWholeOrNotAtAll)
{
    objectiveSweep(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Versions, ObjectiveUploadRefusals,
                         testing::Values(ObjectiveVersion{"Objective70", "Objective70"},
                                         ObjectiveVersion{"Objective63", "Objective63"}),
                         [](const testing::TestParamInfo<ObjectiveVersion>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(UploadRefusalSweep, MeridioRowIsStoredWholeOrNotAtAll)
{
    meridioSweep();
}

// The ODBC destination reaches no stand-in: the database itself refuses the row's statement,
// by a trigger, on every row or on the k-th.
TEST_F(UploadRefusalSweep, OdbcRowIsStoredWholeOrNotAtAll)
{
    TempFolder odbc;
    const QString database = odbc.file(q("refs.db"));
    {
        // The block closes the connection that made the table before any row is sent. Without the
        // SQLite driver the test is skipped and not failed.
        Db::Connection db;
        if (!useSqliteOdbc(database, "INSERT INTO docs (title, ref) VALUES ('<<IF2>>', '<<IF3>>')",
                           q("CREATE TABLE docs (title TEXT, ref TEXT)"), db))
            GTEST_SKIP() << "no SQLite ODBC driver";
        db.close();
    }
    // Opens a connection for each statement and closes it again, so the test holds no lock on the
    // database while the upload writes to it. A failed assertion in here leaves only this lambda,
    // not the test.
    const auto execute = [database](const QString& sql) {
        Db::Connection db;
        Db::ConnectionSettings settings;
        settings.database = database;
        ASSERT_TRUE(db.open(settings)) << db.lastError().toStdString();
        ASSERT_TRUE(db.execute(sql)) << db.lastError().toStdString();
        db.close();
    };
    const QList<QStringList> rows{{q("a.tif"), q("Invoice 7"), q("REF-42")},
                                  {q("b.tif"), q("Invoice 8"), q("REF-43")}};

    Road road = rowsRoad("ODBC", {odbc.path()}, rows, {q("Invoice 7"), q("Invoice 8")});
    // The bar joins two columns of one table row, so this shows that the title and the reference
    // were stored together and not merely that both exist.
    road.checkStored = [&](const QStringList& added) {
        expectCarried(added, {q("Invoice 7|REF-42"), q("Invoice 8|REF-43")});
    };
    // Returns the step that sets up the refusal and does not run it yet. The condition becomes the
    // trigger's WHEN: 1 refuses every insert, and NEW.ref = 'REF-43' only the second row's.
    const auto refuseWhen = [execute](const QString& when) {
        return [execute, when] {
            execute(q("CREATE TRIGGER refused BEFORE INSERT ON docs WHEN ") + when +
                    q(" BEGIN SELECT RAISE(ABORT, 'the statement is refused'); END"));
        };
    };
    // IF EXISTS lets this be called even when the trigger was never made.
    const auto allowed = [execute] { execute(q("DROP TRIGGER IF EXISTS refused")); };
    // Each entry holds a name, the step that starts the refusal and the step that ends it.
    road.ownRefusals = {
        {"the statement refused on every row", refuseWhen(q("1")), allowed},
        {"the statement refused on the first row", refuseWhen(q("NEW.ref = 'REF-42'")), allowed},
        {"the statement refused on the second row", refuseWhen(q("NEW.ref = 'REF-43'")), allowed}};
    sweep(road);
}

// The Velmora Archiver reaches no stand-in either: its disk refuses, full from the start, or
// with room for the k-th row's copy of its document and none for its record.
TEST_F(UploadRefusalSweep, ArchiverRowIsStoredWholeOrNotAtAll)
{
    // The folder has to exist before the small file system is put on it. Where that cannot be
    // mounted, the test is skipped with the reason.
    QDir().mkpath(archiveFolder());
    const SmallFileSystem disk(archiveFolder(), 4096);
    if (!disk.mounted()) GTEST_SKIP() << disk.failure().toStdString();
    useUpload(QByteArray());
    const QList<QStringList> rows{{q("a.tif"), q("Client Seven"), q("REF-42")},
                                  {q("b.tif"), q("Client Eight"), q("REF-43")}};

    Road road = rowsRoad("Velmora Archiver", {archiveFolder()}, rows, {q("REF-42"), q("REF-43")});
    road.volatileFiles = {q("store.lock")}; // taken and given back by every run
    road.reset = [] { VelmoraArchiver_Code::ResetArchiveStore(); };
    road.checkStored = [&](const QStringList& added) { expectCarried(added, {q("REF-42"), q("REF-43")}); };
    // The disk fills as the k-th row is sent, with room for the copy of its document and none
    // for its record, and has room again once that row is through.
    const auto fullAtRow = [this, &disk](int k) {
        return [this, &disk, k] {
            // Counted afresh each time the refusal is set up. The count is shared through a
            // pointer because the hook outlives this lambda and may be copied, and every copy has
            // to see the same number.
            auto sending = std::make_shared<int>(0);
            const qint64 document = QFileInfo(inFile(q("a.tif"))).size();
            Upload_Code::SetRunStepHook([&disk, k, sending, document](const QString& step) {
                // Looks at the count before the next line can raise it, so room is made when row k
                // itself is through and not after another row.
                if (step == QLatin1String("row sent") && *sending == k) ASSERT_TRUE(disk.makeRoom());
                // The count goes up only on "row sending", because || stops at any other step. For
                // k = 2 the first row makes it 1 and returns, and the second makes it 2 and goes
                // on to fill the disk.
                if (step != QLatin1String("row sending") || ++*sending != k) return;
                // Leaves a measured gap: a file a little larger than the document is written, the
                // rest of the disk is filled, and then that file is removed. Filling first would
                // leave no room to write it.
                const QString reserve = disk.path() + q("/.reserve");
                QFile room(reserve);
                const QByteArray bytes(int(document) + 4096, 'r');
                ASSERT_TRUE(room.open(QIODevice::WriteOnly) && room.write(bytes) == bytes.size());
                room.close();
                ASSERT_TRUE(disk.fill());
                ASSERT_TRUE(QFile::remove(reserve));
            });
        };
    };
    const auto roomAgain = [&disk] {
        // The hook goes first, so no later step can fill the disk again. It also refers to disk
        // and must not stay set once the test has ended.
        Upload_Code::SetRunStepHook({});
        ASSERT_TRUE(disk.makeRoom());
    };
    road.ownRefusals = {
        {"the archive's disk full from the start", [&disk] { ASSERT_TRUE(disk.fill()); }, roomAgain},
        {"the archive's disk full at the first row's record", fullAtRow(1), roomAgain},
        {"the archive's disk full at the second row's record", fullAtRow(2), roomAgain}};
    sweep(road);
}

// ---- The known leftovers, on their own -----------------------------------------------

TEST_F(UploadRefusalSweepLeftovers, DocuShareByPath)
{
    // The same name and target as in the Forms instantiation. The name has to stay equal, since
    // the road's text is built from it.
    docuShareSweep({"ByPath", "\\Projects\\Alpha\\2024\\Q1"});
}

TEST_F(UploadRefusalSweepLeftovers, Meridio)
{
    meridioSweep();
}

TEST_F(UploadRefusalSweepLeftovers, TrimContextNewContainer)
{
    trimContextSweep(true);
}

TEST_F(UploadRefusalSweepLeftovers, HummingbirdDm)
{
    hummingbirdDmSweep();
}

// A refused call of Hummingbird DM fails the row with no reason in its log line.
TEST_F(UploadRefusalSweepLeftovers, HummingbirdDmSaysWhy)
{
    // Undoes what SetUp chose, so the refusals outside the list are run. With explainedOnly set,
    // sweep asks a reason of every failed row.
    leftoversOnly = false;
    explainedOnly = true;
    hummingbirdDmSweep();
}

TEST_F(UploadRefusalSweepLeftovers, Objective70)
{
    objectiveSweep({"Objective70", "Objective70"});
}

TEST_F(UploadRefusalSweepLeftovers, Objective63)
{
    // The prefix picks the connector under test, and the name picks the entries of kKnownLeftovers
    // that belong to it.
    objectiveSweep({"Objective63", "Objective63"});
}

} // namespace
