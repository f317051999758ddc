#pragma once
// The database search for field values as plain logic: the operators each column type
// offers, the check of the operator's search values, the result columns, and the search
// statement. Every search value goes into the statement as a bound parameter (dates as date
// parameters); only column names read from the table itself, quoted by the connection, and
// the table name the administrator configured are statement text.

#include "platform/db/DbConnection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <cstdint>
#include <functional>

namespace DB_SearchQuery {

// Column type groups by the classic database type code.
enum class TypeGroup { Text, SignedWhole, UnsignedWhole, Decimal, Date, OtherUnquoted, Other };
TypeGroup TypeGroupOf(int32_t typeCode);
// The operators the column's drop-down list offers, and the one a new criteria row starts
// with ("Begins With" for text, "=" otherwise).
QStringList OperatorsFor(int32_t typeCode);
QString DefaultOperator(int32_t typeCode);

// Case modes: 0 database default, 1 ignore case (upper), 2 ignore case (lower), 3 entry to
// upper case, 4 entry to lower case. Only text columns use them.
QString CaseModeName(int32_t mode); // "DB Default", "Ignore (Upper)", ...
int32_t CaseModeFromName(const QString& name);
const QStringList& CaseModeNames();

// One row of the criteria grid.
struct Criterion
{
    QString column;
    int32_t typeCode = 202;
    QString op;
    QString value;
    int32_t caseMode = 0;
};

// The messages for the rows whose values do not suit their columns (rows without a value
// are not checked); empty when every row passes.
QStringList ValidateCriteria(const QList<Criterion>& criteria);

// A date as the operator types it: ISO (2005-01-31), else in the order of the system's short
// date. Invalid when neither reads it.
QDate ParseDate(const QString& text);

// The result columns: the display columns, with each return column that is not among them
// put in front (so return-only columns come first, in reverse order of the return list).
struct ResultColumns
{
    QStringList names;
    int32_t hiddenCount = 0;        // leading return-only columns
    QList<int32_t> returnPositions; // of the return columns among names, in return order
};
ResultColumns BuildResultColumns(const QStringList& displayNames, const QStringList& returnNames);

struct Statement
{
    QString sql;
    QVariantList values;
};
// "select" the result columns "from" the table "where" the conditions of the rows with a
// value (joined by "and"; "1 = 1" when none), with the row limit in the dialect's form
// ("top n" for SQL Server and unknown servers, "limit n" for SQLite and PostgreSQL) when
// limit is above 0. quoteName quotes a column name for the server. Criteria are expected
// to have passed ValidateCriteria; a row whose operator its column does not offer is left
// out.
Statement BuildSearchSQL(const QStringList& resultColumns, const QString& table,
                         const QList<Criterion>& criteria, int32_t limit, Db::Dialect dialect,
                         const std::function<QString(const QString&)>& quoteName);

// The returned value of a result row: the values at the return positions joined by the
// delimiter.
QString ReturnValue(const QStringList& rowValues, const QList<int32_t>& returnPositions,
                    const QString& delimiter);

} // namespace DB_SearchQuery
