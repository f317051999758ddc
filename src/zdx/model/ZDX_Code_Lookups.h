#pragma once
// A field's ODBC lookup and validation: the statement built from the field's stored SQL,
// with every field value bound as a parameter, and the query run on the field's data source
// with its result as one text ("Smith||12;Jones||7;").

#include "platform/db/DbConnection.h"
#include "zdx/model/ZDX_FieldSource.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <memory>

namespace ZDX_Code {

// Statement text with "?" markers and the values bound to them in order.
struct ODBCStatement
{
    QString sql;
    QVariantList values;
};

// The field's stored lookup (validation) SQL with each "\013" (backslash, zero, one, three)
// turned into a line break. When the field builds its list from field tokens (rebuild mode
// 4), every field and OMR group token the ZDX can fill becomes a "?" bound with its value: a
// quoted text that holds such tokens becomes one "?" bound with the text filled in (so
// "'<<F1>>'" binds the field's value and "'%<<F1>>%'" the pattern around it); a token outside
// quotes binds a whole number or decimal as a number, anything else as text. System tokens
// are left as they are.
ODBCStatement BuildODBCLookupSQL(const ZDX_FieldSource& zdx, int32_t fieldIndex);
ODBCStatement BuildODBCValidationSQL(const ZDX_FieldSource& zdx, int32_t fieldIndex);
// The same for any SQL text and rebuild mode.
ODBCStatement BuildODBCStatement(const ZDX_FieldSource& zdx, const QString& storedSql, int32_t rebuildList);

// Runs the statement (BuildODBCLookupSQL for an empty one) on the field's lookup data source,
// or its validation data source when useValidationConnection. A result with rows replaces
// result: each row's columns joined by "||" and followed by ";", double quotes turned into
// apostrophes, carriage returns and line feeds dropped; a result without rows leaves it.
// The field's ODBCLookupWasRebuilt is set true after a query that ran to its end. A step that
// fails with native error -5026 is tried again after 100 ms, up to 10 times in one call;
// any other failure is logged, shown as "Unable to run ODBC query - " and the reason, sets
// ODBCLookupWasRebuilt false and leaves result as it was. The window's events run while it
// waits. rows, when given, receives the same rows one item each, without the ";" that ends
// them in result: a value that holds a ";" stays in its own row there.
void RunODBCQuery(ZDX_FieldSource& zdx, int32_t fieldIndex, QString& result, const ODBCStatement& statement,
                  bool useValidationConnection, QStringList* rows = nullptr);

// The rows as RunODBCQuery gives them: one text, and one item per row.
QString ODBCResultText(const Db::Recordset& rows);
QStringList ODBCResultRows(const Db::Recordset& rows);

// The connection a lookup runs on: the database layer's, made through a factory that tests
// replace to make steps fail.
class ODBCLookupConnection
{
public:
    virtual ~ODBCLookupConnection() = default;
    [[nodiscard]] virtual bool open(const Db::ConnectionSettings& source) { return m_db.open(source); }
    virtual Db::Recordset query(const QString& sql, const QVariantList& values)
    {
        return m_db.query(sql, values);
    }
    [[nodiscard]] virtual bool isOpen() const { return m_db.isOpen(); }
    virtual void close() { m_db.close(); }
    virtual QString lastError() const { return m_db.lastError(); }
    virtual QString lastNativeError() const { return m_db.lastNativeError(); }

private:
    Db::Connection m_db;
};

} // namespace ZDX_Code

namespace ZDX_CodeTesting {
using ConnectionFactory = std::function<std::unique_ptr<ZDX_Code::ODBCLookupConnection>()>;
// Installs the factory lookups make their connections with (an empty one restores the
// database layer's); returns the previous one.
ConnectionFactory setConnectionFactory(ConnectionFactory factory);
} // namespace ZDX_CodeTesting
