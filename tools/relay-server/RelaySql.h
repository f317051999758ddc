#pragma once
// The stand-in relay's SQL rewriting: the statements the program sends are written for SQL
// Server or Oracle; the stand-in runs them on SQLite or PostgreSQL. RewriteStatement turns
// one statement into the back end's form:
// - old-style outer joins ("a*=b" on SQL Server, "a=b(+)" on Oracle) into LEFT JOINs;
// - the date functions (GETDATE(), SYSDATE, CONVERT(type, x, 8 | 108 | 103), TO_CHAR(x, fmt),
//   TO_DATE(text, fmt), DATEDIFF(dd, 'y.m.d', x), MONTHS_BETWEEN(x, 'y.m.d')) into the back
//   end's own, MONTHS_BETWEEN with Oracle's fractional months;
// - a GROUP BY without an ORDER BY returns its groups in an order that keeps no group
//   key's rows together (its grouped columns from the last to the first, descending), as a
//   real server may: it promises no order;
// - a quoted value compared with or assigned to a numeric column is read as that column's
//   number the way the dialect does it: an empty text is 0 on SQL Server and NULL on Oracle.
// Quoted texts ('...' with '' inside) are never changed.

#include <QString>
#include <QStringList>

namespace RelaySql {

enum class Dialect { SqlServer, Oracle };
enum class Backend { Sqlite, Postgres };

// The statement in the back end's form; false with the reason in *error when it uses a
// form the stand-in does not know (an unknown CONVERT style, an unbalanced quote, ...).
bool RewriteStatement(const QString& sql, Dialect dialect, Backend backend, QString* out, QString* error);

// The statements that create the library tables (DOCSADM schema) that are missing, in the
// dialect's shape, with SYSTEM_ID assigned by the database when an insert gives 0 or none.
// For SQLite the schema is an attached database named DOCSADM.
QStringList SchemaStatements(Dialect dialect, Backend backend);
// The statement that gives the batch table its unique key on NAME when it has none.
QString BatchNameKeyStatement(Backend backend);
// The tables SchemaStatements creates, upper case, without the schema.
QStringList LibraryTables();

// The request text's end: the position just after the first CR LF that is not inside a
// quoted text, -1 while none has arrived.
qsizetype RequestEnd(const QByteArray& gathered);

// The relay answers in the query form (counts, values) when the request text contains
// "SELECT" or "SP_NEXTKEY" in any case, as the client expects.
bool AnswersAsQuery(const QString& requestText);

// Why a value cannot be sent in a reply ("" when it can): the protocol has no escaping,
// so "||", a trailing "|" and the terminator cannot travel inside a value.
QString UnsendableValue(const QString& value);

} // namespace RelaySql
