#pragma once
// A private FTP server for one test: pyftpdlib on 127.0.0.1 at a free port, serving a
// folder of the test's own with one user who may do everything (or what perm allows);
// stopped when the object goes.
//
//     FtpTestServer ftp;
//     ASSERT_TRUE(ftp.start()) << ftp.failure().toStdString();
//     ... log in at 127.0.0.1:ftp.port() as ftp.user() / ftp.password() ...
//     ... the server's files are in ftp.root() ...
//
// Options: Tls requires AUTH TLS on the control and data connections, with a self-signed
// certificate made for 127.0.0.1 (caFile()); withoutMlsd makes the server answer MLSD
// with 500, so clients must read LIST; withoutNameChecks answers SIZE, MLST and NLST with
// 500, so a client cannot ask whether a name is taken; perm is pyftpdlib's permission letters (leave out
// "f" and renames are refused); breakAfter > 0 breaks every transfer of more bytes than
// that: a put is cut off with 426, a fetch ends after that many bytes with a normal 226.
// While the file holdRenamesWhile names exists, a rename (RNFR) is never answered: the
// client waits there with its put on the server, as a process ended at that moment leaves it.
// The server then makes the file holdRenamesWhile + ".held".

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>

class FtpTestServer
{
public:
    struct Options
    {
        bool tls = false;
        bool withoutMlsd = false;
        bool withoutNameChecks = false;
        QString perm = QStringLiteral("elradfmwMT");
        int64_t breakAfter = 0;
        QString holdRenamesWhile;
    };

    FtpTestServer();
    explicit FtpTestServer(Options options);
    ~FtpTestServer();
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    // Starts the server and waits until it accepts connections. False with failure().
    bool start();
    QString failure() const { return m_failure; }
    int port() const { return m_port; }
    QString user() const { return QStringLiteral("scanner"); }
    QString password() const { return QStringLiteral("pass word#1"); }
    // The folder the user logs in to.
    QString root() const;
    // The server's certificate (PEM), to trust as the only authority.
    QString caFile() const;

    // A port on 127.0.0.1 where nothing listens.
    static int deadPort();

private:
    Options m_options;
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    QString m_failure;
};
