// The routing pass over the current route: the outbound fax stage (fax numbers read from
// request names as digit strings, the stamped copies in Sent_Faxes and Bad_Faxes, the job
// in the fax outbox, the audit row, halting) and fax requests by mail, which are faxed only
// for senders and numbers on the route's allow-lists.
#include "audit/Audit_Code_Database.h"
#include "foundation/Debug_Code.h"
#include "foundation/Scrambler.h"
#include "platform/fax/FaxOutbox.h"
#include "routing/RouteTest.h"
#include "routing/engine/RoutedOutputs.h"
#include "routing/engine/RoutingFax.h"
#include "routing/engine/RoutingPass.h"
#include "settings/Route_Class.h"
#include "support/AuditRows.h"
#include "support/Pop3TestServer.h"
#include "support/TiffTestFiles.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// A line of the debug log at that level holds the text.
bool logHas(int level, const QString& part)
{
    for (const auto& line : Debug_Code::lines())
        if (line.level == level && line.text.contains(part)) return true;
    return false;
}

class RoutingPassTest : public RouteTest
{
protected:
    // A two-page fax request in the outbound folder.
    QString request(const QString& name)
    {
        const QString path = outbound.file(name);
        EXPECT_TRUE(TiffTestFiles::writeBilevel(path, {3, 4}));
        return path;
    }
    QStringList filesIn(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }
    QStringList outboundFiles() const { return filesIn(outbound.path()); }
    QStringList sentFaxes() const { return filesIn(outbound.file(QStringLiteral("Sent_Faxes"))); }
    QStringList badFaxes() const { return filesIn(outbound.file(QStringLiteral("Bad_Faxes"))); }
    QString faxOutbox() const { return RequireUserSettings().FaxOutboxFolder(); }
    // The jobs in the fax outbox, oldest name first.
    QStringList faxJobs() const
    {
        return QDir(faxOutbox()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
    // The dialled number of each job in the outbox.
    QStringList faxedNumbers() const
    {
        QStringList numbers;
        for (const QString& job : faxJobs())
            for (const QString& line : Fax::ReadJobRecipient(QDir(faxOutbox()).filePath(job)))
                if (line.startsWith(QStringLiteral("Number="))) numbers << line.mid(7);
        return numbers;
    }
    void runPass()
    {
        RoutingState().RoutingActive = true;
        Routing_Code::RunRouting();
    }
};

// Fax numbers are strings of digits: leading zeros kept, long numbers kept, anything else
// (and an empty or all-zero number) refused.
TEST(RoutingFaxNumber, OnlyDigitStringsThatAreNotAllZerosAreFaxNumbers)
{
    const struct
    {
        const char* number;
        bool ok;
    } cases[] = {{"0299998888", true}, {"7", true},         {"004961234567890123456", true},
                 {"", false},          {"0", false},        {"0000", false},
                 {"-12", false},       {"+6129999", false}, {" 12", false},
                 {"12 ", false},       {"1.5", false},      {"1e5", false},
                 {"12a", false},       {"(02)99", false},   {"\xd9\xa3", false}};
    for (const auto& c : cases)
        EXPECT_EQ(Routing_Code::IsFaxNumber(QString::fromUtf8(c.number)), c.ok) << c.number;
}

// The outbound stage, case by case: the request's name, the route's cut texts, and where
// the request ends (faxed to a number, or set aside in Bad_Faxes).
TEST_F(RoutingPassTest, OutboundRequestsAreFaxedByTheDigitsOfTheirNamesOrSetAside)
{
    const struct
    {
        const char* name;
        const char* keepLeftOf;
        const char* keepRightOf;
        const char* faxedTo; // "" when set aside
    } cases[] = {
        {"0299998888.tif", "", "", ""}, // the whole name is no number
        {"abc.tif", ".", "", ""},
        {"0299998888.tif", ".", "", "0299998888"},
        {"fax (copy)_0299998888.tif", ".", "_", "0299998888"},
        {"004961234567890123456.tif", ".", "", "004961234567890123456"},
        {"0000.tif", ".", "", ""},
        {"+61 2 9999.tif", ".", "", ""},
        {"12 34.tif", ".", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useRoute("FaxNumberKeepLeftOf=\"" + QByteArray(c.keepLeftOf) + "\"\r\nFaxNumberKeepRightOf=\"" +
                 QByteArray(c.keepRightOf) + "\"\r\nHaltOnError=False");
        QDir(faxOutbox()).removeRecursively();
        QDir(outbound.path()).removeRecursively();
        QDir().mkpath(outbound.path());
        RoutingState().RoutedCount = 0;
        request(QString::fromUtf8(c.name));
        runPass();

        EXPECT_TRUE(outboundFiles().isEmpty()) << "the request left the outbound folder";
        const QString stampedPattern =
            QStringLiteral("^\\d{14}_") + QRegularExpression::escape(QString::fromUtf8(c.name)) + u'$';
        if (*c.faxedTo) {
            EXPECT_EQ(faxedNumbers(), QStringList{QString::fromUtf8(c.faxedTo)});
            ASSERT_EQ(sentFaxes().size(), 1);
            EXPECT_TRUE(QRegularExpression(stampedPattern).match(sentFaxes().first()).hasMatch())
                << sentFaxes().first().toStdString();
            EXPECT_TRUE(badFaxes().isEmpty());
            EXPECT_EQ(RoutingState().RoutedCount, 1);
            EXPECT_EQ(monitor.routeCount, QStringLiteral("Routed: 1"));
            EXPECT_EQ(monitor.ruleMatch, QStringLiteral("Faxed to:"));
            EXPECT_EQ(monitor.matchingRule, QString::fromUtf8(c.faxedTo));
            EXPECT_TRUE(RoutingState().RoutingActive);
            EXPECT_TRUE(logHas(Debug_Code::Info, QStringLiteral("Routing: faxed ")));
        } else {
            EXPECT_TRUE(faxJobs().isEmpty()) << "nothing was faxed";
            ASSERT_EQ(badFaxes().size(), 1);
            EXPECT_TRUE(QRegularExpression(stampedPattern).match(badFaxes().first()).hasMatch());
            EXPECT_TRUE(sentFaxes().isEmpty());
            EXPECT_EQ(RoutingState().RoutedCount, 0);
        }
        EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'|').toStdString();
        EXPECT_TRUE(monitor.statuses.contains(
            QStringLiteral("Checking for outbound documents requiring faxing.. Done")))
            << monitor.statuses.join(u'|').toStdString();
        EXPECT_TRUE(monitor.timerOn) << "the countdown goes on after the pass";
    }
}

// Two requests whose names are no numbers: a bad request stops no other, so one pass sets
// both aside in Bad_Faxes, each once; the next pass finds nothing.
TEST_F(RoutingPassTest, EveryBadRequestIsSetAsideInOnePass)
{
    useRoute("HaltOnError=False");
    request(QStringLiteral("abc.tif"));
    request(QStringLiteral("0299998888.tif"));
    runPass();
    EXPECT_TRUE(outboundFiles().isEmpty());
    EXPECT_EQ(badFaxes().size(), 2);
    runPass();
    EXPECT_EQ(badFaxes().size(), 2);
    EXPECT_TRUE(faxJobs().isEmpty());
}

// A sent fax: the job in the outbox holds the number with its leading zero, the dialling
// prefix and every page; the audit row records the fax.
TEST_F(RoutingPassTest, ASentFaxKeepsItsLeadingZeroAndWritesItsAuditRow)
{
    useRoute("FaxNumberKeepLeftOf=\".\"\r\nFaxNumberDiallingPrefix=\"1\"\r\nUpdateAuditDatabase="
             "True\r\nPollingInterval=9");
    ASSERT_TRUE(Audit_Code::PrepareAuditDatabase());
    const QString original = request(QStringLiteral("0299998888.tif"));
    const qint64 size = QFileInfo(original).size();
    runPass();

    ASSERT_EQ(faxJobs().size(), 1);
    const QString job = QDir(faxOutbox()).filePath(faxJobs().first());
    const QStringList recipient = Fax::ReadJobRecipient(job);
    EXPECT_TRUE(recipient.contains(QStringLiteral("Number=0299998888")))
        << recipient.join(u'|').toStdString();
    EXPECT_TRUE(recipient.contains(QStringLiteral("DialPrefix=1")));
    const QStringList pages = QDir(job).entryList({QStringLiteral("page_*")}, QDir::Files, QDir::Name);
    ASSERT_EQ(pages.size(), 2);
    const QString stamped = sentFaxes().value(0);
    EXPECT_EQ(TiffTestFiles::fingerprint(QDir(job).filePath(pages[0]), 1),
              TiffTestFiles::fingerprint(outbound.file(QStringLiteral("Sent_Faxes/")) + stamped, 1));
    EXPECT_EQ(TiffTestFiles::fingerprint(QDir(job).filePath(pages[1]), 1),
              TiffTestFiles::fingerprint(outbound.file(QStringLiteral("Sent_Faxes/")) + stamped, 2));
    EXPECT_EQ(filesIn(outbound.file(QStringLiteral("Sent_Faxes"))), QStringList{stamped})
        << "the page files went with the job";
    EXPECT_EQ(monitor.matchingRule, QStringLiteral("10299998888"));
    EXPECT_EQ(monitor.status, QStringLiteral("Waiting..9 Secs"));

    const QList<QVariantMap> rows = completedWorkRows();
    ASSERT_EQ(rows.size(), 1);
    const QVariantMap& row = rows.first();
    EXPECT_EQ(row.value(QStringLiteral("Job_Type")).toString(), QStringLiteral("Test"));
    EXPECT_EQ(row.value(QStringLiteral("Module_Type")).toString(), QStringLiteral("ROUTING"));
    EXPECT_EQ(row.value(QStringLiteral("Routing_Rulename")).toString(), QStringLiteral("Outbound Faxing"));
    EXPECT_EQ(row.value(QStringLiteral("Other_Destination")).toString(), QStringLiteral("Routing"));
    EXPECT_EQ(row.value(QStringLiteral("Input_Filename")).toString(), QStringLiteral("0299998888.tif"));
    EXPECT_EQ(row.value(QStringLiteral("Input_Directory")).toString(), outbound.path());
    EXPECT_EQ(row.value(QStringLiteral("Output_Filename")).toString(), stamped);
    EXPECT_EQ(row.value(QStringLiteral("Output_Directory")).toString(),
              outbound.file(QStringLiteral("Sent_Faxes")));
    EXPECT_EQ(row.value(QStringLiteral("Output_Email_Address")).toString(), QStringLiteral("0299998888"));
    EXPECT_EQ(row.value(QStringLiteral("Number_Of_Pages")).toInt(), 2);
    EXPECT_EQ(row.value(QStringLiteral("Output_File_Size")).toLongLong(), size);
    EXPECT_EQ(row.value(QStringLiteral("Output_File_Format")).toString(), QStringLiteral("TIF"));
}

// A fax that cannot be handed over (the outbox cannot be made) stops nothing but itself:
// without HaltOnError the request goes to the error folder with its line, and the next
// request and the inbound stage follow; with HaltOnError routing halts at it, the request
// waits in the outbound folder, and the status and its line say which and why. No copy of
// a fax that did not go stays among the sent ones.
TEST_F(RoutingPassTest, AFailedFaxIsSetAsideOrHaltsRoutingNamingTheRequest)
{
    for (const bool haltOnError : {true, false}) {
        SCOPED_TRACE(haltOnError);
        const QString blocked = targets.write(QStringLiteral("not-a-folder"), "x");
        useRoute(QByteArray("FaxNumberKeepLeftOf=\".\"\r\nPollingInterval=4\r\nHaltOnError=") +
                     (haltOnError ? "True" : "False"),
                 {}, "FaxOutbox=\"" + blocked.toUtf8() + "/outbox\"");
        monitor = RecordingMonitor{};
        RoutingState().Monitor = &monitor;
        for (const TempFolder* folder : {&outbound, &errors}) {
            QDir(folder->path()).removeRecursively();
            QDir().mkpath(folder->path());
        }
        request(QStringLiteral("0299998888.tif"));
        request(QStringLiteral("0312345678.tif"));
        runPass();

        const QStringList lines =
            QString::fromUtf8(TempFolder::read(errors.file(today() + QStringLiteral("/error.log"))))
                .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        EXPECT_TRUE(sentFaxes().isEmpty()) << sentFaxes().join(u' ').toStdString();
        EXPECT_TRUE(monitor.errorButtonShown);
        EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
        EXPECT_EQ(RoutingState().RoutedCount, 0);
        EXPECT_FALSE(RoutingState().RoutingRunning);
        EXPECT_FALSE(monitor.stopped);
        if (haltOnError) {
            EXPECT_FALSE(RoutingState().RoutingActive);
            EXPECT_FALSE(monitor.timerOn);
            EXPECT_TRUE(monitor.buttonsEnabled);
            EXPECT_EQ(RoutingState().PollingCountdown, 4);
            EXPECT_EQ(outboundFiles().size(), 2) << "both wait";
            ASSERT_EQ(lines.size(), 1);
            const QString first = lines[0].left(lines[0].indexOf(u' '));
            EXPECT_TRUE(
                monitor.status.startsWith(QStringLiteral("Routing halted (Halt on Error) at \"") + first))
                << monitor.status.toStdString();
            EXPECT_TRUE(monitor.status.contains(QStringLiteral("There was a error submitting the fax")))
                << monitor.status.toStdString();
            EXPECT_FALSE(monitor.statuses.contains(
                QStringLiteral("Checking for inbound documents requiring routing..")));
        } else {
            EXPECT_TRUE(RoutingState().RoutingActive);
            EXPECT_TRUE(monitor.timerOn);
            EXPECT_TRUE(outboundFiles().isEmpty());
            EXPECT_EQ(filesIn(errors.file(today())),
                      (QStringList{"0299998888.tif", "0312345678.tif", "error.log"}));
            ASSERT_EQ(lines.size(), 2);
            for (const QString& line : lines)
                EXPECT_TRUE(line.contains(QStringLiteral(" FAILED faxed from the outbound fax folder to ")) &&
                            line.contains(QStringLiteral("There was a error submitting the fax")))
                    << line.toStdString();
            EXPECT_TRUE(monitor.statuses.contains(
                QStringLiteral("Checking for inbound documents requiring routing..")));
        }
    }
}

// Stop Routing pressed while a fax is on its way: that fax is still sent, then the pass
// runs Stop Routing and ends; the other request waits.
TEST_F(RoutingPassTest, StopRoutingDuringTheOutboundStageEndsThePassAfterTheFaxInHand)
{
    useRoute("FaxNumberKeepLeftOf=\".\"\r\nHaltOnError=False");
    request(QStringLiteral("0299998888.tif"));
    request(QStringLiteral("0312345678.tif"));
    monitor.onEvents = [] { RoutingState().RoutingActive = false; };
    runPass();
    EXPECT_EQ(faxJobs().size(), 1);
    EXPECT_EQ(outboundFiles().size(), 1);
    EXPECT_TRUE(monitor.stopped);
    EXPECT_FALSE(RoutingState().RoutingRunning);
    EXPECT_FALSE(
        monitor.statuses.contains(QStringLiteral("Checking for inbound documents requiring routing..")));
}

// SubmitFax itself refuses a number that is not a digit string and says why, with no box;
// routing goes on.
TEST_F(RoutingPassTest, SubmitFaxRefusesNumbersThatAreNotDigitStrings)
{
    const QString folder = targets.path();
    ASSERT_TRUE(TiffTestFiles::writeBilevel(targets.file(QStringLiteral("f.tif")), {1}));
    const struct
    {
        const char* number;
        const char* message;
    } cases[] = {{"12a", "Unable to derive a numeric phone number from the filename "},
                 {"", "Unable to derive a numeric phone number from the filename "},
                 {"000", "Invalid fax number!"}};
    for (const auto& c : cases) {
        RoutingState().RoutingActive = true;
        MsgBoxRecorder answered;
        QString why;
        EXPECT_FALSE(
            Routing_Code::SubmitFax(folder, QStringLiteral("f.tif"), QString::fromUtf8(c.number), &why));
        EXPECT_TRUE(RoutingState().RoutingActive);
        EXPECT_TRUE(answered.prompts().isEmpty()) << answered.prompts().join(u'|').toStdString();
        EXPECT_TRUE(why.startsWith(QString::fromUtf8(c.message))) << why.toStdString();
    }
    EXPECT_TRUE(faxJobs().isEmpty());
    RoutingState().RoutingActive = true;
    EXPECT_TRUE(Routing_Code::SubmitFax(folder, QStringLiteral("f.tif"), QStringLiteral("0012")));
    EXPECT_EQ(faxedNumbers(), QStringList{QStringLiteral("0012")});
}

// No outbound folder: no outbound stage at all.
TEST_F(RoutingPassTest, NoOutboundFolderMeansNoOutboundStage)
{
    useRoute("");
    Route_Class* route = RequireSettings().CurrentRoute();
    ASSERT_NE(route, nullptr);
    route->setOutboundFaxesPath(QString());
    request(QStringLiteral("0299998888.tif"));
    runPass();
    EXPECT_FALSE(
        monitor.statuses.contains(QStringLiteral("Checking for outbound documents requiring faxing..")));
    EXPECT_EQ(outboundFiles().size(), 1);
}

// Fax requests by mail (mailbox set 2, named by the recipient's mailbox): fetched only
// while both allow-lists hold something, faxed by the next pass only when sender and
// number are on them; the others go to Bad_Faxes. Every fax and refusal is logged.
class FaxByMailTest : public RoutingPassTest
{
protected:
    void SetUp() override
    {
        RoutingPassTest::SetUp();
        ASSERT_TRUE(pop3.start()) << pop3.failure().toStdString();
        const QString page = targets.file(QStringLiteral("page.tif"));
        ASSERT_TRUE(TiffTestFiles::writeBilevel(page, {5}));
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        tiff = f.readAll();
    }
    void mailRequest(const QString& number, const QByteArray& from)
    {
        QByteArray m =
            mimeMessageWithAttachments(QStringLiteral("fax"), number + QStringLiteral("@fax.example"),
                                       {{QStringLiteral("scan.tif"), tiff, QStringLiteral("image/tiff")}});
        m.replace("From: Scan Sender <sender@example.com>", "From: " + from);
        pop3.addMessage(m);
    }
    void useMailRoute(const QByteArray& senders, const QByteArray& numbers)
    {
        useRoute("FaxNumberKeepLeftOf=\".\"\r\nHaltOnError=False\r\nDownloadEmails2=True\r\n"
                 "GetFilenameFromEmailRecipientAddress=True\r\nPOP3Server2=\"" +
                     pop3.host().toUtf8() + "\"\r\nPOP3Username2=\"" + pop3.user().toUtf8() +
                     "\"\r\nPOP3Password2=\"" + EncryptString(pop3.password()).toUtf8() +
                     "\"\r\nFaxFromMailSenders=\"" + senders + "\"\r\nFaxFromMailNumbers=\"" + numbers + "\"",
                 {}, "MailAllowPlainText=True");
    }
    Pop3TestServer pop3;
    QByteArray tiff;
};

TEST_F(FaxByMailTest, WhileAnAllowListIsEmptyNothingIsFetchedAndTheWindowSaysWhy)
{
    const struct
    {
        QByteArray senders, numbers;
        const char* why;
    } cases[] = {{"", "02*", "senders (FaxFromMailSenders)"},
                 {"*@example.com", "", "fax numbers (FaxFromMailNumbers)"},
                 {" ; ", "02*", "senders (FaxFromMailSenders)"}};
    mailRequest(QStringLiteral("0299998888"), "Office <office@example.com>");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        useMailRoute(c.senders, c.numbers);
        monitor.statuses.clear();
        runPass();
        runPass();
        const QString why =
            QStringLiteral("Fax requests by email are not fetched: the route's list of allowed ") +
            QString::fromUtf8(c.why) + QStringLiteral(" is empty");
        EXPECT_TRUE(monitor.statuses.contains(why)) << monitor.statuses.join(u'|').toStdString();
        EXPECT_TRUE(loggedLine(Debug_Code::Warning, QStringLiteral("Routing: ") + why));
        EXPECT_EQ(pop3.messageCount(), 1) << "the request waits on the server";
        EXPECT_TRUE(faxJobs().isEmpty());
        EXPECT_TRUE(outboundFiles().isEmpty());
    }
}

TEST_F(FaxByMailTest, OnlyAllowedSendersAndNumbersAreFaxedTheOthersAreSetAside)
{
    useMailRoute("office@example.com;*@branch.example", "0299998888;03*");
    mailRequest(QStringLiteral("0299998888"), "Office <office@example.com>");       // faxed
    mailRequest(QStringLiteral("0312345678"), "b@branch.example");                  // faxed
    mailRequest(QStringLiteral("0299998888"), "Anyone <anyone@elsewhere.example>"); // sender refused
    mailRequest(QStringLiteral("0411111111"), "office@example.com");                // number refused
    mailRequest(QStringLiteral("premium"), "office@example.com");                   // no number

    runPass(); // fetches
    EXPECT_EQ(pop3.messageCount(), 0);
    EXPECT_EQ(outboundFiles(),
              (QStringList{QStringLiteral("0299998888.tif"), QStringLiteral("0312345678.tif")}));
    EXPECT_EQ(badFaxes().size(), 3);
    EXPECT_TRUE(logHas(Debug_Code::Warning,
                       QStringLiteral("the sender Anyone <anyone@elsewhere.example> is not on")));
    EXPECT_TRUE(logHas(Debug_Code::Warning, QStringLiteral("the number \"0411111111\" is not on")));
    EXPECT_TRUE(faxJobs().isEmpty()) << "fetched requests are faxed by the next pass";

    runPass();
    runPass();
    QStringList numbers = faxedNumbers();
    numbers.sort();
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("0299998888"), QStringLiteral("0312345678")}));
    EXPECT_TRUE(outboundFiles().isEmpty());
    EXPECT_TRUE(filesIn(outbound.file(QStringLiteral("Mail_Received"))).isEmpty());
}

// A file left in the holding folder by a run stopped before its check has no known sender:
// it is set aside, never faxed.
TEST_F(FaxByMailTest, ARequestLeftUncheckedByAStoppedRunIsSetAside)
{
    useMailRoute("*", "*");
    QDir().mkpath(outbound.file(QStringLiteral("Mail_Received")));
    QFile::copy(targets.file(QStringLiteral("page.tif")),
                outbound.file(QStringLiteral("Mail_Received/0299998888.tif")));
    runPass();
    runPass();
    EXPECT_TRUE(faxJobs().isEmpty());
    EXPECT_EQ(badFaxes().size(), 1);
}

} // namespace

namespace {

// The inbound stage: the documents waiting in the work folder, then those of the source
// folder, one at a time. A document that fails (here a TIFF without a readable page) is
// set aside as "<name>.bad" in the error folder with its error line, or, with HaltOnError,
// ends the pass with the later documents left where they wait.
class InboundStageTest : public RoutingPassTest
{
protected:
    void useInboundRoute(bool haltOnError)
    {
        useRoute("RoutingType=0\r\nPollingInterval=1\r\nHaltOnError=" +
                 QByteArray(haltOnError ? "True" : "False"));
        QDir().mkpath(work());
    }
    QString work() const { return Routing_Code::RouteWorkFolder(); }
    // The damaged document waits in the work folder (it is taken first), two good ones in
    // the source folder.
    void threeDocuments()
    {
        QFile bad(QDir(work()).filePath(QStringLiteral("Bad.tif")));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write(QByteArray("II*\0\x08\0\0\0", 8) + QByteArray(64, '\xff'));
        bad.close();
        ASSERT_TRUE(TiffTestFiles::writeBilevel(source.file(QStringLiteral("Good1.tif")), {1}));
        ASSERT_TRUE(TiffTestFiles::writeBilevel(source.file(QStringLiteral("Good2.tif")), {2}));
    }
    QString errorFolder() const { return errors.file(today()); }
    QStringList errorLines() const
    {
        return QString::fromUtf8(TempFolder::read(errors.file(today() + QStringLiteral("/error.log"))))
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
};

TEST_F(InboundStageTest, AFailedDocumentIsSetAsideAndThePassGoesOnWithTheOthers)
{
    useInboundRoute(false);
    threeDocuments();
    if (HasFatalFailure()) return;
    runPass();

    EXPECT_EQ(filesIn(unmatchedFolder()), (QStringList{"Good1.tif", "Good2.tif"}));
    EXPECT_EQ(filesIn(errorFolder()), (QStringList{"Bad.tif.bad", "error.log"}));
    const QStringList lines = errorLines();
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    // The line says why the document failed (before, only "Unknown").
    EXPECT_TRUE(lines.first().startsWith(
        QStringLiteral("Bad.tif.badProcessImage failed, renaming file with.bad extension: the document has no "
                       "readable page: ")))
        << lines.first().toStdString();
    EXPECT_TRUE(lines.first().contains(QStringLiteral("Bad.tifUnknown at "))) << lines.first().toStdString();
    EXPECT_TRUE(filesIn(work()).isEmpty()) << filesIn(work()).join(u' ').toStdString();
    EXPECT_TRUE(filesIn(source.path()).isEmpty());
    EXPECT_EQ(RoutingState().RoutedCount, 2);
    EXPECT_TRUE(monitor.status.startsWith(QStringLiteral("Waiting.."))) << monitor.status.toStdString();
    EXPECT_FALSE(RoutingState().RoutingRunning);
}

TEST_F(InboundStageTest, WithHaltOnErrorTheFailedDocumentEndsThePass)
{
    useInboundRoute(true);
    threeDocuments();
    if (HasFatalFailure()) return;
    runPass();

    // The halt names the document and why, where the operator looks.
    EXPECT_EQ(monitor.status,
              QStringLiteral("Routing halted (Halt on Error) at \"Bad.tif\": Bad.tif could not be processed "
                             "(ProcessImage failed). It waits in ") +
                  work() +
                  QStringLiteral("; correct the cause and press Run Routing to route it and the "
                                 "documents after it"));
    const QStringList lines = errorLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(
        lines[0].startsWith(QStringLiteral("Bad.tif could not be processed (ProcessImage failed) at ")))
        << lines[0].toStdString();
    EXPECT_TRUE(monitor.errorButtonShown);
    EXPECT_FALSE(RoutingState().RoutingActive);
    EXPECT_FALSE(RoutingState().RoutingRunning);
    EXPECT_FALSE(monitor.timerOn);
    EXPECT_EQ(filesIn(work()), QStringList{"Bad.tif"}) << "the failed document waits";
    EXPECT_EQ(filesIn(source.path()), (QStringList{"Good1.tif", "Good2.tif"})) << "later documents wait";
    EXPECT_TRUE(filesIn(unmatchedFolder()).isEmpty());
    EXPECT_EQ(RoutingState().RoutedCount, 0);
}

TEST_F(InboundStageTest, StopRoutingDuringTheInboundStageEndsItAfterTheDocumentInHand)
{
    useInboundRoute(false);
    ASSERT_TRUE(TiffTestFiles::writeBilevel(source.file(QStringLiteral("Good1.tif")), {1}));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(source.file(QStringLiteral("Good2.tif")), {2}));
    bool runningWhenStopped = false;
    monitor.onEvents = [&] {
        if (!RoutingState().RoutingActive) return;
        runningWhenStopped = RoutingState().RoutingRunning;
        monitor.StopRoutingProcess(); // Stop Routing
    };
    runPass();

    EXPECT_TRUE(runningWhenStopped) << "Stop Routing came during the inbound stage";
    EXPECT_FALSE(RoutingState().RoutingRunning);
    EXPECT_FALSE(RoutingState().RoutingActive);
    EXPECT_TRUE(monitor.stopped);
    EXPECT_EQ(filesIn(unmatchedFolder()).size(), 1) << "the document in hand was routed";
    EXPECT_EQ(filesIn(source.path()).size(), 1) << "the next one waits";
}

// A copy that cannot be made because the document's name and all 999 of its version names
// are taken in the target folder fails the document: it is not counted as routed, it goes
// to the error folder and the error log says why.
TEST_F(InboundStageTest, ACopyWithEveryVersionNameTakenFailsTheDocument)
{
    useInboundRoute(false);
    QDir().mkpath(unmatchedFolder());
    for (int version = 0; version <= 999; ++version) {
        QFile taken(QDir(unmatchedFolder())
                        .filePath(version == 0 ? QStringLiteral("Doc.tif")
                                               : QStringLiteral("Doc_%1.tif").arg(version)));
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(TiffTestFiles::writeBilevel(source.file(QStringLiteral("Doc.tif")), {1, 2}));
    runPass();

    EXPECT_EQ(RoutingState().RoutedCount, 0);
    EXPECT_EQ(filesIn(unmatchedFolder()).size(), 1000) << "nothing was copied";
    EXPECT_TRUE(filesIn(work()).isEmpty()) << filesIn(work()).join(u' ').toStdString();
    ASSERT_TRUE(filesIn(errorFolder()).contains(QStringLiteral("Doc.tif")))
        << filesIn(errorFolder()).join(u' ').toStdString();
    EXPECT_EQ(TiffTestFiles::pageWidths(QDir(errorFolder()).filePath(QStringLiteral("Doc.tif"))).size(), 2);
    // One line: the copy's failure, where it was to go and why.
    const QStringList lines = errorLines();
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Doc.tif FAILED copied by rule UNMATCHED to ") +
                                    unmatchedFolder() +
                                    QStringLiteral("/Doc.tif (Unable to create sub version, all 999 are "
                                                   "already in use!) at ")))
        << lines[0].toStdString();
    EXPECT_TRUE(monitor.errorButtonShown);
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'\n').toStdString();
}

// Failed documents of one name are all kept in the error folder: a later one takes a free
// name beside the earlier one and replaces nothing.
TEST_F(InboundStageTest, FailedDocumentsOfOneNameAreAllKeptInTheErrorFolder)
{
    useInboundRoute(false);
    QList<QByteArray> damaged;
    for (int round = 0; round < 2; ++round) {
        const QByteArray bytes = QByteArray("II*\0\x08\0\0\0", 8) + QByteArray(64 + round, '\xff');
        damaged << bytes;
        QFile bad(QDir(work()).filePath(QStringLiteral("Bad.tif")));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write(bytes);
        bad.close();
        runPass();
    }
    EXPECT_EQ(filesIn(errorFolder()), (QStringList{"Bad.tif (2).bad", "Bad.tif.bad", "error.log"}));
    EXPECT_EQ(TempFolder::read(QDir(errorFolder()).filePath(QStringLiteral("Bad.tif.bad"))), damaged[0]);
    EXPECT_EQ(TempFolder::read(QDir(errorFolder()).filePath(QStringLiteral("Bad.tif (2).bad"))), damaged[1]);
    EXPECT_EQ(errorLines().size(), 2);
}

// A failed document whose name is as long as a name may be (255 bytes) is set aside once:
// its ".bad" name is cut to fit, it leaves the work folder, and later passes neither take it
// up again nor log it again.
TEST_F(InboundStageTest, AFailedDocumentWithTheLongestNameIsSetAsideOnce)
{
    useInboundRoute(false);
    const QString name = QString(251, u'n') + QStringLiteral(".tif");
    ASSERT_EQ(name.toUtf8().size(), 255);
    QFile bad(QDir(work()).filePath(name));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    const QByteArray bytes = QByteArray("II*\0\x08\0\0\0", 8) + QByteArray(64, '\xff');
    bad.write(bytes);
    bad.close();
    for (int pass = 0; pass < 3; ++pass)
        runPass();

    EXPECT_TRUE(filesIn(work()).isEmpty()) << filesIn(work()).join(u' ').toStdString();
    QStringList setAside = filesIn(errorFolder());
    setAside.removeOne(QStringLiteral("error.log"));
    ASSERT_EQ(setAside.size(), 1) << setAside.join(u'|').toStdString();
    EXPECT_TRUE(setAside[0].endsWith(QStringLiteral(".bad")));
    EXPECT_LE(setAside[0].toUtf8().size(), 255);
    EXPECT_EQ(TempFolder::read(QDir(errorFolder()).filePath(setAside[0])), bytes);
    EXPECT_EQ(errorLines().size(), 1) << errorLines().join(u'\n').toStdString();
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
}

} // namespace
