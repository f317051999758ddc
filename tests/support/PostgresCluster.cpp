/*
 * Sets up a throwaway PostgreSQL server, hands out the details needed to connect to it, and stops
 * and deletes it again. start finds the programs, makes a data folder, writes the server's
 * settings, starts it on a port, starts the watchdog and then creates the login user and database;
 * each step needs the ones before it. Tools holds the program paths, the user they run as and the
 * watchdog process, while m_folder and m_port tell the other methods where the server is. Those
 * methods are of use only between a successful start and stop. Nearly every program is run through
 * Tools::run, which blocks until it ends; the watchdog alone runs on in the background.
 */
#include "support/PostgresCluster.h"

#include "support/OdbcStrings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QVersionNumber>

#include <algorithm>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Applies separately to a tool's start, its run, the wait for the template lock and the watchdog's
// end, so one call of run can take up to twice this long before it gives up.
constexpr int kToolTimeoutMs = 120000;
constexpr int kStartAttempts = 4;
const QString kSuperuser = QStringLiteral("postgres");

// A single-quoted SQL string literal or postgresql.conf value.
QString sqlLiteral(const QString& text)
{
    QString out = text;
    // Doubling is SQL's own escape for a quote inside quotes: pw;Vel'mora}1 becomes
    // 'pw;Vel''mora}1'.
    out.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

// Double quotes keep the name's case, which PostgreSQL would otherwise fold to lower case, and an
// inner double quote is doubled: a"b becomes "a""b".
QString sqlIdentifier(const QString& name)
{
    QString out = name;
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// A TCP port on 127.0.0.1 that nothing listens on right now (0 when none is to be had).
int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding to port 0 makes the kernel pick a free port, and getsockname then reads back which
    // one. The socket is closed before returning so that the server can bind the port; nothing
    // reserves it in between, which is why start tries more than once.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

QString lastLines(const QString& text, int count = 15)
{
    // Trimming first keeps a final line break from counting as a line. With 20 lines and a count
    // of 15, mid(5) drops the first five.
    QStringList lines = text.trimmed().split(QLatin1Char('\n'));
    if (lines.size() > count) lines = lines.mid(lines.size() - count);
    return lines.join(QLatin1Char('\n'));
}

QString readText(const QString& path)
{
    // A file that cannot be opened reads as empty text, so a missing server log simply contains no
    // reason for start to try another port.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The server folder may lie in a private folder of the program's (top), which only its owner
// may enter; the server user needs to pass through (not read) the folders above it.
void letOthersPassThrough(const QString& folder, const QString& privateTop)
{
    if (privateTop.isEmpty()) return;
    const QString top = QDir::cleanPath(privateTop);
    // Walks from the folder up to top, both included: for top /t/p and folder /t/p/x/pg-1 it
    // visits pg-1, x and p. A folder outside top ends the walk at once with nothing changed.
    for (QDir dir(QDir::cleanPath(folder));;) {
        const QString path = dir.absolutePath();
        // The added slash makes the match end at a folder name, so that /t/pq does not count as
        // lying below /t/p.
        if (path != top && !path.startsWith(top + QLatin1Char('/'))) break;
        struct stat st = {};
        // Folders of other users are left alone. The other mode bits are kept and only passage for
        // others is added, so 0700 becomes 0701: names below can be reached but not listed.
        if (::stat(QFile::encodeName(path).constData(), &st) == 0 && st.st_uid == ::geteuid())
            ::chmod(QFile::encodeName(path).constData(), (st.st_mode & 07777) | S_IXOTH);
        if (path == top || !dir.cdUp()) break;
    }
}
} // namespace

// The PostgreSQL programs, and how to run them as the server's owner.
struct PostgresCluster::Tools
{
    QString bin; // folder of initdb and pg_ctl
    QString psql;
    // Empty means that no change of user is needed; own and asOwner decide by this alone.
    QString runuser; // set when the programs must run as the postgres user
    uid_t uid = 0;
    gid_t gid = 0;
    // Holds the writing end of the watchdog's input pipe. That end must stay open while the server
    // is wanted, because closing it is the signal to stop.
    QProcess watchdog;

    QString initdb() const { return bin + QStringLiteral("/initdb"); }
    QString pgCtl() const { return bin + QStringLiteral("/pg_ctl"); }

    // initdb and pg_ctl from PATH (through symbolic links to their real folder), else from
    // the distribution's versioned folders, newest version first.
    bool find(QString* error)
    {
        QStringList candidates;
        const QString onPath = QStandardPaths::findExecutable(QStringLiteral("initdb"));
        // The link is resolved because pg_ctl is looked for in the same folder, and a link in a
        // general program folder may have no pg_ctl beside it.
        if (!onPath.isEmpty()) candidates << QFileInfo(QFileInfo(onPath).canonicalFilePath()).absolutePath();
        const auto newestFirst = [](QStringList names, const QString& prefix = QString()) {
            // Compares version numbers part by part after cutting off the prefix: pgsql-16 sorts
            // before pgsql-9.6, whereas as text 9.6 would come out as the newer.
            const auto version = [&](const QString& name) {
                return QVersionNumber::fromString(name.mid(prefix.size()));
            };
            std::sort(names.begin(), names.end(),
                      [&](const QString& a, const QString& b) { return version(a) > version(b); });
            return names;
        };
        // Debian: /usr/lib/postgresql/<version>/bin; the PGDG RPMs: /usr/pgsql-<version>/bin.
        const QDir debian(QStringLiteral("/usr/lib/postgresql"));
        for (const QString& v : newestFirst(debian.entryList(QDir::Dirs | QDir::NoDotAndDotDot)))
            candidates << debian.filePath(v + QStringLiteral("/bin"));
        const QDir usr(QStringLiteral("/usr"));
        for (const QString& v :
             newestFirst(usr.entryList({QStringLiteral("pgsql-*")}, QDir::Dirs), QStringLiteral("pgsql-")))
            candidates << usr.filePath(v + QStringLiteral("/bin"));
        candidates << QStringLiteral("/usr/local/pgsql/bin");
        // The first folder with both programs wins, so an installation on PATH is preferred even
        // to a newer one in the versioned folders.
        for (const QString& dir : candidates) {
            if (QFileInfo(dir + QStringLiteral("/initdb")).isExecutable() &&
                QFileInfo(dir + QStringLiteral("/pg_ctl")).isExecutable()) {
                bin = dir;
                break;
            }
        }
        if (bin.isEmpty()) {
            *error = QStringLiteral("PostgreSQL is not installed: no initdb and pg_ctl on PATH or in "
                                    "/usr/lib/postgresql/<version>/bin (Debian package postgresql)");
            return false;
        }
        // The psql beside initdb is preferred because it belongs to the same installation as the
        // server.
        psql = QFileInfo(bin + QStringLiteral("/psql")).isExecutable()
                   ? bin + QStringLiteral("/psql")
                   : QStandardPaths::findExecutable(QStringLiteral("psql"));
        if (psql.isEmpty()) {
            *error = QStringLiteral("PostgreSQL's psql was not found beside %1 or on PATH").arg(bin);
            return false;
        }
        if (::geteuid() == 0) {
            // initdb and the server refuse to run as root.
            const passwd* pw = ::getpwnam("postgres");
            if (!pw) {
                *error = QStringLiteral("This program runs as root but there is no postgres user to run "
                                        "the server as");
                return false;
            }
            uid = pw->pw_uid;
            gid = pw->pw_gid;
            // Only the listed folders are searched, not PATH, which may lack the sbin folders.
            runuser = QStandardPaths::findExecutable(QStringLiteral("runuser"),
                                                     {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                                      QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
            if (runuser.isEmpty()) {
                *error = QStringLiteral("This program runs as root but runuser is missing");
                return false;
            }
        } else {
            uid = ::geteuid();
            gid = ::getegid();
        }
        return true;
    }

    // Makes a file or folder the server's own.
    bool own(const QString& path) const
    {
        // Changes this one path and not what lies below it, so each folder needs its own call.
        if (runuser.isEmpty()) return true;
        return ::chown(QFile::encodeName(path).constData(), uid, gid) == 0;
    }

    // The program with its arguments as the server's owner would start it.
    void asOwner(const QString& program, const QStringList& args, QString* outProgram,
                 QStringList* outArgs) const
    {
        // The -- ends runuser's own options; without it, options such as -D could be taken as
        // runuser's instead of the program's. The result reads: runuser -u postgres -- pg_ctl
        // start -D and so on.
        if (runuser.isEmpty()) {
            *outProgram = program;
            *outArgs = args;
        } else {
            *outProgram = runuser;
            *outArgs =
                QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program} +
                args;
        }
    }

    static QProcessEnvironment cleanEnvironment()
    {
        // No PG* variables of the caller's may redirect the tools to another server.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // keys returns a list of its own, so removing entries during the loop does not disturb it.
        for (const QString& key : env.keys())
            if (key.startsWith(QLatin1String("PG"))) env.remove(key);
        // Keeps the messages untranslated; start searches the server log for English words.
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        return env;
    }

    // Runs a program to its end; false with its output (or why it did not run) in *output.
    static bool run(const QString& program, const QStringList& args, const QString& workDir, QString* output,
                    const QProcessEnvironment& env = cleanEnvironment())
    {
        QProcess p;
        p.setProgram(program);
        p.setArguments(args);
        p.setWorkingDirectory(workDir);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        // A tool that reads its input meets the end of the file at once instead of waiting for an
        // answer until the timeout.
        p.setStandardInputFile(QProcess::nullDevice());
        p.start();
        if (!p.waitForStarted(kToolTimeoutMs)) {
            *output = QStringLiteral("%1 did not start: %2").arg(program, p.errorString());
            return false;
        }
        if (!p.waitForFinished(kToolTimeoutMs)) {
            // The second wait collects the killed process, so none is left running when p is
            // destroyed.
            p.kill();
            p.waitForFinished();
            *output = QStringLiteral("%1 did not finish in time").arg(program);
            return false;
        }
        *output = QString::fromUtf8(p.readAll());
        // A crashed program has no meaningful exit code, so a normal exit is required as well as
        // code 0. The output is filled in on success too.
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    bool runAsOwner(const QString& program, const QStringList& args, const QString& workDir,
                    QString* output) const
    {
        QString prog;
        QStringList a;
        asOwner(program, args, &prog, &a);
        return run(prog, a, workDir, output);
    }

    bool initdb(const QString& data, const QString& workDir, QString* output) const
    {
        // The superuser's name is fixed so that adminSql can log in whichever system user runs
        // initdb. Encoding and locale are given so that the cluster does not depend on the
        // machine's language settings.
        return runAsOwner(initdb(),
                          {QStringLiteral("-D"), data, QStringLiteral("-U"), kSuperuser, QStringLiteral("-E"),
                           QStringLiteral("UTF8"), QStringLiteral("--locale=C"), QStringLiteral("-A"),
                           QStringLiteral("trust"), QStringLiteral("--no-sync")},
                          workDir, output);
    }

    // A fresh, unconfigured data folder at data. initdb runs once per machine and PostgreSQL
    // version into a template folder beside the clusters (made under a lock, complete before
    // it gets its name); each cluster starts from a copy of it, which costs a third of an
    // initdb. Should the template not be usable, initdb runs for this cluster alone.
    bool makeData(const QString& data, const QString& workDir, const QString& parent, QString* output) const
    {
        // The first 12 hex digits of a hash of the program folder's path give each installation a
        // template of its own, in a form fit for a file name. The user id joins it in the name
        // because the files must belong to the user who runs the server.
        const QString key = QString::fromLatin1(
            QCryptographicHash::hash(QFile::encodeName(bin), QCryptographicHash::Sha1).toHex().left(12));
        const QString templateRoot = (parent.isEmpty() ? QDir::tempPath() : parent) +
                                     QStringLiteral("/velmora-pg-template-%1-%2").arg(uid).arg(key);
        const QString templateData = templateRoot + QStringLiteral("/data");
        QDir().mkpath(templateRoot);
        // The server's owner creates and deletes folders in here, so without ownership the
        // template is skipped.
        if (own(templateRoot)) {
            QLockFile lock(templateRoot + QStringLiteral("/.lock"));
            // A lock never counts as stale for its age alone, so a slow initdb in another program
            // does not lose it.
            lock.setStaleLockTime(0);
            if (lock.tryLock(kToolTimeoutMs)) {
                // Checked only once the lock is held: a program that waited while another made the
                // template finds it here and does not make it again.
                if (!QFileInfo::exists(templateData + QStringLiteral("/PG_VERSION"))) {
                    // An interrupted run may have left a half-made folder, and initdb refuses one
                    // that is not empty, so it is removed first. The rename comes only after
                    // initdb succeeds, so a folder named data is complete. Failures are ignored
                    // here because the code below falls back to a plain initdb.
                    const QString making = templateRoot + QStringLiteral("/making");
                    QString ignored;
                    runAsOwner(QStringLiteral("/bin/rm"), {QStringLiteral("-rf"), making}, templateRoot,
                               &ignored);
                    if (initdb(making, templateRoot, &ignored)) QDir().rename(making, templateData);
                }
                lock.unlock();
            }
        }
        // Copying needs no lock, as a finished template is not changed again. The -a option keeps
        // the file modes, which matters because the server refuses a data folder open to others.
        if (QFileInfo::exists(templateData + QStringLiteral("/PG_VERSION")) &&
            runAsOwner(QStringLiteral("/bin/cp"), {QStringLiteral("-a"), templateData, data}, workDir,
                       output))
            return true;
        return initdb(data, workDir, output);
    }
};

PostgresCluster::PostgresCluster(Setup setup) : m_setup(std::move(setup)), m_tools(std::make_unique<Tools>())
{
}

PostgresCluster::~PostgresCluster()
{
    // Must happen before m_tools is destroyed, since the watchdog and the program paths live
    // there.
    stop();
}

QString PostgresCluster::logFile() const
{
    return m_folder + QStringLiteral("/server.log");
}

QString PostgresCluster::odbcConnectionString() const
{
    // The two-argument call fills %1 and %2 together, and each later call fills the lowest number
    // left. With port 5433 and database d the end reads Port=5433;Database=d;
    return QStringLiteral("Driver=%1;Server=%2;Port=%3;Database=%4;")
        .arg(OdbcStrings::postgresDriver(), host())
        .arg(m_port)
        .arg(m_setup.database);
}

Db::ConnectionSettings PostgresCluster::connectionSettings() const
{
    Db::ConnectionSettings source;
    source.odbc = true;
    // User and password travel in their own fields, so characters such as ; and } in a password
    // need no escaping in this string.
    source.connectionString = odbcConnectionString();
    source.user = m_setup.user;
    source.password = m_setup.password;
    return source;
}

bool PostgresCluster::start(QString* error)
{
    // Call this only on a stopped cluster, since it overwrites m_folder and m_port, by which the
    // other methods find the server. A false return after the folder is made leaves folder and
    // processes for stop to clear up, which the destructor calls.
    Tools& t = *m_tools;
    if (!t.find(error)) return false;

    const QByteArray templ = QFile::encodeName(QDir::tempPath() + QLatin1Char('/') + m_setup.folderPrefix +
                                               QStringLiteral("-XXXXXX"));
    // mkdtemp writes the chosen name over the XXXXXX, so it needs a writable buffer ending in a
    // zero byte.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) {
        *error = QStringLiteral("Could not create a folder for PostgreSQL under %1").arg(QDir::tempPath());
        return false;
    }
    m_folder = QFile::decodeName(buf.data());
    const QString data = m_folder + QStringLiteral("/data");
    const QString socketDir = m_folder + QStringLiteral("/sock");
    QDir().mkpath(socketDir);
    letOthersPassThrough(m_folder, m_setup.passThroughTop);
    if (!t.own(m_folder) || !t.own(socketDir)) {
        *error = QStringLiteral("Could not give %1 to the postgres user").arg(m_folder);
        return false;
    }

    QString output;
    if (!t.makeData(data, m_folder, m_setup.templateParent, &output)) {
        *error = QStringLiteral("initdb failed (the postgres user must be able to reach %1):\n%2")
                     .arg(m_folder, lastLines(output));
        return false;
    }

    // Only the superuser through the private socket goes without a password.
    QFile hba(data + QStringLiteral("/pg_hba.conf"));
    QFile conf(data + QStringLiteral("/postgresql.conf"));
    // The access rules initdb wrote are replaced entirely, while the settings are added at the
    // end, where a later value overrides an earlier one. Both files exist already, so writing them
    // leaves their owner as it was.
    if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate) || !conf.open(QIODevice::Append)) {
        *error = QStringLiteral("Could not configure the cluster in %1").arg(data);
        return false;
    }
    hba.write("local all all trust\n"
              "host all all 127.0.0.1/32 scram-sha-256\n");
    // Closing flushes the buffered text, which must be on file before the server reads it.
    hba.close();
    // The password encryption has to be set before the login user is created, because
    // scram-sha-256 logins need the password stored in that form. The port is left out: it is
    // given on the command line, so another attempt need not edit this file.
    conf.write(QStringLiteral("\n# Velmora's private server: local and quick.\n"
                              "listen_addresses = '127.0.0.1'\n"
                              "unix_socket_directories = %1\n"
                              "password_encryption = 'scram-sha-256'\n"
                              "fsync = off\n"
                              "synchronous_commit = off\n"
                              "full_page_writes = off\n"
                              "shared_buffers = 16MB\n"
                              "max_connections = 30\n")
                   .arg(sqlLiteral(socketDir))
                   .toUtf8());
    conf.close();

    // Another program may take the free port before the server binds it: try a new one.
    bool started = false;
    for (int attempt = 0; attempt < kStartAttempts && !started; ++attempt) {
        m_port = freePort();
        if (m_port == 0) {
            *error = QStringLiteral("No free TCP port on 127.0.0.1");
            return false;
        }
        // pg_ctl appends to the log, so the message of an earlier clash would otherwise be taken
        // for a new one.
        QFile::remove(logFile());
        // pg_ctl waits for the server as long as a loaded machine may need, and gives up a
        // little before its own run is given up.
        started = t.runAsOwner(t.pgCtl(),
                               {QStringLiteral("start"), QStringLiteral("-D"), data, QStringLiteral("-l"),
                                logFile(), QStringLiteral("-w"), QStringLiteral("-t"),
                                QString::number(kToolTimeoutMs / 1000 - 10), QStringLiteral("-o"),
                                QStringLiteral("-p %1").arg(m_port)},
                               m_folder, &output);
        // Only a port clash is worth another attempt; any other cause, such as a bad setting,
        // would fail the same way again.
        if (!started && !readText(logFile()).contains(QLatin1String("already in use"))) break;
    }
    if (!started) {
        *error = QStringLiteral("The PostgreSQL server did not start:\n%1\n%2")
                     .arg(lastLines(output), lastLines(readText(logFile())));
        return false;
    }

    // Should this program die without stopping the server, its end of the watchdog's input
    // closes and the watchdog stops the server.
    QString program;
    QStringList args;
    // cat blocks until its input closes, then exec turns the shell into pg_ctl. The paths are
    // passed as $1 and $2 rather than pasted into the script, so spaces or quotes in them need no
    // escaping; the name before them becomes $0.
    t.asOwner(QStringLiteral("/bin/sh"),
              {QStringLiteral("-c"),
               QStringLiteral("cat >/dev/null; exec \"$1\" stop -D \"$2\" -m fast -w >/dev/null 2>&1"),
               QStringLiteral("velmora-postgres-watchdog"), t.pgCtl(), data},
              &program, &args);
    t.watchdog.setProgram(program);
    t.watchdog.setArguments(args);
    t.watchdog.setWorkingDirectory(m_folder);
    t.watchdog.setProcessEnvironment(Tools::cleanEnvironment());
    t.watchdog.setStandardOutputFile(QProcess::nullDevice());
    t.watchdog.setStandardErrorFile(QProcess::nullDevice());
    // Nothing is ever written to this pipe; the system closes it even when this program is killed,
    // which is what wakes the watchdog.
    t.watchdog.start(QIODevice::WriteOnly);
    // The server is already running here, so after a failure it has no watchdog and stop ends it
    // through its second path, by the postmaster.pid file.
    if (!t.watchdog.waitForStarted(kToolTimeoutMs)) {
        *error = QStringLiteral("The PostgreSQL watchdog did not start: %1").arg(t.watchdog.errorString());
        return false;
    }

    // The role comes first because the database names it as owner.
    if (!adminSql({QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2")
                       .arg(sqlIdentifier(m_setup.user), sqlLiteral(m_setup.password)),
                   QStringLiteral("CREATE DATABASE %1 OWNER %2")
                       .arg(sqlIdentifier(m_setup.database), sqlIdentifier(m_setup.user))},
                  QStringLiteral("postgres"), &output)) {
        *error =
            QStringLiteral("Could not create the login user and its database:\n%1").arg(lastLines(output));
        return false;
    }
    return true;
}

void PostgresCluster::stop()
{
    Tools& t = *m_tools;
    if (t.watchdog.state() != QProcess::NotRunning) {
        // Gives cat its end of input, so the watchdog runs its pg_ctl stop, and waiting for the
        // watchdog means waiting for the server.
        t.watchdog.closeWriteChannel();
        if (!t.watchdog.waitForFinished(kToolTimeoutMs)) {
            t.watchdog.kill();
            t.watchdog.waitForFinished();
        }
    }
    const QString data = m_folder + QStringLiteral("/data");
    // The server removes postmaster.pid when it shuts down, so finding it means that the watchdog
    // was not started or did not succeed. Immediate mode skips an orderly shutdown, which costs
    // nothing as the data is deleted next.
    if (!m_folder.isEmpty() && QFile::exists(data + QStringLiteral("/postmaster.pid"))) {
        QString output;
        t.runAsOwner(t.pgCtl(),
                     {QStringLiteral("stop"), QStringLiteral("-D"), data, QStringLiteral("-m"),
                      QStringLiteral("immediate"), QStringLiteral("-w")},
                     m_folder, &output);
    }
    if (!m_folder.isEmpty()) QDir(m_folder).removeRecursively();
    // With the folder name empty and the watchdog ended, a second call does nothing.
    m_folder.clear();
}

bool PostgresCluster::adminSql(const QStringList& statements, const QString& database, QString* error)
{
    // -X ignores the user's psql start-up file, and ON_ERROR_STOP makes a failed statement end
    // psql with an error code before the later ones run. A host that is a folder path means the
    // Unix socket in it; the port is still needed because it is part of the socket's file name.
    QStringList args{QStringLiteral("-X"), QStringLiteral("-q"),
                     QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                     QStringLiteral("-h"), m_folder + QStringLiteral("/sock"),
                     QStringLiteral("-p"), QString::number(m_port),
                     QStringLiteral("-U"), kSuperuser,
                     QStringLiteral("-d"), database};
    // Separate -c options keep the statements out of a shared transaction, in which CREATE
    // DATABASE and DROP DATABASE are refused.
    for (const QString& statement : statements)
        args << QStringLiteral("-c") << statement;
    QString output;
    // Runs as this program's own user even when the server has another: the socket rule asks for
    // no password and does not compare system users.
    const bool ok = Tools::run(m_tools->psql, args, m_folder, &output);
    if (!ok && error) *error = output;
    return ok;
}

bool PostgresCluster::resetDatabase(QString* error)
{
    // Connects to the postgres database because a session cannot drop the one it is in. IF EXISTS
    // lets a reset succeed after an earlier one dropped the database but failed to create it. The
    // login user is kept.
    return adminSql(
        {QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(sqlIdentifier(m_setup.database)),
         QStringLiteral("CREATE DATABASE %1 OWNER %2")
             .arg(sqlIdentifier(m_setup.database), sqlIdentifier(m_setup.user))},
        QStringLiteral("postgres"), error);
}

QString PostgresCluster::psql() const
{
    // Empty until start has found the programs.
    return m_tools->psql;
}

QStringList PostgresCluster::psqlArguments() const
{
    // The TCP host brings the password rule into play. The password is not among these arguments,
    // so they must be used together with psqlEnvironment.
    return {QStringLiteral("-X"), QStringLiteral("-q"),
            QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
            QStringLiteral("-h"), host(),
            QStringLiteral("-p"), QString::number(m_port),
            QStringLiteral("-U"), m_setup.user,
            QStringLiteral("-d"), m_setup.database};
}

QProcessEnvironment PostgresCluster::psqlEnvironment() const
{
    QProcessEnvironment env = Tools::cleanEnvironment();
    // Added after the cleaning, which would remove it again as a PG variable. UTF8 matches how run
    // decodes the output.
    env.insert(QStringLiteral("PGPASSWORD"), m_setup.password);
    env.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
    return env;
}

bool PostgresCluster::runPsql(const QStringList& args, QString* output) const
{
    // The extra arguments follow the connection ones, so passing -c and a statement is enough to
    // run it.
    return Tools::run(m_tools->psql, psqlArguments() + args, m_folder, output, psqlEnvironment());
}
