#pragma once
// Small operations on database connections and results shared by the work-audit
// database and the database search. None shows a message: failures are logged (module
// "Database_Code") and reported by the result. Values go into statements as bound
// parameters; QuoteSQLString remains for the texts that are shown or stored as SQL.

#include "platform/db/DbConnection.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <cstdint>

namespace Database_Code {
// Runs a statement that returns no rows; true when it ran.
[[nodiscard]] bool ExecuteSQLUpdate(Db::Connection& connection, const QString& sql,
                                    const QVariantList& values = {});
// Adds the column when the table lacks it (names compared without regard to case).
// True unless a step failed; also true when the column was already there.
[[nodiscard]] bool AddDatabaseColumn(Db::Connection& connection, const QString& table, const QString& column,
                                     const QString& type);
// A read-only result; a null recordset when the statement fails (not logged).
Db::Recordset OpenRecordset(Db::Connection& connection, const QString& sql, const QVariantList& values = {});
[[nodiscard]] bool FieldExists(const Db::Recordset& recordset, const QString& field);
QStringList GetFieldNames(const Db::Recordset& recordset);
// The fields' types as the classic database type codes (3 integer, 5 double, 7 date,
// 11 boolean, 20 big integer, 202 text, 204 binary, 12 anything else).
QList<int32_t> GetFieldTypes(const Db::Recordset& recordset);
// The text between two quote texts, each quote text inside it doubled.
QString QuoteSQLString(const QString& text, const QString& quote = QStringLiteral("'"));
// The name bracketed when it contains a blank.
QString FormatSQLColumnName(const QString& name);
QStringList FormatSQLColumnNames(const QStringList& names);
} // namespace Database_Code
