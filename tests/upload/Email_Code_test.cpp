// Sending one e-mail: the checks, the recipient and attachment lists, the ten attempts and
// the messages, against aiosmtpd on 127.0.0.1 and a stand-in sendmail program.

#include "foundation/Debug_Code.h"
#include "foundation/ScreenPointer.h"
#include "platform/mail/MailMessage.h"
#include "settings/UserSettings_Class.h"
#include "support/InstalledSettings.h"
#include "support/LoggedTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/SmtpTestServer.h"
#include "support/TempFolder.h"
#include "upload/Email_Code.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Distinctive enough that a match in a log line or a prompt can only come from the password
// itself. TenFailedAttemptsEndWithOneMessage makes that search.
const QString kEmailPassword = QStringLiteral("pw-Never-Shown-42");

// Each test gets its own folder, settings, SMTP server and message box recorder. A test calls
// send(), which fills in a fixed sender and goes straight to Email_Code::SendEmail, and then
// judges the outcome from four sides: the returned bool, the boxes shown, the log, and what the
// server took in. The transport returned by emailTransport() is shared by the whole program, so it
// is saved in SetUp and put back in TearDown.
class EmailCodeTest : public LoggedTest
{
protected:
    // A failed ASSERT here makes gtest skip the test body, so no test runs without a server to
    // talk to. TearDown still runs in that case.
    void SetUp() override
    {
        LoggedTest::SetUp();
        // The copy has to be taken before the timeout below is changed, or TearDown would put the
        // changed value back.
        savedTransport = Email_Code::emailTransport();
        // The test server offers no STARTTLS; these tests allow plain text unless they say not.
        settings.root.UserSettings().setMailAllowPlainText(true);
        // Bounds the wait for a connection during these tests. It is a change to shared state,
        // undone by TearDown.
        Email_Code::emailTransport().connectTimeoutSeconds = 10;
        ASSERT_TRUE(smtp.start()) << smtp.failure().toStdString();
        // The port can be read only once the server is running, hence the order. Host and port
        // travel in the one SMTPHost setting, parted by a colon.
        settings.root.UserSettings().setSMTPHost(QStringLiteral("127.0.0.1:%1").arg(smtp.port()));
    }
    // The whole transport is assigned back, so a local mail program set by a single test is undone
    // here too, even when that test stopped early at an ASSERT.
    void TearDown() override
    {
        Email_Code::emailTransport() = savedTransport;
        LoggedTest::TearDown();
    }

    // Mind the order of the flags: here showMessages comes first of the three, while SendEmail
    // takes useSMTP and configured at its front and showMessages at its end. A call ending in
    // "true, false, false" therefore means messages shown, no SMTP, settings not configured.
    bool send(const QString& to, const QString& cc, const QString& subject, const QString& body,
              const QString& attachments, bool showMessages = true, bool useSMTP = true,
              bool configured = true)
    {
        return Email_Code::SendEmail(useSMTP, configured, QStringLiteral("scanner"), kEmailPassword,
                                     QStringLiteral("Scan Station"), QStringLiteral("replies@example.com"),
                                     to, cc, subject, body, attachments, showMessages);
    }

    // Reads the fixture's own recorder. While a test has a recorder of its own in scope, the boxes
    // go to that one and do not turn up here.
    QStringList prompts() const { return boxes.prompts(); }

    // A value, not a reference: it must not follow the changes made to the live transport.
    Email_Code::EmailTransport savedTransport;
    TempFolder dir;
    // Built from dir, so dir has to stay declared above it; members are constructed in the order
    // of their declaration.
    InstalledSettings settings{dir.path()};
    SmtpTestServer smtp;
    MsgBoxRecorder boxes;
};

// Returns every value the server recorded under one header, in order. Comparing the result with a
// list of one thus checks the value and also that the header came exactly once. A header that is
// missing gives an empty list, not an error. The tests ask for names in lower case.
QStringList emailHeader(const QJsonObject& msg, const char* name)
{
    QStringList r;
    for (const QJsonValue& v : msg[QStringLiteral("headers")].toObject()[QLatin1String(name)].toArray())
        r.append(v.toString());
    return r;
}

} // namespace

TEST_F(EmailCodeTest, SendsToListsWithAttachments)
{
    const QString present = dir.write(QStringLiteral("out/Invoice 12.pdf"), QByteArray("%PDF-1.4 body"));
    // Puts the pointer in a known shape, so that the check after the send shows whether SendEmail
    // left it as it was.
    ScreenPointer::set(ScreenPointer::Default);

    // The bool carries no reason, so the last error is added to the failure text.
    ASSERT_TRUE(send(QStringLiteral("alice@example.com; bob@example.com"),
                     QStringLiteral("carol@example.com;"), QStringLiteral("Batch 7"),
                     QStringLiteral("Two pages"), present))
        << Email_Code::LastErrorDescription().toStdString();
    EXPECT_EQ(prompts(), (QStringList{QStringLiteral("Email sent to recipients")}));
    EXPECT_EQ(boxes.requests()[0].style, MsgBoxStyle::Information);
    EXPECT_EQ(ScreenPointer::current(), ScreenPointer::Default);

    const QList<QJsonObject> got = smtp.messages();
    // An ASSERT, because the checks below index the first message and would read past an empty
    // list.
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(emailHeader(got[0], "from"), QStringList{QStringLiteral("Scan Station <replies@example.com>")});
    EXPECT_EQ(emailHeader(got[0], "reply-to"), QStringList{QStringLiteral("replies@example.com")});
    EXPECT_EQ(emailHeader(got[0], "to"), QStringList{QStringLiteral("alice@example.com, bob@example.com")});
    EXPECT_EQ(emailHeader(got[0], "cc"), QStringList{QStringLiteral("carol@example.com")});
    EXPECT_EQ(emailHeader(got[0], "subject"), QStringList{QStringLiteral("Batch 7")});
    // Trimmed so that a line end after the body does not count as a difference.
    EXPECT_EQ(got[0][QStringLiteral("body")].toString().trimmed(), QStringLiteral("Two pages"));
    const QJsonArray atts = got[0][QStringLiteral("attachments")].toArray();
    ASSERT_EQ(atts.size(), 1);
    // Only the file's own name goes out; the "out" folder it lies in is not part of it.
    EXPECT_EQ(atts[0][QStringLiteral("filename")].toString(), QStringLiteral("Invoice 12.pdf"));
    // The server reports attachment data as base64, so it is decoded before the bytes are
    // compared.
    EXPECT_EQ(QByteArray::fromBase64(atts[0][QStringLiteral("data")].toString().toLatin1()),
              QByteArray("%PDF-1.4 body"));
}

// A message never goes without an attachment it names: the send fails, says which file is
// missing, and nothing reaches the server.
TEST_F(EmailCodeTest, AMissingAttachmentStopsTheSendAndNamesTheFile)
{
    const QString present = dir.write(QStringLiteral("out/Invoice 12.pdf"), QByteArray("%PDF-1.4 body"));
    const QString missing = dir.file(QStringLiteral("out/gone.pdf"));

    // The missing file is named first and an existing one second. A sender that merely skipped
    // what it cannot find would still deliver a message with one attachment, and the empty server
    // list below rules that out.
    EXPECT_FALSE(send(QStringLiteral("alice@example.com"), QString(), QStringLiteral("Batch 7"),
                      QStringLiteral("Two pages"), missing + u';' + present));
    EXPECT_TRUE(Email_Code::LastErrorDescription().contains(missing))
        << Email_Code::LastErrorDescription().toStdString();
    EXPECT_TRUE(smtp.messages().isEmpty());
}

// The cases climb through the checks in their order: settings, To, subject, body. Each case
// satisfies one check more than the case before it, so its message proves both that the earlier
// checks passed and that the later ones were not reported.
TEST_F(EmailCodeTest, ChecksStopAtFirstFailureAndShowOnlyWhenAsked)
{
    struct Case
    {
        bool configured;
        const char *to, *subject, *body;
        // Also decides the expected result: CheckOptions must return true exactly when this is
        // null.
        const char* message; // null: passes
        int icon;
    };
    const Case cases[] = {
        // The settings hold the host alone: the message names the other four.
        {false, "", "", "",
         "Please use Admin->Options to configure your Email SMTP settings\r\n\r\nThese settings are empty: "
         "SMTPLogin, SMTPPassword, SMTPSendersName, SMTPReplyAddress",
         MsgBoxStyle::Critical},
        {true, "", "", "", "Please enter a TO address", MsgBoxStyle::Exclamation},
        {true, "a@example.com", "", "", "Please enter a subject", MsgBoxStyle::Exclamation},
        {true, "a@example.com", "S", "", "Please enter a message", MsgBoxStyle::Exclamation},
        {true, " ", " ", " ", nullptr, 0}, // tested as they stand, not trimmed
    };
    for (const Case& c : cases) {
        // A silent check must return the same result and write the same log line as a shown one;
        // the box is the one difference.
        for (const bool show : {true, false}) {
            // The std::string is needed because two plain character pointers cannot be joined with
            // +.
            SCOPED_TRACE(std::string(c.message ? c.message : "passes") + (show ? " shown" : " silent"));
            // A new recorder for each pass starts its count at zero and keeps these boxes out of
            // the fixture's recorder.
            MsgBoxRecorder recorder;
            // Without this the silent pass would find the line logged by the shown pass just
            // before it, and its check would prove nothing.
            clearLog();
            EXPECT_EQ(Email_Code::CheckOptions(c.configured, QString::fromLatin1(c.to),
                                               QString::fromLatin1(c.subject), QString::fromLatin1(c.body),
                                               show),
                      c.message == nullptr);
            if (c.message && show) {
                ASSERT_EQ(recorder.requests().size(), 1);
                EXPECT_EQ(recorder.requests()[0].prompt, QString::fromLatin1(c.message));
                EXPECT_EQ(recorder.requests()[0].style, c.icon);
            } else {
                EXPECT_TRUE(recorder.requests().isEmpty());
            }
            if (c.message) {
                EXPECT_TRUE(loggedLine(Debug_Code::Info, QString::fromLatin1(c.message)));
            }
        }
    }
    // A failed check sends nothing; without SMTP the checks do not apply.
    EXPECT_FALSE(
        send(QStringLiteral("a@example.com"), QString(), QString(), QStringLiteral("b"), QString(), false));
    // The send above has an empty subject, so it stops at that check before anything is handed to
    // the server.
    EXPECT_TRUE(smtp.messages().isEmpty());
}

// First AddRecipients is called directly, for each kind of list; then whole sends show what
// SendEmail makes of a false result. AddRecipients splits at semicolons and passes over empty
// pieces, but a list with no address in it is a failure, not a success with nothing added.
TEST_F(EmailCodeTest, RecipientListsAndInvalidRecipients)
{
    struct Case
    {
        const char* list;
        bool result;
        QStringList added;
    };
    const Case cases[] = {
        {"", false, {}},
        {";;", false, {}},
        {"a@example.com", true, {QStringLiteral("a@example.com")}},
        {"a@example.com; b@example.com;",
         true,
         {QStringLiteral("a@example.com"), QStringLiteral(" b@example.com")}},
        {"a@example.com;not an address", false, {QStringLiteral("a@example.com")}},
        {"a@example.com\r\nRCPT TO:<m@example.net>", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        // 0 adds to To, 1 to CC and 2 to BCC, as the choice of list below shows.
        for (const int16_t kind : {int16_t(0), int16_t(1), int16_t(2)}) {
            // A new message for each kind, so that the sizes below count this one call.
            Mail::MailMessage m;
            EXPECT_EQ(Email_Code::AddRecipients(QString::fromLatin1(c.list), m, kind), c.result);
            const QList<Mail::Address>& list = kind == 0 ? m.to() : kind == 1 ? m.cc() : m.bcc();
            QStringList got;
            for (const Mail::Address& a : list) {
                got << a.address;
                EXPECT_TRUE(a.name.isEmpty());
            }
            EXPECT_EQ(got, c.added);
            // The sum over all three lists equals the size of the expected one, so no address
            // landed in another list as well.
            EXPECT_EQ(m.to().size() + m.cc().size() + m.bcc().size(), got.size());
        }
    }

    // No usable To or a bad CC: the one message (only when shown), nothing sent.
    const struct
    {
        // The second pair has a valid To and a CC list of which one half is valid. The send is
        // refused as a whole; it does not go to the good addresses alone.
        const char *to, *cc;
    } refused[] = {{";;", ""}, {"a@example.com", "b@example.com;bad address"}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.to);
        for (const bool show : {true, false}) {
            MsgBoxRecorder recorder;
            EXPECT_FALSE(send(QString::fromLatin1(r.to), QString::fromLatin1(r.cc), QStringLiteral("S"),
                              QStringLiteral("B"), QString(), show));
            EXPECT_EQ(recorder.requests().size(), show ? 1 : 0);
            if (show) {
                EXPECT_EQ(recorder.requests()[0].prompt,
                          QStringLiteral("Invalid recipient names, unable to send email"));
            }
        }
    }
    // Covers all four sends above, two pairs each shown and silent.
    EXPECT_TRUE(smtp.messages().isEmpty());
}

// A subject from the job's settings with a line break cannot add a header: the send fails
// at set-up, logged, and nothing reaches the server.
TEST_F(EmailCodeTest, SubjectWithLineBreakIsRefused)
{
    EXPECT_FALSE(send(QStringLiteral("a@example.com"), QString(), QStringLiteral("Hi\r\nBcc: m@example.net"),
                      QStringLiteral("B"), QString()));
    // The description has to name the subject, so that whoever reads it knows which value to
    // change.
    EXPECT_TRUE(Email_Code::LastErrorDescription().contains(QStringLiteral("subject")));
    EXPECT_TRUE(smtp.messages().isEmpty());
}

// Plain text refused (STARTTLS required, the server offers none): exactly ten attempts, one
// closing message with the last error, shown even with messages off; the password
// appears nowhere.
TEST_F(EmailCodeTest, TenFailedAttemptsEndWithOneMessage)
{
    // Takes back what SetUp allowed. The server itself keeps running, so each attempt fails for
    // want of STARTTLS and not for want of a connection.
    settings.root.UserSettings().setMailAllowPlainText(false);
    ScreenPointer::set(ScreenPointer::Default);
    EXPECT_FALSE(send(QStringLiteral("a@example.com"), QString(), QStringLiteral("S"), QStringLiteral("B"),
                      QString(), false));
    // Kept at once, because the closing message is expected to end with exactly this text.
    const QString last = Email_Code::LastErrorDescription();
    EXPECT_TRUE(last.contains(QStringLiteral("STARTTLS"))) << last.toStdString();
    int attempts = 0;
    for (const QString& line : texts()) {
        // One line with this beginning stands for one failed attempt. Other lines are not counted,
        // but they are searched for the password all the same.
        if (line.startsWith(QStringLiteral("Email_Code.SendEmail: "))) ++attempts;
        EXPECT_FALSE(line.contains(kEmailPassword));
    }
    EXPECT_EQ(attempts, 10);
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].prompt,
              QStringLiteral(
                  "Failed after 10 retries. An Email problem occurred, please correct this problem before "
                  "you attempt to resend the email: ") +
                  last);
    EXPECT_EQ(boxes.requests()[0].style, MsgBoxStyle::Critical);
    EXPECT_FALSE(boxes.requests()[0].prompt.contains(kEmailPassword));
    EXPECT_TRUE(smtp.messages().isEmpty());
    EXPECT_EQ(ScreenPointer::current(), ScreenPointer::Default);
}

// The server's refusal for good (550 for a recipient, 552 for the message) is tried once and
// named as such; a refusal for now (451) keeps its ten tries. Each ends in one message.
TEST_F(EmailCodeTest, ARefusalForGoodIsTriedOnceAndARefusalForNowTenTimes)
{
    // atData marks the case in which the recipient is accepted and the refusal comes only after
    // the message itself, so the DATA replies are counted too.
    const struct
    {
        const char* to;
        bool atData;
        int tries;
        const char* message;
    } cases[] = {
        {"refused@example.com", false, 1, "The mail server refused the email, so it was not sent again."},
        {"toolarge@example.com", true, 1, "The mail server refused the email, so it was not sent again."},
        {"busy@example.com", false, 10, "Failed after 10 retries."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        MsgBoxRecorder recorder;
        const QString to = QString::fromLatin1(c.to);
        // The server's replies pile up over the cases. Remembering the count and taking the list
        // from there on leaves the replies to this send.
        const int before = int(smtp.replies().size());
        EXPECT_FALSE(send(to, QString(), QStringLiteral("S"), QStringLiteral("B"), QString(), true));
        const QStringList answered = smtp.replies().mid(before);
        // One RCPT reply for the address stands for one try: 1 for a refusal for good, 10 for
        // "busy". The space after the address makes sure it is matched to its end.
        EXPECT_EQ(answered.filter(QStringLiteral("RCPT ") + to + u' ').size(), c.tries)
            << answered.join(u'\n').toStdString();
        if (c.atData) EXPECT_EQ(answered.filter(QStringLiteral("DATA ") + to + u' ').size(), c.tries);
        ASSERT_EQ(recorder.requests().size(), 1);
        // Only the fixed beginning is compared.
        EXPECT_TRUE(recorder.requests()[0].prompt.startsWith(QString::fromLatin1(c.message)))
            << recorder.requests()[0].prompt.toStdString();
    }
    EXPECT_TRUE(smtp.messages().isEmpty());
}

// Without SMTP no check, no sender name or reply-to: the message goes to the local mail
// service's sendmail program (a stand-in that keeps its arguments and input).
TEST_F(EmailCodeTest, WithoutSmtpHandsMessageToLocalMailService)
{
    const QString argsFile = dir.file(QStringLiteral("args.txt"));
    const QString inputFile = dir.file(QStringLiteral("input.eml"));
    // The script writes its arguments to the first file, one on each line, and its standard input
    // to the second. arg() replaces %1 and %2 and leaves the %s of printf alone.
    const QString mailer = dir.write(QStringLiteral("sendmail"),
                                     QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\ncat > '%2'\n")
                                         .arg(argsFile, inputFile)
                                         .toUtf8());
    // Without the execute permission the script could not be started as a program.
    QFile::setPermissions(mailer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Email_Code::emailTransport().localMailer = mailer;

    // The empty subject and the unconfigured settings would both fail the checks of an SMTP send,
    // so success here shows that the checks were left out.
    EXPECT_TRUE(send(QStringLiteral("a@example.com"), QStringLiteral("c@example.com"), QString(),
                     QStringLiteral("Body"), QString(), true, false, false))
        << Email_Code::LastErrorDescription().toStdString();
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("Email sent to recipients")});
    // "-i" keeps a line with a single dot from ending the message, and "--" ends the options, so
    // an address cannot be read as one. The To address comes before the CC address.
    EXPECT_EQ(QString::fromUtf8(TempFolder::read(argsFile)).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("-i"), QStringLiteral("--"), QStringLiteral("a@example.com"),
                           QStringLiteral("c@example.com")}));
    const QByteArray input = TempFolder::read(inputFile);
    EXPECT_TRUE(input.contains("To: a@example.com\n"));
    EXPECT_FALSE(input.contains("From:"));
    EXPECT_FALSE(input.contains("Reply-To:"));
    // The mail program gets plain line feeds, unlike an SMTP connection, where lines end in CR LF.
    EXPECT_FALSE(input.contains('\r'));
    EXPECT_TRUE(smtp.messages().isEmpty());

    // A mail program that fails counts as a failed attempt.
    Email_Code::emailTransport().localMailer = dir.file(QStringLiteral("no-such-sendmail"));
    // Takes the place of the fixture's recorder, which already holds the box of the first send.
    // Messages are off for this send, yet the closing failure is still shown.
    MsgBoxRecorder recorder;
    EXPECT_FALSE(send(QStringLiteral("a@example.com"), QString(), QString(), QString(), QString(), false,
                      false, false));
    ASSERT_EQ(recorder.requests().size(), 1);
    EXPECT_TRUE(recorder.requests()[0].prompt.startsWith(QStringLiteral("Failed after 10 retries.")));
}
