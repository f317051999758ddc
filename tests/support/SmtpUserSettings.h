#pragma once
// The user's e-mail settings pointed at a test's SMTP server: SMTP on, the server's address,
// a login, the sender's name and reply address, and plain text allowed on 127.0.0.1.

#include "settings/UserSettings_Class.h"
#include "support/SmtpTestServer.h"

#include <QString>

inline void useSmtpServer(UserSettings_Class& user, const SmtpTestServer& smtp)
{
    user.setUseSMTPEmail(true);
    user.setSMTPHost(QStringLiteral("127.0.0.1:%1").arg(smtp.port()));
    user.setSMTPLogin(QStringLiteral("scanner"));
    user.setSMTPPassword(QStringLiteral("smtp-Secret-5"));
    user.setSMTPSendersName(QStringLiteral("Scan Station"));
    user.setSMTPReplyAddress(QStringLiteral("station@example.com"));
    user.setMailAllowPlainText(true);
}
