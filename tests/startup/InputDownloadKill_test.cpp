// A polling job that fetches its input from a mailbox (POP3) or an FTP folder, as the built
// program runs it with -IMPORT on a fresh data folder from the shipped settings: its job
// downloads into its input folder and profiles each file by itself. A relay between the
// program and the server holds one command, so that a kill lands at the same step every
// run, or answers it with the server's error form; the program is then started again and
// runs until nothing waits. Every mailed or remote document comes out once, and nothing of
// a run stays in the input folder or on the server.

#include "foundation/Scrambler.h"
#include "platform/imaging/ImageControl.h"
#include "startup/StartUpTestSupport.h"
#include "startup/VelmoraProcess.h"
#include "support/FtpTestServer.h"
#include "support/HoldingProxy.h"
#include "support/Pop3TestServer.h"
#include "support/TempFolder.h"
#include "support/TiffTestFiles.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

namespace {

QString fetchDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Pellinor/Velmora");
}

struct FetchKillCase
{
    const char* name;
    bool ftp;              // the job fetches from FTP (else from its mailbox)
    const char* holdAt;    // the command the relay holds ("" : no kill, the control row)
    int writtenAtKill = 0; // documents written into the input folder when the kill comes
};

void PrintTo(const FetchKillCase& c, std::ostream* os)
{
    *os << c.name;
}

class InputFetchRun : public StartUpRunTest<::testing::TestWithParam<FetchKillCase>>
{
protected:
    void SetUp() override
    {
        removeDataFolders();
        StartUpRunTest::SetUp();
        in = work.file(QStringLiteral("in"));
        out = work.file(QStringLiteral("out"));
        QDir().mkpath(in);
        QDir().mkpath(out);
    }
    void TearDown() override
    {
        for (QProcess* p : {&child, &second})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        StartUpRunTest::TearDown();
    }
    // The shipped settings with one more job, "Fetch": it polls its input folder every
    // second, fetches from source first and profiles every file to a TIFF by itself.
    void writeSettings(const QByteArray& source)
    {
        QByteArray cfg = TempFolder::read(QStringLiteral(VELMORA_SOURCE_DIR "/resources/Default.cfg"));
        const QByteArray names =
            "SettingNames=\"Scan Documents;Import Files;Colour Scan;Barcode Separation\"";
        ASSERT_TRUE(cfg.contains(names));
        cfg.replace(names, names.chopped(1) + ";Fetch\"\r\nMailAllowPlainText=True");
        cfg.replace("LastSettingName=\"Scan Documents\"", "LastSettingName=\"Fetch\"\r\nShowStartupHints=False");
        cfg += "\r\n[Settings_Fetch]\r\nScanner=\"NONE\"\r\nEnableScannerProcessing=False\r\n"
               "EnableInputQueuePolling=True\r\nKeepPolling=True\r\nPollingInterval=1\r\nAutoStartJob=True\r\n"
               "DefInputDirectory=\"" +
               in.toUtf8() + "\"\r\nDefOutputDirectory=\"" + out.toUtf8() +
               "\"\r\nUseBatchScanning=True\r\nUseAutoNaming=True\r\nUseAutoProfiling=True\r\n"
               "SuppressProfileMessages=True\r\nMultiPage=True\r\nProfileFileType=\"TIF\"\r\n" +
               source;
        QDir().mkpath(fetchDataFolder());
        QFile file(fetchDataFolder() + QStringLiteral("/Velmora.cfg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(cfg);
    }
    QByteArray ftpKeys(const FtpTestServer& ftp, int port) const
    {
        return "ImportFTPFiles=True\r\nFTPImportAllowPlain=True\r\nFTPImportServer0=\"127.0.0.1\"\r\n"
               "FTPImportPort=\"" +
               QByteArray::number(port) + "\"\r\nFTPImportLogin0=\"" + ftp.user().toUtf8() +
               "\"\r\nFTPImportPassword0=\"" + EncryptString(ftp.password()).toUtf8() + "\"\r\n";
    }
    QByteArray mailKeys(const Pop3TestServer& pop3, int port) const
    {
        return "DownloadEmails=True\r\nPOP3Server=\"127.0.0.1:" + QByteArray::number(port) + "\"\r\nPOP3User=\"" +
               pop3.user().toUtf8() + "\"\r\nPOP3Password=\"" + EncryptString(pop3.password()).toUtf8() +
               "\"\r\n";
    }
    // A letter of the given pages, as a TIFF's bytes (the page count tells it apart).
    QByteArray letter(int pages)
    {
        const QString path = work.file(QStringLiteral("letter%1.tif").arg(pages));
        QList<int> seeds;
        for (int i = 0; i < pages; ++i)
            seeds << 10 * pages + i;
        EXPECT_TRUE(TiffTestFiles::writeBilevel(path, seeds));
        return TempFolder::read(path);
    }
    static QByteArray mailWith(const QString& name, const QByteArray& tiff, int number)
    {
        return mimeMessageWithAttachments(QStringLiteral("scan %1").arg(number), QStringLiteral("queue@example.org"),
                                          {{name, tiff, QStringLiteral("image/tiff")}});
    }
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QStringList outputs() const { return QDir(out).entryList({QStringLiteral("*.tif")}, QDir::Files, QDir::Name); }
    QStringList inputs() const { return QDir(in).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    QList<int> outputPages() const
    {
        QList<int> pages;
        for (const QString& name : outputs())
            pages << ImageControl::pageCount(out + u'/' + name);
        std::sort(pages.begin(), pages.end());
        return pages;
    }
    static QStringList workWaiting()
    {
        return QDir(fetchDataFolder() + QStringLiteral("/WorkFlow/Fetch"))
            .entryList(QDir::Files, QDir::Name)
            .filter(QRegularExpression(QStringLiteral("\\.tif$")));
    }
    // Nothing waits locally and count documents came out.
    bool localDone(int count) const
    {
        return QDir(in).entryList(QDir::Files).isEmpty() && workWaiting().isEmpty() && outputs().size() >= count;
    }
    void startRun()
    {
        // The recovery notice's OK, as the operator gives it (nobody reads it offscreen).
        QFile::remove(fetchDataFolder() + QStringLiteral("/Cache/Velmoratmp.tif"));
        VelmoraProcess::startChild(child,
                                   {QStringLiteral("-DEBUGFILE"), QStringLiteral("-IMPORT"), QStringLiteral("Fetch")});
    }
    QString logTail() const { return VelmoraProcess::debugLogTail(fetchDataFolder()); }
    int logCount(const QString& text) const
    {
        return int(QString::fromUtf8(TempFolder::read(fetchDataFolder() + QStringLiteral("/Debug/Debug.log")))
                       .count(text));
    }
    static QStringList serverFiles(const QString& root)
    {
        return QDir(root).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QProcess child, second;
    TempFolder work;
    QString in, out;
};

using InputFetchKillTest = InputFetchRun;

// Killed at a step of the fetch (or not at all), then started again: each document comes out
// once, the server and the input folder are empty.
TEST_P(InputFetchKillTest, EveryFetchedDocumentComesOutOnceAfterAKill)
{
    const FetchKillCase c = GetParam();
    Pop3TestServer pop3;
    FtpTestServer ftp;
    int serverPort = 0;
    if (c.ftp) {
        ASSERT_TRUE(ftp.start()) << ftp.failure().toStdString();
        serverPort = ftp.port();
    } else {
        ASSERT_TRUE(pop3.start()) << pop3.failure().toStdString();
        serverPort = pop3.port();
    }
    HoldingProxy relay(serverPort);
    ASSERT_TRUE(relay.start());
    if (c.ftp) {
        writeFile(ftp.root() + QStringLiteral("/a-two.tif"), letter(2));
        writeFile(ftp.root() + QStringLiteral("/b-three.tif"), letter(3));
        writeSettings(ftpKeys(ftp, relay.port()));
    } else {
        pop3.addMessage(mailWith(QStringLiteral("two.tif"), letter(2), 1));
        pop3.addMessage(mailWith(QStringLiteral("three.tif"), letter(3), 2));
        writeSettings(mailKeys(pop3, relay.port()));
    }
    if (HasFatalFailure()) return;
    auto remoteLeft = [&] { return c.ftp ? int(serverFiles(ftp.root()).size()) : pop3.messageCount(); };

    if (*c.holdAt) {
        relay.hold(c.holdAt);
        startRun();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(VelmoraProcess::waitUntil([&] { return child.state() == QProcess::NotRunning || relay.held(); },
                                              kChildStateWaitMs))
            << logTail().toStdString();
        ASSERT_EQ(child.state(), QProcess::Running) << logTail().toStdString();
        EXPECT_EQ(inputs().filter(QRegularExpression(QStringLiteral("^[^.]"))).size(), c.writtenAtKill)
            << inputs().join(u',').toStdString();
        VelmoraProcess::killChild(child);
        if (HasFatalFailure()) return;
        std::cout << "[ kill ] " << c.name << ": killed while the server waited for " << c.holdAt << std::endl;
        relay.release();
    }

    startRun();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(VelmoraProcess::waitUntil(
        [&] { return child.state() == QProcess::NotRunning || (remoteLeft() == 0 && localDone(2)); },
        kChildStateWaitMs))
        << logTail().toStdString();
    ASSERT_EQ(child.state(), QProcess::Running) << logTail().toStdString();
    VelmoraProcess::killChild(child);

    // Each document is in the output folder once: its page count tells which.
    EXPECT_EQ(outputPages(), (QList<int>{2, 3})) << outputs().join(u',').toStdString();
    EXPECT_EQ(remoteLeft(), 0);
    EXPECT_EQ(inputs(), QStringList()) << "nothing of the run is left in the input folder";
}

INSTANTIATE_TEST_SUITE_P(
    Roads, InputFetchKillTest,
    ::testing::Values(FetchKillCase{"MailboxWithoutAKill", false, ""},
                      // The first mail's attachment is written, its delete not yet sent.
                      FetchKillCase{"MailboxKilledAtTheFirstDelete", false, "DELE", 1},
                      // The first mail is written and its delete sent, in the session the kill ends.
                      FetchKillCase{"MailboxKilledFetchingTheSecondMail", false, "RETR 2", 1},
                      // Both deletes sent; the session's end (which carries them out) never comes.
                      FetchKillCase{"MailboxKilledBeforeTheSessionsEnd", false, "QUIT", 2},
                      FetchKillCase{"FtpWithoutAKill", true, ""},
                      // The first file is half renamed to its claim.
                      FetchKillCase{"FtpKilledClaimingTheFirstFile", true, "RNTO", 0},
                      // The first file is claimed, its fetch not yet begun.
                      FetchKillCase{"FtpKilledFetchingTheFirstFile", true, "RETR", 0},
                      // The first file is fetched and written, its delete on the server not yet done.
                      FetchKillCase{"FtpKilledBeforeTheRemoteDelete", true, "DELE", 1}),
    [](const ::testing::TestParamInfo<FetchKillCase>& info) { return std::string(info.param.name); });

// The mailbox refuses the delete of a mail whose attachment was saved, poll after poll: the
// mail comes out once, however often the job looks again, and the refusal is logged once.
using MailDeleteRefusedRun = InputFetchRun;

TEST_F(MailDeleteRefusedRun, AMailWhoseDeleteIsRefusedComesOutOnce)
{
    Pop3TestServer pop3;
    ASSERT_TRUE(pop3.start()) << pop3.failure().toStdString();
    HoldingProxy relay(pop3.port());
    ASSERT_TRUE(relay.start());
    relay.refuse("DELE", "-ERR [IN-USE] The mailbox is locked by another session\r\n");
    pop3.addMessage(mailWith(QStringLiteral("two.tif"), letter(2), 1));
    writeSettings(mailKeys(pop3, relay.port()));
    if (HasFatalFailure()) return;
    startRun();
    if (HasFatalFailure()) return;
    // Three polls have looked at the mailbox (each tried the delete again).
    ASSERT_TRUE(VelmoraProcess::waitUntil(
        [&] { return child.state() == QProcess::NotRunning || (relay.refused() >= 3 && localDone(1)); },
        kChildStateWaitMs))
        << logTail().toStdString();
    ASSERT_EQ(child.state(), QProcess::Running) << logTail().toStdString();
    VelmoraProcess::killChild(child);

    EXPECT_EQ(outputPages(), QList<int>{2}) << outputs().join(u',').toStdString();
    EXPECT_EQ(pop3.messageCount(), 1) << "the server kept the mail it would not delete";
    EXPECT_EQ(logCount(QStringLiteral("was saved but could not be deleted on the server")), 1) << logTail().toStdString();
}

// An FTP file that cannot be fetched, in the unattended queue: no box stops the queue (the
// file after it comes out, the job keeps polling), the failure is logged once with the file
// and the reason, and the file stays on the server under its own name.
using FtpFetchRefusedRun = InputFetchRun;

TEST_F(FtpFetchRefusedRun, AFileThatCannotBeFetchedIsLoggedOnceAndTheQueueGoesOn)
{
    FtpTestServer ftp;
    ASSERT_TRUE(ftp.start()) << ftp.failure().toStdString();
    HoldingProxy relay(ftp.port());
    ASSERT_TRUE(relay.start());
    relay.refuse("RETR", "550 a-bad.tif: Permission denied.\r\n", "a-bad.tif");
    writeFile(ftp.root() + QStringLiteral("/a-bad.tif"), letter(3));
    writeFile(ftp.root() + QStringLiteral("/b-two.tif"), letter(2));
    writeSettings(ftpKeys(ftp, relay.port()));
    if (HasFatalFailure()) return;
    startRun();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(VelmoraProcess::waitUntil(
        [&] {
            return child.state() == QProcess::NotRunning ||
                   (relay.refused() >= 3 && localDone(1) && serverFiles(ftp.root()).size() == 1);
        },
        kChildStateWaitMs))
        << logTail().toStdString();
    ASSERT_EQ(child.state(), QProcess::Running) << logTail().toStdString();
    VelmoraProcess::killChild(child);

    EXPECT_EQ(outputPages(), QList<int>{2}) << outputs().join(u',').toStdString();
    EXPECT_EQ(serverFiles(ftp.root()), QStringList{QStringLiteral("a-bad.tif")});
    EXPECT_EQ(logCount(QStringLiteral("a-bad.tif was not fetched from the FTP server")), 1) << logTail().toStdString();
    EXPECT_EQ(logCount(QStringLiteral("Permission denied")), 1) << "the reason is logged with it";
}

// Two workstations fetch from one FTP folder into input folders of their own. In the
// overlapping row the first has fetched the file and not yet deleted it on the server (the
// relay holds its delete) when the second looks at the folder; in the control row the first
// is done before the second looks. The second is stopped once its look is over (its QUIT is
// held). The file is taken once over both.
class FtpTwoStationsRun : public InputFetchRun
{
};

TEST_P(FtpTwoStationsRun, AFileTwoWorkstationsFetchIsTakenOnce)
{
    const bool overlap = GetParam().ftp;
    FtpTestServer ftp;
    ASSERT_TRUE(ftp.start()) << ftp.failure().toStdString();
    HoldingProxy relay(ftp.port()), secondRelay(ftp.port());
    ASSERT_TRUE(relay.start());
    ASSERT_TRUE(secondRelay.start());
    writeFile(ftp.root() + QStringLiteral("/a-two.tif"), letter(2));
    auto firstDone = [&] { return child.state() == QProcess::NotRunning || localDone(1); };
    writeSettings(ftpKeys(ftp, relay.port()));
    if (HasFatalFailure()) return;
    if (overlap) relay.hold("DELE");
    startRun();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(VelmoraProcess::waitUntil(
        [&] { return overlap ? child.state() == QProcess::NotRunning || relay.held() : firstDone(); },
        kChildStateWaitMs))
        << logTail().toStdString();
    ASSERT_EQ(child.state(), QProcess::Running) << logTail().toStdString();

    // The second workstation: data, settings and runtime folders of its own, its own input
    // and output folders.
    const QString secondIn = work.file(QStringLiteral("in2")), secondOut = work.file(QStringLiteral("out2"));
    const QString secondData = work.file(QStringLiteral("data2")), secondConfig = work.file(QStringLiteral("config2")),
                  secondRuntime = work.file(QStringLiteral("run2"));
    for (const QString& folder :
         {secondIn, secondOut, secondData + QStringLiteral("/Pellinor/Velmora"), secondConfig, secondRuntime})
        QDir().mkpath(folder);
    QFile::setPermissions(secondRuntime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    {
        QByteArray cfg = TempFolder::read(fetchDataFolder() + QStringLiteral("/Velmora.cfg"));
        cfg.replace(in.toUtf8(), secondIn.toUtf8());
        cfg.replace(out.toUtf8(), secondOut.toUtf8());
        cfg.replace("FTPImportPort=\"" + QByteArray::number(relay.port()) + "\"",
                    "FTPImportPort=\"" + QByteArray::number(secondRelay.port()) + "\"");
        QFile file(secondData + QStringLiteral("/Pellinor/Velmora/Velmora.cfg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(cfg);
    }
    QProcessEnvironment env = VelmoraProcess::environment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), secondData);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), secondConfig);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), secondRuntime);
    secondRelay.hold("QUIT");
    VelmoraProcess::startChild(second, {QStringLiteral("-DEBUGFILE"), QStringLiteral("-IMPORT"), QStringLiteral("Fetch")},
                               env);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(VelmoraProcess::waitUntil(
        [&] { return second.state() == QProcess::NotRunning || secondRelay.held(); }, kChildStateWaitMs));
    ASSERT_EQ(second.state(), QProcess::Running);
    VelmoraProcess::killChild(second);
    const QStringList secondTook = QDir(secondIn).entryList(QDir::Files);

    // The first workstation's delete goes on, and it works off what it fetched.
    relay.release();
    ASSERT_TRUE(VelmoraProcess::waitUntil(firstDone, kChildStateWaitMs)) << logTail().toStdString();
    ASSERT_EQ(child.state(), QProcess::Running) << logTail().toStdString();
    ASSERT_TRUE(VelmoraProcess::waitUntil([&] { return serverFiles(ftp.root()).isEmpty(); }, kChildStateWaitMs))
        << serverFiles(ftp.root()).join(u',').toStdString();
    VelmoraProcess::killChild(child);

    EXPECT_EQ(outputPages(), QList<int>{2});
    EXPECT_EQ(secondTook, QStringList()) << "the second workstation fetched it too";
}

INSTANTIATE_TEST_SUITE_P(Stations, FtpTwoStationsRun,
                         ::testing::Values(FetchKillCase{"FirstDoneBeforeTheSecondLooks", false, ""},
                                           FetchKillCase{"SecondLooksBeforeTheFirstsDelete", true, ""}),
                         [](const ::testing::TestParamInfo<FetchKillCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
