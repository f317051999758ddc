#pragma once
// Sending one e-mail with file attachments: the only sending routine of the program, used
// by the job's output e-mail, routing's e-mail output and notices, and the e-mail dialog.
//
// With SMTP the message goes to the user settings' SMTP host ("name" or "name:port") with
// the login and password given; STARTTLS with certificate checks as MailTlsPolicy() says.
// Without SMTP it is handed to the local mail service (its sendmail program).

#include "platform/mail/SmtpSender.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace Mail {
class MailMessage;
}
namespace Image_Code {
class OutgoingFile;
}

namespace Email_Code {

// How messages leave this workstation beyond the user settings: the SMTP port when the
// host names none, time limits and the local mail program.
struct EmailTransport
{
    int defaultPort = 25;
    int connectTimeoutSeconds = 30;
    int stallTimeoutSeconds = 60;
    QString localMailer;
};
EmailTransport& emailTransport();

// How SMTP and POP3 connections are secured, from the user settings: TLS whenever the
// server offers it, and required unless MailAllowPlainText is on; MailCAFile, when set,
// names the trusted authorities in place of the system's.
Mail::TlsPolicy MailTlsPolicy();
QString MailCAFile();

// A server setting "name", "name:port" or "[v6]:port" split into host and port
// (defaultPort when it names none).
void SplitHost(const QString& setting, int defaultPort, QString* host, int* port);

// The description of the most recent sending error (empty before the first).
QString LastErrorDescription();

[[nodiscard]] bool SendEmail(bool useSMTP, bool smtpConfigured, const QString& smtpLogin,
                             const QString& smtpPassword, const QString& sendersName,
                             const QString& replyAddress, const QString& to, const QString& cc,
                             const QString& subject, const QString& body, const QString& attachments,
                             bool showMessages);

// "Please use Admin->Options to configure your Email SMTP settings", followed by the keys
// of the SMTP settings that are blank in the program's user settings.
QString SmtpNotConfiguredText();

// The first check that fails shows its message (with showMessages) and gives false: SMTP
// not configured (SmtpNotConfiguredText), then an empty To, subject or body.
[[nodiscard]] bool CheckOptions(bool smtpConfigured, const QString& to, const QString& subject,
                                const QString& body, bool showMessages);

// Adds each non-empty ";"-item as a recipient (kind 0 To, 1 CC, 2 BCC) with an empty display
// name. True when at least one was added; false also when an item is no e-mail address
// (that error is logged and kept as the last error).
[[nodiscard]] bool AddRecipients(const QString& list, Mail::MailMessage& message, int16_t kind);

// Attaches each ";"-item naming an existing file. A missing one fails the whole: false, with
// "The attachment <path> is missing, so the email is not sent" in error (logged when
// reporting), and the message must not go. A TIFF is attached as it is seen
// (Image_Code::OutgoingFile: its black-outs burnt in) under its own name; leaving keeps those
// copies, which must stay until the message is built. False with the reason in error when a
// TIFF could not be made so: the message must not go then.
using OutgoingFiles = std::vector<std::unique_ptr<Image_Code::OutgoingFile>>;
[[nodiscard]] bool AddAttachments(Mail::MailMessage& message, const QString& list, bool reportMissing,
                                  OutgoingFiles* leaving, QString* error = nullptr);

} // namespace Email_Code
