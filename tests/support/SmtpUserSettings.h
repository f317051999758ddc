#pragma once
// The user's e-mail settings pointed at a test's SMTP server: SMTP on, the server's address,
// a login, the sender's name and reply address, and plain text allowed on 127.0.0.1.

#include "foundation/Scrambler.h"
#include "settings/UserSettings_Class.h"
#include "support/SmtpTestServer.h"

#include <QByteArray>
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

// The same settings as keys of a settings file's [Settings] section, put at its start (a
// program started on that file uses them); false when the file has no such section.
inline bool putSmtpServerKeys(QByteArray& cfg, const SmtpTestServer& smtp)
{
    const QByteArray section = "[Settings]\r\n";
    const qsizetype at = cfg.indexOf(section);
    if (at < 0) return false;
    cfg.insert(at + section.size(),
               "UseSMTPEmail=True\r\nSMTPHost=\"127.0.0.1:" + QByteArray::number(smtp.port()) +
                   "\"\r\nMailAllowPlainText=True\r\nSMTPReplyAddress=\"station@example.com\"\r\n"
                   "SMTPSendersName=\"Routing Station\"\r\nSMTPLogin=\"scanner\"\r\nSMTPPassword=\"" +
                   EncryptString(QStringLiteral("smtp-Secret-5")).toUtf8() + "\"\r\n");
    return true;
}
