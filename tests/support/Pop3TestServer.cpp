/*
 * Runs POP3 servers as child processes for tests and builds MIME messages to put into them.
 * Pop3TestServer keeps its configuration, password file and Maildir in a temporary folder and runs
 * dovecot on them; start() must come before addMessage(), as it creates the mailbox folders.
 * addMessage() and messageCount() work on the Maildir's files directly, without speaking POP3.
 * BrokenPop3Server runs a Python script instead, whose log file is what commands() reads. Both
 * start through LocalServerProcess, which hands a port to a callback.
 */
#include "support/Pop3TestServer.h"

#include "support/LocalServerProcess.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <pwd.h>
#include <unistd.h>

namespace {

// The mail user: run as root, dovecot reads the mailbox as nobody; run as another user,
// as that user.
struct Pop3MailUser
{
    // These values stay in place when the user lookup below finds nothing.
    uid_t uid = 65534;
    gid_t gid = 65534;
    QString name = QStringLiteral("nobody");
    Pop3MailUser()
    {
        // Without root, chown cannot give files to someone else, so the current user has to be the
        // mail user.
        const passwd* pw = geteuid() == 0 ? getpwnam("nobody") : getpwuid(geteuid());
        if (pw) {
            uid = pw->pw_uid;
            gid = pw->pw_gid;
            name = QString::fromLocal8Bit(pw->pw_name);
        }
    }
};

// Replaces an existing file. A short write counts as failure, like a file that cannot be opened.
bool pop3WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// LIST announces the full length, but RETR sends half of it and shuts the connection, so the
// client gets neither the rest nor the closing dot. Commands not handled here, DELE and STAT among
// them, get -ERR. The log is line-buffered, so a command can be read from it as soon as it is
// logged, and connections are served one after another.
const char* const kPop3BrokenServer = R"PY(
import socket, sys
port, log = int(sys.argv[1]), open(sys.argv[2], 'a', buffering=1)
body = b'QUJD' * 50000
msg = (b'Subject: large\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n'
       b'Content-Type: image/tiff; name=scan.tif\r\nContent-Transfer-Encoding: base64\r\n\r\n' +
       b'\r\n'.join(body[i:i + 76] for i in range(0, len(body), 76)) + b'\r\n--b--\r\n')
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(('127.0.0.1', port))
s.listen(5)
def serve(c):
    f = c.makefile('rb')
    c.sendall(b'+OK ready\r\n')
    for line in f:
        cmd = line.decode('latin-1').strip()
        log.write((cmd.split(' ')[0] if cmd.upper().startswith('PASS') else cmd) + '\n')
        u = cmd.upper()
        if u.startswith('CAPA'):
            c.sendall(b'+OK\r\nUSER\r\nUIDL\r\n.\r\n')
        elif u.startswith('USER') or u.startswith('PASS'):
            c.sendall(b'+OK\r\n')
        elif u == 'UIDL':
            c.sendall(b'+OK\r\n1 broken-1\r\n.\r\n')
        elif u == 'LIST':
            c.sendall(b'+OK\r\n1 %d\r\n.\r\n' % len(msg))
        elif u.startswith('RETR'):
            c.sendall(b'+OK\r\n' + msg[:len(msg) // 2])
            c.shutdown(socket.SHUT_RDWR)
            return
        elif u.startswith('QUIT'):
            c.sendall(b'+OK\r\n')
            return
        else:
            c.sendall(b'-ERR unknown\r\n')
# The fixture's probe connects and resets at once: a connection that goes away is
# closed and the server goes on with the next one.
while True:
    c, _ = s.accept()
    try:
        serve(c)
    except OSError:
        pass
    finally:
        c.close()
)PY";

} // namespace

Pop3TestServer::Pop3TestServer(Tls tls)
    : m_tls(tls), m_dir(QStringLiteral("/tmp/velmora-pop3-XXXXXX")) // the mail user must reach it
{
}

Pop3TestServer::~Pop3TestServer()
{
    // Runs before the members are destroyed, so the server is stopped before its folder is
    // removed.
    LocalServerProcess::stop(m_process);
}

QString Pop3TestServer::caFile() const
{
    // The file exists only after start() with Tls::StartTls.
    return m_dir.filePath(QStringLiteral("cert.pem"));
}

bool Pop3TestServer::start()
{
    if (!m_dir.isValid()) {
        m_failure = QStringLiteral("no temp folder");
        return false;
    }
    const Pop3MailUser mailUser;
    const QString root = m_dir.path();
    // QTemporaryDir makes its folder private to the owner; a mail user other than that owner must
    // be able to pass through it.
    QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                    QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                    QFileDevice::ExeOther);
    const QString home = m_dir.filePath(QStringLiteral("home"));
    // The empty entry is home itself. Each level is listed because mkpath leaves new folders with
    // the test's user, while dovecot must move and delete messages as the mail user.
    for (const char* sub : {"", "/Maildir", "/Maildir/new", "/Maildir/cur", "/Maildir/tmp"}) {
        const QString path = home + QLatin1String(sub);
        QDir().mkpath(path);
        if (::chown(path.toLocal8Bit().constData(), mailUser.uid, mailUser.gid) != 0) {
            m_failure = QStringLiteral("cannot give the mailbox to the mail user");
            return false;
        }
    }
    QDir().mkpath(m_dir.filePath(QStringLiteral("run")));
    QDir().mkpath(m_dir.filePath(QStringLiteral("state")));
    // The fields are user, password, uid, gid, an empty one and home. Both passdb and userdb read
    // this file, and its home is what ~ in mail_location stands for.
    pop3WriteFile(m_dir.filePath(QStringLiteral("passwd")), QStringLiteral("%1:{PLAIN}%2:%3:%4::%5\n")
                                                                .arg(user(), password())
                                                                .arg(mailUser.uid)
                                                                .arg(mailUser.gid)
                                                                .arg(home)
                                                                .toUtf8());
    QString ssl = QStringLiteral("ssl = no\n");
    if (m_tls == Tls::StartTls) {
        if (!LocalServerProcess::makeCertificate(caFile(), m_dir.filePath(QStringLiteral("key.pem")),
                                                 &m_failure))
            return false;
        ssl = QStringLiteral("ssl = yes\nssl_cert = <%1\nssl_key = <%2\n")
                  .arg(caFile(), m_dir.filePath(QStringLiteral("key.pem")));
    }
    // %1 is the folder, %2 the ssl lines, %3 the port and %4 the mail user, who also replaces
    // dovecot's own system users. The empty chroot settings let those services run without root.
    // Port 0 turns the pop3s listener off, and logins are accepted without TLS even when STLS is
    // offered.
    const QString configTemplate = QStringLiteral(R"(protocols = pop3
listen = 127.0.0.1
base_dir = %1/run
state_dir = %1/state
log_path = %1/dovecot.log
default_internal_user = %4
default_login_user = %4
%2disable_plaintext_auth = no
auth_mechanisms = plain login
mail_location = maildir:~/Maildir
passdb {
  driver = passwd-file
  args = %1/passwd
}
userdb {
  driver = passwd-file
  args = %1/passwd
}
service pop3-login {
  chroot =
  inet_listener pop3 {
    address = 127.0.0.1
    port = %3
  }
  inet_listener pop3s {
    port = 0
  }
}
service anvil {
  chroot =
}
)");
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    return LocalServerProcess::startOnFreePort(
        m_process, &m_port,
        [&](int port) {
            // Filled in on each call because the port is part of the file. The first arg()
            // replaces %1 and %2 together; the next two take the lowest marker left, %3 and then
            // %4.
            const QString config = configTemplate.arg(root, ssl).arg(port).arg(mailUser.name);
            pop3WriteFile(m_dir.filePath(QStringLiteral("dovecot.conf")), config.toUtf8());
            // -F keeps dovecot in the foreground, so that m_process is the server itself and not a
            // launcher that exits at once.
            m_process.start(QStringLiteral("dovecot"), {QStringLiteral("-F"), QStringLiteral("-c"),
                                                        m_dir.filePath(QStringLiteral("dovecot.conf"))});
        },
        QStringLiteral("dovecot"), &m_failure);
}

// Delivers the Maildir way: write into tmp, hand over the file, then rename it into new. Dovecot
// thus never finds a half-written message or one it may not read.
void Pop3TestServer::addMessage(const QByteArray& bytes)
{
    const Pop3MailUser mailUser;
    // The counter keeps names unique: the first message is 1.test in tmp and 1700000001.1.test in
    // new.
    const QString tmp = m_dir.filePath(QStringLiteral("home/Maildir/tmp/%1.test").arg(++m_added));
    const QString name =
        m_dir.filePath(QStringLiteral("home/Maildir/new/%1.%2.test").arg(1700000000 + m_added).arg(m_added));
    pop3WriteFile(tmp, bytes);
    // The file then stays in tmp, where messageCount() does not see it.
    if (::chown(tmp.toLocal8Bit().constData(), mailUser.uid, mailUser.gid) != 0) return;
    QFile::rename(tmp, name);
}

int Pop3TestServer::messageCount() const
{
    int count = 0;
    // Dovecot moves messages from new to cur when it opens the mailbox, so both are counted.
    for (const char* sub : {"home/Maildir/new", "home/Maildir/cur"})
        count += int(QDir(m_dir.filePath(QLatin1String(sub))).entryList(QDir::Files).size());
    return count;
}

BrokenPop3Server::BrokenPop3Server() = default;

BrokenPop3Server::~BrokenPop3Server()
{
    LocalServerProcess::stop(m_process);
}

bool BrokenPop3Server::start()
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    return LocalServerProcess::startOnFreePort(
        m_process, &m_port,
        [&](int port) {
            // With -c the script's own arguments start at sys.argv[1]: first the port, then the
            // log file.
            m_process.start(QStringLiteral("/usr/bin/python3"),
                            {QStringLiteral("-c"), QString::fromUtf8(kPop3BrokenServer), QString::number(port),
                             m_dir.filePath(QStringLiteral("log"))});
        },
        QStringLiteral("the stand-in POP3 server"), &m_failure);
}

// Empty as long as there is no log. Commands of later connections follow those of earlier ones.
QStringList BrokenPop3Server::commands() const
{
    QFile f(m_dir.filePath(QStringLiteral("log")));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QByteArray mimeMessageWithAttachments(const QString& subject, const QString& to,
                                      const QList<std::tuple<QString, QByteArray, QString>>& attachments)
{
    // Its hyphens do not occur in base64, so attachment data cannot be mistaken for a boundary.
    const QByteArray boundary = "=-velmora-test-boundary";
    QByteArray m;
    m += "From: Scan Sender <sender@example.com>\r\n";
    m += "To: " + to.toUtf8() + "\r\n";
    // Base64 keeps the header ASCII whatever characters the subject has.
    m += "Subject: =?utf-8?B?" + subject.toUtf8().toBase64() + "?=\r\n";
    m += "Date: Tue, 01 Dec 2026 10:00:00 +0000\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    m += "--" + boundary + "\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nThe scans.\r\n";
    for (const auto& [name, data, type] : attachments) {
        // Every name as RFC 2231 percent-encoded UTF-8, so any character can be given.
        const QByteArray encoded = QUrl::toPercentEncoding(name);
        m += "--" + boundary + "\r\n";
        m += "Content-Type: " + type.toUtf8() + "\r\n";
        m += "Content-Disposition: attachment; filename*=utf-8''" + encoded + "\r\n";
        m += "Content-Transfer-Encoding: base64\r\n\r\n";
        const QByteArray b64 = data.toBase64();
        // MIME allows at most 76 characters in a base64 line: 100 bytes become 136 characters, in
        // lines of 76 and 60. Empty data adds no line.
        for (qsizetype i = 0; i < b64.size(); i += 76)
            m += b64.mid(i, 76) + "\r\n";
    }
    // The trailing hyphens end the multipart body. With no attachments it holds just the text
    // part.
    m += "--" + boundary + "--\r\n";
    return m;
}
