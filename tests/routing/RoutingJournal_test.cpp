// The record of a document's outputs: a routing process ended (as by a kill) at a step of
// a document's outputs and routing run again routes the document once: one copy with the
// document's bytes, no version name, one audit line. A record left by another document of
// the same name is not taken for this one's.
#include "routing/RouteTest.h"

#include "foundation/Debug_Code.h"
#include "foundation/Scrambler.h"
#include "platform/system/FileOps.h"
#include "routing/engine/RoutingJournal.h"
#include "routing/engine/RoutingPass.h"
#include "routing/engine/RoutingPickup.h"
#include "support/BarcodeTestPages.h"
#include "support/FtpTestServer.h"
#include "support/SmtpTestServer.h"
#include "support/StepChild.h"
#include "support/TiffTestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

QStringList journalFilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A warning of the debug log holds both texts.
bool journalWarningLogged(const QString& part, const QString& other)
{
    for (const auto& line : Debug_Code::lines())
        if (line.level == Debug_Code::Warning && line.text.contains(part) && line.text.contains(other))
            return true;
    return false;
}

class RoutingJournalTest : public RouteTest
{
protected:
    void SetUp() override
    {
        RouteTest::SetUp();
        useRoute("RoutingType=2\r\nEnableAuditLog=True\r\nHaltOnError=False\r\nPollingInterval=1");
        started = QDateTime::currentDateTime();
    }
    void runPass()
    {
        RoutingState().RoutingActive = true;
        Routing_Code::RunRouting();
    }
    // One routing pass in a process of its own (this test program), ended at the step.
    void runChildEndedAt(const QString& step, const QList<QPair<QString, QString>>& extra = {})
    {
        ASSERT_TRUE(StepChild::RunEndedAt(QStringLiteral("RoutingJournalChild.OnePassEndedAtItsStep"),
                                          tmp.file(QStringLiteral("Velmora.cfg")), step, extra));
    }
    QString workFolder() const { return Routing_Code::RouteWorkFolder(); }
    QStringList auditLines() const
    {
        const QByteArray bytes = TempFolder::read(audit.file(today() + QStringLiteral("/audit.log")));
        return QString::fromUtf8(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    QDateTime started;
};

// The child: one routing pass on the settings file it is given, the process ended at the
// recorded step it is given.
TEST(RoutingJournalChild, OnePassEndedAtItsStep)
{
    if (StepChild::GivenSettingsFile().isEmpty()) GTEST_SKIP() << "started by RoutingJournalTest";
    Routing_Code::SetOutputStepHook(StepChild::EndIfGivenStep);
    StepChild::InstallCopyStep();
    Routing_Code::SetFtpTransfer([](const Profile_Code::FtpPutRequest& r) {
        return FTP_Form::TransferFiles(r.server, r.port, r.user, r.password, r.remoteFolder, r.localFolder,
                                       r.file, r.security, r.temporaryName);
    });
    // The parent wrote the document just now: it is taken up at once.
    DateTime_Code::setStillWindowForTests(std::chrono::milliseconds(0));
    MsgBoxRecorder boxes; // a message box would wait for an answer nobody gives
    const auto settings = StepChild::InstallGivenSettings();
    ASSERT_TRUE(settings);
    RoutingState() = RoutingGlobals{};
    RoutingState().RoutingActive = true;
    Routing_Code::RunRouting();
    Routing_Code::SetOutputStepHook({});
    FAIL() << "the pass never reached " << StepChild::GivenStep().toStdString();
}

// Ended at each step of the copy output, or after the last output before the document's
// files were removed, and run again: the document is copied and logged once. "Unrecorded"
// drops the record of the made copy, as when the process ends between the copy's rename
// and its record: the copy found at D with the document's bytes counts as made. "Copy
// logged" ends it once the audit line is written, before the copy is recorded done: the
// line found in the log is not written again.
TEST_F(RoutingJournalTest, ARunEndedDuringTheOutputsIsFinishedWithoutASecondCopyOrLogLine)
{
    const struct
    {
        const char* endStep;
        bool unrecorded;
    } cases[] = {{"copy begun", false},   {"copy made", false},   {"copy made", true},
                 {"copy logging", false}, {"copy logged", false}, {"copy done", false},
                 {"backup begun", false}, {"backup done", false}};
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.endStep) + (c.unrecorded ? " (unrecorded)" : ""));
        QDir(unmatchedFolder()).removeRecursively();
        QFile::remove(audit.file(today() + QStringLiteral("/audit.log")));
        const QString name = QStringLiteral("Doc%1.tif").arg(run++);
        ASSERT_TRUE(TiffTestFiles::writeBilevel(source.file(name), {run, run + 1}));

        runChildEndedAt(QString::fromLatin1(c.endStep));
        if (HasFatalFailure()) return;
        const QString record = QDir(Routing_Code::RouteJournalFolder(workFolder())).filePath(name);
        ASSERT_TRUE(QFileInfo::exists(record)) << "the first run left the document's record";
        // The document as the pickup made it (in the system's form), which is what is routed.
        const QByteArray routed = TempFolder::read(QDir(workFolder()).filePath(name));
        ASSERT_FALSE(routed.isEmpty());
        if (c.unrecorded) {
            QByteArray lines = TempFolder::read(record);
            lines.chop(1);
            lines.truncate(lines.lastIndexOf('\n') + 1);
            QFile file(record);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(lines);
        }
        runPass();

        EXPECT_EQ(journalFilesIn(unmatchedFolder()), QStringList{name}) << "no version name";
        EXPECT_EQ(TempFolder::read(QDir(unmatchedFolder()).filePath(name)), routed) << "the routed bytes";
        const QStringList lines = auditLines();
        EXPECT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
        EXPECT_EQ(lines.filter(name + QStringLiteral(" copied by rule UNMATCHED to ")).size(), 1);
        EXPECT_TRUE(journalFilesIn(workFolder()).isEmpty())
            << journalFilesIn(workFolder()).join(u' ').toStdString();
        EXPECT_TRUE(journalFilesIn(Routing_Code::RouteJournalFolder(workFolder())).isEmpty());
        EXPECT_TRUE(journalFilesIn(source.path()).isEmpty());
    }
}

// Ended inside the copy output's copy (whole, just before it takes its name), on a file
// system that makes nameless files and on one that does not, and run again after the start's
// sweep of what ended runs left: no hidden temporary file stays in the rule's folder, and the
// document is there once.
TEST_F(RoutingJournalTest, ACopyEndedBeforeItsNameLeavesNoTemporaryFileInTheTarget)
{
    const QString records = tmp.file(QStringLiteral("temporaries"));
    int run = 0;
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporary" : "nameless temporary");
        const QString name = QStringLiteral("Doc%1.tif").arg(run++);
        ASSERT_TRUE(TiffTestFiles::writeBilevel(source.file(name), {run, run + 2}));
        runChildEndedAt(QStringLiteral("copy naming"), StepChild::CopyValues(records, named, unmatchedFolder()));
        if (HasFatalFailure()) return;
        const QStringList left =
            QDir(unmatchedFolder()).entryList({QStringLiteral(".~*.tmp")}, QDir::Files | QDir::Hidden);
        // The kill landed inside the copy: named, its temporary file is there, recorded.
        ASSERT_EQ(left.size(), named ? 1 : 0) << left.join(u'|').toStdString();
        ASSERT_FALSE(QFileInfo::exists(QDir(unmatchedFolder()).filePath(name)));

        // The next start: what ended runs left goes, then routing goes on.
        FileOps::setTemporaryRecordFolder(records);
        QStringList removed;
        FileOps::removeLeftTemporaries(&removed);
        FileOps::setTemporaryRecordFolder(QString());
        EXPECT_EQ(removed.size(), named ? 1 : 0);
        const QByteArray routed = TempFolder::read(QDir(workFolder()).filePath(name));
        runPass();

        EXPECT_EQ(journalFilesIn(unmatchedFolder()).filter(name), QStringList{name});
        EXPECT_TRUE(QDir(unmatchedFolder()).entryList({QStringLiteral(".~*")}, QDir::Files | QDir::Hidden).isEmpty())
            << journalFilesIn(unmatchedFolder()).join(u'|').toStdString();
        EXPECT_EQ(TempFolder::read(QDir(unmatchedFolder()).filePath(name)), routed);
        EXPECT_EQ(auditLines().filter(name + QStringLiteral(" copied by rule UNMATCHED to ")).size(), 1);
        EXPECT_TRUE(journalFilesIn(workFolder()).isEmpty());
        EXPECT_TRUE(journalFilesIn(records).isEmpty());
    }
}

// A route that drops page 1 of what it sends (a barcode sheet that chose the rule) ended at
// each step, the step before the record's first line included, and run again: the document
// goes to its rule once, without its page 1 and with every other page. The document itself
// is never cut, so the run taken up again reads the same barcode and the same rule.
TEST_F(RoutingJournalTest, APageOneDroppedFromTheOutputIsDroppedOnceWhereverTheRunEnded)
{
    const QString a = targets.file(QStringLiteral("A"));
    useRoute("RoutingType=0\r\nBarcodeType=\"CODE 39\"\r\nDiscardFirstPage=True\r\nEnableAuditLog=True\r\n"
             "HaltOnError=False\r\nPollingInterval=1",
             {{"A", "IncludeKeyWords=\"A-*\"\r\nIncludeMinMatch=1\r\nTargetPath=\"" + a.toUtf8() + "\""}});
    const char* const steps[] = {"copy page cutting", "copy begun", "copy made",
                                 "copy logged",       "copy done",  "backup done"};
    int run = 0;
    for (const char* step : steps) {
        SCOPED_TRACE(step);
        QDir(a).removeRecursively();
        QFile::remove(audit.file(today() + QStringLiteral("/audit.log")));
        // Three pages told apart by their widths: the barcode sheet, then two pages.
        std::vector<PixImage> pages;
        for (int p = 0; p < 3; ++p) {
            std::vector<BarcodePlaced> placed;
            if (p == 0)
                placed.push_back({barcodeSymbol(ZXing::BarcodeFormat::Code39, "A-001", 3), {200, 150}});
            pages.push_back(
                barcodeScannedPage(barcodeSheet(QSize(1000 + 40 * p, 1300), placed).image, tmp.path()));
        }
        const QString name = QStringLiteral("Doc%1.tif").arg(run++);
        ASSERT_TRUE(barcodeAppendPages(tmp.file(name), pages));
        const QList<int> widths = TiffTestFiles::pageWidths(tmp.file(name));
        ASSERT_EQ(widths.size(), 3);
        ASSERT_TRUE(QFile::rename(tmp.file(name), source.file(name)));

        runChildEndedAt(QString::fromLatin1(step));
        if (HasFatalFailure()) return;
        runPass();

        ASSERT_EQ(journalFilesIn(a), QStringList{name}) << "to rule A, once";
        EXPECT_EQ(TiffTestFiles::pageWidths(QDir(a).filePath(name)), widths.mid(1)) << "pages 2 and 3";
        EXPECT_EQ(auditLines().filter(name + QStringLiteral(" copied by rule A to ")).size(), 1)
            << auditLines().join(u'\n').toStdString();
        EXPECT_TRUE(journalFilesIn(workFolder()).isEmpty())
            << journalFilesIn(workFolder()).join(u' ').toStdString();
        EXPECT_TRUE(QDir(unmatchedFolder()).isEmpty());
    }
}

// A record left for a document that was routed (the run ended before the record was
// removed) says nothing about the next document of that name: it holds other bytes, and is
// routed with all its outputs.
TEST_F(RoutingJournalTest, ARecordOfAnotherDocumentOfTheSameNameIsDropped)
{
    const QString earlier = tmp.file(QStringLiteral("earlier.tif"));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(earlier, {7}));
    ASSERT_TRUE(QFile::copy(earlier, source.file(QStringLiteral("Doc.tif"))));
    runChildEndedAt(QStringLiteral("backup done"));
    if (HasFatalFailure()) return;
    // The earlier document's files are removed; its record stays.
    const QString record =
        QDir(Routing_Code::RouteJournalFolder(workFolder())).filePath(QStringLiteral("Doc.tif"));
    ASSERT_TRUE(QFile::remove(QDir(workFolder()).filePath(QStringLiteral("Doc.tif"))));
    ASSERT_TRUE(QFileInfo::exists(record));
    QDir(unmatchedFolder()).removeRecursively();
    QFile::remove(audit.file(today() + QStringLiteral("/audit.log")));
    // A new document of that name, already waiting in the work folder.
    const QString later = tmp.file(QStringLiteral("later.tif"));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(later, {8, 9}));
    ASSERT_TRUE(QFile::copy(later, QDir(workFolder()).filePath(QStringLiteral("Doc.tif"))));

    runPass();

    EXPECT_EQ(journalFilesIn(unmatchedFolder()), QStringList{QStringLiteral("Doc.tif")});
    EXPECT_EQ(TiffTestFiles::fingerprints(QDir(unmatchedFolder()).filePath(QStringLiteral("Doc.tif"))),
              TiffTestFiles::fingerprints(later));
    EXPECT_EQ(auditLines().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(record));
}

// The e-mail output ended at its steps: one begun but not recorded is sent again (nobody can
// tell whether it went) and the log says so; one that was handed over is not sent again,
// and its log line is written once, also when the first run wrote it before it ended.
TEST_F(RoutingJournalTest, AnEmailBegunIsSentAgainWithAWarningAndOneHandedOverIsNot)
{
    SmtpTestServer smtp;
    ASSERT_TRUE(smtp.start()) << smtp.failure().toStdString();
    useRoute(
        "RoutingType=2\r\nEnableAuditLog=True\r\nHaltOnError=False\r\nPollingInterval=1",
        {{"UNMATCHED", "OutputOption_0=False\r\nOutputOption_1=True\r\nTargetEmail=\"desk@example.com\""}},
        "UseSMTPEmail=True\r\nSMTPHost=\"127.0.0.1:" + QByteArray::number(smtp.port()) +
            "\"\r\nMailAllowPlainText=True\r\nSMTPReplyAddress=\"station@example.com\"\r\n"
            "SMTPLogin=\"scanner\"\r\nSMTPSendersName=\"Routing Station\"\r\nSMTPPassword=\"" +
            EncryptString(QStringLiteral("smtp-Secret-5")).toUtf8() + "\"");
    const struct
    {
        const char* endStep;
        int sentByTheFirstRun;
        bool sentAgain;
    } cases[] = {{"email begun", 0, true},
                 {"email made", 1, false},
                 {"email logged", 1, false},
                 {"email done", 1, false}};
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.endStep);
        QFile::remove(audit.file(today() + QStringLiteral("/audit.log")));
        QFile::remove(errors.file(today() + QStringLiteral("/error.log")));
        const qsizetype before = smtp.messages().size();
        const QString name = QStringLiteral("Mail%1.tif").arg(run++);
        ASSERT_TRUE(TiffTestFiles::writeBilevel(source.file(name), {run}));

        runChildEndedAt(QString::fromLatin1(c.endStep));
        if (HasFatalFailure()) return;
        EXPECT_EQ(smtp.messages().size(), before + c.sentByTheFirstRun);
        runPass();

        EXPECT_EQ(smtp.messages().size(), before + 1) << "one e-mail";
        EXPECT_EQ(
            journalWarningLogged(
                QStringLiteral("was begun when routing ended and may have gone; it is sent again"), name),
            c.sentAgain);
        // The debug log starts afresh at each start: the route's error log keeps the note.
        const QStringList errorLines =
            QString::fromUtf8(TempFolder::read(errors.file(today() + QStringLiteral("/error.log"))))
                .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        EXPECT_EQ(
            errorLines
                .filter(name + QStringLiteral(" sent again by rule UNMATCHED (the e-mail was begun when "
                                              "routing ended and may have gone) to desk@example.com at "))
                .size(),
            c.sentAgain ? 1 : 0)
            << errorLines.join(u'\n').toStdString();
        const QStringList lines = auditLines();
        EXPECT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
        EXPECT_EQ(
            lines.filter(name + QStringLiteral(" emailed by rule UNMATCHED to desk@example.com")).size(), 1);
        EXPECT_TRUE(journalFilesIn(workFolder()).isEmpty());
    }
}

// A kill after an FTP put reached the server, before its rename: the run taken up again
// puts the document under the temporary name the first run recorded and renames it, so the
// server holds the document once and no part file.
TEST_F(RoutingJournalTest, AnFtpPutEndedBeforeItsRenameLeavesNoPartFileOnTheServer)
{
    const QString hold = tmp.file(QStringLiteral("hold-renames"));
    FtpTestServer::Options options;
    options.holdRenamesWhile = hold;
    FtpTestServer ftp(options);
    ASSERT_TRUE(ftp.start()) << ftp.failure().toStdString();
    useRoute("RoutingType=2\r\nEnableAuditLog=True\r\nHaltOnError=False\r\nPollingInterval=1",
             {{"UNMATCHED", "OutputOption_0=False\r\nOutputOption_2=True\r\nTargetFTPServer=\"127.0.0.1\"\r\n"
                            "FTPPort=\"" +
                                QByteArray::number(ftp.port()) + "\"\r\nTargetFTPUsername=\"" +
                                ftp.user().toUtf8() + "\"\r\nTargetFTPPassword=\"" +
                                EncryptString(ftp.password()).toUtf8() + "\"\r\nFTPAllowPlain=True"}});
    const QString name = QStringLiteral("Statement.tif");
    ASSERT_TRUE(TiffTestFiles::writeBilevel(source.file(name), {2, 3}));
    tmp.write(QStringLiteral("hold-renames"), "");
    ASSERT_TRUE(QFileInfo::exists(hold));

    ASSERT_TRUE(StepChild::RunKilledWhen(QStringLiteral("RoutingJournalChild.OnePassEndedAtItsStep"),
                                         tmp.file(QStringLiteral("Velmora.cfg")),
                                         [&] { return QFileInfo::exists(hold + QStringLiteral(".held")); }));
    const QStringList parts = QDir(ftp.root()).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(parts.size(), 1) << parts.join(u' ').toStdString();
    ASSERT_TRUE(parts[0].startsWith(QStringLiteral(".~velmora-"))) << parts[0].toStdString();
    const QByteArray routed = TempFolder::read(QDir(workFolder()).filePath(name));
    ASSERT_FALSE(routed.isEmpty());

    ASSERT_TRUE(QFile::remove(hold));
    runPass();

    EXPECT_EQ(QDir(ftp.root()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    EXPECT_EQ(TempFolder::read(QDir(ftp.root()).filePath(name)), routed);
    const QStringList lines = auditLines();
    EXPECT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.filter(name + QStringLiteral(" ftp'ed by rule UNMATCHED to 127.0.0.1")).size(), 1);
    EXPECT_TRUE(journalFilesIn(workFolder()).isEmpty());
    EXPECT_TRUE(journalFilesIn(Routing_Code::RouteJournalFolder(workFolder())).isEmpty());
}

} // namespace
