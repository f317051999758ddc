#pragma once
// Hands a message to the local mail service through its sendmail program (the mail
// service's own queue then delivers it). The program is started directly, without a shell;
// the addresses are checked to be plain addresses and follow "--", so none can become an
// option.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Mail {

// The usual place of the sendmail program.
QString defaultLocalMailer();

// Runs "program -i [-f sender] -- recipients..." with the message (CR LF line ends turned
// into the mail service's LF) on its standard input. False with the reason in *error when
// an address is refused, the program cannot start, or it ends with an error.
[[nodiscard]] bool sendWithLocalMailer(const QString& program, const QString& sender,
                                       const QStringList& recipients, const QByteArray& bytes,
                                       QString* error = nullptr);

} // namespace Mail
