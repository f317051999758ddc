// What routing does with a document or fax request that fails, on every road it can fail
// by, pressed through the Routing Admin window's Run Routing: the rule's fax, a waiting fax
// request (its fax, its copy among the sent ones, no fax number and no Bad_Faxes), the copy,
// the e-mail and the FTP upload, each with Halt on Error off and on.
// Off: each failed document or request is set aside once in the error folder with its
// error line and notice, and the pass goes on with the next. On: routing halts at the first,
// which waits where it was, named with its reason in the status, the error line, the notice
// and the debug log; once the cause is corrected, Run Routing routes it and those after it.
// No box is shown. Every document is counted: once in its source, its destination or the
// error folder.
#include "foundation/Debug_Code.h"
#include "foundation/Scrambler.h"
#include "platform/fax/FaxOutbox.h"
#include "routing/FailingRoads.h"
#include "routing/RouteTest.h"
#include "routing/admin/Route_Form.h"
#include "routing/engine/RoutingLogs.h"
#include "routing/engine/RoutingPickup.h"
#include "settings/RootSettings.h"
#include "settings/Route_Class.h"
#include "settings/UserSettings_Class.h"
#include "support/FtpTestServer.h"
#include "support/SmtpUserSettings.h"
#include "support/TiffTestFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class FailureRoadTest : public RouteTest
{
protected:
    void SetUp() override
    {
        RouteTest::SetUp();
        ASSERT_TRUE(smtp.start()) << smtp.failure().toStdString();
    }
    // One tick of the polling timer, as its timeout signal gives it.
    static void tick(Route_Form& form) { QMetaObject::invokeMethod(form.Polling_Timer, "timeout"); }
    static int passesStarted()
    {
        int n = 0;
        for (const auto& line : Debug_Code::lines())
            if (line.text == QStringLiteral("Starting Route Test")) ++n;
        return n;
    }
    // Run Routing pressed, then the countdown ticked until one pass has run.
    static void runRoutingOnce(Route_Form& form)
    {
        const int before = passesStarted();
        form.cmdStartRouting->click();
        for (int i = 0; i < 10 && passesStarted() == before && RoutingState().RoutingActive; ++i)
            tick(form);
        ASSERT_GT(passesStarted(), before);
    }
    static QStringList files(const QString& folder, const QStringList& filters = {QStringLiteral("*.tif")})
    {
        return QDir(folder).entryList(filters, QDir::Files, QDir::Name);
    }
    QString work() const { return Routing_Code::RouteWorkFolder(); }
    QStringList errorLines() const
    {
        return QString::fromUtf8(TempFolder::read(errors.file(today() + QStringLiteral("/error.log"))))
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    int notices() const
    {
        int n = 0;
        for (const QJsonObject& m : smtp.messages())
            if (m[QStringLiteral("headers")][QStringLiteral("subject")][0].toString() ==
                QStringLiteral("Velmora Routing Error Notification"))
                ++n;
        return n;
    }
    // The route of the road: a folder route from source; its one rule's outputs fail.
    void useRoad(const FailingRoadCase& c)
    {
        road = writeFailingRoadFiles(c, targets, outbound);
        blocked = road.blocked;
        const FailingRoadKeys keys = failingRoadKeys(c.road, blocked, unmatchedFolder());
        useRoute("RoutingType=2\r\nPollingInterval=1\r\nOutputDensityH=0\r\nOutputDensityV=0\r\n"
                 "FaxNumberKeepLeftOf=\".\"\r\nHaltOnError=" +
                     QByteArray(c.haltOnError ? "True" : "False"),
                 {{"UNMATCHED", keys.rule}}, keys.settings);
        useSmtpServer(RequireUserSettings(), smtp);
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(TiffTestFiles::writeBilevel(source.file(QStringLiteral("doc%1.tif").arg(i)), {i}));
    }
    QStringList faxJobs() const
    {
        return QDir(RequireUserSettings().FaxOutboxFolder())
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }

    SmtpTestServer smtp;
    QString blocked; // a file where a folder should be
    FailingRoadFiles road;
};

class FailureRoads : public FailureRoadTest, public ::testing::WithParamInterface<FailingRoadCase>
{
};

TEST_P(FailureRoads, OneFailureSetsItAsideOrHaltsNamingIt)
{
    const FailingRoadCase c = GetParam();
    useRoad(c);
    if (HasFatalFailure()) return;
    const bool requests = !road.requests.isEmpty();
    const QStringList docs{"doc1.tif", "doc2.tif", "doc3.tif"};
    const QStringList faxes = road.requests;
    const QStringList failing = road.failing;
    Route_Form form;
    runRoutingOnce(form);
    if (HasFatalFailure()) return;
    const QString status = form.txtJobStatusValue->text();
    // The one line of each failed document or request (what a refused send's own message
    // adds beside it is not counted here).
    const QStringList lines = errorLines().filter(QStringLiteral(" FAILED "));

    if (!road.halts) {
        // Every failed one is set aside once, each with its line and notice; routing goes on.
        EXPECT_TRUE(RoutingState().RoutingActive) << status.toStdString();
        EXPECT_TRUE(form.Polling_Timer->isActive());
        EXPECT_TRUE(status.startsWith(QStringLiteral("Waiting.."))) << status.toStdString();
        EXPECT_EQ(files(errors.path()), failing);
        EXPECT_EQ(failedLineNames(lines), failing) << lines.join(u'\n').toStdString();
        if (c.road != FailingRoad::Email) EXPECT_EQ(notices(), failing.size());
        EXPECT_EQ(files(unmatchedFolder()), requests ? docs : QStringList{}) << "the documents after it";
        EXPECT_TRUE(files(source.path()).isEmpty());
        EXPECT_TRUE(files(work()).isEmpty());
        EXPECT_TRUE(files(outbound.path()).isEmpty());
        EXPECT_EQ(files(outbound.file(QStringLiteral("Sent_Faxes"))).size(), road.sent) << "only those faxed";
        EXPECT_EQ(faxJobs().size(), road.sent);
        EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
        return;
    }

    // Halted at the first: it waits where it was, named with its reason everywhere.
    EXPECT_FALSE(RoutingState().RoutingActive);
    EXPECT_FALSE(form.Polling_Timer->isActive());
    const QString first =
        requests
            ? (files(outbound.path()).contains(faxes[0]) && status.contains(faxes[0]) ? faxes[0] : faxes[1])
            : files(work()).value(0);
    ASSERT_FALSE(first.isEmpty()) << status.toStdString();
    EXPECT_TRUE(status.startsWith(QStringLiteral("Routing halted (Halt on Error) at \"") + first +
                                  QStringLiteral("\": ")))
        << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("FAILED"))) << "why: " << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("correct the cause and press Run Routing")));
    EXPECT_EQ(form.txtJobStatusValue->cursorPosition(), 0) << "the box shows the message's start";
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith(first + QStringLiteral(" FAILED"))) << lines[0].toStdString();
    if (c.road != FailingRoad::Email) EXPECT_EQ(notices(), 1);
    EXPECT_TRUE(Debug_Code::lines().end() !=
                std::find_if(Debug_Code::lines().begin(), Debug_Code::lines().end(),
                             [&](const auto& l) {
                                 return l.level == Debug_Code::Error &&
                                        l.text.contains(QStringLiteral("Routing halted")) &&
                                        l.text.contains(first);
                             }))
        << "the debug log says it too";
    EXPECT_TRUE(files(errors.path()).isEmpty());
    EXPECT_TRUE(files(outbound.file(QStringLiteral("Sent_Faxes"))).isEmpty()) << "nothing was sent";
    if (requests) {
        EXPECT_EQ(files(outbound.path()), faxes);
        EXPECT_EQ(files(source.path()), docs) << "the documents after it wait";
    } else {
        EXPECT_EQ(files(work()), QStringList{first});
        EXPECT_EQ(files(source.path()).size(), 2);
    }
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();

    // How to go on: the cause corrected (the folder can be made now), Run Routing routes
    // the halted one and those after it, each once.
    if (c.road != FailingRoad::RuleFax && c.road != FailingRoad::FaxRequest &&
        c.road != FailingRoad::SentCopy && c.road != FailingRoad::Copy)
        return;
    ASSERT_TRUE(QFile::remove(blocked));
    form.cmdStopRouting->click();
    runRoutingOnce(form);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(RoutingState().RoutingActive) << form.txtJobStatusValue->text().toStdString();
    EXPECT_TRUE(files(source.path()).isEmpty());
    EXPECT_TRUE(files(work()).isEmpty());
    EXPECT_TRUE(files(errors.path()).isEmpty());
    if (c.road == FailingRoad::Copy) EXPECT_EQ(files(blocked + QStringLiteral("/sorted")), docs);
    if (c.road == FailingRoad::RuleFax) EXPECT_EQ(faxJobs().size(), 3);
    if (requests) {
        EXPECT_EQ(faxJobs().size(), 2);
        EXPECT_EQ(files(outbound.file(QStringLiteral("Sent_Faxes"))).size(), 2);
        EXPECT_TRUE(files(outbound.path()).isEmpty());
        EXPECT_EQ(files(unmatchedFolder()), docs);
    }
    EXPECT_EQ(errorLines().filter(QStringLiteral(" FAILED ")).size(), 1) << "nothing failed again";
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Roads, FailureRoads, failingRoadCases(), failingRoadName);

// A document that failed while the error folder could not take it is held beside the
// work folder. "Errors Logged" then shows it and its reason and routing goes on; once the
// Error Directory is corrected, the next pass moves it there with an error line giving its
// reason.
TEST_F(FailureRoadTest, AHeldDocumentReachesTheCorrectedErrorFolderWithItsReason)
{
    const QString copyBlocked = targets.write(QStringLiteral("copy-blocked"), "x");
    const QString errorBlocked = targets.write(QStringLiteral("error-blocked"), "x");
    useRoute(
        "RoutingType=2\r\nPollingInterval=1\r\nOutputDensityH=0\r\nOutputDensityV=0\r\nHaltOnError=False",
        {{"UNMATCHED", "TargetPath=" + quotedKey(copyBlocked + QStringLiteral("/sorted"))}});
    ASSERT_TRUE(TiffTestFiles::writeBilevel(source.file(QStringLiteral("doc1.tif")), {1}));
    Route_Form form;
    // An Error Directory that cannot be made: a file stands where its parent should be.
    form.txtErrorPath->setText(errorBlocked + QStringLiteral("/errors"));
    runRoutingOnce(form);
    if (HasFatalFailure()) return;
    EXPECT_EQ(files(Routing_Code::HeldDocumentsFolder()), QStringList{"doc1.tif"});
    EXPECT_TRUE(RoutingState().RoutingActive);
    const QString status = form.txtJobStatusValue->text();
    EXPECT_TRUE(status.contains(QStringLiteral("1 failed document held in"))) << status.toStdString();
    EXPECT_EQ(form.txtJobStatusValue->cursorPosition(), 0) << "the box shows the message's start";

    // Errors Logged: the held document and why, and routing goes on.
    ASSERT_TRUE(form.cmdErrorWarning->isVisibleTo(&form));
    form.cmdErrorWarning->click();
    EXPECT_TRUE(RoutingState().RoutingActive);
    EXPECT_TRUE(form.Polling_Timer->isActive());
    ASSERT_EQ(boxes.prompts().size(), 1) << boxes.prompts().join(u'|').toStdString();
    const QString said = boxes.prompts()[0];
    EXPECT_FALSE(said.contains(QStringLiteral("has not been created yet"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("doc1.tif: doc1.tif FAILED"))) << said.toStdString();
    EXPECT_TRUE(said.contains(copyBlocked)) << "its reason: " << said.toStdString();

    // The Error Directory corrected: the next pass takes the held document there.
    form.cmdStopRouting->click();
    form.txtErrorPath->setText(errors.path());
    runRoutingOnce(form);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(files(Routing_Code::HeldDocumentsFolder()).isEmpty());
    EXPECT_EQ(files(errors.path()), QStringList{"doc1.tif"});
    const QStringList lines = errorLines();
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("doc1.tif FAILED"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(copyBlocked)) << lines[0].toStdString();
    EXPECT_TRUE(files(source.path()).isEmpty());
    EXPECT_TRUE(files(work()).isEmpty());
    EXPECT_TRUE(files(copyBlocked + QStringLiteral("/sorted")).isEmpty());
    EXPECT_EQ(boxes.prompts().size(), 1);
}

// A waiting request without a fax number that neither Bad_Faxes nor the error folder can
// take (a file stands where each should be) stays where it is, named once, and stops no
// other request: the requests after it are faxed in this pass and the next, where it is not
// named again. Once both folders can be made, Run Routing sets it aside in Bad_Faxes.
TEST_F(FailureRoadTest, ARequestThatCanBeSetAsideNowhereIsNamedOnceAndPassedOver)
{
    const QString errorBlocked = targets.write(QStringLiteral("error-blocked"), "x");
    const QString badBlocked = outbound.write(QStringLiteral("Bad_Faxes"), "x");
    useRoute(
        "RoutingType=2\r\nPollingInterval=1\r\nOutputDensityH=0\r\nOutputDensityV=0\r\n"
        "FaxNumberKeepLeftOf=\".\"\r\nHaltOnError=False",
        {{"UNMATCHED", "TargetEmail=\"desk@example.com\"\r\nTargetPath=" + quotedKey(unmatchedFolder())}});
    useSmtpServer(RequireUserSettings(), smtp);
    for (const char* name : {"nonumber.tif", "0299998888.tif"})
        ASSERT_TRUE(TiffTestFiles::writeBilevel(outbound.file(QLatin1String(name)), {7}));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(source.file(QStringLiteral("doc1.tif")), {1}));
    const auto namedNowhere = [] {
        int n = 0;
        for (const auto& line : Debug_Code::lines())
            if (line.level == Debug_Code::Error && line.text.contains(QStringLiteral("nonumber.tif")) &&
                line.text.contains(QStringLiteral("set aside nowhere")))
                ++n;
        return n;
    };
    const auto sent = [&] { return files(outbound.file(QStringLiteral("Sent_Faxes"))).size(); };
    Route_Form form;
    form.txtErrorPath->setText(errorBlocked + QStringLiteral("/errors"));
    runRoutingOnce(form);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(RoutingState().RoutingActive);
    EXPECT_EQ(files(outbound.path()), QStringList{"nonumber.tif"});
    EXPECT_EQ(sent(), 1) << "the request after it is faxed";
    EXPECT_EQ(faxJobs().size(), 1);
    EXPECT_EQ(files(unmatchedFolder()), QStringList{"doc1.tif"});
    EXPECT_EQ(namedNowhere(), 1);
    EXPECT_EQ(notices(), 1);

    // The next pass passes over it without naming it again; a request dropped meanwhile goes.
    ASSERT_TRUE(TiffTestFiles::writeBilevel(outbound.file(QStringLiteral("0311112222.tif")), {8}));
    const int before = passesStarted();
    for (int i = 0; i < 10 && passesStarted() == before; ++i)
        tick(form);
    ASSERT_GT(passesStarted(), before);
    EXPECT_TRUE(RoutingState().RoutingActive);
    EXPECT_EQ(files(outbound.path()), QStringList{"nonumber.tif"});
    EXPECT_EQ(sent(), 2);
    EXPECT_EQ(faxJobs().size(), 2);
    EXPECT_EQ(namedNowhere(), 1);
    EXPECT_EQ(notices(), 1);

    // Both causes corrected: Run Routing sets it aside in Bad_Faxes, once.
    ASSERT_TRUE(QFile::remove(badBlocked));
    form.cmdStopRouting->click();
    form.txtErrorPath->setText(errors.path());
    runRoutingOnce(form);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(files(outbound.path()).isEmpty());
    const QStringList bad = files(outbound.file(QStringLiteral("Bad_Faxes")));
    ASSERT_EQ(bad.size(), 1);
    EXPECT_TRUE(bad[0].endsWith(QStringLiteral("_nonumber.tif"))) << bad[0].toStdString();
    EXPECT_EQ(sent(), 2);
    EXPECT_TRUE(files(errors.path()).isEmpty());
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
}

} // namespace
