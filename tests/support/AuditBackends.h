#pragma once
// Where the work-audit tables live in a test: the built-in SQLite file, a SQLite file
// through the ODBC driver, or a PostgreSQL server through ODBC (started once for the test
// program). A fixture parameterised by AuditBackend starts the server when it needs it,
// writes the [Settings] keys that point the audit database there, and names its cases
// after the back end.

#include "support/OdbcStrings.h"
#include "support/PostgresServer.h"
#include "support/TempFolder.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <string>

enum class AuditBackend { SQLiteFile, SQLiteOdbc, PostgreSQLOdbc };

// The PostgreSQL server with an emptied database for the PostgreSQL back end (null for the
// others); the test is skipped, with the reason, when the server cannot start.
#define AUDIT_BACKEND_SERVER(backend, server)                                                                \
    do {                                                                                                     \
        if ((backend) == AuditBackend::PostgreSQLOdbc) {                                                     \
            (server) = PostgresServer::instance();                                                           \
            if (!(server)) GTEST_SKIP() << PostgresServer::failureReason().toStdString();                    \
            QString resetError;                                                                              \
            ASSERT_TRUE((server)->resetDatabase(&resetError)) << resetError.toStdString();                   \
        }                                                                                                    \
    } while (false)

// The [Settings] keys that put the audit tables where the back end says (the SQLite file
// reached through ODBC lies in data; the password is set on the user settings apart).
inline QByteArray auditBackendKeys(AuditBackend backend, const TempFolder& data, const PostgresServer* server)
{
    switch (backend) {
    case AuditBackend::SQLiteFile:
        return QByteArray();
    case AuditBackend::SQLiteOdbc:
        return "Audit Use ODBC=True\r\nAudit ODBC DSN=\"" +
               OdbcStrings::sqliteConnectionString(data.file(QStringLiteral("odbc.db"))).toUtf8() + "\"";
    case AuditBackend::PostgreSQLOdbc:
        return "Audit Use ODBC=True\r\nAudit ODBC DSN=\"" + server->odbcConnectionString().toUtf8() +
               "\"\r\nAudit ODBC User=\"" + server->user().toUtf8() + "\"";
    }
    return QByteArray();
}

// The three back ends, each case named after its back end.
#define INSTANTIATE_AUDIT_BACKENDS(fixture)                                                                  \
    INSTANTIATE_TEST_SUITE_P(                                                                                \
        Backends, fixture,                                                                                   \
        testing::Values(AuditBackend::SQLiteFile, AuditBackend::SQLiteOdbc, AuditBackend::PostgreSQLOdbc),   \
        [](const testing::TestParamInfo<AuditBackend>& info) {                                               \
            switch (info.param) {                                                                            \
            case AuditBackend::SQLiteFile:                                                                   \
                return std::string("SQLiteFile");                                                            \
            case AuditBackend::SQLiteOdbc:                                                                   \
                return std::string("SQLiteOdbc");                                                            \
            case AuditBackend::PostgreSQLOdbc:                                                               \
                break;                                                                                       \
            }                                                                                                \
            return std::string("PostgreSQLOdbc");                                                            \
        })
