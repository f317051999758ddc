#pragma once
// A private PostgreSQL server for one test program: created (initdb) in a fresh folder
// under the test TMPDIR and started on 127.0.0.1 at a free port the first time a test asks
// for it, then kept for the rest of the program and stopped when the tests end. When the
// tests run as root, the server's programs run as the `postgres` user (runuser); as any
// other user they run as that user.
//
// The server has one database and one login user with a password (scram-sha-256 on
// 127.0.0.1); the superuser `postgres` is reached only through the private Unix socket.
// A watchdog process stops the server when the test program dies without stopping it.
// The cluster itself is PostgresCluster's; this class adds the test names and the stop at
// the tests' end.
// (CTest runs every test in a process of its own, so there each PostgreSQL test starts a
// server; initdb and start take about a second.)
//
//     PostgresServer* pg = PostgresServer::instance();
//     if (!pg) GTEST_SKIP() << PostgresServer::failureReason().toStdString();
//     ASSERT_TRUE(pg->resetDatabase());
//     Db::Connection c;
//     ASSERT_TRUE(c.open(pg->connectionSettings()));

#include "support/PostgresCluster.h"

#include <QString>
#include <QStringList>

class PostgresServer
{
public:
    // The server of this test program, started on first use; null when it cannot be
    // started (failureReason() says why, and every later call answers the same at once).
    static PostgresServer* instance();
    static QString failureReason();
    // Stops the server (the tests' end does this); a later instance() starts a new one.
    static void shutdown();

    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    QString host() const { return m_cluster.host(); }
    int port() const { return m_cluster.port(); }
    QString database() const { return m_cluster.database(); }
    QString user() const { return m_cluster.user(); }
    QString password() const { return m_cluster.password(); }
    // The folder holding the cluster, the socket and the server log.
    QString folder() const { return m_cluster.folder(); }
    QString logFile() const { return m_cluster.logFile(); }

    // "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=P;Database=D;" (no credentials).
    QString odbcConnectionString() const { return m_cluster.odbcConnectionString(); }
    // That string with user() and password() as a connection description for Db::Connection.
    Db::ConnectionSettings connectionSettings() const { return m_cluster.connectionSettings(); }

    // Drops the test database (closing any session still on it) and creates it again,
    // empty and owned by user(). False with the reason in *error.
    bool resetDatabase(QString* error = nullptr) { return m_cluster.resetDatabase(error); }
    // Runs statements as the superuser in a database through psql (each statement in its own
    // transaction). False with psql's output in *error.
    bool adminSql(const QStringList& statements, const QString& database = QStringLiteral("postgres"),
                  QString* error = nullptr)
    {
        return m_cluster.adminSql(statements, database, error);
    }

private:
    PostgresServer();

    PostgresCluster m_cluster;
};
