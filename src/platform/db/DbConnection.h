#pragma once
// A database connection for the program's own tables: the built-in SQLite file, or any
// ODBC data source (PostgreSQL, SQL Server, SQLite through its ODBC driver). Values
// always travel as bound parameters; only identifiers the program builds itself are put
// into statement text. Each connection has its own name, so several can be open at once.

#include "platform/db/DbRecordset.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>

class QSqlError;

namespace Db {
// The SQL flavour of the server at the other end, for the few statements that differ.
enum class Dialect { SQLite, PostgreSQL, SqlServer, Other };

struct ConnectionSettings
{
    bool odbc = false;
    QString database;         // SQLite: the file
    QString connectionString; // ODBC: a DSN name, "DSN=name;..." or "Driver=...;..."
    QString user;             // ODBC: passed as UID and PWD, in braces when they hold a ";"
    QString password;
};

class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the connection; false with the reason in lastError(). A SQLite file that does
    // not exist yet is created.
    [[nodiscard]] bool open(const ConnectionSettings& source);
    void close();
    [[nodiscard]] bool isOpen() const;
    Dialect dialect() const { return m_dialect; }

    // Runs a statement that returns no rows, binding the values to its "?" markers in
    // order. False with the reason in lastError().
    [[nodiscard]] bool execute(const QString& sql, const QVariantList& values = {});
    // The rows the last execute() changed; -1 when the driver cannot tell.
    int rowsAffected() const { return m_rowsAffected; }
    // Runs a query and reads its whole result; a null recordset (with lastError()) when
    // the statement fails.
    Recordset query(const QString& sql, const QVariantList& values = {});

    // A transaction: the statements run after beginTransaction() take effect together at
    // commit() or not at all at rollback(). False with the reason in lastError(). Prefer the
    // scope object Transaction, which rolls back on every way out that did not commit.
    [[nodiscard]] bool beginTransaction();
    [[nodiscard]] bool commit();
    [[nodiscard]] bool rollback();

    // The last failure, as the driver reported it ("" when none).
    QString lastError() const { return m_lastError; }
    // The driver's own error number of the last failure, as text ("" when none or unknown).
    QString lastNativeError() const { return m_lastNativeError; }

    // Expression for the server's current local time, written into statement text.
    QString nowExpression() const;
    // Column type of an automatic row number that is the primary key.
    QString autoNumberPrimaryKey() const;
    // Column type for a date and time.
    QString dateTimeType() const;
    // An identifier for statement text: a plain name (letters, digits, "_") as it is, so
    // that every server matches it without regard to case; any other name quoted in the
    // server's way.
    QString identifier(const QString& name) const;

private:
    void setError(const QSqlError& error);

    struct Data;
    std::unique_ptr<Data> d;
    Dialect m_dialect = Dialect::Other;
    QString m_lastError;
    QString m_lastNativeError;
    int m_rowsAffected = -1;
};

// A transaction for as long as this object lives: begun at construction, rolled back at
// the end unless commit() succeeded.
class Transaction
{
public:
    explicit Transaction(Connection& connection) : m_connection(connection)
    {
        m_active = connection.beginTransaction();
    }
    ~Transaction()
    {
        // Nothing of an uncommitted transaction is stored, whether or not the rollback is
        // answered (a connection that cannot roll back is gone, and its transaction with it).
        if (m_active) static_cast<void>(m_connection.rollback());
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // The transaction was begun (false: the reason is in the connection's lastError()).
    [[nodiscard]] bool isActive() const { return m_active; }
    // Commits; false (the connection's lastError() says why) leaves the roll-back to the end.
    [[nodiscard]] bool commit()
    {
        if (!m_active || !m_connection.commit()) return false;
        m_active = false;
        return true;
    }

private:
    Connection& m_connection;
    bool m_active = false;
};

// An identifier for statement text in the dialect's quoting (Connection::identifier for a
// statement built before the connection is open): a plain name as it is, any other name in
// double quotes for PostgreSQL and unknown servers, in brackets for SQLite and SQL Server.
QString identifier(const QString& name, Dialect dialect);
// The name always quoted in the dialect's way, so that every server keeps its letters as
// they are (PostgreSQL folds a plain name to small letters): for the captions a result's
// columns are named by.
QString quotedIdentifier(const QString& name, Dialect dialect);

// A LIKE pattern that matches text literally: "%", "_" and the escape character "!" are
// escaped; use with " LIKE ? ESCAPE '!'".
QString likeLiteral(const QString& text);
} // namespace Db
