#pragma once
// Sending files by e-mail from anywhere in the program: profiling's e-mail output, the
// automatic run's mail of its documents and the index panel's Email outcome. The sending
// itself (the current job's recipients, the SMTP settings, the e-mail dialog) lives in
// later layers, which install it at start-up; without it every send fails (logged).

#include <QString>

#include <functional>

namespace Globals_Code {

// Sends the files (";"-joined paths) as the attachments of one e-mail. True when it was
// sent; false when sending failed or the operator cancelled. *recipients (when given) then
// names whom it went to, as RecipientsText gives them.
[[nodiscard]] bool SendEmails(const QString& files, QString* recipients = nullptr);

// The recipients of one e-mail as the work audit records them: the To addresses, then the
// CC addresses after "; ".
QString RecipientsText(const QString& to, const QString& cc);

using SendEmailsHandler = std::function<bool(const QString& files, QString* recipients)>;
// Installs the sender; returns the one installed before.
SendEmailsHandler setSendEmailsHandler(SendEmailsHandler handler);

} // namespace Globals_Code
