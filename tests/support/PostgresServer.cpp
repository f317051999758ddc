#include "support/PostgresServer.h"

#include "support/TestEnv.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

namespace {
PostgresServer* g_server = nullptr;
QString g_failure;
bool g_stopAtEndRegistered = false;

class StopPostgresAtEnd : public ::testing::Environment
{
public:
    void TearDown() override { PostgresServer::shutdown(); }
};
} // namespace

PostgresServer* PostgresServer::instance()
{
    if (g_server) return g_server;
    if (!g_failure.isEmpty()) return nullptr;
    std::unique_ptr<PostgresServer> server(new PostgresServer());
    QString error;
    if (!server->m_cluster.start(&error)) {
        g_failure = error.isEmpty() ? QStringLiteral("PostgreSQL could not be started") : error;
        return nullptr;
    }
    g_server = server.release();
    if (!g_stopAtEndRegistered) {
        // Environments added while the tests run are still torn down after the last test,
        // before the test main removes the private folders.
        ::testing::AddGlobalTestEnvironment(new StopPostgresAtEnd);
        g_stopAtEndRegistered = true;
    }
    return g_server;
}

QString PostgresServer::failureReason()
{
    return g_failure;
}

void PostgresServer::shutdown()
{
    delete g_server;
    g_server = nullptr;
    g_failure.clear();
}

// The cluster folder lies under the test TMPDIR, in the test program's private folder; the
// template it is copied from lies beside that folder, shared by the test programs' runs.
// The password needs quoting in a connection string and in SQL, as users' passwords may.
PostgresServer::PostgresServer()
    : m_cluster({.database = QStringLiteral("velmora_test"),
                 .user = QStringLiteral("velmora_tester"),
                 .password = QStringLiteral("pw;Vel'mora}1"),
                 .folderPrefix = QStringLiteral("pg"),
                 .passThroughTop = TestEnv::programRoot(),
                 .templateParent = QFileInfo(TestEnv::programRoot()).absolutePath()})
{
}

PostgresServer::~PostgresServer() = default;
