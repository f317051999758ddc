/*
 * Runs a real FTP server for a test, as a separate Python process built on pyftpdlib and bound to
 * 127.0.0.1. start() lays everything out in the object's own folder m_dir (the served root, the
 * script, the log and, with TLS, certificate and key), turns the options into script arguments and
 * launches the script on a port obtained through LocalServerProcess. Each fault a test can ask for
 * is a flag that the script reads once at launch, so options count only up to start(). The
 * destructor stops the process.
 */
#include "support/FtpTestServer.h"

#include "support/LocalServerProcess.h"

#include <QDir>
#include <QFile>

namespace {

// Faults are made by replacing pyftpdlib handler members before the server starts. The break-after
// handler derives from BaseDTP, so under TLS it keeps the waiting readable(). With a limit of
// 1000, a put is aborted with 426 once more than 1000 bytes are in. A fetch reads 1001 bytes to
// tell the cases apart: a 1000-byte file is rewound and sent whole, a 1001-byte one loses its last
// byte yet reports success. While the hold file exists, a rename gets no reply, and a ".held" file
// beside it shows that the client is now waiting.
const char* const kServerScript = R"PY(
import argparse, os
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, DTPHandler
from pyftpdlib.servers import FTPServer

ap = argparse.ArgumentParser()
ap.add_argument('--port', type=int, required=True)
ap.add_argument('--user', required=True)
ap.add_argument('--password', required=True)
ap.add_argument('--dir', required=True)
ap.add_argument('--perm', required=True)
ap.add_argument('--cert')
ap.add_argument('--key')
ap.add_argument('--no-mlsd', action='store_true')
ap.add_argument('--no-name-checks', action='store_true')
ap.add_argument('--break-after', type=int, default=0)
ap.add_argument('--hold-renames-while')
a = ap.parse_args()

if a.cert:
    from pyftpdlib.handlers import TLS_FTPHandler, TLS_DTPHandler
    class Handler(TLS_FTPHandler):
        pass
    Handler.certfile = a.cert
    Handler.keyfile = a.key
    Handler.tls_control_required = True
    Handler.tls_data_required = True

    class PatientTlsDtp(TLS_DTPHandler):
        # curl starts TLS on a passive data connection before it sends the transfer
        # command; pyftpdlib 1.5.7 closes a data connection that is readable before a
        # transfer command came (a known fault of that version). Wait for the command instead.
        def readable(self):
            if not self._initialized:
                return True
            return TLS_DTPHandler.readable(self)
    Handler.dtp_handler = PatientTlsDtp
    BaseDTP = PatientTlsDtp
else:
    class Handler(FTPHandler):
        pass
    BaseDTP = DTPHandler

if a.no_mlsd:
    Handler.proto_cmds = dict(Handler.proto_cmds)
    del Handler.proto_cmds['MLSD']

if a.no_name_checks:
    Handler.proto_cmds = dict(Handler.proto_cmds)
    for c in ('SIZE', 'MLST', 'NLST'):
        del Handler.proto_cmds[c]

if a.break_after > 0:
    LIMIT = a.break_after

    class BreakingDTP(BaseDTP):
        # A put is cut off once more than LIMIT bytes have come in.
        def handle_read_event(self):
            BaseDTP.handle_read_event(self)
            if not self._closed and self.receive and self.tot_bytes_received > LIMIT:
                self._resp = ('426 Connection closed; transfer aborted.', lambda *x: None)
                self.close()
    Handler.dtp_handler = BreakingDTP

    _push = Handler.push_dtp_data
    def push_dtp_data(self, data, isproducer=False, file=None, cmd=None):
        # A fetch sends only the first LIMIT bytes and reports success.
        if cmd == 'RETR' and isproducer and file is not None:
            head = file.read(LIMIT + 1)
            if len(head) > LIMIT:
                file.close()
                return _push(self, head[:LIMIT], isproducer=False, file=None, cmd=cmd)
            file.seek(0)
        return _push(self, data, isproducer, file, cmd)
    Handler.push_dtp_data = push_dtp_data

if a.hold_renames_while:
    _rnfr = Handler.ftp_RNFR
    def ftp_RNFR(self, path):
        if os.path.exists(a.hold_renames_while):
            open(a.hold_renames_while + '.held', 'w').close()
            return  # no reply: the client waits for one
        return _rnfr(self, path)
    Handler.ftp_RNFR = ftp_RNFR

auth = DummyAuthorizer()
auth.add_user(a.user, a.password, a.dir, perm=a.perm)
Handler.authorizer = auth
Handler.permit_foreign_addresses = False
server = FTPServer(('127.0.0.1', a.port), Handler)
server.serve_forever()
)PY";

} // namespace

FtpTestServer::FtpTestServer() : FtpTestServer(Options()) {}

FtpTestServer::FtpTestServer(Options options) : m_options(std::move(options)) {}

// The body runs before the members are destroyed, so the process is stopped while m_process and
// m_dir still exist.
FtpTestServer::~FtpTestServer()
{
    LocalServerProcess::stop(m_process);
}

// Served as the user's home folder; start() creates it, so files can be put there only afterwards.
QString FtpTestServer::root() const
{
    return m_dir.filePath(QStringLiteral("root"));
}

// The server's own certificate doubles as the CA file; it is written only when the tls option is
// set, though the path is returned either way.
QString FtpTestServer::caFile() const
{
    return m_dir.filePath(QStringLiteral("cert.pem"));
}

// Picks a port but starts nothing on it, for tests of a failed connection.
int FtpTestServer::deadPort()
{
    return LocalServerProcess::freePort();
}

// On false, m_failure holds the reason.
bool FtpTestServer::start()
{
    if (!m_dir.isValid() || !QDir().mkpath(root())) {
        m_failure = QStringLiteral("no temp folder");
        return false;
    }
    const QString script = m_dir.filePath(QStringLiteral("ftp_server.py"));
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly) || file.write(kServerScript) < 0) {
        m_failure = QStringLiteral("cannot write the server script");
        return false;
    }
    // Closing flushes the buffered script to disk before Python opens it.
    file.close();
    QStringList args{QStringLiteral("--user"),
                     user(),
                     QStringLiteral("--password"),
                     password(),
                     QStringLiteral("--dir"),
                     root(),
                     QStringLiteral("--perm"),
                     m_options.perm};
    if (m_options.tls) {
        const QString key = m_dir.filePath(QStringLiteral("key.pem"));
        if (!LocalServerProcess::makeCertificate(caFile(), key, &m_failure)) return false;
        args << QStringLiteral("--cert") << caFile() << QStringLiteral("--key") << key;
    }
    if (m_options.withoutMlsd) args << QStringLiteral("--no-mlsd");
    if (m_options.withoutNameChecks) args << QStringLiteral("--no-name-checks");
    if (m_options.breakAfter > 0)
        args << QStringLiteral("--break-after") << QString::number(m_options.breakAfter);
    if (!m_options.holdRenamesWhile.isEmpty())
        args << QStringLiteral("--hold-renames-while") << m_options.holdRenamesWhile;

    // The server's output goes to a file, so a full pipe can never stop it.
    const QString log = m_dir.filePath(QStringLiteral("server.log"));
    // Channel settings take effect when the process starts, so they must precede the launch;
    // merging puts Python's error output in the same log.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(log);
    return LocalServerProcess::startOnFreePort(
        m_process, &m_port,
        [&](int port) {
            // The port is known only inside this call, so it is joined to the prepared arguments
            // here. Passing a list involves no shell, so spaces in paths or passwords need no
            // quoting.
            m_process.start(QStringLiteral("/usr/bin/python3"),
                            QStringList{script, QStringLiteral("--port"), QString::number(port)} + args);
        },
        QStringLiteral("pyftpdlib"), &m_failure, log);
}
