// A route whose outputs land where an earlier document of the same name may already stand
// (scanners use the same names again): the FTP server's folder, and today's backup folder
// of the route's audit folder (Backup Audit Images, with its OCR text). Through the
// operator's Run Routing in the Route window and through the unattended "-ROUTE" start, on
// a fresh data folder from the shipped settings: an earlier delivery stays as it was, and
// the document arrives once beside it under a free name ("first_1.tif"), or, where the FTP
// server cannot say whether the name is taken, is set aside once with the reason. Every
// document is once in its source, its destination or the error folder; no box is shown.
#include "foundation/Scrambler.h"
#include "routing/admin/Route_Form.h"
#include "routing/engine/RoutingGlobals.h"
#include "routing/engine/RoutingLogs.h"
#include "routing/engine/RoutingPickup.h"
#include "startup/RoutingStartUpTest.h"
#include "support/FtpTestServer.h"
#include "support/MsgBoxRecorder.h"
#include "support/TempFolder.h"
#include "support/TiffTestFiles.h"

#include <QDate>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

enum class Output { Ftp, Backup };

struct EarlierCase
{
    const char* name;
    Output output;
    bool earlierFile;      // an earlier document's file of the name stands there
    bool earlierText;      // (backup) an earlier OCR text of the name stands there
    bool serverCannotTell; // (FTP) the server answers no SIZE, MLST or NLST
    const char* arrivesAs; // the name the document arrives under; empty: set aside
};

const EarlierCase kEarlier[] = {
    {"FtpNameFree", Output::Ftp, false, false, false, "first.tif"},
    {"FtpEarlierFileStays", Output::Ftp, true, false, false, "first_1.tif"},
    {"FtpServerCannotTell", Output::Ftp, true, false, true, ""},
    {"BackupNameFree", Output::Backup, false, false, false, "first.tif"},
    {"BackupEarlierStays", Output::Backup, true, true, false, "first_1.tif"},
    {"BackupEarlierTextStays", Output::Backup, false, true, false, "first_1.tif"},
};

QByteArray earlierQuoted(const QString& path)
{
    return "\"" + path.toUtf8() + "\"";
}

QStringList earlierFilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

void writeEarlierFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

class RouteEarlierDeliveryTest : public RoutingStartUpTest,
                                 public ::testing::WithParamInterface<std::tuple<EarlierCase, RoutingRoad>>
{
protected:
    int answerRouteWindow(Route_Form& w) override
    {
        pressRunRouting(w, std::get<1>(GetParam()));
        settled = routeUntil([&] {
            return earlierFilesIn(source.path()).isEmpty() && QDir(Routing_Code::RouteWorkFolder()).entryList(QDir::Files).isEmpty() &&
                   w.txtJobStatusValue->text().startsWith(QStringLiteral("Waiting.."));
        });
        count = w.lblRouteCount->text();
        stopRouting(w, std::get<1>(GetParam()));
        return 0;
    }
    QStringList errorLines() const { return todaysErrorLines(errors.path()); }

    MsgBoxRecorder boxes{MsgBoxResult::OK};
    TempFolder source, errors, audit, targets;
    bool settled = false;
    QString count;
};

TEST_P(RouteEarlierDeliveryTest, AnEarlierDeliveryOfTheNameStaysAndTheDocumentArrivesOnce)
{
    const auto& [c, road] = GetParam();
    FtpTestServer::Options options;
    options.withoutNameChecks = c.serverCannotTell;
    FtpTestServer ftp(options);
    if (c.output == Output::Ftp) ASSERT_TRUE(ftp.start()) << ftp.failure().toStdString();

    // Where the document goes, and what an earlier document left there.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    const QString place = c.output == Output::Ftp ? ftp.root() : audit.file(today);
    QDir().mkpath(place);
    const QByteArray earlier = "an earlier letter, delivered as first.tif";
    const QByteArray earlierText = "the text of an earlier letter";
    const QString earlierName = QDir(place).filePath(QStringLiteral("first.tif"));
    const QString earlierTextName = QDir(place).filePath(QStringLiteral("first_OCR_Output.txt"));
    if (c.earlierFile) writeEarlierFile(earlierName, earlier);
    if (c.earlierText) writeEarlierFile(earlierTextName, earlierText);
    const QStringList before = earlierFilesIn(place);

    QByteArray cfg = shippedSettings();
    cfg += "\r\n[Routing]\r\nRoutingNames=\"_Default;Desk\"\r\nLastRoutingName=\"Desk\"\r\n\r\n[Routing_Desk]\r\n"
           "RoutingType=2\r\nPollingInterval=1\r\nHaltOnError=False\r\nEnableAuditLog=True\r\n"
           "OutputDensityH=0\r\nOutputDensityV=0\r\nSourcePath=" +
           earlierQuoted(source.path()) + "\r\nAuditPath=" + earlierQuoted(audit.path()) + "\r\nErrorPath=" + earlierQuoted(errors.path());
    if (c.output == Output::Backup) cfg += "\r\nBackupAuditImages=True\r\nBackupOCROutputText=True";
    cfg += "\r\nRoutingRules=\"UNMATCHED\"\r\n\r\n[Routing_Desk_UNMATCHED]\r\nTargetPath=" + earlierQuoted(targets.path());
    if (c.output == Output::Ftp)
        cfg += "\r\nOutputOption_0=False\r\nOutputOption_2=True\r\nTargetFTPServer=\"127.0.0.1\"\r\nFTPPort=\"" +
               QByteArray::number(ftp.port()) + "\"\r\nTargetFTPUsername=" + earlierQuoted(ftp.user()) +
               "\r\nTargetFTPPassword=\"" + EncryptString(ftp.password()).toUtf8() + "\"\r\nFTPAllowPlain=True";
    cfg += "\r\n";
    shipSettings(cfg);
    ASSERT_TRUE(TiffTestFiles::writeBilevel(source.file(QStringLiteral("first.tif")), {5, 6}));
    const QList<int> pages = TiffTestFiles::pageWidths(source.file(QStringLiteral("first.tif")));
    ASSERT_EQ(pages.size(), 2);

    startRouting(road);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(settled) << "left in the source: " << earlierFilesIn(source.path()).join(u'|').toStdString();
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'|').toStdString();

    // The earlier delivery is as it was.
    if (c.earlierFile) EXPECT_EQ(TempFolder::read(earlierName), earlier) << "the earlier file was replaced";
    if (c.earlierText) EXPECT_EQ(TempFolder::read(earlierTextName), earlierText) << "the earlier text was replaced";

    // The document: once at its place under the free name, or once in the error folder.
    const QStringList after = earlierFilesIn(place);
    // What this document added there (the route's own logs beside the backups aside).
    QStringList added;
    for (const QString& name : after)
        if (!before.contains(name) && name.startsWith(QStringLiteral("first"))) added << name;
    int arrived = 0;
    for (const QString& name : after)
        if (TiffTestFiles::pageWidths(QDir(place).filePath(name)) == pages) ++arrived;
    const bool setAside = TiffTestFiles::pageWidths(errors.file(QStringLiteral("first.tif"))) == pages;
    const QString arrivesAs = QString::fromLatin1(c.arrivesAs);
    if (arrivesAs.isEmpty()) {
        EXPECT_EQ(arrived, 0) << after.join(u'|').toStdString();
        EXPECT_TRUE(setAside);
        EXPECT_EQ(after, before) << "nothing new stays on the server";
        EXPECT_EQ(count, QStringLiteral("Routed: 0"));
        EXPECT_EQ(errorLines().filter(QStringLiteral("first.tif")).filter(QStringLiteral("FAILED ftp'ed")).size(), 1)
            << errorLines().join(u'\n').toStdString();
        EXPECT_FALSE(errorLines().filter(QStringLiteral("SIZE, MLST and NLST")).isEmpty())
            << errorLines().join(u'\n').toStdString();
    } else {
        EXPECT_EQ(arrived, 1) << after.join(u'|').toStdString();
        EXPECT_FALSE(setAside);
        EXPECT_EQ(TiffTestFiles::pageWidths(QDir(place).filePath(arrivesAs)), pages)
            << after.join(u'|').toStdString();
        EXPECT_EQ(count, QStringLiteral("Routed: 1"));
        QStringList expected{arrivesAs};
        // The backup's OCR text follows its name.
        if (c.output == Output::Backup)
            expected << QFileInfo(arrivesAs).completeBaseName() + QStringLiteral("_OCR_Output.txt");
        expected.sort();
        added.sort();
        EXPECT_EQ(added, expected) << after.join(u'|').toStdString();
    }
    // The rule's copy (on beside the backup; off beside the FTP upload).
    EXPECT_EQ(earlierFilesIn(targets.path()),
              c.output == Output::Backup ? QStringList{QStringLiteral("first.tif")} : QStringList());
}

INSTANTIATE_TEST_SUITE_P(Outputs, RouteEarlierDeliveryTest,
                         ::testing::Combine(::testing::ValuesIn(kEarlier),
                                            ::testing::Values(RoutingRoad::RunRoutingButton, RoutingRoad::RouteStart)),
                         [](const ::testing::TestParamInfo<std::tuple<EarlierCase, RoutingRoad>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    routingRoadSuffix(std::get<1>(info.param));
                         });

} // namespace
