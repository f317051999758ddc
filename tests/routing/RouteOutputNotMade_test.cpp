// "velmora -ROUTE Desk" on a fresh data folder from the shipped settings, one document in
// the inbox, its rule's one output (the copy, the e-mail, the FTP upload, the fax, or the
// fax with the route's backup) made from a PDF of it that cannot be made for real: a
// text-searchable PDF on a station whose OCR cannot start (no dictionary in its program
// folder), an image PDF on a work folder whose disk filled up once the document was picked
// up, or a PDF whose output name the copy is refused (a folder stands there). The document
// is set aside once (whole in the error folder, one error line naming it and the reason),
// counted failed, and nothing of it leaves: no message (least of all one without its
// attachment), no upload, no fax, no copy, no backup. With nothing failing the same route
// routes it. No box is shown.
#include "foundation/Debug_Code.h"
#include "routing/admin/Route_Form.h"
#include "routing/engine/RoutingGlobals.h"
#include "routing/engine/RoutingPickup.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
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
#include <QStandardPaths>

#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

enum class NotMadeOutput { Copy, Email, Ftp, Fax, Backup };
enum class NotMadeCause { Nothing, OcrCannotStart, DiskFull, OutputNameRefused };

struct NotMadeCase
{
    const char* name;
    NotMadeOutput output;
    NotMadeCause cause;
};

std::vector<NotMadeCase> notMadeCases()
{
    const struct
    {
        const char* name;
        NotMadeOutput output;
    } outputs[] = {{"Copy", NotMadeOutput::Copy},
                   {"Email", NotMadeOutput::Email},
                   {"Ftp", NotMadeOutput::Ftp},
                   {"Fax", NotMadeOutput::Fax},
                   {"Backup", NotMadeOutput::Backup}};
    const struct
    {
        const char* name;
        NotMadeCause cause;
    } causes[] = {{"Routed", NotMadeCause::Nothing},
                  {"OcrCannotStart", NotMadeCause::OcrCannotStart},
                  {"DiskFull", NotMadeCause::DiskFull},
                  {"OutputNameRefused", NotMadeCause::OutputNameRefused}};
    static std::vector<std::string> names;
    std::vector<NotMadeCase> cases;
    names.reserve(std::size(outputs) * std::size(causes));
    for (const auto& o : outputs)
        for (const auto& c : causes) {
            names.push_back(std::string(o.name) + "_" + c.name);
            cases.push_back({names.back().c_str(), o.output, c.cause});
        }
    return cases;
}

QByteArray notMadeQuoted(const QString& path)
{
    return "\"" + path.toUtf8() + "\"";
}

QStringList notMadeFilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

const QString kNotMadeDocument = QStringLiteral("doc1.tif");

// The errors the station logged, for a failure message.
QString notMadeErrorLog()
{
    QStringList errors;
    for (const Debug_Code::LogLine& line : Debug_Code::lines())
        if (line.level == Debug_Code::Error) errors << line.text;
    return errors.join(QStringLiteral(" // "));
}
const QString kNotMadeSubject = QStringLiteral("Velmora Routing Email Job Notification");

class RouteOutputNotMade : public RoutingStartUpTest, public ::testing::WithParamInterface<NotMadeCase>
{
protected:
    void TearDown() override
    {
        Routing_Code::SetPickupStepHook({});
        RoutingStartUpTest::TearDown();
        disk.reset();
    }
    static QString dataFolder()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
               QStringLiteral("/Pellinor/Velmora");
    }
    static QString workFolder() { return dataFolder() + QStringLiteral("/RoutFlow/Desk"); }

    // The shipped settings with the folder route "Desk": its one rule makes the output of
    // the case from a PDF of the document (text-searchable where OCR is to fail).
    QByteArray routeSettings(const NotMadeCase& c, const QByteArray& moreRouteKeys = QByteArray(),
                             const QByteArray& format = QByteArray()) const
    {
        QByteArray cfg = shippedSettings();
        EXPECT_TRUE(putSmtpServerKeys(cfg, smtp));
        const bool searchable = c.cause == NotMadeCause::OcrCannotStart;
        // The PDF is made beside the document (engine 0), or in the cache and copied to the
        // output name beside the document (any other engine).
        const QByteArray engine = c.cause == NotMadeCause::OutputNameRefused ? "1" : "0";
        QByteArray rule = "OutputFormat=" + (format.isEmpty() ? QByteArray(searchable ? "2" : "1") : format) +
                          "\r\nTargetPath=" + notMadeQuoted(targets.path()) +
                          "\r\nTargetEmailMessage=\"A routed document\"\r\n";
        const bool copy = c.output == NotMadeOutput::Copy;
        const bool email = c.output == NotMadeOutput::Email;
        const bool ftpOut = c.output == NotMadeOutput::Ftp;
        const bool fax = c.output == NotMadeOutput::Fax || c.output == NotMadeOutput::Backup;
        rule += "OutputOption_0=" + QByteArray(copy ? "True" : "False") +
                "\r\nOutputOption_1=" + QByteArray(email ? "True" : "False") +
                "\r\nOutputOption_2=" + QByteArray(ftpOut ? "True" : "False") +
                "\r\nOutputOption_3=" + QByteArray(fax ? "True" : "False") + "\r\n";
        if (email) rule += "TargetEmail=\"desk@example.com\"\r\n";
        if (ftpOut)
            rule += "TargetFTPServer=\"127.0.0.1\"\r\nFTPPort=\"" + QByteArray::number(ftp.port()) +
                    "\"\r\nTargetFTPUsername=\"" + ftp.user().toUtf8() + "\"\r\nTargetFTPPassword=\"" +
                    EncryptString(ftp.password()).toUtf8() + "\"\r\nFTPAllowPlain=True\r\n";
        if (fax) rule += "TargetFaxNumber=\"0299998888\"\r\n";
        cfg += "\r\n[Routing]\r\nRoutingNames=\"_Default;Desk\"\r\nLastRoutingName=\"Desk\"\r\n\r\n"
               "[Routing_Desk]\r\nRoutingType=2\r\nOCR_Engine=" +
               engine +
               "\r\nPollingInterval=1\r\nHaltOnError=False\r\nEnableAuditLog=True\r\n" + moreRouteKeys +
               "OutputDensityH=0\r\nOutputDensityV=0\r\nBackupAuditImages=" +
               QByteArray(c.output == NotMadeOutput::Backup ? "True" : "False") +
               "\r\nSourcePath=" + notMadeQuoted(source.path()) + "\r\nAuditPath=" + notMadeQuoted(audit.path()) +
               "\r\nErrorPath=" + notMadeQuoted(errors.path()) +
               "\r\nOutboundFaxesPath=" + notMadeQuoted(outbound.path()) +
               "\r\nRoutingRules=\"UNMATCHED\"\r\n\r\n[Routing_Desk_UNMATCHED]\r\n" + rule;
        return cfg;
    }
    // The messages that carry a routed document (the error notices are not among them).
    QList<QJsonObject> routedMessages() const
    {
        QList<QJsonObject> routed;
        for (const QJsonObject& m : smtp.messages())
            if (m[QStringLiteral("headers")][QStringLiteral("subject")][0].toString() == kNotMadeSubject)
                routed << m;
        return routed;
    }
    QStringList faxJobs() const
    {
        return QDir(dataFolder() + QStringLiteral("/FaxOutbox"))
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
    QStringList backups() const
    {
        return notMadeFilesIn(audit.file(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))))
            .filter(QStringLiteral(".tif"));
    }

    MsgBoxRecorder boxes{MsgBoxResult::OK};
    SmtpTestServer smtp;
    FtpTestServer ftp;
    TempFolder source, errors, audit, targets, outbound;
    std::unique_ptr<SmallFileSystem> disk;
};

TEST_P(RouteOutputNotMade, TheDocumentIsSetAsideOnceAndNothingOfItLeaves)
{
    const NotMadeCase c = GetParam();
    ASSERT_TRUE(smtp.start()) << smtp.failure().toStdString();
    ASSERT_TRUE(ftp.start());
    shipSettings(routeSettings(c));
    if (HasFatalFailure()) return;
    // The station's debug log keeps its lines (a failure names them).
    program.write(QStringLiteral("override.ini"), "[Debug]\r\nLog Level=8\r\n");
    Debug_Code::setIsDebugMode(true);
    ASSERT_TRUE(TiffTestFiles::writeBilevel(source.file(kNotMadeDocument), {3, 4}));
    const QList<int> document = TiffTestFiles::pageWidths(source.file(kNotMadeDocument));

    bool filled = false;
    if (c.cause == NotMadeCause::DiskFull) {
        // The work folder on a small disk of its own, which fills up once the document is in it.
        disk = std::make_unique<SmallFileSystem>(workFolder(), 512);
        if (!disk->mounted()) GTEST_SKIP() << disk->failure().toStdString();
        Routing_Code::SetPickupStepHook([&](const char* step) {
            if (!filled && std::strcmp(step, "converted") == 0) filled = disk->fill();
        });
    }
    if (c.cause == NotMadeCause::OutputNameRefused)
        ASSERT_TRUE(QDir().mkpath(workFolder() + QStringLiteral("/doc1.pdf"))) << "a folder of the output's name";

    const bool fails = c.cause != NotMadeCause::Nothing;
    SettledRun run;
    routeDeskUntilSettled(
        source.path(),
        [&](Route_Form& w) {
            return fails ? notMadeFilesIn(errors.path()).contains(kNotMadeDocument)
                         : w.lblRouteCount->text() == QStringLiteral("Routed: 1");
        },
        run);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    ASSERT_TRUE(run.settled) << run.status.toStdString() << " | " << run.count.toStdString()
                             << " | errors: " << notMadeFilesIn(errors.path()).join(u'|').toStdString()
                             << " | filled: " << filled << " | log: " << notMadeErrorLog().toStdString();
    if (c.cause == NotMadeCause::DiskFull) EXPECT_TRUE(filled) << "the disk filled up";
    const QStringList lines = todaysErrorLines(errors.path()).filter(QStringLiteral(" FAILED "));

    // Every message that carries a routed document carries it.
    for (const QJsonObject& m : routedMessages())
        EXPECT_EQ(m[QStringLiteral("attachments")].toArray().size(), 1) << "a message without its attachment";

    if (!fails) {
        EXPECT_EQ(run.count, QStringLiteral("Routed: 1"));
        EXPECT_TRUE(lines.isEmpty()) << lines.join(u'\n').toStdString();
        EXPECT_TRUE(notMadeFilesIn(errors.path()).isEmpty());
        switch (c.output) {
        case NotMadeOutput::Copy:
            EXPECT_EQ(notMadeFilesIn(targets.path()), QStringList{QStringLiteral("doc1.pdf")});
            break;
        case NotMadeOutput::Email:
            EXPECT_EQ(routedMessages().size(), 1);
            break;
        case NotMadeOutput::Ftp:
            EXPECT_EQ(notMadeFilesIn(ftp.root()), QStringList{QStringLiteral("doc1.pdf")});
            break;
        case NotMadeOutput::Backup:
            EXPECT_EQ(backups(), QStringList{kNotMadeDocument});
            [[fallthrough]];
        case NotMadeOutput::Fax:
            EXPECT_EQ(faxJobs().size(), 1);
            break;
        }
        return;
    }

    // Set aside once: whole in the error folder, one line naming it and why, not routed.
    EXPECT_EQ(run.count, QStringLiteral("Routed: 0"));
    EXPECT_EQ(notMadeFilesIn(errors.path()), QStringList{kNotMadeDocument});
    EXPECT_EQ(TiffTestFiles::pageWidths(errors.file(kNotMadeDocument)), document) << "set aside whole";
    ASSERT_EQ(lines.size(), 1) << todaysErrorLines(errors.path()).join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith(kNotMadeDocument + QStringLiteral(" FAILED "))) << lines[0].toStdString();
    const QString why = c.cause == NotMadeCause::OcrCannotStart ? QStringLiteral("text-searchable PDF could not be made")
                        : c.cause == NotMadeCause::DiskFull     ? QStringLiteral("PDF could not be made")
                                                                : QStringLiteral("cannot be copied to its output name");
    EXPECT_TRUE(lines[0].contains(why)) << lines[0].toStdString();
    EXPECT_TRUE(notMadeFilesIn(source.path()).isEmpty());
    EXPECT_TRUE(notMadeFilesIn(Routing_Code::RouteWorkFolder()).filter(QStringLiteral(".tif")).isEmpty());

    // Nothing of it left.
    EXPECT_TRUE(routedMessages().isEmpty()) << "a routed message went";
    EXPECT_TRUE(notMadeFilesIn(targets.path()).isEmpty());
    EXPECT_TRUE(notMadeFilesIn(ftp.root()).isEmpty());
    EXPECT_TRUE(faxJobs().isEmpty());
    EXPECT_TRUE(notMadeFilesIn(outbound.file(QStringLiteral("Sent_Faxes"))).isEmpty());
    EXPECT_TRUE(backups().isEmpty());
}

// A route that splits each document by a fixed page count, on a work folder whose disk fills
// up once the document is in it: the split cannot be written, and the document is set aside
// whole with why, never routed as one document.
class RouteSplitNotMade : public RouteOutputNotMade
{
};

TEST_F(RouteSplitNotMade, ADocumentThatCannotBeSplitIsSetAsideWhole)
{
    ASSERT_TRUE(smtp.start()) << smtp.failure().toStdString();
    ASSERT_TRUE(ftp.start());
    shipSettings(routeSettings({"Split", NotMadeOutput::Copy, NotMadeCause::Nothing},
                               "SeparatorType=0\r\nFixedPageCount=1\r\n", "0"));
    if (HasFatalFailure()) return;
    ASSERT_TRUE(TiffTestFiles::writeBilevel(source.file(kNotMadeDocument), {3, 4}));
    const QList<int> document = TiffTestFiles::pageWidths(source.file(kNotMadeDocument));
    disk = std::make_unique<SmallFileSystem>(workFolder(), 512);
    if (!disk->mounted()) GTEST_SKIP() << disk->failure().toStdString();
    bool filled = false;
    Routing_Code::SetPickupStepHook([&](const char* step) {
        if (!filled && std::strcmp(step, "converted") == 0) filled = disk->fill();
    });

    SettledRun run;
    routeDeskUntilSettled(
        source.path(), [&](Route_Form&) { return notMadeFilesIn(errors.path()).contains(kNotMadeDocument); }, run);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    ASSERT_TRUE(run.settled) << run.status.toStdString() << " | " << run.count.toStdString();
    EXPECT_TRUE(filled);
    EXPECT_EQ(run.count, QStringLiteral("Routed: 0"));
    EXPECT_EQ(notMadeFilesIn(errors.path()), QStringList{kNotMadeDocument});
    EXPECT_EQ(TiffTestFiles::pageWidths(errors.file(kNotMadeDocument)), document) << "set aside whole";
    const QStringList lines = todaysErrorLines(errors.path()).filter(QStringLiteral(" FAILED "));
    ASSERT_EQ(lines.size(), 1) << todaysErrorLines(errors.path()).join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith(kNotMadeDocument + QStringLiteral(" FAILED split into its documents")))
        << lines[0].toStdString();
    EXPECT_TRUE(notMadeFilesIn(targets.path()).isEmpty()) << "nothing routed whole";
    EXPECT_TRUE(notMadeFilesIn(Routing_Code::RouteWorkFolder()).filter(QStringLiteral(".tif")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Outputs, RouteOutputNotMade, ::testing::ValuesIn(notMadeCases()),
                         [](const ::testing::TestParamInfo<NotMadeCase>& info) { return std::string(info.param.name); });

} // namespace
