// Routing one document out under its rule, with real files, a real SMTP and FTP server and
// the real audit database: copies with version names, the barcode as file name and folder
// routing kept inside the rule's target folder, PDF and searchable PDF outputs, the first
// page dropped, e-mail and FTP with their failures, the fax number checked as digits,
// backups, and what the audit log and the audit rows say; a document whose black-outs cannot
// be burnt into what leaves goes nowhere.
#include "audit/Audit_Code_Database.h"
#include "foundation/StartupGlobals.h"
#include "platform/annotate/Annotation.h"
#include "platform/annotate/AnnotationModel.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/TiffFile.h"
#include "platform/ocr/OcrEngineTestPages.h"
#include "platform/print/PagePrinter.h"
#include "routing/RouteTest.h"
#include "routing/engine/RoutedOutputs.h"
#include "routing/engine/RoutingFax.h"
#include "routing/engine/RoutingLogs.h"
#include "settings/RootSettings.h"
#include "settings/Route_Class.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "support/AuditRows.h"
#include "support/BlackOutChecks.h"
#include "support/FtpTestServer.h"
#include "support/OcrProgramFolder.h"
#include "support/PdfReadBack.h"
#include "support/PdfTestFiles.h"
#include "support/SmallFileSystem.h"
#include "support/SmtpTestServer.h"
#include "support/TiffTestFiles.h"
#include "upload/Email_Code.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QPrinter>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {
// Puts a text in double quotes, the form in which these tests write paths and names into the
// route's settings. Nothing inside is escaped, so the text itself must hold no double quote.
QByteArray quoted(const QString& text)
{
    return "\"" + text.toUtf8() + "\"";
}

// Fixture for calling Routing_Code::RouteDocument directly, with no pass around it. A test
// describes the route with useRoute, writes a document into work, routes it, then reads back the
// target folders, today's logs, the monitor's texts and the failure that RoutingState keeps.
// Because no pass runs, a test that wants a failed document set aside calls MoveToErrorFolder
// itself.
class RoutedOutputsTest : public RouteTest
{
protected:
    void SetUp() override
    {
        RouteTest::SetUp();
        // The sub-folder is process-wide state. It is cleared here and again in TearDown, so the
        // "/A" of the folder routing test cannot reach another test.
        Startup().InputSubFolder.clear();
        // RouteDocument is called without the pass, so the page count is set by hand. It agrees
        // with the two pages that document() writes, and the audit row of the e-mail test expects
        // this 2.
        RoutingState().RoutingPageCount = 2;
        RoutingState().DocumentStartTime = QDateTime::currentDateTime();
        // Bounds the wait for a mail server that does not answer, so a broken connection fails the
        // test within seconds.
        Email_Code::emailTransport().connectTimeoutSeconds = 5;
        // One second early, because isLogLine steps from this moment and a line may be logged in
        // the very second the test starts.
        started = QDateTime::currentDateTime().addSecs(-1);
    }
    void TearDown() override
    {
        Startup().InputSubFolder.clear();
        RouteTest::TearDown();
    }

    // A two-page document in the work folder (pages of seeds 1 and 2).
    QString document(const QString& name = QStringLiteral("Doc.tif"))
    {
        // A second call with the same name writes the same path again, so a test that routes in a
        // loop begins each round with a fresh document.
        const QString path = work.file(name);
        // EXPECT rather than ASSERT: googletest's fatal checks can only be used in functions that
        // return void. A failed write still fails the test, but the path is returned all the same.
        EXPECT_TRUE(TiffTestFiles::writeBilevel(path, {1, 2}));
        return path;
    }
    // The SMTP settings of the user pointing at the test server (or a port nobody answers).
    void useSmtp(int port)
    {
        // Changes the loaded settings in memory, not a settings file. The tests here call it after
        // useRoute, once the route they mean to use is in place.
        UserSettings_Class& user = root->UserSettings();
        user.setUseSMTPEmail(true);
        user.setSMTPHost(QStringLiteral("127.0.0.1:%1").arg(port));
        user.setSMTPLogin(QStringLiteral("scanner"));
        user.setSMTPPassword(QStringLiteral("smtp-Secret-5"));
        user.setSMTPSendersName(QStringLiteral("Routing Station"));
        user.setSMTPReplyAddress(QStringLiteral("station@example.com"));
        user.setMailAllowPlainText(true);
    }
    // Lines of today's log in folder ("audit.log" or "error.log").
    static QStringList logLines(const QString& folder, const QString& name)
    {
        // The log is looked for in the date folder below the given folder. Skipping empty parts
        // drops the piece after the last line end, so the size of the list is the number of lines,
        // and an empty log gives an empty list.
        const QByteArray bytes = TempFolder::read(QDir(folder).filePath(today() + QLatin1Char('/') + name));
        return QString::fromUtf8(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    QStringList auditLines() const { return logLines(audit.path(), QStringLiteral("audit.log")); }
    QStringList errorLines() const { return logLines(errors.path(), QStringLiteral("error.log")); }
    // The line is text + " at " + the time of some second since the test started.
    ::testing::AssertionResult isLogLine(const QString& line, const QString& text) const
    {
        // The second in which the line was written is not known, so each second from started up to
        // one past now is tried, and the whole line must match, with nothing extra before or
        // after.
        const QDateTime now = QDateTime::currentDateTime();
        // The extra second is needed because the steps keep the fraction of started. With a start
        // at 10:00:04.3 and now at 10:00:06.1 the steps are 04.3, 05.3 and 06.3; without it 06.3
        // would be past the end and a line logged at 10:00:06 would not be found.
        for (QDateTime t = started; t <= now.addSecs(1); t = t.addSecs(1))
            if (line == text + QStringLiteral(" at ") + Routing_Code::LogTimeText(t))
                return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "line: " << line.toStdString() << "\nwanted: " << text.toStdString() << " at <now>";
    }
    // Lists file names only, sorted by name so they compare with a fixed list. Hidden files are
    // included, so a leftover whose name starts with a dot shows up too. A folder that does not
    // exist gives an empty list, the same as an empty one.
    static QStringList filesIn(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // Stands in for the folder the pass works in. RouteDocument accepts a target name only beside
    // the document, so both are built here.
    TempFolder work;
    QDateTime started;
};

// Two documents of one name in one folder: the second gets "_1", the third "_2"; every
// copy is logged under the destination worked out first.
TEST_F(RoutedOutputsTest, CopiesTakeVersionNamesAndAreLogged)
{
    // The folder is not created by the test; the first copy has to make it.
    const QString out = targets.file(QStringLiteral("A"));
    useRoute("RoutingType=1\r\nEnableAuditLog=True",
             {{"A", "IncludeKeyWords=\"INVOICE\"\r\nIncludeMinMatch=1\r\nTargetPath=" + quoted(out)}});
    // The text says "invoice" in small letters and the rule "INVOICE": the match ignores case, and
    // the log gives the keyword as the rule spells it.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Routing_Code::RouteDocument(document(), work.file(QStringLiteral("Doc.tif")), QString(),
                                                QStringLiteral("An invoice")));
    EXPECT_EQ(filesIn(out), (QStringList{"Doc.tif", "Doc_1.tif", "Doc_2.tif"}));
    // Compares page fingerprints, so the third copy is shown to be the same two pages and not
    // merely a file with the right name.
    EXPECT_EQ(TiffTestFiles::fingerprints(QDir(out).filePath(QStringLiteral("Doc_2.tif"))),
              TiffTestFiles::fingerprints(work.file(QStringLiteral("Doc.tif"))));
    const QStringList lines = auditLines();
    ASSERT_EQ(lines.size(), 3);
    // All three lines name Doc.tif, the second and third included, although those files were
    // stored as Doc_1.tif and Doc_2.tif.
    for (const QString& line : lines)
        EXPECT_TRUE(isLogLine(line, QStringLiteral("Doc.tif copied by rule A to ") + out +
                                        QStringLiteral("/Doc.tif (INVOICE)")));
    // The monitor is given the target folder without the file name, unlike the audit line.
    EXPECT_EQ(monitor.ruleMatch, QStringLiteral("Copy Successful to: ") + out);
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'\n').toStdString();
}

// The barcode text names the copy; a barcode that would name another folder fails the copy
// output with the reason in the error log, and nothing is written outside TargetPath.
struct BarcodeNameCase
{
    const char* barcode;
    const char* copied; // file in the target folder, or "" when refused
};
// Adds the parameter to the same fixture, so each barcode runs as a test of its own with fresh
// folders.
class BarcodeFileName : public RoutedOutputsTest, public ::testing::WithParamInterface<BarcodeNameCase>
{
};
TEST_P(BarcodeFileName, StaysInsideTheTargetFolder)
{
    const BarcodeNameCase& c = GetParam();
    const QString out = targets.file(QStringLiteral("out"));
    // The folder has to exist before routing. On Linux a path such as out/../x.tif can only be
    // opened when out is there, so without this line a climbing barcode would fail for the wrong
    // reason and prove nothing.
    QDir().mkpath(out);
    useRoute("RoutingType=0\r\nUseBarcodeAsFileName=True\r\nEnableAuditLog=True",
             {{"UNMATCHED", "TargetPath=" + quoted(out)}});
    const QString doc = document();
    // The fourth argument carries the barcode text in this test; the keyword tests pass the
    // document's text in the same place.
    const bool routed = Routing_Code::RouteDocument(doc, doc, QString(), QString::fromUtf8(c.barcode));
    // An empty expected name has the terminating zero as its first character and so selects the
    // refusal checks below.
    if (*c.copied) {
        EXPECT_TRUE(routed);
        EXPECT_EQ(filesIn(out), QStringList{QString::fromUtf8(c.copied)});
        return;
    }
    EXPECT_FALSE(routed);
    EXPECT_TRUE(filesIn(out).isEmpty());
    // The barcode "../x" would put x.tif exactly here, one level above the rule's folder.
    EXPECT_EQ(filesIn(targets.path()), QStringList()) << "nothing beside the target folder";
    EXPECT_FALSE(QFile::exists(targets.file(QStringLiteral("x.tif"))));
    EXPECT_TRUE(boxes.prompts().isEmpty()) << "routing runs unattended: the failure is logged";
    // The document stays for the pass to set aside, with the one line its failure gives:
    // the copy's failure, its destination and the reason.
    EXPECT_TRUE(QFile::exists(doc));
    // The spaces at both ends belong to the text: the file name is put before it and the
    // destination after it to form one log line.
    EXPECT_EQ(RoutingState().FailureText, QStringLiteral(" FAILED copied by rule UNMATCHED to "));
    // The reason follows the destination in the same text. Its wording is left open, and only a
    // length of more than ten characters beyond the folder path is asked for.
    EXPECT_GT(RoutingState().FailureTarget.size(), out.size() + 10) << "a reason is given";
    // RouteDocument only leaves the failure in RoutingState. The line in error.log comes with
    // MoveToErrorFolder, so writing it here as well would log the failure twice.
    EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
}
// With the extension added, ".." becomes "...tif", an ordinary file name that stays in the folder,
// so it is accepted. "a/b" would stay below the target too but names a sub-folder, so it is
// refused. The backslash form is refused as well, even where a backslash is no path separator.
INSTANTIATE_TEST_SUITE_P(Barcodes, BarcodeFileName,
                         ::testing::Values(BarcodeNameCase{"ABC123", "ABC123.tif"},
                                           BarcodeNameCase{"../x", ""}, BarcodeNameCase{"a/b", ""},
                                           BarcodeNameCase{"..", "...tif"},
                                           BarcodeNameCase{"a\\..\\..\\x", ""}));

// Folder routing: "<<SF>>" in TargetPath takes the document's sub-folder; a sub-folder that
// would climb out fails the copy, and the error folder of folder routing takes "<<SF>>" too.
TEST_F(RoutedOutputsTest, FolderRoutingPutsTheSubFolderInItsPlace)
{
    // No slash stands between the folder and "<<SF>>", because the sub-folder brings its own: out
    // plus "/A" gives out/A.
    const QString out = targets.file(QStringLiteral("out"));
    useRoute("RoutingType=2\r\nEnableAuditLog=True",
             {{"UNMATCHED", "TargetPath=" + quoted(out + QStringLiteral("<<SF>>"))}});
    // Set on the loaded route after useRoute. The small letters show that the placeholder is found
    // whatever its case.
    RequireSettings().CurrentRoute()->setErrorPath(errors.path() + QStringLiteral("<<sf>>"));
    // The target folder takes its sub-folder from RouteDocument's third argument, but
    // MoveToErrorFolder is not given one, so the error folder's "/A" can only come from this
    // state.
    Startup().InputSubFolder = QStringLiteral("/A");
    const QString doc = document();
    EXPECT_TRUE(Routing_Code::RouteDocument(doc, doc, QStringLiteral("/A"), QString()));
    EXPECT_EQ(filesIn(QDir(out).filePath(QStringLiteral("A"))), QStringList{QStringLiteral("Doc.tif")});

    // The path becomes out/../../escaped: the first step up reaches the targets folder, the second
    // its parent. The two checks below cover both levels.
    EXPECT_FALSE(Routing_Code::RouteDocument(doc, doc, QStringLiteral("/../../escaped"), QString()));
    EXPECT_FALSE(QDir(targets.file(QStringLiteral("escaped"))).exists());
    EXPECT_FALSE(QDir(QDir(targets.path()).filePath(QStringLiteral("../escaped"))).exists());
    // Set aside as the pass does it: folder routing's error folder takes "<<SF>>" too.
    EXPECT_TRUE(
        Routing_Code::MoveToErrorFolder(doc, RoutingState().FailureText, RoutingState().FailureTarget, QString()));
    // InputSubFolder is still "/A" although the refused call was given another sub-folder, so the
    // document is set aside under A.
    const QString errorFolder = QDir(errors.path()).filePath(QStringLiteral("A"));
    EXPECT_TRUE(QFile::exists(QDir(errorFolder).filePath(QStringLiteral("Doc.tif"))))
        << "folder routing's error folder has no date folder";
    // logLines adds the date folder, so the log is expected in A/<date>/error.log while the
    // document itself lies directly in A.
    const QStringList lines = logLines(errorFolder, QStringLiteral("error.log"));
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    // Only the start is compared, since the destination, the reason and the time follow.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Doc.tif FAILED copied by rule UNMATCHED to ")));
}

// A name built beside the document is used; a name anywhere else is refused before anything
// is written.
TEST_F(RoutedOutputsTest, TargetNameOutsideTheWorkFolderIsRefused)
{
    const QString out = targets.file(QStringLiteral("out"));
    useRoute("RoutingType=3", {{"UNMATCHED", "TargetPath=" + quoted(out)}});
    const QString doc = document();
    // The second argument supplies the name of the output, so the document Doc.tif arrives as
    // A_B.tif.
    EXPECT_TRUE(Routing_Code::RouteDocument(doc, work.file(QStringLiteral("A_B.tif")), QString(), QString()));
    EXPECT_EQ(filesIn(out), QStringList{QStringLiteral("A_B.tif")});
    // A folder the test can write to, so only the check on the name can keep this file from
    // appearing.
    const QString outside = targets.file(QStringLiteral("Outside.tif"));
    EXPECT_FALSE(Routing_Code::RouteDocument(doc, outside, QString(), QString()));
    EXPECT_FALSE(QFile::exists(outside));
    // The listing is unchanged from the first call, which shows that the refusal came before the
    // copy.
    EXPECT_EQ(filesIn(out), QStringList{QStringLiteral("A_B.tif")});
    EXPECT_TRUE(QFile::exists(doc)) << "the document stays for the pass to set aside";
}

// Output format 1 gives a PDF of the document's pages; with ForceTIFOnly the TIFF goes.
TEST_F(RoutedOutputsTest, PdfOutputAndForceTifOnly)
{
    const QString out = targets.file(QStringLiteral("out"));
    useRoute("RoutingType=1", {{"UNMATCHED", "OutputFormat=1\r\nTargetPath=" + quoted(out)}});
    const QString doc = document();
    EXPECT_TRUE(Routing_Code::RouteDocument(doc, doc, QString(), QString()));
    EXPECT_EQ(filesIn(out), QStringList{QStringLiteral("Doc.pdf")});
    // Two pages in the PDF for the two pages of the TIFF, so no page is lost in the conversion.
    EXPECT_EQ(PdfReadBack::read(QDir(out).filePath(QStringLiteral("Doc.pdf"))).pageSizes.size(), 2);

    // A folder of its own, so the listing below holds only what the second run delivered.
    const QString tifOut = targets.file(QStringLiteral("tif"));
    // The rule still asks for a PDF format; the route's ForceTIFOnly wins over it.
    useRoute("RoutingType=1\r\nForceTIFOnly=True",
             {{"UNMATCHED", "OutputFormat=2\r\nTargetPath=" + quoted(tifOut)}});
    // A PDF may lie beside the document from the first run. It is removed so that the last check
    // can only see one made by this run.
    QFile::remove(work.file(QStringLiteral("Doc.pdf")));
    EXPECT_TRUE(Routing_Code::RouteDocument(doc, doc, QString(), QString()));
    EXPECT_EQ(filesIn(tifOut), QStringList{QStringLiteral("Doc.tif")});
    EXPECT_FALSE(QFile::exists(work.file(QStringLiteral("Doc.pdf")))) << "no PDF is made";
}

// Output format 2 gives a searchable PDF: the words of the page can be found in it.
TEST_F(RoutedOutputsTest, SearchablePdfOutputCarriesTheText)
{
    const QString out = targets.file(QStringLiteral("out"));
    // The fourth argument carries the settings for text recognition, which this output needs
    // because the words in the PDF come from reading the page.
    useRoute("RoutingType=1", {{"UNMATCHED", "OutputFormat=2\r\nTargetPath=" + quoted(out)}}, QByteArray(),
             "OCRDictionary=English\r\nAutoZone=True");
    // Recognition runs for real here, so the settings must point at a usable program folder before
    // the document is routed.
    OcrProgramFolder().useFor(*root);
    // Words drawn in a real font at a readable size; the pages that document() writes are only
    // patterns made from a seed.
    const auto page =
        OcrEngineTestPages::render({{QStringLiteral("ROUTED"), QStringLiteral("INVOICE")}},
                                   OcrEngineTestPages::font(QStringLiteral("DejaVu Sans"), 14), 1);
    const QString doc = work.file(QStringLiteral("Text.tif"));
    ImageFiles::SaveOptions options;
    // G4 stores pages of pure black and white.
    options.compression = ImageFiles::TiffCompression::G4;
    ASSERT_TRUE(ImageFiles::writePage(doc, page.image, {}, options));
    EXPECT_TRUE(Routing_Code::RouteDocument(doc, doc, QString(), QString()));
    const QString pdf = QDir(out).filePath(QStringLiteral("Text.pdf"));
    const PdfReadBack::Document read = PdfReadBack::read(pdf);
    ASSERT_EQ(read.pageTexts.size(), 1);
    // One clear word is enough to show there is a text layer; the full text would depend on how
    // the engine spaces and orders its words.
    EXPECT_TRUE(read.pageTexts[0].contains(QStringLiteral("INVOICE"))) << read.pageTexts[0].toStdString();
}

// DiscardFirstPage drops page 1 of the output of a rule, never of UNMATCHED.
TEST_F(RoutedOutputsTest, FirstPageDroppedExceptForUnmatched)
{
    const QString a = targets.file(QStringLiteral("A"));
    useRoute("RoutingType=1\r\nDiscardFirstPage=True",
             {{"A", "IncludeKeyWords=\"INVOICE\"\r\nIncludeMinMatch=1\r\nTargetPath=" + quoted(a)}});
    const QString doc = document();
    // Taken before routing, as the reference for both halves of the test.
    const QList<QByteArray> pages = TiffTestFiles::fingerprints(doc);
    EXPECT_TRUE(Routing_Code::RouteDocument(doc, doc, QString(), QStringLiteral("invoice")));
    // The list counts from 0, so pages[1] is the second page, and the copy must hold that one page
    // alone.
    EXPECT_EQ(TiffTestFiles::fingerprints(QDir(a).filePath(QStringLiteral("Doc.tif"))),
              QList<QByteArray>{pages[1]});

    // This text matches no keyword of rule A, so the document falls to UNMATCHED and keeps both
    // pages, although the route has DiscardFirstPage on.
    const QString other = document(QStringLiteral("Other.tif"));
    EXPECT_TRUE(Routing_Code::RouteDocument(other, other, QString(), QStringLiteral("nothing")));
    EXPECT_EQ(TiffTestFiles::fingerprints(QDir(unmatchedFolder()).filePath(QStringLiteral("Other.tif"))),
              pages);
}

// Adds a running SMTP server to the fixture. Each test gets its own server, so the messages
// counted are those of that test alone.
class RoutedMailTest : public RoutedOutputsTest
{
protected:
    void SetUp() override
    {
        RoutedOutputsTest::SetUp();
        // A fatal failure in SetUp keeps googletest from running the test body, so no test goes on
        // to use a server that is not there.
        ASSERT_TRUE(smtp.start()) << smtp.failure().toStdString();
    }
    SmtpTestServer smtp;
};

// The e-mail output sends the document to the rule's address; it is logged and recorded.
TEST_F(RoutedMailTest, EmailGoesWithTheDocumentAttached)
{
    // The rule names this folder but its copy output is switched off, so a folder that appears
    // shows a copy that should not have been made.
    const QString a = targets.file(QStringLiteral("A"));
    useRoute(
        "RoutingType=1\r\nEnableAuditLog=True\r\nUpdateAuditDatabase=True",
        {{"A", "IncludeKeyWords=\"INVOICE\"\r\nIncludeMinMatch=1\r\nOutputOption_0=False\r\nOutputOption_1="
               "True\r\n"
               "TargetEmail=\"desk@example.com\"\r\nTargetEmailMessage=\"Routed for you\"\r\nTargetPath=" +
                   quoted(a)}});
    // The database has to be ready before the document is routed, or there would be nowhere to put
    // the row read below.
    ASSERT_TRUE(Audit_Code::PrepareAuditDatabase());
    useSmtp(smtp.port());
    const QString doc = document();
    // Read before routing, so the attachment and the recorded size are compared with the document
    // as it went in.
    const QByteArray bytes = TempFolder::read(doc);
    EXPECT_TRUE(Routing_Code::RouteDocument(doc, doc, QString(), QStringLiteral("invoice")));
    EXPECT_FALSE(QDir(a).exists()) << "no copy output";
    const QList<QJsonObject> messages = smtp.messages();
    ASSERT_EQ(messages.size(), 1);
    const QJsonObject headers = messages[0][QStringLiteral("headers")].toObject();
    EXPECT_EQ(headers[QStringLiteral("subject")].toArray().at(0).toString(),
              QStringLiteral("Velmora Routing Email Job Notification"));
    EXPECT_EQ(messages[0][QStringLiteral("rcpt_to")].toArray().at(0).toString(),
              QStringLiteral("desk@example.com"));
    EXPECT_TRUE(messages[0][QStringLiteral("body")].toString().contains(QStringLiteral("Routed for you")));
    const QJsonArray attachments = messages[0][QStringLiteral("attachments")].toArray();
    ASSERT_EQ(attachments.size(), 1);
    EXPECT_EQ(attachments[0].toObject()[QStringLiteral("filename")].toString(), QStringLiteral("Doc.tif"));
    // The test server hands attachments over as base64 text. Decoded, they must equal the document
    // byte for byte.
    EXPECT_EQ(QByteArray::fromBase64(attachments[0].toObject()[QStringLiteral("data")].toString().toLatin1()),
              bytes);
    const QStringList lines = auditLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(
        isLogLine(lines[0], QStringLiteral("Doc.tif emailed by rule A to desk@example.com (INVOICE)")));
    const QList<QVariantMap> rows = completedWorkRows();
    ASSERT_EQ(rows.size(), 1);
    const QVariantMap& row = rows[0];
    EXPECT_EQ(row.value(QStringLiteral("Job_Type")).toString(), QStringLiteral("Test"));
    EXPECT_EQ(row.value(QStringLiteral("Module_Type")).toString(), QStringLiteral("ROUTING"));
    // The rule name is stored with the keywords it was chosen by in brackets, the same keywords
    // the audit log line ends with.
    EXPECT_EQ(row.value(QStringLiteral("Routing_Rulename")).toString(), QStringLiteral("A (INVOICE)"));
    EXPECT_EQ(row.value(QStringLiteral("Other_Destination")).toString(), QStringLiteral("Routing"));
    EXPECT_EQ(row.value(QStringLiteral("Input_Filename")).toString(), QStringLiteral("Doc.tif"));
    EXPECT_EQ(row.value(QStringLiteral("Output_Filename")).toString(), QStringLiteral("Doc.tif"));
    // Empty although the rule has a TargetPath: the row describes the e-mail output, which stores
    // nothing in a folder.
    EXPECT_EQ(row.value(QStringLiteral("Output_Directory")).toString(), QString());
    EXPECT_EQ(row.value(QStringLiteral("Output_Email_Address")).toString(),
              QStringLiteral("desk@example.com"));
    EXPECT_EQ(row.value(QStringLiteral("Output_File_Format")).toString(), QStringLiteral("TIF"));
    EXPECT_EQ(row.value(QStringLiteral("Output_File_Size")).toLongLong(), bytes.size());
    EXPECT_EQ(row.value(QStringLiteral("Number_Of_Pages")).toInt(), 2);
    EXPECT_EQ(monitor.ruleMatch, QStringLiteral("Email Successful to:"));
}

// A copy and an e-mail that fails: the copy is made and logged, and the document is kept
// (an output it left for was not made), with the e-mail's failure as its line. Set aside as
// the pass does it, one notice of the failure goes to the last rule's address with the file
// attached.
TEST_F(RoutedMailTest, FailedEmailKeepsTheDocumentAndMailsOneNotice)
{
    // The rule says nothing about OutputOption_0, and the copy is still expected, so the copy
    // output is on unless it is switched off. The e-mail is added to it by OutputOption_1.
    const QString a = targets.file(QStringLiteral("A"));
    useRoute(
        "RoutingType=1\r\nEnableAuditLog=True",
        {{"A", "IncludeKeyWords=\"INVOICE\"\r\nIncludeMinMatch=1\r\nOutputOption_1=True\r\n"
               "TargetEmail=\"refused@example.com\"\r\nTargetPath=" +
                   quoted(a)},
         {"UNMATCHED", "TargetPath=" + quoted(unmatchedFolder()) +
                           "\r\nTargetEmail=\"admin@example.com\"\r\nTargetEmailMessage=\"Please look\""}});
    useSmtp(smtp.port());
    const QString doc = document();
    // One failed output makes the whole result false, even though the copy before it was made and
    // stays in its folder.
    EXPECT_FALSE(Routing_Code::RouteDocument(doc, doc, QString(), QStringLiteral("invoice")));
    EXPECT_EQ(filesIn(a), QStringList{QStringLiteral("Doc.tif")});
    EXPECT_TRUE(QFile::exists(doc)) << "the document is kept";
    EXPECT_EQ(RoutingState().FailureText, QStringLiteral(" FAILED emailed by rule A to "));
    EXPECT_EQ(RoutingState().FailureTarget, QStringLiteral("refused@example.com"));
    EXPECT_EQ(monitor.ruleMatch, QStringLiteral("Email Failed to:"));
    // The notice belongs to MoveToErrorFolder, so the server must still be empty between the two
    // calls.
    EXPECT_TRUE(smtp.messages().isEmpty()) << "the refused mail is not stored, and no notice yet";

    // Hands on the three texts RouteDocument left in RoutingState. They describe the document
    // routed last, so this call has to come before the next document is routed.
    EXPECT_TRUE(Routing_Code::MoveToErrorFolder(doc, RoutingState().FailureText, RoutingState().FailureTarget,
                                                RoutingState().RuleHitKeywords));
    EXPECT_FALSE(QFile::exists(doc));
    EXPECT_TRUE(QFile::exists(QDir(errors.path()).filePath(today() + QStringLiteral("/Doc.tif"))));
    const QStringList audited = auditLines();
    // The first line is the copy, the second the failed e-mail. Both end with the keywords in
    // brackets.
    ASSERT_EQ(audited.size(), 2) << audited.join(u'\n').toStdString();
    EXPECT_TRUE(isLogLine(audited[0], QStringLiteral("Doc.tif copied by rule A to ") + a +
                                          QStringLiteral("/Doc.tif (INVOICE)")));
    EXPECT_TRUE(isLogLine(
        audited[1], QStringLiteral("Doc.tif FAILED emailed by rule A to refused@example.com (INVOICE)")));
    const QStringList failed = errorLines();
    ASSERT_EQ(failed.size(), 1);
    // The error log's line has no keywords. isLogLine compares the whole line, so "(INVOICE)"
    // before the time would fail here.
    EXPECT_TRUE(
        isLogLine(failed[0], QStringLiteral("Doc.tif FAILED emailed by rule A to refused@example.com")));
    EXPECT_TRUE(monitor.errorButtonShown);
    const QList<QJsonObject> messages = smtp.messages();
    ASSERT_EQ(messages.size(), 1);
    // The address comes from UNMATCHED, the last rule, and not from rule A, whose own address has
    // just been refused.
    EXPECT_EQ(messages[0][QStringLiteral("rcpt_to")].toArray().at(0).toString(),
              QStringLiteral("admin@example.com"));
    EXPECT_EQ(messages[0][QStringLiteral("headers")]
                  .toObject()[QStringLiteral("subject")]
                  .toArray()
                  .at(0)
                  .toString(),
              QStringLiteral("Velmora Routing Error Notification"));
    EXPECT_EQ(messages[0][QStringLiteral("attachments")].toArray().size(), 1);
}

// FTP: the document reaches the server; a server that cannot be reached gives false at
// the end and the output goes to the error folder.
TEST_F(RoutedOutputsTest, FtpOutputAndItsFailure)
{
    FtpTestServer ftp;
    ASSERT_TRUE(ftp.start()) << ftp.failure().toStdString();
    // Builds the same rule for any port, so the working and the failing run differ in nothing but
    // the port.
    const auto ftpRule = [&](int port) {
        return QList<Rule>{
            {"UNMATCHED", "OutputOption_0=False\r\nOutputOption_2=True\r\nTargetFTPServer=\"127.0.0.1\"\r\n"
                          "FTPPort=\"" +
                              QByteArray::number(port) + "\"\r\nTargetFTPUsername=" + quoted(ftp.user()) +
                              "\r\nFTPAllowPlain=True\r\nTargetPath=" + quoted(unmatchedFolder())}};
    };
    useRoute("RoutingType=1\r\nEnableAuditLog=True", ftpRule(ftp.port()));
    // The password is set on the loaded rule and not written into the settings text. Rules count
    // from 0, and UNMATCHED is the only one here. It is set again after the second useRoute.
    RequireSettings().CurrentRoute()->RoutingRules().item_index(0)->setFTPPassword(ftp.password());
    const QString doc = document();
    const QByteArray bytes = TempFolder::read(doc);
    EXPECT_TRUE(Routing_Code::RouteDocument(doc, doc, QString(), QString()));
    EXPECT_EQ(TempFolder::read(QDir(ftp.root()).filePath(QStringLiteral("Doc.tif"))), bytes);
    // The brackets at the end of the line below are empty because UNMATCHED was reached without a
    // keyword.
    ASSERT_EQ(auditLines().size(), 1);
    EXPECT_TRUE(
        isLogLine(auditLines()[0], QStringLiteral("Doc.tif ftp'ed by rule UNMATCHED to 127.0.0.1 ()")));

    // A port where nobody listens, so the connection itself fails, before any login or transfer.
    useRoute("RoutingType=1\r\nEnableAuditLog=True", ftpRule(FtpTestServer::deadPort()));
    RequireSettings().CurrentRoute()->RoutingRules().item_index(0)->setFTPPassword(ftp.password());
    const QString second = document(QStringLiteral("Second.tif"));
    EXPECT_FALSE(Routing_Code::RouteDocument(second, second, QString(), QString()));
    EXPECT_TRUE(QFile::exists(second)) << "kept for the pass to set aside";
    EXPECT_EQ(RoutingState().FailureText, QStringLiteral(" FAILED ftp'ed by rule UNMATCHED to "));
    // For FTP the failure target is the server's name alone, without the port.
    EXPECT_EQ(RoutingState().FailureTarget, QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(errorLines().isEmpty()) << "the pass writes the one line";
    EXPECT_EQ(monitor.ruleMatch, QStringLiteral("Ftp Failed to:"));
}

// A document whose black-out cannot be burnt into the file that leaves (the temporary
// folder's disk is full) goes out by none of the outputs that send a file: each fails naming
// the reason, nothing arrives, and the document stays whole for the pass to set aside.
TEST_F(RoutedOutputsTest, AMarkedDocumentThatCannotLeaveAsSeenGoesNowhere)
{
    // Temporary files go to a small file system of their own, so its disk can be filled without
    // touching the machine's. Where it cannot be mounted the test is skipped.
    SmallFileSystem fullTemp(work.file(QStringLiteral("tmp")), 256);
    if (!fullTemp.mounted()) GTEST_SKIP() << fullTemp.failure().toStdString();
    // The file system must really be full. With room left the black-out could be burnt in, and the
    // document would rightly go out.
    ASSERT_TRUE(fullTemp.fill());
    SmtpTestServer smtp;
    ASSERT_TRUE(smtp.start()) << smtp.failure().toStdString();
    FtpTestServer ftp;
    ASSERT_TRUE(ftp.start()) << ftp.failure().toStdString();
    const QByteArray tmpBefore = qgetenv("TMPDIR");
    // TMPDIR belongs to the whole process, so it is put back even when an ASSERT leaves the test
    // early. The guard is declared after fullTemp and therefore runs before that file system goes
    // away.
    const auto restoreTmp = qScopeGuard([&] { qputenv("TMPDIR", tmpBefore); });
    struct Output
    {
        const char* name;
        // The lines of the UNMATCHED rule that switch on just one output, so that each output is
        // seen to fail by itself.
        QByteArray ruleKeys;
        const char* failure; // the document's failure line
    };
    // Each row is otherwise a working output: the servers are running and the fax number is made
    // of digits, so what stops it is the black-out.
    const Output outputs[] = {
        {"copy", "TargetPath=" + quoted(unmatchedFolder()), " FAILED copied by rule UNMATCHED to "},
        {"e-mail",
         "OutputOption_0=False\r\nOutputOption_1=True\r\nTargetEmail=\"desk@example.com\"\r\n"
         "TargetEmailMessage=\"Routed for you\"",
         " FAILED emailed by rule UNMATCHED to "},
        {"FTP", "OutputOption_0=False\r\nOutputOption_2=True\r\nTargetFTPServer=\"127.0.0.1\"\r\nFTPPort=\"" +
                    QByteArray::number(ftp.port()) + "\"\r\nTargetFTPUsername=" + quoted(ftp.user()) +
                    "\r\nFTPAllowPlain=True",
         " FAILED ftp'ed by rule UNMATCHED to "},
        {"fax", "OutputOption_0=False\r\nOutputOption_3=True\r\nTargetFaxNumber=\"0123456\"",
         " FAILED faxed by rule UNMATCHED to "},
    };
    for (const Output& o : outputs) {
        SCOPED_TRACE(o.name);
        useRoute("RoutingType=1", {{"UNMATCHED", o.ruleKeys}});
        RequireSettings().CurrentRoute()->RoutingRules().item_index(0)->setFTPPassword(ftp.password());
        useSmtp(smtp.port());
        const QString doc = work.file(QStringLiteral("Doc.tif"));
        PixImage page;
        // document() writes a plain Doc.tif and its first page is read back. The next line then
        // writes that page, with its black-out, over the same path.
        ASSERT_TRUE(ImageFiles::readPage(document(), 1, &page, nullptr));
        ASSERT_TRUE(BlackOutChecks::writeCoveredPage(doc, page, QRect(40, 40, 200, 60)));
        const QByteArray bytes = TempFolder::read(doc);
        // The failure of the previous output is still in RoutingState. Without clearing it, an
        // output that reported nothing could pass on old text.
        RoutingState().FailureText.clear();
        RoutingState().FailureTarget.clear();
        // The full disk is in force only around RouteDocument, so preparing the document and
        // checking the result can still use temporary files.
        qputenv("TMPDIR", QFile::encodeName(fullTemp.path()));
        EXPECT_FALSE(Routing_Code::RouteDocument(doc, doc, QString(), QString()));
        qputenv("TMPDIR", tmpBefore);
        // Compared inside EXPECT_TRUE, so a failure does not print the bytes of two whole files.
        EXPECT_TRUE(TempFolder::read(doc) == bytes) << "kept whole for the pass to set aside";
        EXPECT_EQ(RoutingState().FailureText, QString::fromLatin1(o.failure));
        // The reason is looked for in both places, since an e-mail's failure target is only the
        // address and its reason is kept by Email_Code.
        const QString reason = RoutingState().FailureTarget + Email_Code::LastErrorDescription();
        EXPECT_TRUE(reason.contains(QStringLiteral("black-outs burnt in")) ||
                    reason.contains(QStringLiteral("as it is seen")))
            << reason.toStdString();
        // The places of all four outputs are checked in every round, so a document that left by
        // another way than the one under test is noticed too.
        EXPECT_TRUE(filesIn(unmatchedFolder()).isEmpty()) << "no copy";
        EXPECT_TRUE(smtp.messages().isEmpty()) << "no e-mail";
        EXPECT_TRUE(filesIn(ftp.root()).isEmpty()) << "nothing on the FTP server";
        EXPECT_TRUE(filesIn(outbound.file(QStringLiteral("Sent_Faxes"))).isEmpty()) << "no fax";
        // Removed so that the next output starts with a document written anew.
        QFile::remove(doc);
    }
    EXPECT_TRUE(boxes.prompts().isEmpty()) << "routing runs unattended: no box waits";
}

// The fax number of a rule is a text of digits: a leading zero is kept, anything else is
// refused before the fax is handed on.
TEST_F(RoutedOutputsTest, FaxNumberIsCheckedAsDigits)
{
    // One number and whether it may reach the fax layer.
    struct FaxCase
    {
        const char* number;
        bool handedOn;
    };
    // Letters, a plus sign and a space are each refused. The last number has 19 digits and two
    // leading zeros: held as a number it would lose the zeros and would not fit into 32 bits.
    for (const FaxCase& c : {FaxCase{"12a4", false}, FaxCase{"+4420", false}, FaxCase{"0 123", false},
                             FaxCase{"0044207946000012345", true}}) {
        SCOPED_TRACE(c.number);
        useRoute("RoutingType=1",
                 {{"UNMATCHED", "OutputOption_0=False\r\nOutputOption_3=True\r\nTargetFaxNumber=\"" +
                                    QByteArray(c.number) + "\"\r\nTargetPath=" + quoted(unmatchedFolder())}});
        const QString doc = document();
        const QString sent = outbound.file(QStringLiteral("Sent_Faxes"));
        // The folder of sent copies must not exist at the start of a round, because a refused
        // number is recognised by its absence.
        QDir(sent).removeRecursively();
        // Cleared so that the failure text checked below comes from this number and not from the
        // one before.
        RoutingState().FailureText.clear();
        const bool routed = Routing_Code::RouteDocument(doc, doc, QString(), QString());
        if (c.handedOn) {
            // The copy that goes to the fax layer, named by the time and the file.
            const QStringList copies = filesIn(sent);
            ASSERT_EQ(copies.size(), 1);
            EXPECT_TRUE(copies[0].endsWith(QStringLiteral("_Doc.tif"))) << copies[0].toStdString();
            // 14 characters for the time and 8 for "_Doc.tif", 22 in all.
            EXPECT_EQ(copies[0].size(), 14 + 8);
        } else {
            EXPECT_FALSE(routed);
            EXPECT_FALSE(QDir(sent).exists()) << "nothing is handed to the fax layer";
            EXPECT_TRUE(QFile::exists(doc)) << "kept for the pass to set aside";
            EXPECT_EQ(RoutingState().FailureText, QStringLiteral(" FAILED faxed by rule UNMATCHED to "));
            // The target begins with the number exactly as the rule has it, and the reason may
            // follow.
            EXPECT_TRUE(RoutingState().FailureTarget.startsWith(QString::fromUtf8(c.number)))
                << RoutingState().FailureTarget.toStdString();
        }
    }
    EXPECT_TRUE(boxes.prompts().isEmpty()) << "routing runs unattended: no box waits";
    EXPECT_TRUE(Routing_Code::IsFaxNumber(QStringLiteral("0123")));
    EXPECT_FALSE(Routing_Code::IsFaxNumber(QString()));
    // Qt's QChar::isDigit accepts these Arabic digits, so a check built on it would let them
    // through; only 0 to 9 may pass.
    EXPECT_FALSE(Routing_Code::IsFaxNumber(QStringLiteral("١٢٣"))) << "digits of other scripts are refused";
}

// Backups: the document and its routing text go into the audit folder's date folder.
TEST_F(RoutedOutputsTest, BackupsOfTheDocumentAndItsText)
{
    useRoute("RoutingType=1\r\nBackupAuditImages=True\r\nBackupOCROutputText=True");
    const QString doc = document();
    // The form feed separates the pages of the text. The backup file and the monitor are both
    // expected to hold only what stands before it.
    EXPECT_TRUE(Routing_Code::RouteDocument(doc, doc, QString(), QStringLiteral("The text\fpage two")));
    const QString day = QDir(audit.path()).filePath(today());
    // The image backup keeps both pages, while the text backup keeps the first page only.
    EXPECT_EQ(TiffTestFiles::fingerprints(QDir(day).filePath(QStringLiteral("Doc.tif"))),
              TiffTestFiles::fingerprints(doc));
    EXPECT_EQ(TempFolder::read(QDir(day).filePath(QStringLiteral("Doc_OCR_Output.txt"))),
              QByteArray("The text"));
    EXPECT_EQ(monitor.ocrText, QStringLiteral("The text")) << "cut at the form feed";
}

// The copy's audit row names the rule's target folder and the keywords found.
TEST_F(RoutedOutputsTest, CopyAuditRow)
{
    const QString a = targets.file(QStringLiteral("A"));
    // Two matches are required, so both keywords must be found before rule A applies.
    useRoute("RoutingType=1\r\nUpdateAuditDatabase=True",
             {{"A", "IncludeKeyWords=\"INVOICE;TAX\"\r\nIncludeMinMatch=2\r\nTargetPath=" + quoted(a)}});
    ASSERT_TRUE(Audit_Code::PrepareAuditDatabase());
    const QString doc = document();
    EXPECT_TRUE(Routing_Code::RouteDocument(doc, doc, QString(), QStringLiteral("tax invoice")));
    const QList<QVariantMap> rows = completedWorkRows();
    ASSERT_EQ(rows.size(), 1);
    // The keywords stand in the order of the rule, not of the text, which says "tax" first, and
    // the rule's semicolon has become a comma.
    EXPECT_EQ(rows[0].value(QStringLiteral("Routing_Rulename")).toString(),
              QStringLiteral("A (INVOICE,TAX)"));
    EXPECT_EQ(rows[0].value(QStringLiteral("Output_Directory")).toString(), a);
    EXPECT_EQ(rows[0].value(QStringLiteral("Output_Filename")).toString(), QStringLiteral("Doc.tif"));
    EXPECT_EQ(rows[0].value(QStringLiteral("Output_Email_Address")).toString(), QString());
}
// A document that carries a black-out saved with its page (its annotation tag) goes out by
// each of routing's outputs that leave without the tag with the black-out burnt in: the
// image PDF and the searchable PDF are dark under it and hold none of its words, and
// "Print Each Processed Document" prints it dark (the test printer writes a PDF file).
TEST_F(RoutedOutputsTest, ASavedBlackOutHidesItsWordsInEveryOutput)
{
    // Two lines of words: the first must stay readable, the second is to be covered. The page is
    // wider than high, which is why the printed case has to turn it.
    const auto page = OcrEngineTestPages::render(
        {{QStringLiteral("ROUTED"), QStringLiteral("INVOICE")}, {QStringLiteral("SALARY"), QStringLiteral("WAREHOUSE")}},
        OcrEngineTestPages::font(QStringLiteral("DejaVu Sans"), 14), 1, 0, QSize(1200, 600));
    QRect covered;
    // Lines count from 0, so this joins the boxes of SALARY and WAREHOUSE. The empty rectangle at
    // the start adds nothing, because united() ignores it.
    for (const auto& word : page.words)
        if (word.line == 1) covered = covered.united(word.box);
    // Twelve pixels more on every side, so that no edge of a letter looks out from under the
    // black-out.
    covered.adjust(-12, -12, 12, 12);
    AnnotationModel marks;
    marks.createLayer(QStringLiteral("01/12/26 | 09:30:00"));
    Annotation blackOut = Annotation::withBounds(AnnotationKind::Rectangle, covered);
    // Opaque and black: what lies under the rectangle must not shine through.
    blackOut.style().backStyle = BackStyle::Opaque;
    blackOut.style().fillColour = Qt::black;
    marks.append(blackOut);
    // The black-out is stored only as text in a TIFF tag, and the page's own pixels still show the
    // words. An output that ignored the tag would therefore reveal them, which the checks below
    // would catch.
    const ImageFiles::PageTags tags{{AnnotationTag::kTiffTag, AnnotationTag::toTagText(marks)}};
    const QString printed = targets.file(QStringLiteral("printed.pdf"));
    PagePrinter::setOutputFileForTests(printed);
    // The printer's output file is set for the whole process, so it is taken back even when an
    // ASSERT ends the test early.
    const auto printerBack = qScopeGuard([] { PagePrinter::setOutputFileForTests(QString()); });

    const struct
    {
        const char* name;
        QByteArray routeKeys, ruleKeys;
        // searchable asks for the uncovered word in the PDF's text; printedOut makes the test read
        // the printer's file in place of the routed one.
        bool searchable, printedOut;
    } cases[] = {
        {"image PDF", "RoutingType=1", "OutputFormat=1", false, false},
        {"searchable PDF", "RoutingType=1", "OutputFormat=2", true, false},
        {"printed", "RoutingType=1\r\nPrintEachDocument=True", "OutputFormat=0", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first word of the case's name makes the folder: out-image, out-searchable and
        // out-printed.
        const QString out = targets.file(QStringLiteral("out-") + QString::fromLatin1(c.name).section(u' ', 0, 0));
        useRoute(c.routeKeys, {{"UNMATCHED", c.ruleKeys + "\r\nTargetPath=" + quoted(out)}}, QByteArray(),
                 "OCRDictionary=English\r\nAutoZone=True");
        OcrProgramFolder().useFor(*root);
        const QString doc = work.file(QStringLiteral("Secret.tif"));
        // The three files of an earlier case are removed, so the PDF found below can only be the
        // one made in this round.
        QFile::remove(doc);
        QFile::remove(work.file(QStringLiteral("Secret.pdf")));
        QFile::remove(printed);
        ImageFiles::SaveOptions options;
        options.compression = ImageFiles::TiffCompression::G4;
        ASSERT_TRUE(ImageFiles::writePage(doc, page.image, tags, options));
        EXPECT_TRUE(Routing_Code::RouteDocument(doc, doc, QString(), QString()));

        const QString pdf = c.printedOut ? printed : QDir(out).filePath(QStringLiteral("Secret.pdf"));
        ASSERT_TRUE(QFile::exists(pdf)) << filesIn(out).join(u'|').toStdString();
        QImage shown;
        // Six pixels inside the black-out, clear of soft edges. Since the black-out reaches 12
        // pixels past the words, the tested area still covers them with 6 to spare.
        QRect under = covered.adjusted(6, 6, -6, -6);
        if (c.printedOut) {
            // The landscape page is turned upright and stretched over the printable area.
            shown = PdfTestFiles::popplerRender(pdf, 0, 72);
            // Rendered at 72 dots per inch one pixel is one point, so this rectangle in points can
            // be used directly as pixels.
            const QRectF paint = PagePrinter::printer().pageLayout().paintRectPoints();
            // trueMatrix adds the shift that brings the turned page back to coordinates from 0, so
            // (x, y) becomes (600 - y, x). A rectangle at left 100, top 300, 400 wide and 60 high
            // lands at left 240, top 100, 60 wide and 400 high.
            const QTransform upright = QImage::trueMatrix(QTransform().rotate(90), 1200, 600);
            const QRectF turned = upright.mapRect(QRectF(under));
            // The turned page is 600 by 1200. Width and height are scaled separately, because it
            // is stretched to fill the printable area. Rounding goes outwards, so two pixels are
            // then taken off each side.
            under = QRectF(paint.left() + turned.left() * paint.width() / 600.0,
                           paint.top() + turned.top() * paint.height() / 1200.0,
                           turned.width() * paint.width() / 600.0, turned.height() * paint.height() / 1200.0)
                        .toAlignedRect()
                        .adjusted(2, 2, -2, -2);
        } else {
            // At 300 dots per inch the rendered page is expected to have the pixels of the image
            // itself, so the rectangle needs no conversion.
            shown = PdfTestFiles::popplerRender(pdf, 0, 300);
        }
        ASSERT_FALSE(shown.isNull());
        // dark counts the pixels in the darker half of the grey scale, and all counts every pixel
        // looked at; it is advanced in the inner loop's step.
        qint64 dark = 0, all = 0;
        // The bounds include the last row and column, because QRect's bottom() and right() lie
        // inside the rectangle.
        for (int y = under.top(); y <= under.bottom(); ++y)
            for (int x = under.left(); x <= under.right(); ++x, ++all)
                dark += qGray(shown.pixel(x, y)) < 128;
        // More than 97 in 100 must be dark, which leaves a little room for rendering. An empty
        // area counts as 0 of 1 and fails instead of dividing by zero.
        EXPECT_GT(double(dark) / double(std::max<qint64>(all, 1)), 0.97) << dark << " of " << all;
        // A PDF can look black and still hold the words as text that can be searched or copied, so
        // the text layer is checked apart from the picture. value(0) gives an empty text when
        // there is no page.
        const QString text = PdfReadBack::read(pdf).pageTexts.value(0);
        for (const char* word : {"SALARY", "WAREHOUSE"})
            EXPECT_FALSE(text.contains(QLatin1String(word), Qt::CaseInsensitive)) << text.toStdString();
        // Without this, a recognition that read nothing at all would pass the check above; the
        // uncovered word shows that the text layer was really made.
        if (c.searchable) EXPECT_TRUE(text.contains(QStringLiteral("INVOICE"))) << text.toStdString();
    }
}
} // namespace
