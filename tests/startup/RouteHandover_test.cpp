// What routing does with a document it cannot deliver, in the ROUTE start mode as a
// workstation runs it unattended ("velmora -ROUTE Desk"): one table over each output a rule
// can send to and each way it fails. A document leaves the source and work folders only
// once every output it was meant for was made; one that has nowhere to go, or whose output
// failed, is set aside in the error folder with one error line and one error notice, is not
// counted as routed, and never stops the documents after it. No box ever waits for a click.
#include "foundation/Scrambler.h"
#include "routing/admin/Route_Form.h"
#include "routing/engine/RoutingGlobals.h"
#include "routing/engine/RoutingLogs.h"
#include "routing/engine/RoutingPickup.h"
#include "startup/RoutingStartUpTest.h"
#include "support/FtpTestServer.h"
#include "support/MsgBoxRecorder.h"
#include "support/SmallFileSystem.h"
#include "support/SmtpTestServer.h"
#include "support/SmtpUserSettings.h"
#include "support/TempFolder.h"
#include "support/TiffTestFiles.h"

#include <QDate>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

QStringList filesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// One row: the UNMATCHED rule's output keys (the notice address is added), what the test
// breaks before routing starts, and what the operator must find.
struct HandoverCase
{
    const char* name;
    std::function<QByteArray(const struct HandoverWorld&)> ruleKeys;
    bool delivered;
    const char* lineText; // the one error line holds it (failed rows)
    bool fullErrorFolder = false;
    // The route backs up each document into an audit folder that cannot be made.
    bool backupCannotBeMade = false;
};

// The servers and folders a row's rule points at.
struct HandoverWorld
{
    QString target, fullTarget, blockedTarget, outbound;
    int smtpPort = 0, ftpPort = 0;
    QString ftpUser;
};

QByteArray quoted(const QString& path)
{
    return "\"" + path.toUtf8() + "\"";
}

const HandoverCase kCases[] = {
    {"CopyMade", [](const HandoverWorld& w) { return "TargetPath=" + quoted(w.target); }, true, ""},
    {"CopyTargetFolderCannotBeMade",
     [](const HandoverWorld& w) { return "TargetPath=" + quoted(w.blockedTarget); }, false,
     " FAILED copied by rule UNMATCHED to "},
    {"CopyTargetOnAFullDisk", [](const HandoverWorld& w) { return "TargetPath=" + quoted(w.fullTarget); },
     false, " FAILED copied by rule UNMATCHED to "},
    {"EmailRefusedByTheServer",
     [](const HandoverWorld&) {
         return QByteArray(
             "OutputOption_0=False\r\nOutputOption_1=True\r\nTargetEmail=\"refused@example.com\"");
     },
     false, " FAILED emailed by rule UNMATCHED to refused@example.com"},
    {"FtpServerDown",
     [](const HandoverWorld& w) {
         return "OutputOption_0=False\r\nOutputOption_2=True\r\nTargetFTPServer=\"127.0.0.1\"\r\nFTPPort=\"" +
                QByteArray::number(FtpTestServer::deadPort()) +
                "\"\r\nTargetFTPUsername=" + quoted(w.ftpUser) + "\r\nFTPAllowPlain=True";
     },
     false, " FAILED ftp'ed by rule UNMATCHED to 127.0.0.1"},
    {"FaxNumberNotDigits",
     [](const HandoverWorld&) {
         return QByteArray("OutputOption_0=False\r\nOutputOption_3=True\r\nTargetFaxNumber=\"02-9999\"");
     },
     false, " FAILED faxed by rule UNMATCHED to 02-9999"},
    {"NoOutputAtAll", [](const HandoverWorld&) { return QByteArray("OutputOption_0=False"); }, false,
     " not routed: the rule UNMATCHED sends it nowhere"},
    {"EmailWithoutAnAddressOnly",
     [](const HandoverWorld&) {
         return QByteArray("OutputOption_0=False\r\nOutputOption_1=True\r\nTargetEmail=\"\"");
     },
     false, " not routed: the rule UNMATCHED sends it nowhere"},
    {"BackupCannotBeMade", [](const HandoverWorld& w) { return "TargetPath=" + quoted(w.target); }, false,
     " FAILED backed up to ", false, true},
    {"ErrorFolderOnAFullDisk", [](const HandoverWorld& w) { return "TargetPath=" + quoted(w.blockedTarget); },
     false, " FAILED copied by rule UNMATCHED to ", true},
};

class RouteHandoverTest : public RoutingStartUpTest, public ::testing::WithParamInterface<HandoverCase>
{
protected:
    int answerRouteWindow(Route_Form& route) override
    {
        if (whileUp) whileUp(route);
        return 0;
    }
    QString errorFolder() const { return logs.file(QStringLiteral("errors")); }
    QStringList errorLines() const
    {
        return QString::fromUtf8(
                   TempFolder::read(QDir(errorFolder())
                                        .filePath(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                                                  QStringLiteral("/error.log"))))
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    // Any box in an unattended run is a fault: it would wait for nobody.
    MsgBoxRecorder boxes{MsgBoxResult::OK};
    std::function<void(Route_Form&)> whileUp;
    TempFolder source, logs, targets;
};

TEST_P(RouteHandoverTest, ADocumentLeavesOnlyWhenDeliveredAndAFailureIsSetAsideOnce)
{
    const HandoverCase& c = GetParam();
    SmtpTestServer smtp;
    ASSERT_TRUE(smtp.start()) << smtp.failure().toStdString();
    HandoverWorld world;
    world.target = targets.file(QStringLiteral("out"));
    world.blockedTarget = targets.file(QStringLiteral("plain/out"));
    targets.write(QStringLiteral("plain"), "a file where the folder would be");
    world.fullTarget = targets.file(QStringLiteral("full"));
    world.ftpUser = QStringLiteral("scanner");
    std::unique_ptr<SmallFileSystem> fullTarget, fullErrors;
    if (QByteArray(c.name) == "CopyTargetOnAFullDisk") {
        fullTarget = std::make_unique<SmallFileSystem>(world.fullTarget, 64);
        if (!fullTarget->mounted()) GTEST_SKIP() << fullTarget->failure().toStdString();
        ASSERT_TRUE(fullTarget->fill());
    }
    if (c.fullErrorFolder) {
        fullErrors = std::make_unique<SmallFileSystem>(errorFolder(), 64);
        if (!fullErrors->mounted()) GTEST_SKIP() << fullErrors->failure().toStdString();
        ASSERT_TRUE(fullErrors->fill());
    }

    // Folder routing from source, polled every second; the last (only) rule's address gets
    // the error notices unless the row mails to another.
    QByteArray rule = c.ruleKeys(world);
    if (!rule.contains("TargetEmail=")) rule += "\r\nTargetEmail=\"desk@example.com\"";
    if (!rule.contains("TargetPath=")) rule += "\r\nTargetPath=" + quoted(world.target);
    QByteArray cfg = shippedSettings();
    ASSERT_TRUE(putSmtpServerKeys(cfg, smtp));
    cfg += "\r\n[Routing]\r\nRoutingNames=\"_Default;Desk\"\r\n\r\n[Routing_Desk]\r\nRoutingType=2\r\n"
           "PollingInterval=1\r\nHaltOnError=False\r\nEnableAuditLog=True\r\nOutputDensityH=0\r\n"
           "OutputDensityV=0\r\nSourcePath=" +
           quoted(source.path()) + "\r\nAuditPath=" +
           quoted(c.backupCannotBeMade ? targets.file(QStringLiteral("plain/audit"))
                                       : logs.file(QStringLiteral("audit"))) +
           (c.backupCannotBeMade ? "\r\nBackupAuditImages=True" : "") +
           "\r\nErrorPath=" + quoted(errorFolder()) +
           "\r\nRoutingRules=\"UNMATCHED\"\r\n\r\n[Routing_Desk_UNMATCHED]\r\n" + rule + "\r\n";
    shipSettings(cfg);

    ASSERT_TRUE(TiffTestFiles::writeBilevel(source.file(QStringLiteral("first.tif")), {1, 2}));
    const QList<int> pages = TiffTestFiles::pageWidths(source.file(QStringLiteral("first.tif")));
    QString count, status;
    QStringList workLeft;
    bool settled = false, nextRouted = false;
    whileUp = [&](Route_Form& w) {
        const auto workFolder = [] { return Routing_Code::RouteWorkFolder(); };
        // The first document is handled: delivered, or set aside (or held) with its notice.
        settled = routeUntil([&] {
            const bool handled = filesOf(source.path()).isEmpty() && filesOf(workFolder()).isEmpty();
            if (!handled) return false;
            if (c.delivered) return filesOf(world.target).size() == 1;
            return w.txtJobStatusValue->text().startsWith(QStringLiteral("Waiting..")) &&
                   (c.fullErrorFolder
                        ? filesOf(Routing_Code::HeldDocumentsFolder()).contains(QStringLiteral("first.tif"))
                        : filesOf(errorFolder()).contains(QStringLiteral("first.tif")));
        });
        count = w.lblRouteCount->text();
        status = w.txtJobStatusValue->text();
        // The documents after it are not stopped by it.
        if (c.fullErrorFolder) fullErrors->makeRoom();
        TiffTestFiles::writeBilevel(source.file(QStringLiteral("second.tif")), {3});
        nextRouted = routeUntil([&] {
            return filesOf(source.path()).isEmpty() && filesOf(workFolder()).isEmpty() &&
                   (!c.fullErrorFolder || filesOf(errorFolder()).contains(QStringLiteral("first.tif"))) &&
                   w.txtJobStatusValue->text().startsWith(QStringLiteral("Waiting..")) &&
                   (c.delivered ? filesOf(world.target).size() == 2
                                : filesOf(errorFolder()).contains(QStringLiteral("second.tif")) ||
                                      filesOf(world.target).contains(QStringLiteral("second.tif")));
        });
        workLeft = filesOf(workFolder()) + filesOf(Routing_Code::HeldDocumentsFolder());
    };
    int exitCode = -1;
    ASSERT_TRUE(Globals_Code::StartUp(QStringLiteral("-ROUTE Desk"), &exitCode, program.path()));
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    EXPECT_TRUE(settled) << "left in the source folder: " << filesOf(source.path()).join(u'|').toStdString();
    EXPECT_TRUE(nextRouted) << "the next document was stopped";
    EXPECT_TRUE(workLeft.isEmpty()) << workLeft.join(u'|').toStdString();

    if (c.delivered) {
        EXPECT_EQ(count, QStringLiteral("Routed: 1"));
        EXPECT_EQ(TiffTestFiles::pageWidths(QDir(world.target).filePath(QStringLiteral("first.tif"))), pages);
        EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
        return;
    }
    EXPECT_EQ(count, QStringLiteral("Routed: 0")) << "a document set aside is not counted as routed";
    // The document itself, whole, in the error folder (the held one once the disk was freed).
    EXPECT_EQ(TiffTestFiles::pageWidths(QDir(errorFolder()).filePath(QStringLiteral("first.tif"))), pages)
        << filesOf(errorFolder()).join(u'|').toStdString();
    if (c.fullErrorFolder) {
        EXPECT_TRUE(status.contains(QStringLiteral("failed document held in"))) << status.toStdString();
        return; // its error line could not be written: the debug log and the notice have it
    }
    // One failure line (what a box of the mail or FTP layer would have said may stand beside
    // it, with the server's reason), and none naming a set-aside that does not exist.
    const QStringList lines =
        errorLines().filter(QStringLiteral("first.tif") + QString::fromUtf8(c.lineText));
    ASSERT_EQ(lines.size(), 1) << errorLines().join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("first.tif") + QString::fromUtf8(c.lineText)))
        << lines[0].toStdString();
    EXPECT_TRUE(errorLines().filter(QStringLiteral(".bad")).isEmpty())
        << errorLines().join(u'\n').toStdString();
    // One notice, with the document attached (a rule with no address, or the refused one,
    // gets none: the notice goes to the last rule's address).
    QStringList attached;
    for (const QJsonObject& m : smtp.messages())
        if (m[QStringLiteral("headers")][QStringLiteral("subject")][0].toString() ==
            QStringLiteral("Velmora Routing Error Notification"))
            for (const auto& a : m[QStringLiteral("attachments")].toArray())
                attached << a.toObject()[QStringLiteral("filename")].toString();
    if (QByteArray(c.name) != "EmailRefusedByTheServer" && QByteArray(c.name) != "EmailWithoutAnAddressOnly")
        EXPECT_EQ(attached.filter(QStringLiteral("first.tif")).size(), 1)
            << attached.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Outputs, RouteHandoverTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HandoverCase>& info) { return info.param.name; });

} // namespace
