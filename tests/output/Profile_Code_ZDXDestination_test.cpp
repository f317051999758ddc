// The ZDX destination of an indexed document, one outcome at a time on a real job: the
// files and folders each outcome leaves, the audit rows it asks for, the zone-exception
// file and the automatic reroute of an exception document on Submit.

#include "foundation/CurrentDocumentState.h"
#include "output/Profile_Code_Destinations.h"
#include "output/Profile_Code_ZDXDestination.h"
#include "output/ZdxOutputFixture.h"
#include "support/TiffTestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The paths come back relative to the folder and sorted, so a test can compare them with a literal
// list whatever order the file system yields. Hidden files are listed too, so a leftover one shows
// up as an extra entry. Folders are not listed, so an empty subfolder goes unnoticed.
QStringList zdxFilesIn(const QString& folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(folder).relativeFilePath(it.next());
    names.sort();
    return names;
}

// The tests call writeDocument, fill and then deliver, and afterwards compare the folders, the
// rows recorded by the host and the shared profiling state.
class ZdxDestinationTest : public ZdxOutputTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the lines below already use the job, its
        // fields and the temporary folder.
        ZdxOutputTest::SetUp();
        // The first field's value goes into the file name and the third one's names the subfolder:
        // with "INV 7" and "Acme", Doc_1.tif becomes Acme/Doc_1_INV 7.tif.
        field(0).setUseFieldAsFilename(true);
        field(2).setUseFieldAsSubdirectoryName(true);
        Startup().InputFilePath = QStringLiteral("/queue/batch7.tif");
        route = tmp.file(QStringLiteral("route in"));
        // The host knows an input folder for this one job name, so a document routed to
        // "Exceptions" must turn up in the route folder.
        host.inputFolders.insert(QStringLiteral("Exceptions"), route);
        naming = std::make_unique<Profile_Code::NamingContext>(
            Profile_Code::NamingContext{*job, prompts, QString(), nullptr});
    }
    // A written two-page document in the working folder, as profiling leaves it.
    QString writeDocument(const QString& name = QStringLiteral("Doc_1.tif"))
    {
        const QString path = work + u'/' + name;
        // This is EXPECT and not ASSERT because the fatal gtest macros return without a value and
        // do not compile in a function that returns a string.
        EXPECT_TRUE(TiffTestFiles::writeBilevel(path, {1, 2}));
        return path;
    }
    // The return value alone does not tell what became of the document: the tests expect 1 for a
    // completed Submit, Delete or Route, 2 for Halt, and 0 for a refusal, a cancelled route and
    // also a finished Email.
    int32_t deliver(int32_t outcome, const QString& name = QStringLiteral("Doc_1.tif"),
                    const QString& combined = QStringLiteral("Invoices"))
    {
        // The outcome reaches the destination through the shared output state and not through the
        // input structure, so it has to be set before the call.
        Output().IndexOutcome = outcome;
        Profile_Code::ZDXDestinationInput in;
        in.workingFolder = work;
        in.fileName = name;
        in.documentTime = time;
        in.combinedName = combined;
        in.outputFolder = out;
        // A test may deliver twice; starting from an empty result keeps values of the first
        // document out of the checks on the second.
        result = Profile_Code::ZDXDestinationResult();
        return Profile_Code::Other_Dest_ZDX(*zdx, *job, *naming, host, in, result);
    }

    QString route;
    // Declared before the naming context that is built with it, so it is destroyed after that
    // context.
    ZdxTestPrompts prompts;
    std::unique_ptr<Profile_Code::NamingContext> naming;
    Profile_Code::ZDXDestinationResult result;
};

TEST_F(ZdxDestinationTest, SubmitPlacesTheDocumentWithItsIndexAndRemovesTheWrittenOne)
{
    const QString written = writeDocument();
    fill({"INV 7", "12", "Acme"});
    EXPECT_EQ(deliver(IndexOutcomeCode::Submit), 1);
    EXPECT_EQ(zdxFilesIn(out), (QStringList{"Acme/Doc_1_INV 7.tif", "Acme/Doc_1_INV 7.txt"}));
    EXPECT_EQ(result.placedFileName, QStringLiteral("Doc_1_INV 7.tif"));
    EXPECT_EQ(result.index1, out + "/Acme/Doc_1_INV 7.txt");
    EXPECT_FALSE(QFileInfo::exists(written));
    // The row names the queue file from Startup().InputFilePath, not the written copy in the
    // working folder.
    EXPECT_EQ(host.audit, QStringList{"current:/queue/batch7.tif"});
    EXPECT_TRUE(Profiling().ZDXDocumentDone);
    EXPECT_TRUE(host.panelEnabled);
}

TEST_F(ZdxDestinationTest, FieldValuesCannotPlaceTheDocumentOutsideTheOutputFolder)
{
    writeDocument();
    // The slashes are dropped and the dots stay: "../.." becomes the plain folder name "....", and
    // "../../escaped" becomes "....escaped" within the file name.
    fill({"../../escaped", "12", "../.."});
    EXPECT_EQ(deliver(IndexOutcomeCode::Submit), 1);
    EXPECT_EQ(zdxFilesIn(out), (QStringList{"..../Doc_1_....escaped.tif", "..../Doc_1_....escaped.txt"}));
    // This looks through the whole temporary folder, so a copy that landed beside the output
    // folder would raise the count above the two files expected inside it.
    EXPECT_EQ(zdxFilesIn(tmp.path()).filter(QStringLiteral("escaped")).size(), 2);
}

TEST_F(ZdxDestinationTest, JobWithoutBaseNameOrNameFieldsIsRefused)
{
    const QString written = writeDocument(QStringLiteral("Velm_no_name.tif"));
    // With this switched off no field supplies a part of the file name, which together with this
    // document name makes the destination refuse with 0 and leave the written file alone.
    field(0).setUseFieldAsFilename(false);
    fill({"INV 7", "12", "Acme"});
    EXPECT_EQ(deliver(IndexOutcomeCode::Submit, QStringLiteral("Velm_no_name.tif")), 0);
    EXPECT_TRUE(
        boxes.prompts().value(0).startsWith(QStringLiteral("Incompatable Job and ZDX file output settings")));
    EXPECT_TRUE(QFileInfo::exists(written));
    // The filter matches any path containing ".t", so it catches a stray .tif as well as a stray
    // .txt.
    EXPECT_EQ(zdxFilesIn(out).filter(QStringLiteral(".t")), QStringList());
}

TEST_F(ZdxDestinationTest, HaltDiscardsThePlacedCopyAndTheWrittenDocument)
{
    const QString written = writeDocument();
    fill({"INV 7", "12", "Acme"});
    EXPECT_EQ(deliver(IndexOutcomeCode::Halt), 2);
    EXPECT_EQ(zdxFilesIn(out), QStringList());
    EXPECT_FALSE(QFileInfo::exists(written));
    // Halt leaves no trace in the audit, not even the "current" row that Submit and Delete ask
    // for.
    EXPECT_TRUE(host.audit.isEmpty());
}

TEST_F(ZdxDestinationTest, DeleteKeepsTheDocumentInDeletedWhenAsked)
{
    zdx->setRetainDeletedImages(true);
    const QString written = writeDocument();
    fill({"INV 7", "12", "Acme"});
    EXPECT_EQ(deliver(IndexOutcomeCode::Delete), 1);
    const QStringList files = zdxFilesIn(out);
    // Fatal on purpose: the checks below index the first entry, which must exist.
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("Deleted/"))) << files[0].toStdString();
    EXPECT_TRUE(files[0].endsWith(u'_' + user + ".tif")) << files[0].toStdString();
    EXPECT_EQ(TiffTestFiles::fingerprints(out + u'/' + files[0]).size(), 2);
    EXPECT_FALSE(QFileInfo::exists(written));
    // When the image is kept, the "deleted" row points at the copy under Deleted; when it is not
    // kept, as in the next test, it points at the queue file.
    EXPECT_EQ(host.audit, (QStringList{"current:/queue/batch7.tif", "deleted:" + out + u'/' + files[0]}));
    EXPECT_TRUE(result.documentSaved);
}

TEST_F(ZdxDestinationTest, DeleteWithoutKeepingStillRecordsTheDeletion)
{
    zdx->setRetainDeletedImages(false);
    const QString written = writeDocument();
    EXPECT_EQ(deliver(IndexOutcomeCode::Delete), 1);
    EXPECT_EQ(zdxFilesIn(out), QStringList());
    EXPECT_FALSE(QFileInfo::exists(written));
    EXPECT_EQ(host.audit, (QStringList{"current:/queue/batch7.tif", "deleted:/queue/batch7.tif"}));
}

TEST_F(ZdxDestinationTest, RouteCopiesIntoTheChosenJobsInputFolder)
{
    // This stands in for the operator's choice of a job. The cancelled case below leaves it unset,
    // and the delivery then returns 0 without touching anything.
    host.routeTo = QStringLiteral("Exceptions");
    Profiling().RouteReason = 1;
    const QString written = writeDocument();
    EXPECT_EQ(deliver(IndexOutcomeCode::Route), 1);
    EXPECT_EQ(host.routeReasons, QList<int32_t>{1});
    const QStringList routed = zdxFilesIn(route);
    ASSERT_EQ(routed.size(), 1);
    // The routed file is a copy: the same pages must also still be readable at result.keptAt,
    // although the written document is gone.
    EXPECT_EQ(TiffTestFiles::fingerprints(route + u'/' + routed[0]),
              TiffTestFiles::fingerprints(result.keptAt));
    EXPECT_FALSE(QFileInfo::exists(written));
    EXPECT_EQ(host.audit, (QStringList{"current:/queue/batch7.tif",
                                       "routed:/queue/batch7.tif|Exceptions|" + route + u'/' + routed[0]}));
}

TEST_F(ZdxDestinationTest, CancelledRouteKeepsTheDocumentAndItsAuditRows)
{
    const QString written = writeDocument();
    EXPECT_EQ(deliver(IndexOutcomeCode::Route), 0);
    EXPECT_TRUE(QFileInfo::exists(written));
    EXPECT_TRUE(host.audit.isEmpty());
    EXPECT_EQ(zdxFilesIn(route), QStringList());
}

TEST_F(ZdxDestinationTest, EmailSendsTheWrittenDocument)
{
    const QString written = writeDocument();
    // Email returns 0 although the document was handled; the removed file and the done flag set it
    // apart from a cancelled route, which also returns 0 but keeps the file.
    EXPECT_EQ(deliver(IndexOutcomeCode::Email), 0);
    EXPECT_EQ(host.mailed, QStringList{written});
    EXPECT_FALSE(QFileInfo::exists(written));
    EXPECT_TRUE(Profiling().ZDXDocumentDone);
}

TEST_F(ZdxDestinationTest, CombinedDocumentsReturnAtOnce)
{
    job->setCombineDocuments(true);
    const QString written = writeDocument();
    // The return value is 1 even though nothing is placed and the written document stays in the
    // working folder.
    EXPECT_EQ(deliver(IndexOutcomeCode::Submit), 1);
    EXPECT_TRUE(QFileInfo::exists(written));
    EXPECT_EQ(zdxFilesIn(out), QStringList());
}

TEST_F(ZdxDestinationTest, ExceptionDocumentIsReroutedOnSubmitWithItsOwnIndexFile)
{
    zdx->setCombineZDXOutput(true);
    zdx->setAutoRerouteExceptionsOnSubmit(true);
    zdx->setDefaultRerouteDataExceptionJobType(QStringLiteral("Exceptions"));
    // Without subfolders both documents aim at the top of the output folder and share one
    // Invoices.txt there.
    field(2).setUseFieldAsSubdirectoryName(false);

    writeDocument(QStringLiteral("Doc_1.tif"));
    fill({"GOOD", "1", "x"});
    ASSERT_EQ(deliver(IndexOutcomeCode::Submit, QStringLiteral("Doc_1.tif")), 1);

    writeDocument(QStringLiteral("Doc_2.tif"));
    fill({"BAD", "2", "y"});
    // Set after the first delivery, so the first document counts as good and the second as an
    // exception. The numbers 2 and 3 come out as the line "2,3" in the .ze file.
    Profiling().ExceptionFieldIndexes = {2, 3};
    ASSERT_EQ(deliver(IndexOutcomeCode::Submit, QStringLiteral("Doc_2.tif")), 1);

    // The good document's record stays in the combined file; the exception document goes
    // with its own record and its zone-exception line.
    EXPECT_EQ(zdxFilesIn(out), (QStringList{"Doc_1_GOOD.tif", "Invoices.txt"}));
    // One line break means one record, so the rerouted document's record is not left behind in the
    // combined file.
    EXPECT_EQ(read(out + "/Invoices.txt").count("\r\n"), 1);
    EXPECT_TRUE(read(out + "/Invoices.txt").contains("GOOD"));
    EXPECT_EQ(zdxFilesIn(route), (QStringList{"Doc_2_BAD.tif", "Doc_2_BAD.txt", "Doc_2_BAD.ze"}));
    EXPECT_TRUE(read(route + "/Doc_2_BAD.txt").contains("\"BAD\""));
    EXPECT_EQ(read(route + "/Doc_2_BAD.ze"), "2,3\r\n");
}

TEST_F(ZdxDestinationTest, ExceptionsWithoutARerouteFolderCollectInOneZoneExceptionFile)
{
    zdx->setCombineZDXOutput(true);
    // Rerouting is on but no reroute job type is set, unlike in the test above, so the exceptions
    // stay in the output folder and their lines gather in Invoices.ze, named after the combined
    // index.
    zdx->setAutoRerouteExceptionsOnSubmit(true);
    field(2).setUseFieldAsSubdirectoryName(false);
    Profiling().ExceptionFieldIndexes = {1};
    writeDocument(QStringLiteral("Doc_1.tif"));
    fill({"A", "1", "x"});
    ASSERT_EQ(deliver(IndexOutcomeCode::Submit, QStringLiteral("Doc_1.tif")), 1);
    Profiling().ExceptionFieldIndexes = {2, 3};
    writeDocument(QStringLiteral("Doc_2.tif"));
    fill({"B", "1", "x"});
    ASSERT_EQ(deliver(IndexOutcomeCode::Submit, QStringLiteral("Doc_2.tif")), 1);
    EXPECT_EQ(read(out + "/Invoices.ze"), "1\r\n2,3\r\n");
    EXPECT_EQ(read(out + "/Invoices.txt").count("\r\n"), 2);
}

} // namespace

namespace {

// The dispatcher hands a ZDX job's document to the ZDX destination and records it.
class ZdxDispatchHost : public Profile_Code::DestinationHost
{
public:
    explicit ZdxDispatchHost(Profile_Code::ZDXHost& zdx) : m_zdx(zdx) {}
    bool WriteAuditRow(const Profile_Code::DocumentAuditRow& row) override
    {
        rows << row;
        return true;
    }
    bool ChooseInsertTarget(const SaveFileRequest&, QString*) override { return false; }
    // The ZDX host of the fixture is handed on, so what the destination asks for through the
    // dispatcher ends up in the same test host. It is held by reference and must outlive this
    // object.
    Profile_Code::ZDXHost& Zdx() override { return m_zdx; }
    QList<Profile_Code::DocumentAuditRow> rows;

private:
    Profile_Code::ZDXHost& m_zdx;
};

TEST_F(ZdxDestinationTest, JobWithoutZdxNameIsSubmittedIntoTheBypassFileByTheDispatcher)
{
    const QString written = writeDocument();
    fill({"INV 7", "12", "Acme"});
    ZdxDispatchHost dispatch(host);
    CurrentDocumentState doc;
    Profile_Code::DestinationInput in;
    in.workingFolder = work;
    in.fileName = QStringLiteral("Doc_1.tif");
    in.documentTime = time;
    in.pageCount = 2;
    QString target;
    ASSERT_TRUE(Profile_Code::SaveToEDRMS(*job, *naming, dispatch, doc, in, &target));
    EXPECT_EQ(target, out + "/Acme/Doc_1_INV 7.tif");
    // No combined name is passed in this input; the index goes to _Bypass.txt, in the same
    // subfolder as the document.
    EXPECT_EQ(zdxFilesIn(out), (QStringList{"Acme/Doc_1_INV 7.tif", "Acme/_Bypass.txt"}));
    EXPECT_TRUE(read(out + "/Acme/_Bypass.txt").startsWith("\"Doc_1_INV 7.tif\","));
    ASSERT_EQ(dispatch.rows.size(), 1);
    EXPECT_EQ(dispatch.rows[0].outputFileName, QStringLiteral("Doc_1_INV 7.tif"));
    EXPECT_EQ(dispatch.rows[0].indexFile, out + "/Acme/_Bypass.txt");
    EXPECT_TRUE(doc.DocumentSaved);
    EXPECT_FALSE(QFileInfo::exists(written));
}

} // namespace
