// "velmora -ROUTE Desk" on a fresh data folder from the shipped settings, with one road of
// the route failing for real (the rule's fax and a waiting fax request: the fax outbox
// cannot be made; a waiting request's copy among the sent ones, or a request without a fax
// number whose Bad_Faxes, cannot be made; the copy: its folder cannot be made; the e-mail:
// refused; the FTP upload: no server), with Halt on Error off and on. Off: every failed
// document or request is set aside once in the error folder with its error line, and the
// unattended run goes on. On: routing halts at the first, which waits; the window's status,
// the error log and the station's debug log name it and why. No box is shown at any point;
// every document is counted once.
#include "foundation/Debug_Code.h"
#include "foundation/Scrambler.h"
#include "mainwindow/Main_Form.h"
#include "platform/system/FileSystem.h"
#include "routing/FailingRoads.h"
#include "routing/admin/Route_Form.h"
#include "routing/engine/RoutingGlobals.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "startup/RoutingStartUpTest.h"
#include "support/FtpTestServer.h"
#include "support/MsgBoxRecorder.h"
#include "support/SmtpTestServer.h"
#include "support/TempFolder.h"
#include "support/TiffTestFiles.h"

#include <QDate>
#include <QDir>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class RouteFailureStart : public RoutingStartUpTest, public ::testing::WithParamInterface<FailingRoadCase>
{
protected:
    int answerRouteWindow(Route_Form& route) override
    {
        if (whileUp) whileUp(route);
        return 0;
    }
    static QStringList files(const QString& folder)
    {
        return QDir(folder).entryList({QStringLiteral("*.tif")}, QDir::Files, QDir::Name);
    }
    QStringList errorLines() const
    {
        return QString::fromUtf8(
                   TempFolder::read(errors.file(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                                                QStringLiteral("/error.log"))))
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    // The shipped settings with the folder route "Desk" whose one rule fails on the road.
    void shipRoad(const FailingRoadCase& c, int smtpPort)
    {
        road = writeFailingRoadFiles(c, target, outbound);
        const FailingRoadKeys keys = failingRoadKeys(c.road, road.blocked, target.path());
        const QByteArray settings =
            "UseSMTPEmail=True\r\nSMTPHost=\"127.0.0.1:" + QByteArray::number(smtpPort) +
            "\"\r\nMailAllowPlainText=True\r\nSMTPReplyAddress=\"station@example.com\"\r\n"
            "SMTPSendersName=\"Routing Station\"\r\nSMTPLogin=\"scanner\"\r\nSMTPPassword=\"" +
            EncryptString(QStringLiteral("smtp-Secret-5")).toUtf8() + "\"\r\n" + keys.settings;
        QByteArray cfg = shippedSettings();
        const qsizetype at = cfg.indexOf("[Settings]\r\n");
        ASSERT_GE(at, 0);
        cfg.insert(at + qsizetype(strlen("[Settings]\r\n")), settings + "\r\n");
        cfg += "\r\n[Routing]\r\nRoutingNames=\"_Default;Desk\"\r\n\r\n[Routing_Desk]\r\nRoutingType=2\r\n"
               "PollingInterval=1\r\nOutputDensityH=0\r\nOutputDensityV=0\r\nFaxNumberKeepLeftOf=\".\"\r\n"
               "HaltOnError=" +
               QByteArray(c.haltOnError ? "True" : "False") + "\r\nSourcePath=" + quotedKey(source.path()) +
               "\r\nOutboundFaxesPath=" + quotedKey(outbound.path()) +
               "\r\nAuditPath=" + quotedKey(logs.file("audit")) +
               "\r\nErrorPath=" + quotedKey(errors.path()) +
               "\r\nRoutingRules=\"UNMATCHED\"\r\n\r\n[Routing_Desk_UNMATCHED]\r\n" + keys.rule + "\r\n";
        shipSettings(cfg);
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(TiffTestFiles::writeBilevel(source.file(QStringLiteral("doc%1.tif").arg(i)), {i}));
    }

    MsgBoxRecorder boxes{MsgBoxResult::OK};
    std::function<void(Route_Form&)> whileUp;
    TempFolder source, target, outbound, errors, logs;
    FailingRoadFiles road;
};

TEST_P(RouteFailureStart, GoesOnOrHaltsNamingTheDocumentWithoutABox)
{
    const FailingRoadCase c = GetParam();
    SmtpTestServer smtp;
    ASSERT_TRUE(smtp.start()) << smtp.failure().toStdString();
    shipRoad(c, smtp.port());
    if (HasFatalFailure()) return;
    program.write(QStringLiteral("override.ini"), "[Debug]\r\nLog Level=8\r\n");
    Debug_Code::setIsDebugMode(true);
    const bool requests = !road.requests.isEmpty();
    const QStringList docs{"doc1.tif", "doc2.tif", "doc3.tif"};
    const QStringList faxes = road.requests;
    const QStringList failing = road.failing;
    const QString halted = QStringLiteral("Routing halted (Halt on Error) at \"");

    QString status;
    bool settled = false, activeAfter = false;
    whileUp = [&](Route_Form& w) {
        const auto text = [&w] { return w.txtJobStatusValue->text(); };
        if (road.halts)
            settled = routeUntil([&] { return text().startsWith(halted); });
        else
            settled = routeUntil([&] {
                return files(errors.path()).size() == failing.size() && files(source.path()).isEmpty() &&
                       text().startsWith(QStringLiteral("Waiting.."));
            });
        status = text();
        activeAfter = RoutingState().RoutingActive;
    };
    int exitCode = -1;
    ASSERT_TRUE(Globals_Code::StartUp(QStringLiteral("-ROUTE Desk"), &exitCode, program.path()));
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    ASSERT_TRUE(settled) << status.toStdString();
    // The one line of each failed document or request (what a refused send's own message
    // adds beside it is not counted here).
    const QStringList lines = errorLines().filter(QStringLiteral(" FAILED "));
    const QString work =
        FileSystem::BuildPath(RequireUserSettings().RoutFlowFolder(), QStringLiteral("Desk"));

    if (!road.halts) {
        EXPECT_TRUE(activeAfter);
        EXPECT_EQ(files(errors.path()), failing);
        EXPECT_EQ(failedLineNames(lines), failing) << lines.join(u'\n').toStdString();
        if (requests) {
            EXPECT_TRUE(files(outbound.path()).isEmpty());
            EXPECT_TRUE(routeUntil([&] { return files(target.path()) == docs; }))
                << "the documents after them";
        } else {
            EXPECT_TRUE(files(target.path()).isEmpty());
        }
        EXPECT_TRUE(files(work).isEmpty());
        EXPECT_EQ(files(outbound.file(QStringLiteral("Sent_Faxes"))).size(), road.sent) << "only those faxed";
        return;
    }

    EXPECT_FALSE(activeAfter);
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    const QString first = lines[0].left(lines[0].indexOf(QStringLiteral(" FAILED")));
    EXPECT_TRUE(failing.contains(first)) << lines[0].toStdString();
    EXPECT_TRUE(status.startsWith(halted + first + QStringLiteral("\": "))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("press Run Routing"))) << status.toStdString();
    bool inDebugLog = false;
    for (const Debug_Code::LogLine& line : Debug_Code::lines())
        inDebugLog = inDebugLog || (line.level == Debug_Code::Error && line.text.contains(halted + first));
    EXPECT_TRUE(inDebugLog) << "the station's log names it";
    EXPECT_TRUE(files(errors.path()).isEmpty());
    EXPECT_TRUE(files(outbound.file(QStringLiteral("Sent_Faxes"))).isEmpty());
    if (requests) {
        EXPECT_EQ(files(outbound.path()), faxes);
        EXPECT_EQ(files(source.path()), docs);
    } else {
        EXPECT_EQ(files(work), QStringList{first});
        EXPECT_EQ(files(source.path()).size() + 1, docs.size());
    }
    EXPECT_TRUE(files(target.path()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Roads, RouteFailureStart, failingRoadCases(), failingRoadName);

} // namespace
