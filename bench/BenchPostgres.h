#pragma once
// A private PostgreSQL server for a benchmark program, so that bench/run needs no server of
// its own: the cluster PostgresCluster makes (initdb in a fresh folder under the temporary
// folder, 127.0.0.1 at a free port, one database and one login user with a password,
// durability off), started on first use. It is stopped and its folder removed when the
// application object ends; should the program die, the cluster's watchdog stops it.

#include "support/PostgresCluster.h"

#include <QCoreApplication>
#include <QString>

#include <memory>

class BenchPostgres : public PostgresCluster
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
            qAddPostRoutine(&BenchPostgres::release); // at the application object's end
        } else {
            failure() = error;
        }
        return slot().get();
    }
    static QString why() { return failure(); }

private:
    BenchPostgres()
        : PostgresCluster({.database = QStringLiteral("bench"),
                           .user = QStringLiteral("bench_user"),
                           .password = QStringLiteral("Bench-Pass-7"),
                           .folderPrefix = QStringLiteral("bench-pg")})
    {
    }

    static void release() { slot().reset(); }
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
};
