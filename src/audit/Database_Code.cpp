/*
 * Wraps a database connection's execute and query calls so that the audit code can change data,
 * read it, and extend a table. The caller owns the connection and must have opened it. Changes go
 * through one logging path, while a failed read comes back as a null recordset for the caller to
 * judge. The remaining helpers translate field types and quote texts or names without touching the
 * database.
 */
#include "audit/Database_Code.h"

#include "foundation/Debug_Code.h"

#include <QMetaType>

namespace Database_Code {
namespace {
const QString kDatabaseCodeModule = QStringLiteral("Database_Code");
}

bool ExecuteSQLUpdate(Db::Connection& connection, const QString& sql, const QVariantList& values)
{
    if (connection.execute(sql, values)) return true;
    Debug_Code::LogError(kDatabaseCodeModule, QStringLiteral("ExecuteSQLUpdate"), connection.lastError());
    return false;
}

bool AddDatabaseColumn(Db::Connection& connection, const QString& table, const QString& column,
                       const QString& type)
{
    // The condition 0 = 1 matches no row, so the probe costs little on a large table and still
    // brings back the field list that FieldExists needs.
    const Db::Recordset probe = OpenRecordset(
        connection, QStringLiteral("select * from %1 where 0 = 1").arg(connection.identifier(table)));
    if (probe.isNull()) {
        // A table that cannot be read is not altered blindly.
        Debug_Code::LogError(kDatabaseCodeModule, QStringLiteral("AddDatabaseColumn"), connection.lastError());
        return false;
    }
    if (FieldExists(probe, column)) return true;
    // Both names go through the connection's quoting, but the type is put in as given, so it must
    // be SQL that the server accepts.
    return ExecuteSQLUpdate(connection,
                            QStringLiteral("alter table %1 add column %2 %3")
                                .arg(connection.identifier(table), connection.identifier(column), type));
}

Db::Recordset OpenRecordset(Db::Connection& connection, const QString& sql, const QVariantList& values)
{
    return connection.query(sql, values);
}

bool FieldExists(const Db::Recordset& recordset, const QString& field)
{
    // The null test comes first, so a failed query counts as lacking the field.
    return !recordset.isNull() && recordset.fieldIndex(field) >= 0;
}

QStringList GetFieldNames(const Db::Recordset& recordset)
{
    return recordset.fieldNames();
}

QList<int32_t> GetFieldTypes(const Db::Recordset& recordset)
{
    QList<int32_t> codes;
    for (const QMetaType& type : recordset.fieldTypes()) {
        switch (type.id()) {
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::UInt:
            codes << 3;
            break;
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            codes << 20;
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            codes << 5;
            break;
        case QMetaType::Bool:
            codes << 11;
            break;
        case QMetaType::QDate:
        case QMetaType::QDateTime:
        case QMetaType::QTime:
            codes << 7;
            break;
        case QMetaType::QString:
            codes << 202;
            break;
        case QMetaType::QByteArray:
            codes << 204;
            break;
        default:
            codes << 12;
            break;
        }
    }
    return codes;
}

QString QuoteSQLString(const QString& text, const QString& quote)
{
    if (quote.isEmpty()) return text;
    QString inner = text;
    // With the default quote, O'Brien becomes 'O''Brien'. The doubling must come before the outer
    // quotes are added, or those would be doubled too.
    inner.replace(quote, quote + quote, Qt::CaseInsensitive);
    return quote + inner + quote;
}

QString FormatSQLColumnName(const QString& name)
{
    if (!name.contains(QLatin1Char(' '))) return name;
    QString out = name;
    // Each bracket is tested by itself, so [Job Name] stays as it is and Job Name] gains just the
    // opening one.
    if (!out.startsWith(QLatin1Char('['))) out.prepend(QLatin1Char('['));
    if (!out.endsWith(QLatin1Char(']'))) out.append(QLatin1Char(']'));
    return out;
}

QStringList FormatSQLColumnNames(const QStringList& names)
{
    QStringList out;
    out.reserve(names.size());
    for (const QString& name : names)
        out << FormatSQLColumnName(name);
    return out;
}
} // namespace Database_Code
