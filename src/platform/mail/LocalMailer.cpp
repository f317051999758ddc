/*
 * Checks the addresses, builds the argument list, then feeds the message to a child process and
 * waits for its verdict. A refused address returns before a process is started. The call blocks
 * its thread until the program ends or the time runs out.
 */
#include "platform/mail/LocalMailer.h"

#include "platform/mail/MailMessage.h"

#include <QProcess>

namespace Mail {

QString defaultLocalMailer()
{
    return QStringLiteral("/usr/sbin/sendmail");
}

bool sendWithLocalMailer(const QString& program, const QString& sender, const QStringList& recipients,
                         const QByteArray& bytes, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (!sender.trimmed().isEmpty() && !isPlainAddress(sender))
        return fail(QStringLiteral("The sender address is not a valid e-mail address"));
    if (recipients.isEmpty()) return fail(QStringLiteral("The message has no recipient"));
    // With -i a line holding a single dot is message text and not the end of the message.
    QStringList args{QStringLiteral("-i")};
    if (!sender.trimmed().isEmpty()) args << QStringLiteral("-f") << sender.trimmed();
    args << QStringLiteral("--");
    for (const QString& r : recipients) {
        if (!isPlainAddress(r))
            return fail(QStringLiteral("A recipient address is not a valid e-mail address"));
        args << r.trimmed();
    }
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted())
        return fail(
            QStringLiteral("The mail program %1 could not be started: %2").arg(program, p.errorString()));
    QByteArray lf = bytes;
    // The size check below has to use this shortened copy, not bytes.
    lf.replace("\r\n", "\n");
    // A message handed over short is no message sent.
    if (p.write(lf) != lf.size()) {
        p.kill();
        p.waitForFinished();
        return fail(QStringLiteral("The message could not be handed to the mail program %1").arg(program));
    }
    // The program reads until end of input; without this it would wait for more until the timeout.
    p.closeWriteChannel();
    // The mail program only queues the message; a minute is far beyond what that takes.
    if (!p.waitForFinished(60000)) {
        // The wait after kill() lets the child end before the QProcess is destroyed.
        p.kill();
        p.waitForFinished();
        return fail(QStringLiteral("The mail program %1 did not finish").arg(program));
    }
    // A crash counts as a failure whatever the exit code says.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        const QString out = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        return fail(QStringLiteral("The mail program %1 failed (exit code %2)%3")
                        .arg(program)
                        .arg(p.exitCode())
                        .arg(out.isEmpty() ? QString() : QStringLiteral(": ") + out));
    }
    return true;
}

} // namespace Mail
