#pragma once
// The library's SQL relay for one test: the stand-in relay (velmora-relay-server, built
// beside the test programs) on 127.0.0.1 at a free port, over a fresh SQLite file or the
// test program's PostgreSQL server (its database emptied), speaking SQL Server or Oracle.
// start() also points the relay settings of the registry (Docs_Code::ReadRelaySettings)
// at it; the relay's own log (its failures) is log().
//
//     RelayTestServer relay(GetParam());          // or RelayTestServer relay; (SQL Server on SQLite)
//     RELAY_TEST_SERVER_START(relay);             // skips when PostgreSQL cannot start
//     Docs().TarvixLibraryName = QStringLiteral("VELMORA");
//     ... Docs_Code::ExecuteTarvixSQL(...) reaches the relay ...
//
// For the failure tests: hang() makes the relay read requests without answering,
// resume() answers again, cutNextReply() sends half of the next reply and closes the
// connection, stop() ends the relay.

#include "support/TempFolder.h"

#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <vector>

enum class RelayDialect { SqlServer, Oracle };
enum class RelayBackend { Sqlite, Postgres };

struct RelayLibrary
{
    RelayDialect dialect = RelayDialect::SqlServer;
    RelayBackend backend = RelayBackend::Sqlite;
};

// "SqlServerOnSqlite", "OracleOnPostgres", ...: the name of a parameterised case.
std::string relayLibraryName(const RelayLibrary& library);
void PrintTo(const RelayLibrary& library, std::ostream* os);

// The two combinations every library test runs on (each dialect once, each back end once).
std::vector<RelayLibrary> mainRelayLibraries();
// All four combinations.
std::vector<RelayLibrary> allRelayLibraries();

class RelayTestServer
{
public:
    explicit RelayTestServer(RelayLibrary library = {});
    ~RelayTestServer();
    RelayTestServer(const RelayTestServer&) = delete;
    RelayTestServer& operator=(const RelayTestServer&) = delete;

    // Starts the relay and waits until it listens; writes the registry's relay settings
    // (host 127.0.0.1, the port, connect and reply time-outs of 5 and 30 seconds). False
    // with failure(); skipReason() is set instead when PostgreSQL cannot be started here.
    bool start();
    QString failure() const { return m_failure; }
    QString skipReason() const { return m_skipReason; }

    // Ends the relay (asked, killed when it does not end); harmless when stopped.
    void stop();
    // The relay reads requests but answers none until resume().
    bool hang();
    bool resume();
    // The next reply is sent in part, then the relay closes that connection.
    bool cutNextReply();
    // The same for the next request whose statement begins with firstWord ("INSERT"): the
    // statement runs, its reply is lost.
    bool cutReplyTo(const QByteArray& firstWord);

    // A second relay on the database of a relay already started (PostgreSQL only: the
    // database is not emptied), so that statements of two relays run side by side.
    void shareDatabase() { m_shareDatabase = true; }

    // Points the registry's relay settings of this program at a relay already listening on
    // port of 127.0.0.1 (another program's), as start() does for its own.
    static bool pointAt(int port, QString* error);

    // Writes the registry's reply time-out (seconds).
    void setReplyTimeoutSeconds(int seconds);

    RelayLibrary library() const { return m_library; }
    int port() const { return m_port; }
    // The SQLite file of the library (empty on PostgreSQL).
    QString sqliteFile() const { return m_sqliteFile; }
    // What the relay wrote to its error output.
    QString log() const;

    // The relay program beside the test program.
    static QString program();

private:
    bool control(const QByteArray& command);

    RelayLibrary m_library;
    TempFolder m_folder;
    QProcess m_process;
    int m_port = 0;
    QString m_sqliteFile;
    QString m_failure;
    QString m_skipReason;
    bool m_shareDatabase = false;
};

// Starts the relay of a test: skips the test when PostgreSQL cannot run here, fails it
// when the relay does not start.
#define RELAY_TEST_SERVER_START(relay)                                                                       \
    do {                                                                                                     \
        if (!(relay).start()) {                                                                              \
            if (!(relay).skipReason().isEmpty()) GTEST_SKIP() << (relay).skipReason().toStdString();         \
            FAIL() << (relay).failure().toStdString();                                                       \
        }                                                                                                    \
    } while (false)

// The cases of a fixture parameterised by RelayLibrary, each named after its combination.
#define INSTANTIATE_RELAY_LIBRARIES(prefix, fixture, libraries)                                              \
    INSTANTIATE_TEST_SUITE_P(                                                                                \
        prefix, fixture, testing::ValuesIn(libraries),                                                       \
        [](const testing::TestParamInfo<RelayLibrary>& info) { return relayLibraryName(info.param); })
