// Receiving mail: the POP3 session against dovecot on 127.0.0.1 (listing, fetching,
// deleting, TLS and certificate checks, refused logins) and the MIME reader on messages
// built by hand.

#include "platform/mail/Pop3Client.h"
#include "platform/mail/ReceivedMessage.h"
#include "support/Pop3TestServer.h"
#include "support/SmtpTestServer.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Mail;

namespace {

// Points a client at the given test server with that server's own login, so a test changes only
// the field it is about. Each caller starts the server first. caFile is left unset, so a TLS
// server's certificate is not accepted until a test fills it in.
Pop3Settings receiveSettings(const Pop3TestServer& server, TlsPolicy tls = TlsPolicy::StartTlsWhenOffered)
{
    Pop3Settings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = server.port();
    s.user = server.user();
    s.password = server.password();
    s.tls = tls;
    s.connectTimeoutSeconds = 10;
    return s;
}

// The text depends on the subject alone, so a test can call this again to get the exact bytes it
// stored: "first" gives 75 bytes, "second" 76. The line starting with a dot is there because POP3
// doubles such a dot on the wire and the client must take the extra one off.
QByteArray receivePlainMessage(const QByteArray& subject)
{
    return "From: a@example.com\r\nTo: b@example.com\r\nSubject: " + subject +
           "\r\n\r\nText\r\n.dot line\r\n";
}

} // namespace

// Two messages listed with ids and sizes; a fetched message reads back (a line starting
// with "." included); a deletion takes effect only when the session ends, and the next
// session lists only the other message.
TEST(MailReceive, ListFetchAndDeleteTakeEffectAtSessionEnd)
{
    Pop3TestServer server;
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    server.addMessage(receivePlainMessage("first"));
    server.addMessage(receivePlainMessage("second"));
    QString kept;
    {
        // The inner block is the session: the client is destroyed at its closing brace, and that
        // is what ends the session and carries out the deletion. Without the block the count below
        // would still be 2.
        Pop3Client client(receiveSettings(server));
        ASSERT_TRUE(client.login()) << client.lastError().toStdString();
        ASSERT_EQ(client.messages().size(), 2);
        const Pop3Entry first = client.messages().at(0);
        // Copied to a variable outside the block, since the id is compared again after this client
        // is gone.
        kept = client.messages().at(1).uidl;
        EXPECT_FALSE(first.uidl.isEmpty());
        EXPECT_NE(first.uidl, kept);
        // The listed size is that of the stored message, 75 bytes with CR LF line ends and without
        // the doubled dot.
        EXPECT_EQ(first.size, receivePlainMessage("first").size());

        QByteArray bytes;
        ASSERT_TRUE(client.fetch(first.uidl, &bytes)) << client.lastError().toStdString();
        EXPECT_TRUE(bytes.contains("Subject: first"));
        // On the wire this line is "..dot line"; a client that did not undo the doubling would
        // leave two dots here.
        EXPECT_TRUE(bytes.contains("\r\n.dot line\r\n"));
        // With true as the third argument only the headers are fetched. The same buffer is passed
        // again on purpose: "Text" from the full fetch above must be gone, so the result replaces
        // the old contents instead of being added to them.
        ASSERT_TRUE(client.fetch(first.uidl, &bytes, true));
        EXPECT_TRUE(bytes.contains("Subject: first"));
        EXPECT_FALSE(bytes.contains("Text"));

        ASSERT_TRUE(client.remove(first.uidl)) << client.lastError().toStdString();
        // The removal has only marked the message, so the server still holds both while the
        // session is open.
        EXPECT_EQ(server.messageCount(), 2);
        // An unknown id fails with an error that names it, and the session is still usable enough
        // after a removal to say so.
        EXPECT_FALSE(client.fetch(QStringLiteral("no-such-id"), &bytes));
        EXPECT_TRUE(client.lastError().contains(QStringLiteral("no-such-id")));
    }
    EXPECT_EQ(server.messageCount(), 1);
    Pop3Client again(receiveSettings(server));
    ASSERT_TRUE(again.login());
    ASSERT_EQ(again.messages().size(), 1);
    // Ids must stay the same from one session to the next, or a caller could not recognise a
    // message it has already seen.
    EXPECT_EQ(again.messages().at(0).uidl, kept);
}

// TLS is used whenever the server offers it, with the certificate checked; plain text only
// when allowed and the server offers no TLS.
TEST(MailReceive, TlsPolicyAndCertificateCheck)
{
    Pop3TestServer tlsServer(Pop3TestServer::Tls::StartTls);
    ASSERT_TRUE(tlsServer.start()) << tlsServer.failure().toStdString();
    Pop3TestServer plainServer;
    ASSERT_TRUE(plainServer.start()) << plainServer.failure().toStdString();
    // One row per combination of server and policy. The server is held by reference, so both
    // servers are declared before the table and outlive it.
    struct Case
    {
        const char* name;
        const Pop3TestServer& server;
        TlsPolicy tls;
        bool trustServer;
        bool works;
        const char* errorHolds;
    } cases[] = {
        {"TLS server, trusted", tlsServer, TlsPolicy::StartTlsRequired, true, true, ""},
        {"TLS server, untrusted", tlsServer, TlsPolicy::StartTlsRequired, false, false, "certificate"},
        {"TLS server, plain allowed but untrusted", tlsServer, TlsPolicy::StartTlsWhenOffered, false, false,
         "certificate"},
        {"plain server, TLS required", plainServer, TlsPolicy::StartTlsRequired, false, false, "SSL"},
        {"plain server, plain allowed", plainServer, TlsPolicy::StartTlsWhenOffered, false, true, ""},
    };
    for (const Case& c : cases) {
        Pop3Settings s = receiveSettings(c.server, c.tls);
        // The CA file of the TLS server makes its certificate verifiable. The untrusted rows
        // differ from the trusted one by this line, which shows that the refusal comes from the
        // certificate check.
        if (c.trustServer) s.caFile = tlsServer.caFile();
        Pop3Client client(s);
        EXPECT_EQ(client.login(), c.works) << c.name << ": " << client.lastError().toStdString();
        EXPECT_TRUE(client.lastError().contains(QLatin1String(c.errorHolds), Qt::CaseInsensitive))
            << c.name << ": " << client.lastError().toStdString();
        // No row has a wrong password, so a TLS or certificate failure must not be reported as a
        // refused login; a caller can tell the two apart by this flag.
        EXPECT_FALSE(client.loginRefused()) << c.name;
        EXPECT_FALSE(client.lastError().contains(s.password)) << c.name;
    }
}

TEST(MailReceive, RefusedLoginAndDeadServerSayWhy)
{
    Pop3TestServer server;
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    server.addMessage(receivePlainMessage("kept"));

    Pop3Settings wrong = receiveSettings(server);
    // Only the password differs from working settings, so the failure can come from nothing else.
    wrong.password = QStringLiteral("Wrong-Pass-99");
    Pop3Client refused(wrong);
    EXPECT_FALSE(refused.login());
    EXPECT_TRUE(refused.loginRefused());
    // Looks for the password that was really sent, which is the one an error text could repeat.
    EXPECT_FALSE(refused.lastError().contains(wrong.password));
    EXPECT_TRUE(refused.lastError().contains(QStringLiteral("127.0.0.1:%1").arg(server.port())))
        << refused.lastError().toStdString();

    Pop3Settings dead = receiveSettings(server);
    // The host stays the same and only the port changes, to one where the connection itself must
    // fail.
    dead.port = SmtpTestServer::deadPort();
    Pop3Client nobody(dead);
    EXPECT_FALSE(nobody.login());
    // Nobody answered, so no login was refused: the flag stays false although login() failed.
    EXPECT_FALSE(nobody.loginRefused());
    EXPECT_TRUE(nobody.lastError().contains(QStringLiteral("connect"), Qt::CaseInsensitive))
        << nobody.lastError().toStdString();
    QByteArray bytes;
    // Fetching after a failed login must return false as well.
    EXPECT_FALSE(nobody.fetch(QStringLiteral("x"), &bytes));
    EXPECT_EQ(server.messageCount(), 1);
}

// Attachment names and bytes in the forms mail programs write them: base64 and
// quoted-printable, RFC 2231 and RFC 2047 names, a name only in Content-Type, parts inside
// a nested multipart; a part without a name is no attachment.
TEST(MailReceive, ReadsAttachmentsInTheirEncodings)
{
    // Every byte value once, NUL, CR and LF included, so a decoder that stops at a NUL or alters
    // line ends is caught.
    QByteArray binary;
    for (int i = 0; i < 256; ++i)
        binary.append(char(i));
    // Attachments are expected in the order the parts appear, the nested ones first: inline.png
    // from the inner multipart is 0, the binary part 1 and the quoted-printable text 2. The plain
    // body has no name and is not counted.
    const QByteArray m = "From: \"Scan Desk\" <desk@example.com>\r\n"
                         "To: Scan Job <scanjob1@example.com>, other@example.com\r\n"
                         "Subject: =?utf-8?Q?Rechnung_M=C3=BCller?=\r\n"
                         "Date: Tue, 01 Dec 2026 10:00:00 +0100\r\n"
                         "MIME-Version: 1.0\r\n"
                         "Content-Type: multipart/mixed; boundary=outer\r\n\r\n"
                         "--outer\r\n"
                         "Content-Type: multipart/alternative; boundary=inner\r\n\r\n"
                         "--inner\r\nContent-Type: text/plain\r\n\r\nplain body\r\n"
                         "--inner\r\nContent-Type: image/png; name=\"inline.png\"\r\n"
                         "Content-Transfer-Encoding: base64\r\n\r\n" +
                         QByteArray("PNG!").toBase64() +
                         "\r\n--inner--\r\n"
                         "--outer\r\n"
                         "Content-Type: application/octet-stream\r\n"
                         "Content-Disposition: attachment; filename*=utf-8''%C3%BCber%20scan.tif\r\n"
                         "Content-Transfer-Encoding: base64\r\n\r\n" +
                         binary.toBase64() +
                         "\r\n--outer\r\n"
                         "Content-Type: text/plain; name=\"=?utf-8?B?" +
                         QByteArray("Notiz ä.txt").toBase64() +
                         "?=\"\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
                         "a=3Db=\r\nc\r\n"
                         "--outer--\r\n";
    ReceivedMessage msg;
    QString error;
    ASSERT_TRUE(readMessage(m, &msg, &error)) << error.toStdString();
    // In the Q encoding an underscore stands for a blank and =C3=BC is the UTF-8 form of ü.
    EXPECT_EQ(msg.subject, QStringLiteral("Rechnung Müller"));
    EXPECT_EQ(msg.sender, QStringLiteral("Scan Desk <desk@example.com>"));
    EXPECT_EQ(msg.firstRecipient, QStringLiteral("Scan Job <scanjob1@example.com>"));
    // 10:00 at +0100 is 09:00 UTC.
    EXPECT_EQ(msg.date, QDateTime(QDate(2026, 12, 1), QTime(9, 0), QTimeZone::utc()));
    ASSERT_EQ(msg.attachments.size(), 3);
    EXPECT_EQ(msg.attachments[0].fileName, QStringLiteral("inline.png"));
    EXPECT_EQ(msg.attachments[0].data, QByteArray("PNG!"));
    // The RFC 2231 form is percent-encoded: %C3%BC becomes ü and %20 a blank.
    EXPECT_EQ(msg.attachments[1].fileName, QStringLiteral("über scan.tif"));
    EXPECT_EQ(msg.attachments[1].data, binary);
    EXPECT_EQ(msg.attachments[2].fileName, QStringLiteral("Notiz ä.txt"));
    // =3D decodes to "=", and the "=" at the line's end is a soft break that vanishes with its CR
    // LF, so "a=3Db=", "c" becomes "a=bc". The CR LF before the boundary belongs to the boundary,
    // not to the data.
    EXPECT_EQ(msg.attachments[2].data, QByteArray("a=bc"));

    ReceivedMessage headers;
    // With true as the last argument the attachments are still listed, but without their bytes.
    ASSERT_TRUE(readMessage(m, &headers, &error, true));
    ASSERT_EQ(headers.attachments.size(), 3);
    EXPECT_TRUE(headers.attachments[1].data.isEmpty());
}

// Mail is outside input: too many parts, too deep a nesting and too many bytes are
// refused with a reason, and bytes that are no message give no attachment.
TEST(MailReceive, RefusesMessagesBeyondTheLimits)
{
    QByteArray manyParts = "Content-Type: multipart/mixed; boundary=b\r\n\r\n";
    // The loop includes kMaxParts itself, so it writes one part more than the limit.
    for (int i = 0; i <= kMaxParts; ++i)
        manyParts += "--b\r\nContent-Type: text/plain\r\n\r\nx\r\n";
    manyParts += "--b--\r\n";

    QByteArray deep;
    // Five levels beyond the limit, so the test does not depend on whether the outermost level is
    // counted. The innermost part has a name and would be an attachment if the reader got that
    // far.
    const int levels = kMaxDepth + 5;
    for (int i = 0; i < levels; ++i)
        deep += "Content-Type: multipart/mixed; boundary=b" + QByteArray::number(i) + "\r\n\r\n--b" +
                QByteArray::number(i) + "\r\n";
    deep += "Content-Type: image/tiff; name=deep.tif\r\n\r\nTIFF\r\n";

    // The body alone is one byte over the limit; the header adds 18 more.
    QByteArray large(kMaxBytes + 1, 'a');
    large.prepend("Subject: large\r\n\r\n");

    const struct
    {
        const char* name;
        const QByteArray& bytes;
        const char* reason;
    } cases[] = {{"many parts", manyParts, "parts"}, {"deep", deep, "nested"}, {"large", large, "bytes"}};
    for (const auto& c : cases) {
        ReceivedMessage msg;
        QString error;
        EXPECT_FALSE(readMessage(c.bytes, &msg, &error)) << c.name;
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << c.name << ": " << error.toStdString();
        // A refused message must not leave the attachments read before the limit was hit.
        EXPECT_TRUE(msg.attachments.isEmpty()) << c.name;
    }

    ReceivedMessage garbage;
    QString error;
    // The length is given because the bytes start with a NUL, where a measured string would end.
    // Either result is accepted; only an attachment made out of such bytes would be wrong.
    if (readMessage(QByteArray("\x00\xff\r\n\r\n--", 7), &garbage, &error)) {
        EXPECT_TRUE(garbage.attachments.isEmpty());
    }
}
