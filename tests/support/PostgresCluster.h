#pragma once
// A private PostgreSQL server: a cluster made by initdb in a fresh folder under the
// temporary folder and started on 127.0.0.1 at a free port, with one database and one
// login user with a password (scram-sha-256 over TCP, as a real database asks); the
// superuser `postgres` is reached only through the private Unix socket. When the program
// runs as root, the server's programs run as the `postgres` user (runuser); as any other
// user they run as that user. A watchdog process stops the server when the program dies
// without stopping it.
//
// Durability is off (fsync, synchronous_commit, full_page_writes): the data lives only as
// long as the program, and the programs that use it are measured, not this machine's disk.
//
// The test programs (PostgresServer) and the benchmarks (BenchPostgres) start their server
// through this class; it needs no test framework.

#include "platform/db/DbConnection.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

class PostgresCluster
{
public:
    struct Setup
    {
        QString database;
        QString user;
        QString password;
        // The cluster folder is <temporary folder>/<folderPrefix>-XXXXXX.
        QString folderPrefix = QStringLiteral("pg");
        // A private folder of this program above the cluster folder: the server user gets
        // leave to pass through (not read) it and the folders below it down to the cluster
        // folder. Empty when the temporary folder is open to the server user as it is.
        QString passThroughTop;
        // Where the template data folder that every cluster is copied from lies (made by the
        // first cluster; see makeData). Empty: the temporary folder. Programs that give each
        // run its own temporary folder name a folder their runs share, so initdb runs once.
        QString templateParent;
    };

    explicit PostgresCluster(Setup setup);
    // Stops the server and removes its folder.
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    // Makes the cluster, starts the server and creates the login user and its database.
    // False with the reason in *error.
    bool start(QString* error);
    // Stops the server (through the watchdog) and removes the folder; harmless when stopped.
    void stop();

    QString host() const { return QStringLiteral("127.0.0.1"); }
    int port() const { return m_port; }
    QString database() const { return m_setup.database; }
    QString user() const { return m_setup.user; }
    QString password() const { return m_setup.password; }
    // The folder holding the cluster, the socket and the server log.
    QString folder() const { return m_folder; }
    QString logFile() const;

    // "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=P;Database=D;" (no credentials).
    QString odbcConnectionString() const;
    // That string with user() and password() as a connection description for Db::Connection.
    Db::ConnectionSettings connectionSettings() const;

    // Drops the database (closing any session still on it) and creates it again, empty and
    // owned by user(). False with the reason in *error.
    bool resetDatabase(QString* error = nullptr);
    // Runs statements as the superuser in a database through psql (each statement in its own
    // transaction). False with psql's output in *error.
    bool adminSql(const QStringList& statements, const QString& database = QStringLiteral("postgres"),
                  QString* error = nullptr);

    // The psql program, and its arguments and environment to reach the database as the login
    // user over TCP, as the ODBC driver does.
    QString psql() const;
    QStringList psqlArguments() const;
    QProcessEnvironment psqlEnvironment() const;
    // Runs psql with these extra arguments as the login user; false with its output in *output.
    bool runPsql(const QStringList& args, QString* output) const;

private:
    struct Tools;

    Setup m_setup;
    std::unique_ptr<Tools> m_tools;
    QString m_folder;
    int m_port = 0;
};
