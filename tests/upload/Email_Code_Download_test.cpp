// Downloading mail into an input folder, against dovecot on 127.0.0.1: which attachments
// become files and under which names, that a message leaves the server only once its
// attachments are written, and that a dead server, a refused login and a broken transfer
// lose nothing.

#include "foundation/Debug_Code.h"
#include "settings/UserSettings_Class.h"
#include "support/InstalledSettings.h"
#include "support/LoggedTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/Pop3TestServer.h"
#include "support/SmtpTestServer.h"
#include "support/TempFolder.h"
#include "upload/Email_Code.h"
#include "upload/Email_Code_Download.h"

#include <QDir>
#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

using MailAttachments = QList<std::tuple<QString, QByteArray, QString>>;

// Byte i is (7i + seed) mod 256, so seed 1 gives 1, 8, 15 and so on. As 7 is odd, any 256 bytes in
// a row hold every byte value once, line breaks and zero included, which shows up damage in mail
// encoding. Different seeds keep two attachments from being mistaken for each other.
QByteArray downloadBytes(int n, char seed)
{
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b.append(char((i * 7 + seed) & 0xff));
    return b;
}

// Calls are kept as text in one list, so a test can compare order, arguments and number in a
// single check. The list grows across downloads until a test clears it.
class DownloadProgressRecorder : public Email_Code::DownloadProgress
{
public:
    void Show(const QString& caption, int32_t steps) override
    {
        calls << QStringLiteral("show %1 %2").arg(caption).arg(steps);
    }
    void Step(int32_t position) override { calls << QStringLiteral("step %1").arg(position); }
    void Close() override { calls << QStringLiteral("close"); }
    QStringList calls;
};

// Plays the user at the selection window: it reads the real mailbox rows, ticks those whose
// positions are in tick, and answers OK or Cancel. The rows stay available afterwards for the test
// to inspect.
class ScriptedEmailSelector : public Email_Code::EmailSelector
{
public:
    bool ChooseEmails(Mail::Pop3Client& mailbox, QStringList* uidls) override
    {
        EXPECT_TRUE(Email_Code::MailboxRows(mailbox, &rows));
        // Positions past the end are skipped, so a tick set for a longer mailbox selects nothing
        // here.
        for (int i : tick)
            if (i < rows.size()) uidls->append(rows.at(i).uidl);
        // On Cancel the list has already been filled, so the caller must go by the return value
        // and not by whether uidls is empty.
        return !cancel;
    }
    // Zero-based positions in rows, so {1} means the second message.
    QList<int> tick;
    bool cancel = false;
    QList<Email_Code::MailboxRow> rows;
};

// Each test gets its own POP3 server, settings and input folder, with recorders in place of the
// two download windows. Tests put messages on the server, download, then compare the folder, the
// server's message count and the log.
class EmailDownloadTest : public LoggedTest
{
protected:
    void SetUp() override
    {
        LoggedTest::SetUp();
        // The server member is created without a TLS mode, so the download must be allowed to go
        // unencrypted. The security test at the end covers the opposite setting.
        settings.root.UserSettings().setMailAllowPlainText(true);
        ASSERT_TRUE(pop3.start()) << pop3.failure().toStdString();
        QDir().mkpath(folder);
        // These are plain pointers to members of this fixture, so TearDown takes them back before
        // the members are destroyed.
        Email_Code::setDownloadWindows(&progress, &selector);
    }
    void TearDown() override
    {
        Email_Code::setDownloadWindows(nullptr, nullptr);
        LoggedTest::TearDown();
    }

    // The result is the number of messages taken, 0 for an empty mailbox and -1 when the login
    // does not succeed. An empty password means the server's own, so an empty one cannot be tried
    // through this helper.
    int32_t downloadAll(bool nameByRecipient = false, bool subjectPrefix = false,
                        const QString& password = {})
    {
        return Email_Code::DownloadEmails(folder, nameByRecipient, subjectPrefix, pop3.host(), pop3.user(),
                                          password.isEmpty() ? pop3.password() : password);
    }

    // Hidden files are listed too, so a temporary file left behind under a dot name makes the
    // comparison fail.
    QStringList filesInFolder() const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // Must stay ahead of settings and folder, which are initialized from its path.
    TempFolder dir;
    InstalledSettings settings{dir.path()};
    Pop3TestServer pop3;
    // One level below dir, so a name that climbs out of the input folder lands in a place the
    // tests can look at.
    QString folder = dir.file(QStringLiteral("input"));
    DownloadProgressRecorder progress;
    ScriptedEmailSelector selector;
};

// A pattern fragment for fourteen digits and a dash. Only the shape is checked, as the actual time
// differs with every run.
const QString kStamp = QStringLiteral("\\d{14} - ");

} // namespace

// Every message is taken: only TIF, JPG, PDF, BMP, GIF and PNG attachments become files,
// byte for byte, named by time stamp, the cut subject and their own name, the counter
// going on across one message's attachments; the extension keeps its letter case. The
// mailbox is empty afterwards and no temporary file stays.
TEST_F(EmailDownloadTest, DownloadAllSavesAcceptedAttachmentsAndEmptiesMailbox)
{
    const QByteArray tif = downloadBytes(70000, 1), jpg = downloadBytes(3000, 2),
                     pdf = downloadBytes(5000, 3);
    // The skipped notes.txt uses up no number: photo.JPG is the third attachment but the second
    // one saved, so it gets (1). The subject "Invoice 12 (copy)" appears in the names as "Invoice
    // 12".
    pop3.addMessage(
        mimeMessageWithAttachments(QStringLiteral("Invoice 12 (copy)"), QStringLiteral("in@example.com"),
                                   {{QStringLiteral("scan.tif"), tif, QStringLiteral("image/tiff")},
                                    {QStringLiteral("notes.txt"), "notes", QStringLiteral("text/plain")},
                                    {QStringLiteral("photo.JPG"), jpg, QStringLiteral("image/jpeg")}}));
    pop3.addMessage(
        mimeMessageWithAttachments(QStringLiteral("Second"), QStringLiteral("in@example.com"),
                                   {{QStringLiteral("page.pdf"), pdf, QStringLiteral("application/pdf")}}));
    // A message with nothing to save still counts as taken, which is why three are reported and
    // the mailbox ends up empty.
    pop3.addMessage(
        mimeMessageWithAttachments(QStringLiteral("No scans"), QStringLiteral("in@example.com"), {}));

    EXPECT_EQ(downloadAll(false, true), 3);
    const QStringList files = filesInFolder();
    ASSERT_EQ(files.size(), 3) << files.join(u',').toStdString();
    const struct
    {
        QString pattern;
        QByteArray bytes;
    } expected[] = {{kStamp + QStringLiteral("Invoice 12 - scan\\.tif"), tif},
                    {kStamp + QStringLiteral("Invoice 12 - photo\\(1\\)\\.JPG"), jpg},
                    {kStamp + QStringLiteral("Second - page\\.pdf"), pdf}};
    // Files are looked up by pattern and not by position, because the time stamp in front decides
    // the sort order. Each pattern is anchored at both ends, and with exactly three files and
    // three different patterns no stray file can hide.
    for (const auto& e : expected) {
        const QRegularExpression re(QStringLiteral("^") + e.pattern + QStringLiteral("$"));
        const auto found = std::find_if(files.begin(), files.end(),
                                        [&](const QString& f) { return re.match(f).hasMatch(); });
        ASSERT_NE(found, files.end()) << e.pattern.toStdString() << " in " << files.join(u',').toStdString();
        EXPECT_EQ(TempFolder::read(QDir(folder).filePath(*found)), e.bytes) << found->toStdString();
    }
    EXPECT_EQ(pop3.messageCount(), 0);
    // The window is opened with the total, stepped once per message counting from 1, and closed
    // last.
    EXPECT_EQ(progress.calls, QStringList({QStringLiteral("show Downloading Email(s) ... Please Wait 3"),
                                           QStringLiteral("step 1"), QStringLiteral("step 2"),
                                           QStringLiteral("step 3"), QStringLiteral("close")}));
    EXPECT_TRUE(loggedLine(Debug_Code::Info, QStringLiteral("Pop3 Server Unread Message Count = 3")));
    EXPECT_TRUE(loggedLine(Debug_Code::Info, QStringLiteral("Pop3 Server Downloaded 3 Emails")));

    // An empty mailbox shows nothing.
    progress.calls.clear();
    // The recorder was cleared just before, otherwise the calls of the first download would still
    // be in the list.
    EXPECT_EQ(downloadAll(), 0);
    EXPECT_TRUE(progress.calls.isEmpty());
}

// Names by recipient: the mailbox name of the first recipient, counted on across the
// attachments and past names already in the folder, never replacing a file there.
TEST_F(EmailDownloadTest, NamesByRecipientCountPastExistingFiles)
{
    Mail::ReceivedMessage msg;
    msg.firstRecipient = QStringLiteral("Scan Job <scanjob1@example.com>");
    msg.attachments = {{QStringLiteral("a.tif"), "first"}, {QStringLiteral("b.tif"), "second"}};
    // The counter moves on over both attachments and occupied names. With scanjob1.tif taken, the
    // first attachment gets (1) and the second (2). With only (1) taken, the first gets the plain
    // name and the second skips to (2).
    const struct
    {
        const char* name;
        QStringList before;
        QStringList first, second; // where the two attachments land
    } cases[] = {
        {"empty folder", {}, {QStringLiteral("scanjob1.tif")}, {QStringLiteral("scanjob1(1).tif")}},
        {"first name taken",
         {QStringLiteral("scanjob1.tif")},
         {QStringLiteral("scanjob1(1).tif")},
         {QStringLiteral("scanjob1(2).tif")}},
        {"second name taken",
         {QStringLiteral("scanjob1(1).tif")},
         {QStringLiteral("scanjob1.tif")},
         {QStringLiteral("scanjob1(2).tif")}},
    };
    for (const auto& c : cases) {
        TempFolder target;
        for (const QString& f : c.before)
            target.write(f, "already here");
        ASSERT_TRUE(Email_Code::ProcessEmail(msg, target.path(), true, false)) << c.name;
        EXPECT_EQ(TempFolder::read(target.file(c.first.at(0))), QByteArray("first")) << c.name;
        EXPECT_EQ(TempFolder::read(target.file(c.second.at(0))), QByteArray("second")) << c.name;
        for (const QString& f : c.before)
            EXPECT_EQ(TempFolder::read(target.file(f)), QByteArray("already here")) << c.name;
        // Two more files than before, hidden ones included, means that nothing was replaced and
        // nothing extra was left behind.
        EXPECT_EQ(QDir(target.path()).entryList(QDir::Files | QDir::Hidden).size(), c.before.size() + 2)
            << c.name;
    }
}

// Names from outside land as cleaned base names inside the folder: no folder part, no
// control characters, nothing written beside or above the folder.
TEST_F(EmailDownloadTest, HostileAttachmentNamesLandCleanedInsideFolder)
{
    // Backslashes count as folder separators as well, so "..\..\win.tif" must come out as win.tif.
    // The literal with control characters is split in pieces because a hex escape would otherwise
    // swallow the following letters d and e as further digits. The counter runs through all five
    // although their base names differ.
    pop3.addMessage(
        mimeMessageWithAttachments(QStringLiteral("x"), QStringLiteral("in@example.com"),
                                   {{QStringLiteral("../up.tif"), "1", QStringLiteral("image/tiff")},
                                    {QStringLiteral("a/b.tif"), "2", QStringLiteral("image/tiff")},
                                    {QStringLiteral("..\\..\\win.tif"), "3", QStringLiteral("image/tiff")},
                                    {QStringLiteral("c\x01"
                                                    "d\x1f"
                                                    "e\r\n.tif"),
                                     "4", QStringLiteral("image/tiff")},
                                    {QStringLiteral("/etc/abs.png"), "5", QStringLiteral("image/png")}}));
    EXPECT_EQ(downloadAll(), 1);
    const QStringList files = filesInFolder();
    // The subject "x" is missing from these names because downloadAll() leaves the subject prefix
    // off.
    const QStringList patterns{kStamp + QStringLiteral("up\\.tif"), kStamp + QStringLiteral("b\\(1\\)\\.tif"),
                               kStamp + QStringLiteral("win\\(2\\)\\.tif"),
                               kStamp + QStringLiteral("cde\\(3\\)\\.tif"),
                               kStamp + QStringLiteral("abs\\(4\\)\\.png")};
    ASSERT_EQ(files.size(), patterns.size()) << files.join(u',').toStdString();
    for (int i = 0; i < patterns.size(); ++i) {
        const QRegularExpression re(QStringLiteral("^") + patterns.at(i) + QStringLiteral("$"));
        const auto found = std::find_if(files.begin(), files.end(),
                                        [&](const QString& f) { return re.match(f).hasMatch(); });
        ASSERT_NE(found, files.end())
            << patterns.at(i).toStdString() << " in " << files.join(u',').toStdString();
        // The contents are the digits 1 to 5 in the order sent, which ties each cleaned name to
        // its own attachment.
        EXPECT_EQ(TempFolder::read(QDir(folder).filePath(*found)), QByteArray::number(i + 1));
    }
    // The input folder lies directly in dir, so this is where "../up.tif" would land if its folder
    // part were followed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/etc/abs.png")));
}

// A write that fails half-way (the file size limit standing in for a full disk) leaves the
// message on the server and no file, whole or partial, in the folder; the next download,
// with room again, takes it.
TEST_F(EmailDownloadTest, FailureWhileSavingLeavesMessageOnServer)
{
    // The sizes lie on either side of the 100000-byte limit set below. The small attachment can be
    // written before the large one fails, so the test also shows that a file already finished is
    // taken back.
    const QByteArray small = downloadBytes(1000, 4), large = downloadBytes(400000, 5);
    pop3.addMessage(
        mimeMessageWithAttachments(QStringLiteral("two"), QStringLiteral("in@example.com"),
                                   {{QStringLiteral("small.tif"), small, QStringLiteral("image/tiff")},
                                    {QStringLiteral("large.tif"), large, QStringLiteral("image/tiff")}}));
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Crossing the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write returns an error instead and the download can handle it.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered; a lowered hard limit could not be raised again without
    // privileges.
    limited.rlim_cur = 100000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The result is kept and checked only after the limit is restored, since the limit holds for
    // the whole process and would hit every other file the test writes.
    const int32_t taken = downloadAll();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(taken, 0);
    EXPECT_EQ(pop3.messageCount(), 1);
    EXPECT_EQ(filesInFolder(), QStringList());
    // The logged line must name the attachment that failed and carry the system's own reason, the
    // "File too large" error.
    const QStringList saveLines = texts();
    EXPECT_TRUE(std::any_of(saveLines.begin(), saveLines.end(), [](const QString& line) {
        return line.startsWith(
                   QStringLiteral("Email_Code.ProcessEmail: Cannot write the attachment large.tif")) &&
               line.contains(QStringLiteral("too large"));
    })) << saveLines.join(u'\n').toStdString();

    // Taking the same message again, now with both files, shows that the failed attempt left it
    // complete on the server.
    EXPECT_EQ(downloadAll(), 1);
    EXPECT_EQ(pop3.messageCount(), 0);
    EXPECT_EQ(filesInFolder().size(), 2);
}

// A dead server and a refused login end the download with one logged line and change
// nothing; a transfer that breaks off leaves no file and deletes nothing.
TEST_F(EmailDownloadTest, DeadServerRefusedLoginAndBrokenTransferLoseNothing)
{
    pop3.addMessage(
        mimeMessageWithAttachments(QStringLiteral("kept"), QStringLiteral("in@example.com"),
                                   {{QStringLiteral("scan.tif"), "TIFF", QStringLiteral("image/tiff")}}));
    // A distinctive text, so that searching the log for it below cannot match by chance.
    const QString refusedPassword = QStringLiteral("Not-The-Pass-31");
    EXPECT_EQ(downloadAll(false, false, refusedPassword), -1);
    // This time the login data are right and nothing answers on the port, so the failure comes
    // from the connection alone.
    EXPECT_EQ(Email_Code::DownloadEmails(folder, false, false,
                                         QStringLiteral("127.0.0.1:%1").arg(SmtpTestServer::deadPort()),
                                         pop3.user(), pop3.password()),
              -1);
    const QStringList lines = texts();
    const QString refusedLine = QStringLiteral(
        "Email_Code.DownloadEmails: Unable to login to Pop3 Server, please check your Pop3 Server settings!");
    // Both failures begin with the same sentence, one line each. The check after it makes sure
    // that at least one of them also mentions connecting, so the cause can be told from the log.
    ASSERT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const QString& l) { return l.startsWith(refusedLine); }),
              2)
        << lines.join(u'\n').toStdString();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& l) {
        return l.startsWith(refusedLine) && l.contains(QStringLiteral("connect"), Qt::CaseInsensitive);
    }));
    // Neither the refused password nor the valid one may appear in any logged line.
    for (const QString& l : lines) {
        EXPECT_FALSE(l.contains(refusedPassword));
        EXPECT_FALSE(l.contains(pop3.password()));
    }
    EXPECT_EQ(pop3.messageCount(), 1);
    // The progress window is not shown before the login has succeeded.
    EXPECT_TRUE(progress.calls.isEmpty());

    BrokenPop3Server broken;
    ASSERT_TRUE(broken.start()) << broken.failure().toStdString();
    // Drops the two login lines, so the search below sees only what the broken transfer logged.
    clearLog();
    // The result is 0 and not -1, because here the login works and it is the message that cannot
    // be fetched.
    EXPECT_EQ(Email_Code::DownloadEmails(folder, false, false, broken.host(), QStringLiteral("u"),
                                         QStringLiteral("p")),
              0);
    const QStringList commands = broken.commands();
    // Without proof that the fetch was really asked for, the missing DELE below would say nothing:
    // a client that stopped earlier would not have sent one either.
    EXPECT_TRUE(commands.contains(QStringLiteral("RETR 1"))) << commands.join(u',').toStdString();
    EXPECT_FALSE(std::any_of(commands.begin(), commands.end(),
                             [](const QString& c) { return c.startsWith(QStringLiteral("DELE")); }));
    const QStringList brokenLines = texts();
    EXPECT_TRUE(std::any_of(brokenLines.begin(), brokenLines.end(), [](const QString& l) {
        return l.startsWith(QStringLiteral("Failed to retrieve email. uidl = broken-1: The POP3 server "
                                           "closed the connection during the transfer"));
    })) << brokenLines.join(u'\n').toStdString();
    EXPECT_EQ(filesInFolder(), QStringList());
}

// Choosing: the list shows each message's subject, sender, date, attachment count and
// size; only the ticked messages are fetched and deleted; nothing ticked or Cancel fetch
// nothing.
TEST_F(EmailDownloadTest, SelectedMessagesOnlyAreTaken)
{
    pop3.addMessage(
        mimeMessageWithAttachments(QStringLiteral("One"), QStringLiteral("in@example.com"),
                                   {{QStringLiteral("one.tif"), "1", QStringLiteral("image/tiff")}}));
    pop3.addMessage(
        mimeMessageWithAttachments(QStringLiteral("Two"), QStringLiteral("in@example.com"),
                                   {{QStringLiteral("two.tif"), "2", QStringLiteral("image/tiff")},
                                    {QStringLiteral("two.txt"), "t", QStringLiteral("text/plain")}}));
    const auto choose = [&] {
        Email_Code::FetchEmails(folder, true, false, pop3.host(), pop3.user(), pop3.password(), true);
    };
    // First OK with nothing ticked, then a tick with Cancel. Neither may take anything, so one
    // check after the two runs covers both.
    selector.tick = {};
    choose();
    selector.tick = {1};
    selector.cancel = true;
    choose();
    EXPECT_EQ(pop3.messageCount(), 2);
    EXPECT_EQ(filesInFolder(), QStringList());

    selector.cancel = false;
    // The same tick as in the cancelled run, now confirmed, so the only difference is the answer.
    choose();
    ASSERT_EQ(selector.rows.size(), 2);
    EXPECT_EQ(selector.rows[1].subject, QStringLiteral("Two"));
    EXPECT_EQ(selector.rows[1].sender, QStringLiteral("Scan Sender <sender@example.com>"));
    // Compared as seconds since the epoch, so the time zone of the machine running the test does
    // not matter.
    EXPECT_EQ(selector.rows[1].date.toSecsSinceEpoch(),
              QDateTime(QDate(2026, 12, 1), QTime(10, 0), QTimeZone::utc()).toSecsSinceEpoch());
    // The count covers two.txt too, although only two.tif is of a kind that gets saved.
    EXPECT_EQ(selector.rows[1].attachments, 2);
    EXPECT_GT(selector.rows[1].size, 0);
    EXPECT_EQ(filesInFolder(), QStringList({QStringLiteral("in.tif")}));
    // The content "2" belongs to two.tif. The name alone could not show this, since one.tif would
    // have been saved as in.tif as well.
    EXPECT_EQ(TempFolder::read(QDir(folder).filePath(QStringLiteral("in.tif"))), QByteArray("2"));
    EXPECT_EQ(pop3.messageCount(), 1);
}

// The stored security settings reach both transports: with plain text not allowed, a TLS
// server is used only when MailCAFile trusts its certificate, for sending and for
// downloading alike.
TEST(EmailSecuritySettings, CaFileAndPlainTextSettingApplyToSmtpAndPop3)
{
    TempFolder dir;
    InstalledSettings settings{dir.path()};
    UserSettings_Class& user = settings.root.UserSettings();
    // Separate servers for sending and receiving, both offering STARTTLS, so that one pair of
    // settings can be seen to govern the two directions.
    SmtpTestServer smtp(SmtpTestServer::Tls::StartTls);
    ASSERT_TRUE(smtp.start()) << smtp.failure().toStdString();
    Pop3TestServer pop3(Pop3TestServer::Tls::StartTls);
    ASSERT_TRUE(pop3.start()) << pop3.failure().toStdString();
    user.setSMTPHost(QStringLiteral("127.0.0.1:%1").arg(smtp.port()));
    const QString input = dir.file(QStringLiteral("input"));
    QDir().mkpath(input);
    user.setMailAllowPlainText(false);
    // The untrusted pass runs first and its message stays on the server, which the expected count
    // in the second pass relies on.
    for (const bool trusted : {false, true}) {
        SCOPED_TRACE(trusted ? "trusted" : "untrusted");
        user.setMailCAFile(QString());
        // One file of both certificates (each server made its own), named with blanks around.
        if (trusted) {
            // A PEM file may hold several certificates one after the other, so a single setting
            // can cover both servers.
            const QString both = dir.write(QStringLiteral("ca.pem"),
                                           TempFolder::read(smtp.caFile()) + TempFolder::read(pop3.caFile()));
            // The blanks around the path must be cut off before the file is opened, or neither
            // certificate would be found.
            user.setMailCAFile(QStringLiteral(" ") + both + QStringLiteral(" "));
        }
        MsgBoxRecorder boxes;
        EXPECT_EQ(Email_Code::SendEmail(true, true, QString(), QString(), QStringLiteral("Station"),
                                        QStringLiteral("station@example.com"),
                                        QStringLiteral("desk@example.com"), QString(), QStringLiteral("S"),
                                        QStringLiteral("B"), QString(), false),
                  trusted);
        pop3.addMessage(
            mimeMessageWithAttachments(QStringLiteral("tls"), QStringLiteral("in@example.com"),
                                       {{QStringLiteral("t.tif"), "T", QStringLiteral("image/tiff")}}));
        // In the trusted pass two messages are taken: the one the refused download left behind and
        // the one just added.
        EXPECT_EQ(Email_Code::DownloadEmails(input, true, false, pop3.host(), pop3.user(), pop3.password()),
                  trusted ? 2 : -1);
    }
    // One message over two passes means that the untrusted attempt delivered nothing, not merely
    // that it reported failure.
    EXPECT_EQ(smtp.messages().size(), 1);
    EXPECT_EQ(pop3.messageCount(), 0);
}
