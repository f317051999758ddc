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

bool SendEmails(const QString& files)
{
    if (!handler()) {
        Debug_Code::LogError(QStringLiteral("Globals_Code"), QStringLiteral("SendEmails"),
                             QStringLiteral("E-mail sending is not set up; not sent: ") + files);
        return false;
    }
    return handler()(files);
}

SendEmailsHandler setSendEmailsHandler(SendEmailsHandler h)
{
    std::swap(handler(), h);
    return h;
}

} // namespace Globals_Code
