// A routing rule that e-mails its documents, and a mail server that refuses them: for good
// (a recipient it does not know, 550; a message too large, 552) or for now (451). Through
// the operator's Run Routing in the Route window and through the unattended "-ROUTE" start:
// a refusal for good is sent once, the document is set aside once (error folder, one error
// line) and its one notice is tried once; a refusal for now keeps its retries.
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "routing/admin/Route_Form.h"
#include "routing/engine/RoutingGlobals.h"
#include "routing/engine/RoutingLogs.h"
#include "routing/engine/RoutingPickup.h"
#include "startup/RoutingStartUpTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/SmtpTestServer.h"
#include "support/SmtpUserSettings.h"
#include "support/TempFolder.h"
#include "support/TiffTestFiles.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

enum class MailRoad { RunRoutingButton, RouteStart };

struct MailRefusalCase
{
    const char* name;
    const char* address; // the rule's address (also the notices' address: the last rule's)
    bool atData;         // refused at the end of the message, not at its recipient
    int sends;           // messages offered to the server: the document's and its notice's
};

const MailRefusalCase kRefusals[] = {
    {"UnknownRecipient550", "refused@example.com", false, 2},
    {"MessageTooLarge552", "toolarge@example.com", true, 2},
    {"MailboxBusy451", "busy@example.com", false, 20},
};

QByteArray mailQuoted(const QString& path)
{
    return "\"" + path.toUtf8() + "\"";
}

class RouteMailRefusalTest : public RoutingStartUpTest,
                             public ::testing::WithParamInterface<std::tuple<MailRefusalCase, MailRoad>>
{
protected:
    int answerRouteWindow(Route_Form& w) override
    {
        if (std::get<1>(GetParam()) == MailRoad::RunRoutingButton) {
            w.show();
            w.cmdStartRouting->click();
        }
        settled = routeUntil([&] {
            return QDir(source.path()).entryList(QDir::Files).isEmpty() &&
                   QDir(Routing_Code::RouteWorkFolder()).entryList(QDir::Files).isEmpty() &&
                   QDir(errors.path()).entryList(QDir::Files).contains(QStringLiteral("first.tif")) &&
                   w.txtJobStatusValue->text().startsWith(QStringLiteral("Waiting.."));
        });
        count = w.lblRouteCount->text();
        if (std::get<1>(GetParam()) == MailRoad::RunRoutingButton) {
            w.cmdStopRouting->click();
            w.CmdExit->click();
        }
        return 0;
    }
    QStringList errorLines() const
    {
        return QString::fromUtf8(TempFolder::read(errors.file(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                                                              QStringLiteral("/error.log"))))
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    MsgBoxRecorder boxes{MsgBoxResult::OK};
    TempFolder source, errors, audit, targets;
    bool settled = false;
    QString count;
};

TEST_P(RouteMailRefusalTest, ARefusalForGoodIsSentOnceAndSetAsideOnce)
{
    const auto& [c, road] = GetParam();
    SmtpTestServer smtp;
    smtp.requireLogin(QStringLiteral("scanner"), QStringLiteral("smtp-Secret-5"));
    ASSERT_TRUE(smtp.start()) << smtp.failure().toStdString();
    const QString address = QString::fromLatin1(c.address);

    QByteArray cfg = shippedSettings();
    ASSERT_TRUE(putSmtpServerKeys(cfg, smtp));
    cfg += "\r\n[Routing]\r\nRoutingNames=\"_Default;Desk\"\r\nLastRoutingName=\"Desk\"\r\n\r\n[Routing_Desk]\r\n"
           "RoutingType=2\r\nPollingInterval=1\r\nHaltOnError=False\r\nEnableAuditLog=True\r\n"
           "OutputDensityH=0\r\nOutputDensityV=0\r\nSourcePath=" +
           mailQuoted(source.path()) + "\r\nAuditPath=" + mailQuoted(audit.path()) +
           "\r\nErrorPath=" + mailQuoted(errors.path()) +
           "\r\nRoutingRules=\"UNMATCHED\"\r\n\r\n[Routing_Desk_UNMATCHED]\r\nOutputOption_0=False\r\n"
           "OutputOption_1=True\r\nTargetEmailMessage=\"A routed document\"\r\nTargetEmail=\"" +
           c.address + "\"\r\nTargetPath=" + mailQuoted(targets.path()) + "\r\n";
    shipSettings(cfg);
    ASSERT_TRUE(TiffTestFiles::writeBilevel(source.file(QStringLiteral("first.tif")), {1, 2}));
    const QList<int> pages = TiffTestFiles::pageWidths(source.file(QStringLiteral("first.tif")));

    int exitCode = -1;
    if (road == MailRoad::RouteStart) {
        ASSERT_TRUE(Globals_Code::StartUp(QStringLiteral("-ROUTE Desk"), &exitCode, program.path()));
    } else {
        ASSERT_TRUE(Globals_Code::StartUp(QString(), &exitCode, program.path()));
        ASSERT_NE(Main_Form::instance(), nullptr);
        QAction* item = Main_Form::instance()->menus->mnuRun[2];
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
        EXPECT_EQ(modals.count(QStringLiteral("Route_Form")), 1);
    }
    EXPECT_TRUE(settled) << "left in the source: " << QDir(source.path()).entryList(QDir::Files).join(u'|').toStdString();
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'|').toStdString();

    // What the server was offered: the document and its notice, each once for a refusal for
    // good; ten tries each for a refusal for now.
    const QStringList answered = smtp.replies();
    if (c.atData)
        EXPECT_EQ(answered.filter(QStringLiteral("DATA ") + address + u' ').size(), c.sends)
            << answered.join(u'\n').toStdString();
    else
        EXPECT_EQ(smtp.sendsTo(address), c.sends) << answered.join(u'\n').toStdString();
    EXPECT_TRUE(smtp.messages().isEmpty());

    // Set aside once: the document whole in the error folder, one error line, not routed.
    EXPECT_EQ(count, QStringLiteral("Routed: 0"));
    EXPECT_EQ(TiffTestFiles::pageWidths(errors.file(QStringLiteral("first.tif"))), pages);
    EXPECT_EQ(QDir(errors.path()).entryList(QDir::Files), QStringList{QStringLiteral("first.tif")});
    EXPECT_EQ(errorLines().filter(QStringLiteral("first.tif FAILED emailed by rule UNMATCHED to ") + address).size(), 1)
        << errorLines().join(u'\n').toStdString();
    EXPECT_TRUE(QDir(targets.path()).entryList(QDir::Files).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Refusals, RouteMailRefusalTest,
                         ::testing::Combine(::testing::ValuesIn(kRefusals),
                                            ::testing::Values(MailRoad::RunRoutingButton, MailRoad::RouteStart)),
                         [](const ::testing::TestParamInfo<std::tuple<MailRefusalCase, MailRoad>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == MailRoad::RouteStart ? "_RouteStart"
                                                                                     : "_RunRouting");
                         });

} // namespace
