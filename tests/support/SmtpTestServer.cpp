#include "support/SmtpTestServer.h"

#include "support/LocalServerProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcessEnvironment>

namespace {

const char* const kHandlerModule = R"PY(
from aiosmtpd.handlers import Mailbox

class Handler(Mailbox):
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower().startswith('refused'):
            return '550 5.1.1 <%s>: Recipient address rejected' % address
        envelope.rcpt_tos.append(address)
        return '250 OK'
)PY";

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

SmtpTestServer::~SmtpTestServer()
{
    LocalServerProcess::stop(m_process);
}

QString SmtpTestServer::caFile() const
{
    return m_dir.filePath(QStringLiteral("cert.pem"));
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
    module.close();
    const QString maildir = m_dir.filePath(QStringLiteral("Maildir"));
    m_port = deadPort();

    QStringList args{QStringLiteral("-m"),
                     QStringLiteral("aiosmtpd"),
                     QStringLiteral("-n"),
                     QStringLiteral("-l"),
                     QStringLiteral("127.0.0.1:%1").arg(m_port),
                     QStringLiteral("-c"),
                     QStringLiteral("velmora_test_smtp.Handler")};
    if (m_tls == Tls::StartTls) {
        const QString key = m_dir.filePath(QStringLiteral("key.pem"));
        if (!LocalServerProcess::makeCertificate(caFile(), key, &m_failure)) return false;
        args << QStringLiteral("--tlscert") << caFile() << QStringLiteral("--tlskey") << key;
    }
    args << maildir;

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PYTHONPATH"), m_dir.path());
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral("/usr/bin/python3"), args);
    if (!m_process.waitForStarted()) {
        m_failure = QStringLiteral("/usr/bin/python3 did not start: ") + m_process.errorString();
        return false;
    }
    // It listens after about a second.
    return LocalServerProcess::waitUntilListening(m_process, m_port, QStringLiteral("aiosmtpd"), &m_failure);
}

QList<QJsonObject> SmtpTestServer::messages() const
{
    QDir dir(m_dir.filePath(QStringLiteral("Maildir/new")));
    QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Time | QDir::Reversed);
    QList<QJsonObject> result;
    if (files.isEmpty()) return result;
    QStringList args{QStringLiteral("-c"), QString::fromUtf8(kReader)};
    for (const QFileInfo& f : files)
        args << f.absoluteFilePath();
    QByteArray out;
    QString error;
    if (!runProcess(QStringLiteral("/usr/bin/python3"), args, &out, &error)) return result;
    for (const QJsonValue& v : QJsonDocument::fromJson(out).array())
        result.append(v.toObject());
    return result;
}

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
