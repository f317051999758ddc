/*
 * Checks, builds and sends an e-mail, either over SMTP or through the local mailer. SendEmail runs
 * the whole path: options, recipients, attachments, building the bytes, then up to kAttempts tries
 * with those same bytes. Transport settings and the last error live in one shared state, which
 * emailTransport and LastErrorDescription open to callers. The server, the TLS policy and the CA
 * file are read from the user settings at each SMTP send, so a changed option counts from the next
 * message on.
 */
#include "upload/Email_Code.h"

#include "capture/Image_Code_OutgoingFile.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "platform/mail/LocalMailer.h"
#include "platform/mail/MailMessage.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

namespace Email_Code {

namespace {

const QString kEmailCodeModule = QStringLiteral("Email_Code");
// Counts all tries, the first included. The failure text at the end of SendEmail has the number 10
// written into it, so the two have to change together.
constexpr int kAttempts = 10;

struct EmailState
{
    EmailTransport transport{25, 30, 60, Mail::defaultLocalMailer()};
    QString lastError;
};

// A function-local static, built on first use. As emailTransport hands out a reference into it, a
// change made there applies to later sends.
EmailState& state()
{
    static EmailState s;
    return s;
}

void keepError(const QString& procedure, const QString& description)
{
    // The text stays until the next error replaces it; a successful send does not clear it.
    // LastErrorDescription therefore means something only after a failure.
    state().lastError = description;
    Debug_Code::LogError(kEmailCodeModule, procedure, description);
}

// VB's Split: an empty text has no items; otherwise every item between separators.
QStringList splitItems(const QString& list)
{
    // Empty items are kept, so "a;;b" gives three, and the callers skip the empty one. Blanks
    // around an item are not trimmed.
    return list.isEmpty() ? QStringList() : list.split(QLatin1Char(';'));
}

// Adds the non-empty items; stops at an item that is no e-mail address (logged, kept as
// the last error, *invalid set). Returns how many were added.
int addRecipientItems(const QString& list, Mail::MailMessage& message, int16_t kind, bool* invalid)
{
    int added = 0;
    *invalid = false;
    // Items before an invalid one are already in the message when this stops: with two good
    // addresses followed by a bad one it returns 2 and sets *invalid. The caller has to look at
    // both results and give up the message.
    for (const QString& item : splitItems(list)) {
        if (item.isEmpty()) continue;
        if (!Mail::isPlainAddress(item)) {
            keepError(QStringLiteral("AddRecipients"),
                      QStringLiteral("Invalid e-mail address: ") +
                          (Mail::isSafeHeaderText(item)
                               ? item
                               : QStringLiteral("(an address with control characters)")));
            *invalid = true;
            return added;
        }
        const Mail::Address a{QString(), item};
        // 0 is To, 1 is Cc, and every other value is Bcc.
        if (kind == 0)
            message.addTo(a);
        else if (kind == 1)
            message.addCc(a);
        else
            message.addBcc(a);
        ++added;
    }
    return added;
}

void checkFailed(const QString& text, int icon, bool showMessages)
{
    // Logged as information and not passed to keepError, so a failed option check leaves
    // LastErrorDescription unchanged.
    Debug_Code::LogMessage(text, Debug_Code::Info);
    if (showMessages) MsgBox(text, icon);
}

} // namespace

void SplitHost(const QString& setting, int defaultPort, QString* host, int* port)
{
    // "mail:587" gives host mail and port 587, and "[::1]:2525" gives [::1] and 2525. A bare "::1"
    // does not match, because a host outside brackets may not contain a colon, so it is taken
    // whole with the default port.
    static const QRegularExpression withPort(QStringLiteral("^(\\[[^\\]]*\\]|[^:]*):(\\d{1,5})$"));
    const QString s = setting.trimmed();
    const QRegularExpressionMatch m = withPort.match(s);
    if (m.hasMatch()) {
        *host = m.captured(1);
        *port = m.captured(2).toInt();
    } else {
        *host = s;
        *port = defaultPort;
    }
    // Brackets only serve to part an IPv6 address from its port and are dropped, also where no
    // port was given: "[::1]" becomes ::1.
    if (host->startsWith(QLatin1Char('[')) && host->endsWith(QLatin1Char(']')))
        *host = host->mid(1, host->size() - 2);
}

Mail::TlsPolicy MailTlsPolicy()
{
    // Plain text is possible only when loaded settings allow it; without settings the answer is
    // the strict one, StartTlsRequired.
    UserSettings_Class* user = UserSettingsIfLoaded();
    return user && user->MailAllowPlainText() ? Mail::TlsPolicy::StartTlsWhenOffered
                                              : Mail::TlsPolicy::StartTlsRequired;
}

QString MailCAFile()
{
    UserSettings_Class* user = UserSettingsIfLoaded();
    return user ? user->MailCAFile().trimmed() : QString();
}

EmailTransport& emailTransport()
{
    return state().transport;
}

QString LastErrorDescription()
{
    return state().lastError;
}

QString SmtpNotConfiguredText()
{
    QString text = QStringLiteral("Please use Admin->Options to configure your Email SMTP settings");
    UserSettings_Class* user = UserSettingsIfLoaded();
    // The list of empty settings is added only when there is one; without loaded settings the
    // general sentence stands alone.
    const QStringList missing = user ? user->SMTPMissingSettings() : QStringList();
    if (!missing.isEmpty())
        text += QStringLiteral("\r\n\r\nThese settings are empty: ") + missing.join(QStringLiteral(", "));
    return text;
}

bool CheckOptions(bool smtpConfigured, const QString& to, const QString& subject, const QString& body,
                  bool showMessages)
{
    if (!smtpConfigured) {
        checkFailed(SmtpNotConfiguredText(), MsgBoxStyle::Critical, showMessages);
        return false;
    }
    // Holds references to the parameters, so it must not outlive this call. The order of the rows
    // is the order of the checks, and only the first empty field is reported.
    const struct
    {
        const QString& value;
        const char* message;
    } required[] = {{to, "Please enter a TO address"},
                    {subject, "Please enter a subject"},
                    {body, "Please enter a message"}};
    for (const auto& r : required)
        if (r.value.isEmpty()) {
            checkFailed(QString::fromLatin1(r.message), MsgBoxStyle::Exclamation, showMessages);
            return false;
        }
    return true;
}

bool AddRecipients(const QString& list, Mail::MailMessage& message, int16_t kind)
{
    bool invalid = false;
    // True needs at least one address and no invalid one, so an empty list gives false. After
    // false the message may still hold the addresses that came before the bad one.
    return addRecipientItems(list, message, kind, &invalid) > 0 && !invalid;
}

bool AddAttachments(Mail::MailMessage& message, const QString& list, bool reportMissing, OutgoingFiles* leaving,
                    QString* error)
{
    // Stops at the first item that cannot be attached; earlier ones are then already in the
    // message and in leaving. An empty list is a success. leaving must not be null, while error
    // may be.
    for (const QString& item : splitItems(list)) {
        if (!item.isEmpty() && QFileInfo(item).isFile()) {
            // A TIFF goes as it is seen, its black-outs burnt in, under its own name.
            auto outgoing = std::make_unique<Image_Code::OutgoingFile>(item);
            QString why;
            if (!outgoing->make(&why)) {
                if (error) *error = QStringLiteral("%1 cannot be attached as it is seen: %2").arg(item, why);
                return false;
            }
            // The message refers to the outgoing file's path but shows the recipient the name of
            // the original. leaving takes ownership, so the caller has to keep it as long as the
            // message needs the files.
            message.addAttachment({outgoing->path(), QFileInfo(item).fileName(), QString()});
            leaving->push_back(std::move(outgoing));
        } else if (!item.isEmpty()) {
            // A message never goes without an attachment it names: the send fails with why.
            const QString why = QStringLiteral("The attachment %1 is missing, so the email is not sent").arg(item);
            if (reportMissing) Debug_Code::LogMessage(why, Debug_Code::Error);
            if (error) *error = why;
            return false;
        }
    }
    return true;
}

bool SendEmail(bool useSMTP, bool smtpConfigured, const QString& smtpLogin, const QString& smtpPassword,
               const QString& sendersName, const QString& replyAddress, const QString& to, const QString& cc,
               const QString& subject, const QString& body, const QString& attachments, bool showMessages)
{
    bool result = true;
    // Only the SMTP road asks for a subject and a body; with the local mailer both may be empty,
    // and the recipient check below is the first one.
    if (useSMTP) result = CheckOptions(smtpConfigured, to, subject, body, showMessages);
    ScreenPointer::Scope hourglass;
    if (!result) return false;

    Mail::MailMessage message;
    // Each call of addRecipientItems resets this flag. To must yield at least one address, whereas
    // for CC the count is dropped by the comma expression and only the flag counts, so an empty CC
    // is fine.
    bool invalid = false;
    // A CC item that is no e-mail address stops the send as a To item does.
    if (addRecipientItems(to, message, 0, &invalid) == 0 || invalid ||
        (addRecipientItems(cc, message, 1, &invalid), invalid)) {
        if (showMessages)
            MsgBox(QStringLiteral("Invalid recipient names, unable to send email"), MsgBoxStyle::Critical);
        return false;
    }
    message.setSubject(subject);
    message.setTextBody(body);
    // For the local mailer no sender is set here.
    if (useSMTP) {
        message.setFrom({sendersName, replyAddress});
        message.setReplyTo({QString(), replyAddress});
    }
    // The copies of the attachments that leave as they are seen stay until the message is sent.
    OutgoingFiles leaving;
    QString attachError;
    if (!AddAttachments(message, attachments, true, &leaving, &attachError)) {
        keepError(QStringLiteral("SendEmail"), attachError);
        if (showMessages) MsgBox(attachError, MsgBoxStyle::Critical);
        return false;
    }

    QByteArray bytes;
    QString error;
    // Built once, before the loop, so that every try sends identical bytes.
    if (!message.build(&bytes, &error)) {
        keepError(QStringLiteral("SendEmail"), error);
        return false;
    }

    const EmailTransport& transport = state().transport;
    Mail::SmtpSettings smtp;
    if (useSMTP) {
        UserSettings_Class* user = UserSettingsIfLoaded();
        // Without loaded settings the host is empty. The default port applies only when the host
        // setting names none.
        SplitHost(user ? user->SMTPHost() : QString(), transport.defaultPort, &smtp.host, &smtp.port);
        smtp.user = smtpLogin;
        smtp.password = smtpPassword;
        smtp.tls = MailTlsPolicy();
        smtp.caFile = MailCAFile();
        smtp.connectTimeoutSeconds = transport.connectTimeoutSeconds;
        smtp.stallTimeoutSeconds = transport.stallTimeoutSeconds;
    }
    Mail::SmtpSender sender(smtp);

    // Ends early on success or, with SMTP, on a lasting refusal. The local mailer has no such
    // signal, so its failures use up all the tries.
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        bool sent = false;
        if (useSMTP) {
            sent = sender.sendBytes(message.envelopeSender(), message.envelopeRecipients(), bytes);
            if (!sent) error = sender.lastError();
        } else {
            sent = Mail::sendWithLocalMailer(transport.localMailer, QString(), message.envelopeRecipients(),
                                             bytes, &error);
        }
        if (sent) {
            if (showMessages) MsgBox(QStringLiteral("Email sent to recipients"), MsgBoxStyle::Information);
            return true;
        }
        // Each failed try is logged, and the last one is what LastErrorDescription gives
        // afterwards.
        keepError(QStringLiteral("SendEmail"), error);
        // A server that refused the message for good refuses it again: it is not sent again.
        if (useSMTP && sender.lastRefusedForGood()) {
            Debug_Code::LoggedErrorMsgBox(
                QStringLiteral("The mail server refused the email, so it was not sent again. Please correct "
                               "this problem before you attempt to resend the email: ") +
                    error,
                MsgBoxStyle::Critical);
            return false;
        }
        // Lets the windows repaint and react between tries, since this function holds the calling
        // thread until it is done. Other handlers can run at this point.
        QCoreApplication::processEvents();
    }
    Debug_Code::LoggedErrorMsgBox(
        QStringLiteral("Failed after 10 retries. An Email problem occurred, please correct "
                       "this problem before you attempt to resend the email: ") +
            error,
        MsgBoxStyle::Critical);
    return false;
}

} // namespace Email_Code
