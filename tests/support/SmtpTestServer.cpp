/*
 * Runs a real SMTP server, Python's aiosmtpd, as a child process and lets a test read back what
 * reached it. start() writes the handler script into the temp folder and launches it with options
 * built from the TLS mode and the login, so requireLogin() has to come before it. From then on the
 * two sides share only files in that folder: the script appends its replies and login attempts to
 * text files and stores accepted mail in a Maildir. The query methods read those files afresh on
 * each call.
 */
#include "support/SmtpTestServer.h"

#include "support/LocalServerProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The start of a recipient's address picks the server's behaviour: "refused" gets 550, "busy" gets
// 451, and "toolarge" is accepted as a recipient but makes the whole message fail with 552 at
// DATA. Rejected recipients never enter envelope.rcpt_tos, so a DATA line in replies.txt names
// only the accepted ones. The replies file is placed beside the Maildir, which is where replies()
// looks for it.
const char* const kHandlerModule = R"PY(
import asyncio, os, ssl, sys
from aiosmtpd.handlers import Mailbox
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

class Handler(Mailbox):
    def __init__(self, maildir):
        super().__init__(maildir)
        self.replies = os.path.join(os.path.dirname(maildir), 'replies.txt')

    def note(self, line):
        with open(self.replies, 'a') as f:
            f.write(line + '\n')

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower().startswith('refused'):
            reply = '550 5.1.1 <%s>: Recipient address rejected' % address
        elif address.lower().startswith('busy'):
            reply = '451 4.3.0 <%s>: Mailbox busy, try again later' % address
        else:
            envelope.rcpt_tos.append(address)
            reply = '250 OK'
        self.note('RCPT %s %s' % (address, reply[:3]))
        return reply

    async def handle_DATA(self, server, session, envelope):
        if any(a.lower().startswith('toolarge') for a in envelope.rcpt_tos):
            reply = '552 5.3.4 Message size exceeds fixed maximum message size'
        else:
            reply = await super().handle_DATA(server, session, envelope)
        self.note('DATA %s %s' % (','.join(envelope.rcpt_tos), reply[:3]))
        return reply

# host port maildir [tls CERT KEY] [login USER PASSWORD LOGFILE]
def main(argv):
    host, port, maildir = argv[0], int(argv[1]), argv[2]
    rest = argv[3:]
    options = dict(require_starttls=False)
    while rest:
        if rest[0] == 'tls':
            ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
            ctx.check_hostname = False
            ctx.load_cert_chain(rest[1], rest[2])
            options.update(tls_context=ctx, require_starttls=True)
            rest = rest[3:]
        elif rest[0] == 'login':
            user, password, logfile = rest[1].encode(), rest[2].encode(), rest[3]
            def check(server, session, envelope, mechanism, data):
                ok = isinstance(data, LoginPassword) and data.login == user and data.password == password
                login = data.login.decode(errors='replace') if isinstance(data, LoginPassword) else ''
                with open(logfile, 'a') as f:
                    f.write('%s %s %s\n' % (mechanism, login, 'accepted' if ok else 'refused'))
                return AuthResult(success=ok)
            options.update(authenticator=check, auth_required=True,
                           auth_require_tls=options.get('tls_context') is not None)
            rest = rest[4:]
        else:
            sys.exit('unknown option ' + rest[0])
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = loop.run_until_complete(
        loop.create_server(lambda: SMTP(Handler(maildir), **options), host=host, port=port))
    loop.run_forever()

if __name__ == '__main__':
    main(sys.argv[1:])
)PY";

// Prints one JSON array with an object per path, in argument order. Header names are lowercased
// and each holds a list, because a header may repeat. The body is the first text/plain part that
// is not an attachment, or null; attachment data is base64. mail_from and rcpt_to come from the X-
// headers aiosmtpd adds from the envelope, so they can differ from the From and To headers.
const char* const kReader = R"PY(
import base64, email, email.policy, json, sys
out = []
for path in sys.argv[1:]:
    with open(path, 'rb') as f:
        msg = email.message_from_binary_file(f, policy=email.policy.default)
    headers = {}
    for name, value in msg.items():
        headers.setdefault(name.lower(), []).append(str(value))
    body = None
    atts = []
    for part in msg.walk():
        if part.is_multipart():
            continue
        if part.get_content_disposition() == 'attachment':
            atts.append({'filename': part.get_filename(), 'content_type': part.get_content_type(),
                         'data': base64.b64encode(part.get_payload(decode=True)).decode()})
        elif body is None and part.get_content_type() == 'text/plain':
            body = part.get_content()
    out.append({'headers': headers, 'body': body, 'attachments': atts,
                'mail_from': msg.get('X-MailFrom', ''),
                'rcpt_to': [a.strip() for a in msg.get('X-RcptTo', '').split(',') if a.strip()]})
print(json.dumps(out))
)PY";

bool runProcess(const QString& program, const QStringList& args, QByteArray* out, QString* error)
{
    QProcess p;
    p.start(program, args);
    // The exit status is tested before the exit code, which means nothing after a crash. Each wait
    // has a limit, 60 seconds for the run itself, so a stuck program ends in failure.
    if (!p.waitForStarted() || !p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit ||
        p.exitCode() != 0) {
        *error = program + QStringLiteral(" failed: ") + QString::fromUtf8(p.readAllStandardError());
        return false;
    }
    if (out) *out = p.readAllStandardOutput();
    return true;
}

} // namespace

SmtpTestServer::SmtpTestServer(Tls tls) : m_tls(tls) {}

// The body runs before any member is destroyed, so the server is stopped while the object's folder
// member still exists.
SmtpTestServer::~SmtpTestServer()
{
    LocalServerProcess::stop(m_process);
}

// The server presents this same certificate, so a client can be told to trust it; start() has it
// made only for Tls::StartTls.
QString SmtpTestServer::caFile() const
{
    return m_dir.filePath(QStringLiteral("cert.pem"));
}

QString SmtpTestServer::loginLog() const
{
    return m_dir.filePath(QStringLiteral("logins.txt"));
}

// An empty user leaves the server without login.
void SmtpTestServer::requireLogin(const QString& user, const QString& password)
{
    m_loginUser = user;
    m_loginPassword = password;
}

QStringList SmtpTestServer::replies() const
{
    QFile file(m_dir.filePath(QStringLiteral("replies.txt")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Counts attempts whatever the answer: a 451 followed by a 250 for the same address gives 2. The
// trailing space keeps a longer address that begins with this one from matching.
int SmtpTestServer::sendsTo(const QString& address) const
{
    int count = 0;
    for (const QString& line : replies())
        if (line.startsWith(QStringLiteral("RCPT ") + address + u' ')) ++count;
    return count;
}

// Each line holds the mechanism, the login name and "accepted" or "refused"; the list is empty
// until a first attempt creates the file.
QStringList SmtpTestServer::logins() const
{
    QFile file(loginLog());
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

int SmtpTestServer::deadPort()
{
    return LocalServerProcess::freePort();
}

bool SmtpTestServer::start()
{
    if (!m_dir.isValid()) {
        m_failure = QStringLiteral("no temp folder");
        return false;
    }
    QFile module(m_dir.filePath(QStringLiteral("velmora_test_smtp.py")));
    if (!module.open(QIODevice::WriteOnly) || module.write(kHandlerModule) < 0) {
        m_failure = QStringLiteral("cannot write the handler module");
        return false;
    }
    // Closing flushes the buffered script to disk before Python opens it.
    module.close();
    const QString maildir = m_dir.filePath(QStringLiteral("Maildir"));
    QStringList options;
    if (m_tls == Tls::StartTls) {
        const QString key = m_dir.filePath(QStringLiteral("key.pem"));
        if (!LocalServerProcess::makeCertificate(caFile(), key, &m_failure)) return false;
        options << QStringLiteral("tls") << caFile() << key;
    }
    // Login must follow tls on the command line: the script sets auth_require_tls from the TLS
    // context it has parsed so far.
    if (!m_loginUser.isEmpty())
        options << QStringLiteral("login") << m_loginUser << m_loginPassword << loginLog();

    m_process.setProcessChannelMode(QProcess::MergedChannels);
    return LocalServerProcess::startOnFreePort(
        m_process, &m_port,
        [&](int port) {
            // The order matches main() in the script: host, port, maildir, then the options.
            m_process.start(QStringLiteral("/usr/bin/python3"),
                            QStringList{module.fileName(), QStringLiteral("127.0.0.1"), QString::number(port),
                                        maildir} +
                                options);
        },
        QStringLiteral("aiosmtpd"), &m_failure);
}

QList<QJsonObject> SmtpTestServer::messages() const
{
    QDir dir(m_dir.filePath(QStringLiteral("Maildir/new")));
    // Time sorts newest first, so Reversed gives the order of arrival. The folder appears only
    // once a client has connected; until then the list is empty.
    QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Time | QDir::Reversed);
    QList<QJsonObject> result;
    if (files.isEmpty()) return result;
    // With -c the script text takes the place of a file, so the message paths start at
    // sys.argv[1], where the reader expects them.
    QStringList args{QStringLiteral("-c"), QString::fromUtf8(kReader)};
    for (const QFileInfo& f : files)
        args << f.absoluteFilePath();
    QByteArray out;
    QString error;
    // A failed reader also gives an empty list, the same as no mail.
    if (!runProcess(QStringLiteral("/usr/bin/python3"), args, &out, &error)) return result;
    for (const QJsonValue& v : QJsonDocument::fromJson(out).array())
        result.append(v.toObject());
    return result;
}

// Lists the files in the same order as messages(), so equal indexes mean the same mail as long as
// every file opens; one that does not is left out.
QList<QByteArray> SmtpTestServer::rawMessages() const
{
    QList<QByteArray> result;
    const QDir dir(m_dir.filePath(QStringLiteral("Maildir/new")));
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files, QDir::Time | QDir::Reversed)) {
        QFile file(f.absoluteFilePath());
        if (file.open(QIODevice::ReadOnly)) result.append(file.readAll());
    }
    return result;
}
