// The mail layer against a real SMTP server (aiosmtpd on 127.0.0.1): what arrives is read
// back with Python's email package, an independent MIME reader.

#include "platform/mail/MailMessage.h"
#include "platform/mail/SmtpSender.h"
#include "support/SmtpTestServer.h"
#include "support/TempFolder.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Mail;

namespace {

// No user, password or CA file is set, so a test that needs a login or a trusted certificate adds
// it. The short connect timeout keeps a failing connection from holding up the run.
SmtpSettings mailTestSettings(int port, TlsPolicy tls = TlsPolicy::StartTlsWhenOffered)
{
    SmtpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.tls = tls;
    s.connectTimeoutSeconds = 10;
    return s;
}

// The smallest message the tests expect to be sent. Tests add one thing to it, so a refusal can be
// put down to what they added.
MailMessage mailTestMessage()
{
    MailMessage m;
    m.setFrom({QStringLiteral("Scan Station"), QStringLiteral("scanner@example.com")});
    m.addTo({QString(), QStringLiteral("alice@example.com")});
    m.setSubject(QStringLiteral("Batch 7"));
    m.setTextBody(QStringLiteral("Hello"));
    return m;
}

// Returns one entry per occurrence of the header, and an empty list when it is absent, since
// missing JSON values convert to empty ones. Comparing with a one-element list therefore also
// checks that the header was not written twice.
QStringList mailHeader(const QJsonObject& msg, const char* name)
{
    QStringList r;
    for (const QJsonValue& v : msg[QStringLiteral("headers")].toObject()[QLatin1String(name)].toArray())
        r.append(v.toString());
    return r;
}

// 40 rounds of all 256 values, 10240 bytes. As 256 leaves a remainder of 1 when divided by 3, each
// round shifts the values by one place within base64's groups of three, so every value is met in
// every place.
QByteArray mailAllBytes()
{
    QByteArray b;
    for (int rep = 0; rep < 40; ++rep)
        for (int i = 0; i < 256; ++i)
            b.append(char(i));
    return b;
}

} // namespace

TEST(MailSend, MessageWithTwoAttachmentsArrivesWithHeadersBodyAndBytes)
{
    SmtpTestServer smtp;
    ASSERT_TRUE(smtp.start()) << smtp.failure().toStdString();
    TempFolder dir;
    const QByteArray tiffBytes = mailAllBytes();
    // A line starting with a dot, which SMTP treats specially, must come back unchanged in an
    // attachment too.
    const QByteArray textBytes = QByteArray("line one\r\n.line with a dot\r\n");
    const QString tiff = dir.write(QStringLiteral("page.tif"), tiffBytes);
    const QString other = dir.write(QStringLiteral("work.bin"), textBytes);

    MailMessage m;
    m.setFrom({QStringLiteral("Scan Station"), QStringLiteral("scanner@example.com")});
    m.setReplyTo({QString(), QStringLiteral("replies@example.com")});
    m.addTo({QString(), QStringLiteral("alice@example.com")});
    m.addTo({QString(), QStringLiteral(" bob@example.com")}); // a blank kept from a ";" list
    m.addCc({QString(), QStringLiteral("carol@example.com")});
    m.addBcc({QString(), QStringLiteral("dave@example.com")});
    m.setSubject(QStringLiteral("Batch 7 output"));
    // A line holding a lone dot must not end the SMTP data; lone LF line ends go out as CR LF.
    m.setTextBody(QStringLiteral("First line\n.\n..two dots\nLast line"));
    // Name and type are left open here: the name is then taken from the path and the type is
    // expected as image/tiff.
    m.addAttachment({tiff, QString(), QString()});
    // A given name replaces the one on disk, so the receiver sees notes.txt and never work.bin.
    m.addAttachment({other, QStringLiteral("notes.txt"), QStringLiteral("text/plain")});

    SmtpSender sender(mailTestSettings(smtp.port()));
    ASSERT_TRUE(sender.send(m)) << sender.lastError().toStdString();

    const QList<QJsonObject> got = smtp.messages();
    ASSERT_EQ(got.size(), 1);
    const QJsonObject& msg = got[0];
    EXPECT_EQ(mailHeader(msg, "from"), QStringList{QStringLiteral("Scan Station <scanner@example.com>")});
    EXPECT_EQ(mailHeader(msg, "reply-to"), QStringList{QStringLiteral("replies@example.com")});
    // Both recipients share one To header, and the blank before bob's address is gone.
    EXPECT_EQ(mailHeader(msg, "to"), QStringList{QStringLiteral("alice@example.com, bob@example.com")});
    EXPECT_EQ(mailHeader(msg, "cc"), QStringList{QStringLiteral("carol@example.com")});
    // A blind copy may appear only in the envelope, checked below; a Bcc header would show dave to
    // the other recipients.
    EXPECT_TRUE(mailHeader(msg, "bcc").isEmpty());
    EXPECT_EQ(mailHeader(msg, "subject"), QStringList{QStringLiteral("Batch 7 output")});
    // Date and Message-ID are not set by the test, so only their number and the end of the id can
    // be checked.
    EXPECT_EQ(mailHeader(msg, "date").size(), 1);
    ASSERT_EQ(mailHeader(msg, "message-id").size(), 1);
    EXPECT_TRUE(mailHeader(msg, "message-id")[0].endsWith(QStringLiteral("@example.com>")));
    // The envelope carries the bare address, without the display name that the From header has.
    EXPECT_EQ(msg[QStringLiteral("mail_from")].toString(), QStringLiteral("scanner@example.com"));
    QStringList rcpt;
    for (const QJsonValue& v : msg[QStringLiteral("rcpt_to")].toArray())
        rcpt.append(v.toString());
    // The envelope lists everyone, in the order To, Cc, Bcc. The extra parentheses are needed
    // because the preprocessor would otherwise split the macro's arguments at the commas inside
    // the braces.
    EXPECT_EQ(rcpt, (QStringList{QStringLiteral("alice@example.com"), QStringLiteral("bob@example.com"),
                                 QStringLiteral("carol@example.com"), QStringLiteral("dave@example.com")}));
    // Line ends are brought back to LF and the outer blank space is cut before comparing, so only
    // the text counts. The lone dot and the two dots must both have survived SMTP's dot doubling.
    EXPECT_EQ(msg[QStringLiteral("body")]
                  .toString()
                  .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                  .trimmed(),
              QStringLiteral("First line\n.\n..two dots\nLast line"));

    const QJsonArray atts = msg[QStringLiteral("attachments")].toArray();
    ASSERT_EQ(atts.size(), 2);
    EXPECT_EQ(atts[0][QStringLiteral("filename")].toString(), QStringLiteral("page.tif"));
    EXPECT_EQ(atts[0][QStringLiteral("content_type")].toString(), QStringLiteral("image/tiff"));
    // The bytes come back as base64, since JSON cannot hold arbitrary bytes.
    EXPECT_EQ(QByteArray::fromBase64(atts[0][QStringLiteral("data")].toString().toLatin1()), tiffBytes);
    EXPECT_EQ(atts[1][QStringLiteral("filename")].toString(), QStringLiteral("notes.txt"));
    EXPECT_EQ(atts[1][QStringLiteral("content_type")].toString(), QStringLiteral("text/plain"));
    EXPECT_EQ(QByteArray::fromBase64(atts[1][QStringLiteral("data")].toString().toLatin1()), textBytes);
}

TEST(MailSend, NonAsciiSubjectNamesAndFileNameArriveDecodedFromAsciiHeaders)
{
    SmtpTestServer smtp;
    ASSERT_TRUE(smtp.start()) << smtp.failure().toStdString();
    TempFolder dir;
    const QString fileName =
        QStringLiteral("Façture №1 請求書 with a rather long name that needs folding.pdf");
    const QString subject =
        QStringLiteral("Größe – 請求書 ✓ and a subject long enough to be folded over more than one line");
    MailMessage m = mailTestMessage();
    m.setFrom({QStringLiteral("Zoë Ångström"), QStringLiteral("scanner@example.com")});
    m.setSubject(subject);
    m.setTextBody(QStringLiteral("Grüße aus der Poststelle – 你好"));
    // The file on disk has a plain name; the non-ASCII one is only given to the message, so the
    // test does not depend on the file system's encoding.
    m.addAttachment({dir.write(QStringLiteral("x.pdf"), QByteArray("%PDF-1.4\n")), fileName, QString()});

    QByteArray bytes;
    QString error;
    // Built here as well as sent, because the server hands back decoded headers, in which raw
    // 8-bit bytes would no longer show.
    ASSERT_TRUE(m.build(&bytes, &error)) << error.toStdString();
    // Everything goes out as 7-bit text with CR LF line ends.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // The cast is needed where char is signed: byte 0xC3 would be -61 there and pass as less
        // than 0x80. ASSERT stops at the first bad byte instead of reporting each one.
        ASSERT_LT(static_cast<unsigned char>(bytes[i]), 0x80) << "byte " << i;
        if (bytes[i] == '\n') {
            // Testing i first keeps a leading LF from reading before the start of the array.
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at " << i;
        }
    }

    SmtpSender sender(mailTestSettings(smtp.port()));
    ASSERT_TRUE(sender.send(m)) << sender.lastError().toStdString();
    const QList<QJsonObject> got = smtp.messages();
    ASSERT_EQ(got.size(), 1);
    // Equality with the whole subject also shows that folding added or lost no blank between the
    // encoded pieces.
    EXPECT_EQ(mailHeader(got[0], "subject"), QStringList{subject});
    EXPECT_EQ(mailHeader(got[0], "from"), QStringList{QStringLiteral("Zoë Ångström <scanner@example.com>")});
    EXPECT_EQ(got[0][QStringLiteral("body")].toString().trimmed(),
              QStringLiteral("Grüße aus der Poststelle – 你好"));
    const QJsonArray atts = got[0][QStringLiteral("attachments")].toArray();
    ASSERT_EQ(atts.size(), 1);
    EXPECT_EQ(atts[0][QStringLiteral("filename")].toString(), fileName);
    EXPECT_EQ(atts[0][QStringLiteral("content_type")].toString(), QStringLiteral("application/pdf"));
}

// Values from settings or index data with a line break (or another control character) are
// refused before anything is sent: none can add a header or an SMTP command.
TEST(MailSend, ValueWithLineBreakCannotAddHeaderOrCommand)
{
    SmtpTestServer smtp;
    ASSERT_TRUE(smtp.start()) << smtp.failure().toStdString();
    TempFolder dir;
    const QString file = dir.write(QStringLiteral("a.pdf"), QByteArray("%PDF"));
    // The CR LF would end the current header line, and what follows would then read as a header of
    // its own.
    const QString evil = QStringLiteral("\r\nBcc: mallory@example.net");
    // Each row spoils one field of an otherwise valid message, so every way into the headers or
    // the envelope is tried by itself.
    struct Case
    {
        const char* what;
        std::function<void(MailMessage&)> spoil;
    };
    // The lambdas refer to file and evil, which must stay alive until the loop has run.
    const Case cases[] = {
        {"subject", [&](MailMessage& m) { m.setSubject(QStringLiteral("Hi") + evil); }},
        {"subject with LF only",
         [&](MailMessage& m) { m.setSubject(QStringLiteral("Hi\nBcc: mallory@example.net")); }},
        {"sender name",
         [&](MailMessage& m) {
             m.setFrom({QStringLiteral("Scan") + evil, QStringLiteral("s@example.com")});
         }},
        {"recipient name",
         [&](MailMessage& m) {
             m.addTo({QStringLiteral("Bob") + evil, QStringLiteral("bob@example.com")});
         }},
        {"recipient address",
         [&](MailMessage& m) {
             // The ">" would close the address in RCPT TO early, and the text after the line break
             // would then be a second command naming another recipient.
             m.addCc({QString(), QStringLiteral("bob@example.com>\r\nRCPT TO:<mallory@example.net")});
         }},
        {"reply-to address",
         [&](MailMessage& m) {
             m.setReplyTo({QString(), QStringLiteral("r@example.com") + evil});
         }},
        {"attachment name",
         [&](MailMessage& m) {
             m.addAttachment({file, QStringLiteral("a") + evil + ".pdf", QString()});
         }},
        {"attachment type",
         [&](MailMessage& m) {
             m.addAttachment({file, QString(), QStringLiteral("application/pdf") + evil});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh message for each row; a reused one would still be refused because of the row
        // before.
        MailMessage m = mailTestMessage();
        c.spoil(m);
        QByteArray bytes;
        QString error;
        EXPECT_FALSE(m.build(&bytes, &error));
        EXPECT_FALSE(error.isEmpty());
        // A failed build must not leave the spoilt text in the output, where a caller ignoring the
        // result could send it.
        EXPECT_FALSE(bytes.contains("mallory"));
        SmtpSender sender(mailTestSettings(smtp.port()));
        // send() has to refuse the same message and give a reason of its own.
        EXPECT_FALSE(sender.send(m));
        EXPECT_FALSE(sender.lastError().isEmpty());
    }
    // Prepared bytes with a spoilt envelope address are refused as well.
    SmtpSender sender(mailTestSettings(smtp.port()));
    // sendBytes() takes finished bytes and never sees a MailMessage, so the sender has to check
    // the envelope addresses itself.
    EXPECT_FALSE(sender.sendBytes(QStringLiteral("s@example.com"),
                                  {QStringLiteral("bob@example.com>\r\nRCPT TO:<mallory@example.net")},
                                  QByteArray("Subject: x\r\n\r\nbody\r\n")));
    // Asked once at the end, this covers every attempt above, as all of them used the same server.
    EXPECT_TRUE(smtp.messages().isEmpty());
}

TEST(MailSend, RefusedRecipientAndDeadPortGiveClearErrors)
{
    SmtpTestServer smtp;
    ASSERT_TRUE(smtp.start()) << smtp.failure().toStdString();
    SmtpSettings settings = mailTestSettings(smtp.port());
    // A login is set so that there is a password which the error text could give away.
    settings.user = QStringLiteral("scanner");
    settings.password = QStringLiteral("S3cret-pw");

    MailMessage refused = mailTestMessage();
    // The message keeps alice, whom the server accepts, so one good and one refused recipient meet
    // in the same message.
    refused.addTo({QString(), QStringLiteral("refused@example.com")});
    SmtpSender sender(settings);
    EXPECT_FALSE(sender.send(refused));
    // The server's own reply code must reach the user, not only a general failure.
    EXPECT_TRUE(sender.lastError().contains(QStringLiteral("550"))) << sender.lastError().toStdString();
    EXPECT_FALSE(sender.lastError().contains(settings.password));
    EXPECT_TRUE(smtp.messages().isEmpty()) << "a message with a refused recipient is not sent to the others";

    SmtpSender dead(mailTestSettings(SmtpTestServer::deadPort()));
    EXPECT_FALSE(dead.send(mailTestMessage()));
    EXPECT_TRUE(dead.lastError().contains(QStringLiteral("connect"), Qt::CaseInsensitive))
        << dead.lastError().toStdString();

    // The same sender works again after a failure, and its error is cleared.
    EXPECT_TRUE(sender.send(mailTestMessage())) << sender.lastError().toStdString();
    EXPECT_TRUE(sender.lastError().isEmpty());
    // Only the last message got through, so the refused one was not delivered late either.
    EXPECT_EQ(smtp.messages().size(), 1);
}

// STARTTLS is used whenever the server offers it, always with the certificate checked; plain
// text only when the settings allow it and the server offers no TLS.
TEST(MailSend, TlsPolicyAndCertificateCheck)
{
    SmtpTestServer tlsServer(SmtpTestServer::Tls::StartTls);
    ASSERT_TRUE(tlsServer.start()) << tlsServer.failure().toStdString();
    SmtpTestServer plainServer;
    ASSERT_TRUE(plainServer.start()) << plainServer.failure().toStdString();

    // tlsServer picks the server, trustCertificate decides whether its CA file is set, and sent
    // and errorHas are what must come out.
    struct Case
    {
        const char* what;
        bool tlsServer;
        TlsPolicy policy;
        bool trustCertificate;
        bool sent;
        const char* errorHas;
    };
    const Case cases[] = {
        {"self-signed certificate, required", true, TlsPolicy::StartTlsRequired, false, false, "certificate"},
        {"self-signed certificate, when offered", true, TlsPolicy::StartTlsWhenOffered, false, false,
         "certificate"},
        {"trusted certificate, required", true, TlsPolicy::StartTlsRequired, true, true, ""},
        {"trusted certificate, when offered", true, TlsPolicy::StartTlsWhenOffered, true, true, ""},
        {"no STARTTLS, required", false, TlsPolicy::StartTlsRequired, false, false, "STARTTLS"},
        {"no STARTTLS, plain allowed", false, TlsPolicy::StartTlsWhenOffered, false, true, ""},
    };
    // Running totals of what each server should hold by now; after the last row they are 2 and 1.
    int tlsSent = 0, plainSent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmtpTestServer& server = c.tlsServer ? tlsServer : plainServer;
        SmtpSettings settings = mailTestSettings(server.port(), c.policy);
        if (c.trustCertificate) settings.caFile = tlsServer.caFile();
        SmtpSender sender(settings);
        EXPECT_EQ(sender.send(mailTestMessage()), c.sent) << sender.lastError().toStdString();
        EXPECT_TRUE(sender.lastError().contains(QLatin1String(c.errorHas)))
            << sender.lastError().toStdString();
        // The error is empty exactly when the message went out, so a success leaves no warning
        // behind and a failure is never silent.
        EXPECT_EQ(sender.lastError().isEmpty(), c.sent);
        // The conditional yields the variable itself, so the increment acts on the counter of the
        // server used.
        if (c.sent) ++(c.tlsServer ? tlsSent : plainSent);
        // Both servers are counted after every row, so a message delivered in spite of a reported
        // failure shows up in the row that caused it.
        EXPECT_EQ(tlsServer.messages().size(), tlsSent);
        EXPECT_EQ(plainServer.messages().size(), plainSent);
    }
}

TEST(MailSend, ProgressOfLargeAttachmentAndCancel)
{
    SmtpTestServer smtp;
    ASSERT_TRUE(smtp.start()) << smtp.failure().toStdString();
    TempFolder dir;
    QByteArray big;
    // 3 MiB whose neighbouring bytes differ (the first three are 0x00, 0xDD and 0xBB), so a lost
    // or swapped block changes the result. The product passes 32 bits, which is why it is
    // unsigned: there overflow wraps by definition.
    for (int i = 0; i < 3 * 1024 * 1024; ++i)
        big.append(char((uint32_t(i) * 7919u) >> 3));
    MailMessage m = mailTestMessage();
    m.addAttachment({dir.write(QStringLiteral("big.tif"), big), QString(), QString()});

    SmtpSender sender(mailTestSettings(smtp.port()));
    // Starting below zero lets a first report of 0 count as progress. If the handler were never
    // called, the check of lastTotal would fail.
    int64_t lastSent = -1, lastTotal = -1;
    bool backwards = false;
    sender.setProgressHandler([&](int64_t sent, int64_t total) {
        if (sent < lastSent) backwards = true;
        lastSent = sent;
        lastTotal = total;
        // true means go on; the second sender below returns false to stop.
        return true;
    });
    ASSERT_TRUE(sender.send(m)) << sender.lastError().toStdString();
    EXPECT_FALSE(backwards);
    // The total counts the message as sent, not the file: base64 turns 3 bytes into 4, so 3 MiB
    // become at least 4 MiB.
    EXPECT_GT(lastTotal, big.size());
    EXPECT_EQ(lastSent, lastTotal);
    const QList<QJsonObject> got = smtp.messages();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(
        QByteArray::fromBase64(
            got[0][QStringLiteral("attachments")].toArray()[0][QStringLiteral("data")].toString().toLatin1()),
        big);

    SmtpSender cancelled(mailTestSettings(smtp.port()));
    // Stops at the first report of 1 MiB or more, which is in the middle of the data, as the whole
    // message is over 4 MiB.
    cancelled.setProgressHandler([](int64_t sent, int64_t) { return sent < 1024 * 1024; });
    EXPECT_FALSE(cancelled.send(m));
    EXPECT_TRUE(cancelled.lastError().contains(QStringLiteral("cancel")))
        << cancelled.lastError().toStdString();
    // Still the one message of the first sender: a transfer broken off halfway must not be
    // delivered as a shorter message.
    EXPECT_EQ(smtp.messages().size(), 1);
}

TEST(MailSend, MessageNeedsRecipientAndReadableAttachment)
{
    TempFolder dir;
    MailMessage none;
    none.setFrom({QString(), QStringLiteral("scanner@example.com")});
    QString error;
    // No buffer is passed, so build() can also be used just to check a message; it still has to
    // give the reason.
    EXPECT_FALSE(none.build(nullptr, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("recipient"))) << error.toStdString();

    MailMessage missing = mailTestMessage();
    // file() only names a path here and nothing is written to it, so the attachment cannot be
    // read.
    missing.addAttachment({dir.file(QStringLiteral("gone.pdf")), QString(), QString()});
    EXPECT_FALSE(missing.build(nullptr, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("gone.pdf"))) << error.toStdString();

    // Among the forms refused are a missing "@", two of them, a blank inside the address, and
    // nothing before or after the "@". A leading blank, by contrast, is accepted and trimmed in
    // the first test.
    for (const char* bad : {"", "plain", "two@at@example.com", "a b@example.com", "@example.com", "a@"}) {
        SCOPED_TRACE(bad);
        MailMessage m = mailTestMessage();
        // alice is still in the message, so one bad address is enough to refuse the whole of it
        // instead of being skipped.
        m.addTo({QString(), QString::fromUtf8(bad)});
        EXPECT_FALSE(m.build(nullptr, &error));
    }
}
