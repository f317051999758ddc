#pragma once
// The work-audit database: where it lives, how it is opened, its four tables
// (Completed_Work, Current_Work, Deleted_Work, Routed_Work) and their creation.
//
// The built-in database is a SQLite file ("Velmora_Audit.db" in the audit folder); with
// "Audit Use ODBC" any ODBC data source holds the tables, so workstations can share one
// server. Each operation opens its own connection and closes it again.

#include "platform/db/DbConnection.h"

#include <QString>

namespace Audit_Code {
// Where the tables are, from the user settings.
struct AuditDatabase
{
    QString path; // the SQLite file
    QString templatePath;
    bool useOdbc = false;
    QString dsn;
    QString user;
    QString password;
};
AuditDatabase CurrentAuditDatabase();

// Opens a connection to the tables; false with the reason in the connection's lastError().
[[nodiscard]] bool OpenAuditConnection(Db::Connection& connection, const QString& path, bool useOdbc,
                                       const QString& dsn, const QString& user, const QString& password);

// The writers' connection: kept open between rows while the audit settings stay the
// same, as a workstation writes row after row. Null (with *error) when it cannot be
// opened. A failed statement should drop it, so the next row connects afresh.
Db::Connection* WriterConnection(const AuditDatabase& db, QString* error);
void DropWriterConnection();

// Makes sure the SQLite file exists: true at once when it does or ODBC is used. A missing
// file is copied from the template when there is one, else made from the table
// definitions. Logs "Initialising Audit Database".
[[nodiscard]] bool InitialiseMissingDatabase(const QString& path, const QString& templatePath, bool useOdbc);

// Why an existing SQLite file cannot be read as the audit database (it is no database, or
// its pages are cut off or overwritten), as the database reports it; empty when it reads
// or does not exist.
QString DamageOfDatabaseFile(const QString& path);

// Make sure their table exists (created when the probe finds it missing; Current_Work and
// Deleted_Work gain File_Name when they lack it). True when the table exists or was made.
[[nodiscard]] bool CreateCompletedWorkTable(const QString& path, bool useOdbc, const QString& dsn,
                                            const QString& user, const QString& password);
[[nodiscard]] bool CreateCurrentWorkTable(const QString& path, bool useOdbc, const QString& dsn,
                                          const QString& user, const QString& password);
[[nodiscard]] bool CreateDeletedWorkTable(const QString& path, bool useOdbc, const QString& dsn,
                                          const QString& user, const QString& password);
[[nodiscard]] bool CreateRoutedWorkTable(const QString& path, bool useOdbc, const QString& dsn,
                                         const QString& user, const QString& password);
// Changes nothing; false means no failure to its callers.
[[nodiscard]] bool UpgradeAuditDatabase(const QString& path, bool useOdbc, const QString& dsn,
                                        const QString& user, const QString& password);

// The width of a text column of one of the four tables as they are made here (names
// compared without regard to case); 0 for a column that holds no text or is unknown.
int ColumnWidth(const QString& table, const QString& column);

// The start-up steps: the database made when missing, then the four tables, with a
// critical message for each table that could not be made. True when all went well.
[[nodiscard]] bool PrepareAuditDatabase();
} // namespace Audit_Code
