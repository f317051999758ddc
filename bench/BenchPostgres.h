#pragma once
// A private PostgreSQL server for a benchmark program, so that bench/run needs no server of
// its own: a cluster made by initdb in a fresh folder under the temporary folder, started on
// 127.0.0.1 at a free port on first use, with one database and one login user with a
// password (scram-sha-256 over TCP, as a real database asks). It is stopped and its folder
// removed when the application object ends; should the program die, a watchdog process
// stops it. When the program runs as root, the server's programs run as the `postgres`
// user (runuser).
//
// Durability is off (fsync, synchronous_commit), as in the tests' server: the figures
// measure the programs, not this machine's disk.
//
// This is a small copy of what tests/support/PostgresServer does; that one hangs on the
// test framework, which the benchmarks do not link.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QVersionNumber>

#include <algorithm>
#include <memory>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

class BenchPostgres
{
public:
    // The program's server, started on first use; null when it cannot be (why() says why).
    static BenchPostgres* instance()
    {
        if (slot() || !failure().isEmpty()) return slot().get();
        auto server = std::unique_ptr<BenchPostgres>(new BenchPostgres());
        QString error;
        if (server->start(&error)) {
            slot() = std::move(server);
            qAddPostRoutine(&BenchPostgres::stop); // at the application object's end
        } else {
            failure() = error;
        }
        return slot().get();
    }
    static QString why() { return failure(); }
    static void stop() { slot().reset(); }

    ~BenchPostgres()
    {
        if (m_watchdog.state() != QProcess::NotRunning) {
            m_watchdog.closeWriteChannel(); // the watchdog stops the server
            if (!m_watchdog.waitForFinished(60000)) m_watchdog.kill();
            m_watchdog.waitForFinished();
        }
        if (!m_folder.isEmpty()) QDir(m_folder).removeRecursively();
    }

    int port() const { return m_port; }
    QString database() const { return QStringLiteral("bench"); }
    QString user() const { return QStringLiteral("bench_user"); }
    QString password() const { return QStringLiteral("Bench-Pass-7"); }
    // For the ODBC driver (odbc-postgresql registers "PostgreSQL Unicode"); no credentials.
    QString odbcConnectionString() const
    {
        return QStringLiteral("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=%1;Database=%2;")
            .arg(m_port)
            .arg(database());
    }
    QString psql() const { return m_psql; }
    // psql's arguments and environment to reach the database as the login user over TCP,
    // as the ODBC driver does.
    QStringList psqlArguments() const
    {
        return {QStringLiteral("-X"), QStringLiteral("-q"),
                QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                QStringLiteral("-h"), QStringLiteral("127.0.0.1"),
                QStringLiteral("-p"), QString::number(m_port),
                QStringLiteral("-U"), user(),
                QStringLiteral("-d"), database()};
    }
    QProcessEnvironment psqlEnvironment() const
    {
        QProcessEnvironment env = cleanEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), password());
        env.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
        return env;
    }
    // Runs psql with these extra arguments as the login user; false with its output in *output.
    bool runPsql(const QStringList& args, QString* output) const
    {
        return run(m_psql, psqlArguments() + args, psqlEnvironment(), output);
    }

private:
    BenchPostgres() = default;

    static std::unique_ptr<BenchPostgres>& slot()
    {
        static std::unique_ptr<BenchPostgres> server;
        return server;
    }
    static QString& failure()
    {
        static QString text;
        return text;
    }

    static QProcessEnvironment cleanEnvironment()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& key : env.keys())
            if (key.startsWith(QLatin1String("PG"))) env.remove(key);
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        return env;
    }

    static bool run(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                    QString* output)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setStandardInputFile(QProcess::nullDevice());
        p.start(program, args);
        if (!p.waitForStarted(60000) || !p.waitForFinished(600000)) {
            p.kill();
            p.waitForFinished();
            *output = program + QStringLiteral(" did not run: ") + p.errorString();
            return false;
        }
        *output = QString::fromUtf8(p.readAll());
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // The program and arguments as the server's owner runs them.
    QStringList asOwner(const QString& program, const QStringList& args) const
    {
        if (m_runuser.isEmpty()) return QStringList{program} + args;
        return QStringList{m_runuser, QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"),
                           program} +
               args;
    }
    bool runAsOwner(const QString& program, const QStringList& args, QString* output) const
    {
        const QStringList all = asOwner(program, args);
        return run(all.first(), all.mid(1), cleanEnvironment(), output);
    }

    static int freePort()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return 0;
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        int port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            port = ntohs(addr.sin_port);
        ::close(fd);
        return port;
    }

    // initdb and pg_ctl from PATH, else Debian's newest /usr/lib/postgresql/<version>/bin.
    bool findTools(QString* error)
    {
        QStringList candidates;
        const QString onPath = QStandardPaths::findExecutable(QStringLiteral("initdb"));
        if (!onPath.isEmpty()) candidates << QFileInfo(QFileInfo(onPath).canonicalFilePath()).absolutePath();
        const QDir debian(QStringLiteral("/usr/lib/postgresql"));
        QStringList versions = debian.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        std::sort(versions.begin(), versions.end(), [](const QString& a, const QString& b) {
            return QVersionNumber::fromString(a) > QVersionNumber::fromString(b);
        });
        for (const QString& v : versions)
            candidates << debian.filePath(v + QStringLiteral("/bin"));
        for (const QString& dir : candidates)
            if (QFileInfo(dir + QStringLiteral("/initdb")).isExecutable() &&
                QFileInfo(dir + QStringLiteral("/pg_ctl")).isExecutable()) {
                m_bin = dir;
                break;
            }
        if (m_bin.isEmpty()) {
            *error = QStringLiteral("PostgreSQL is not installed (Debian package postgresql)");
            return false;
        }
        m_psql = QFileInfo(m_bin + QStringLiteral("/psql")).isExecutable()
                     ? m_bin + QStringLiteral("/psql")
                     : QStandardPaths::findExecutable(QStringLiteral("psql"));
        if (m_psql.isEmpty()) {
            *error = QStringLiteral("psql was not found");
            return false;
        }
        if (::geteuid() == 0) {
            // initdb and the server refuse to run as root.
            const passwd* pw = ::getpwnam("postgres");
            m_runuser = QStandardPaths::findExecutable(QStringLiteral("runuser"),
                                                       {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                                        QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
            if (!pw || m_runuser.isEmpty()) {
                *error = QStringLiteral("Running as root needs a postgres user and runuser");
                return false;
            }
            m_uid = pw->pw_uid;
            m_gid = pw->pw_gid;
        }
        return true;
    }

    bool start(QString* error)
    {
        if (!findTools(error)) return false;
        QByteArray templ = QFile::encodeName(QDir::tempPath() + QStringLiteral("/bench-pg-XXXXXX"));
        if (!::mkdtemp(templ.data())) {
            *error = QStringLiteral("Could not make a folder for PostgreSQL");
            return false;
        }
        m_folder = QFile::decodeName(templ);
        const QString data = m_folder + QStringLiteral("/data");
        const QString socketDir = m_folder + QStringLiteral("/sock");
        QDir().mkpath(socketDir);
        if (!m_runuser.isEmpty() && (::chown(templ.constData(), m_uid, m_gid) != 0 ||
                                     ::chown(QFile::encodeName(socketDir).constData(), m_uid, m_gid) != 0)) {
            *error = QStringLiteral("Could not give %1 to the postgres user").arg(m_folder);
            return false;
        }
        QString output;
        if (!runAsOwner(m_bin + QStringLiteral("/initdb"),
                        {QStringLiteral("-D"), data, QStringLiteral("-U"), QStringLiteral("postgres"),
                         QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"),
                         QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("--no-sync")},
                        &output)) {
            *error = QStringLiteral("initdb failed: ") + output.right(2000);
            return false;
        }
        QFile hba(data + QStringLiteral("/pg_hba.conf"));
        QFile conf(data + QStringLiteral("/postgresql.conf"));
        if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate) || !conf.open(QIODevice::Append)) {
            *error = QStringLiteral("Could not configure the cluster in %1").arg(data);
            return false;
        }
        hba.write("local all all trust\nhost all all 127.0.0.1/32 scram-sha-256\n");
        hba.close();
        conf.write(QStringLiteral("\nlisten_addresses = '127.0.0.1'\nunix_socket_directories = '%1'\n"
                                  "password_encryption = 'scram-sha-256'\nfsync = off\n"
                                  "synchronous_commit = off\nfull_page_writes = off\n")
                       .arg(socketDir)
                       .toUtf8());
        conf.close();
        const QString log = m_folder + QStringLiteral("/server.log");
        bool started = false;
        for (int attempt = 0; attempt < 4 && !started; ++attempt) {
            m_port = freePort();
            started = runAsOwner(m_bin + QStringLiteral("/pg_ctl"),
                                 {QStringLiteral("start"), QStringLiteral("-D"), data, QStringLiteral("-l"),
                                  log, QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
                                  QStringLiteral("-o"), QStringLiteral("-p %1").arg(m_port)},
                                 &output);
        }
        if (!started) {
            *error = QStringLiteral("The PostgreSQL server did not start: ") + output.right(2000);
            return false;
        }
        // Should this program die without stopping the server, the watchdog's input closes
        // and it stops the server.
        const QStringList watchdog = asOwner(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"),
             QStringLiteral("cat >/dev/null; exec \"$1\" stop -D \"$2\" -m fast -w >/dev/null 2>&1"),
             QStringLiteral("velmora-bench-postgres-watchdog"), m_bin + QStringLiteral("/pg_ctl"), data});
        m_watchdog.setProcessEnvironment(cleanEnvironment());
        m_watchdog.setStandardOutputFile(QProcess::nullDevice());
        m_watchdog.setStandardErrorFile(QProcess::nullDevice());
        m_watchdog.start(watchdog.first(), watchdog.mid(1), QIODevice::WriteOnly);
        if (!m_watchdog.waitForStarted(60000)) {
            *error = QStringLiteral("The PostgreSQL watchdog did not start");
            return false;
        }
        const QStringList admin{QStringLiteral("-X"),
                                QStringLiteral("-q"),
                                QStringLiteral("-v"),
                                QStringLiteral("ON_ERROR_STOP=1"),
                                QStringLiteral("-h"),
                                socketDir,
                                QStringLiteral("-p"),
                                QString::number(m_port),
                                QStringLiteral("-U"),
                                QStringLiteral("postgres"),
                                QStringLiteral("-d"),
                                QStringLiteral("postgres"),
                                QStringLiteral("-c"),
                                QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(user(), password()),
                                QStringLiteral("-c"),
                                QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(database(), user())};
        if (!run(m_psql, admin, cleanEnvironment(), &output)) {
            *error = QStringLiteral("Could not make the database: ") + output.right(2000);
            return false;
        }
        return true;
    }

    QString m_bin, m_psql, m_runuser, m_folder;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    int m_port = 0;
    QProcess m_watchdog;
};
