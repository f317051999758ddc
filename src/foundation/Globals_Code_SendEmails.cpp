/*
 * Passes send requests to one replaceable handler kept in a function-local static, which is built
 * on first use and so is ready however early it is installed.
 */
#include "foundation/Globals_Code_SendEmails.h"

#include "foundation/Debug_Code.h"

namespace Globals_Code {

namespace {
SendEmailsHandler& handler()
{
    static SendEmailsHandler h;
    return h;
}
} // namespace

bool SendEmails(const QString& files, QString* recipients)
{
    if (recipients) recipients->clear();
    if (!handler()) {
        Debug_Code::LogError(QStringLiteral("Globals_Code"), QStringLiteral("SendEmails"),
                             QStringLiteral("E-mail sending is not set up; not sent: ") + files);
        return false;
    }
    QString sentTo;
    const bool sent = handler()(files, &sentTo);
    // The caller's text was cleared at the start and is filled only on success, so a failed send
    // names no one.
    if (sent && recipients) *recipients = sentTo;
    return sent;
}

QString RecipientsText(const QString& to, const QString& cc)
{
    const QString t = to.trimmed(), c = cc.trimmed();
    if (c.isEmpty()) return t;
    if (t.isEmpty()) return c;
    return t + QStringLiteral("; ") + c;
}

SendEmailsHandler setSendEmailsHandler(SendEmailsHandler h)
{
    // After the swap the parameter holds the previous handler, which the caller can put back
    // later.
    std::swap(handler(), h);
    return h;
}

} // namespace Globals_Code
