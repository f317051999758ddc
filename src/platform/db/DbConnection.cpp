/*
 * Runs SQL through Qt's database layer, on a SQLite file with QSQLITE or on a data source with
 * QODBC, and supplies the pieces of SQL that differ between servers. Opening registers a Qt
 * connection under a fresh name, and later calls look the handle up again by that name, so an
 * empty name stands for closed. Opening, statements and transaction calls clear the stored error
 * texts first, so a failure must be read before the next of them. The dialect found on opening
 * steers the text for times, keys and quoting.
 */
#include "platform/db/DbConnection.h"

#include <QAtomicInt>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace Db {
namespace {
QString newConnectionName()
{
    // Atomic, so that connections opened from several threads still get different names.
    static QAtomicInt counter;
    return QStringLiteral("velmora-db-%1").arg(counter.fetchAndAddRelaxed(1));
}

// Whether a value must go into an ODBC connection string in braces: it would otherwise end
// the attribute or be misread.
[[nodiscard]] bool needsBraces(const QString& value)
{
    return value.contains(QLatin1Char(';')) || value.startsWith(QLatin1Char('{')) || value.trimmed() != value;
}

QString braced(const QString& value)
{
    QString quoted = value;
    // Inside braces a closing brace is written twice: "p}w;1" becomes "{p}}w;1}".
    quoted.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + quoted + QLatin1Char('}');
}

// What to give QODBC as the database name for an ODBC data source. QODBC puts "FILEDSN="
// before a text that mentions ".dsn", and "DSN=" before one that names no driver or server,
// even when the text starts so already; so a text that does is given without that start.
// A bare data source name stays bare. QODBC also appends the user and password unquoted:
// those that need braces go into the text here (drivers do not all read braces, so only
// those), and *inUser / *inPassword say so.
QString odbcDatabaseName(const ConnectionSettings& source, bool* inUser, bool* inPassword)
{
    QString text = source.connectionString.trimmed();
    *inUser = needsBraces(source.user);
    *inPassword = needsBraces(source.password);
    if (*inUser || *inPassword) {
        // "Sales" with the password "a;b" becomes "DSN=Sales;PWD={a;b};" here, and the last return
        // drops the "DSN=" again for QODBC to add.
        if (!text.contains(QLatin1Char('='))) text = QStringLiteral("DSN=") + text; // a data source name
        if (!text.endsWith(QLatin1Char(';'))) text += QLatin1Char(';');
        if (*inUser) text += QStringLiteral("UID=%1;").arg(braced(source.user));
        if (*inPassword) text += QStringLiteral("PWD=%1;").arg(braced(source.password));
    }
    const auto without = [&](const QString& start) {
        return text.startsWith(start, Qt::CaseInsensitive) ? text.mid(start.size()) : text;
    };
    if (text.contains(QLatin1String(".dsn"), Qt::CaseInsensitive)) return without(QStringLiteral("FILEDSN="));
    if (text.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("SERVER="), Qt::CaseInsensitive))
        return text;
    return without(QStringLiteral("DSN="));
}

QString errorText(const QSqlError& error)
{
    // A driver may give no text; the substitute keeps lastError() from being empty after a
    // failure.
    QString text = error.text().trimmed();
    if (text.isEmpty()) text = QStringLiteral("unknown database error");
    return text;
}

// The server names itself in answer to one of these; the first that answers wins.
Dialect probeDialect(const QSqlDatabase& db)
{
    const struct
    {
        const char* sql;
        const char* marker;
        Dialect dialect;
    } probes[] = {{"SELECT version()", "postgresql", Dialect::PostgreSQL},
                  {"SELECT sqlite_version()", "", Dialect::SQLite},
                  {"SELECT @@VERSION", "sql server", Dialect::SqlServer}};
    for (const auto& probe : probes) {
        // A server that does not know the function fails the statement, which only leads to the
        // next probe; the connection's stored error stays untouched.
        QSqlQuery q(db);
        if (!q.exec(QString::fromLatin1(probe.sql)) || !q.next()) continue;
        if (q.value(0).toString().toLower().contains(QLatin1String(probe.marker))) return probe.dialect;
    }
    return Dialect::Other;
}
} // namespace

struct Connection::Data
{
    // Empty while closed, otherwise the key under which Qt holds the connection.
    QString name;
    bool odbc = false;
};

Connection::Connection() : d(std::make_unique<Data>()) {}

Connection::~Connection()
{
    close();
}

bool Connection::open(const ConnectionSettings& source)
{
    // An open connection must go before its name is overwritten, or nothing here could remove it
    // from Qt's list.
    close();
    m_lastError.clear();
    m_lastNativeError.clear();
    d->name = newConnectionName();
    d->odbc = source.odbc;
    // Every handle on the connection must be gone before close() removes it.
    const bool opened = [&] {
        QSqlDatabase db = QSqlDatabase::addDatabase(
            source.odbc ? QStringLiteral("QODBC") : QStringLiteral("QSQLITE"), d->name);
        if (!db.isValid()) {
            m_lastError = QStringLiteral("The %1 database driver is not installed")
                              .arg(source.odbc ? QStringLiteral("ODBC") : QStringLiteral("SQLite"));
            return false;
        }
        bool userInName = false;
        bool passwordInName = false;
        db.setDatabaseName(source.odbc ? odbcDatabaseName(source, &userInName, &passwordInName)
                                       : source.database);
        // Credentials already in the connection text are not set again, since QODBC would append
        // them a second time, unquoted.
        if (!source.user.isEmpty() && !userInName) db.setUserName(source.user);
        if (!source.password.isEmpty() && !passwordInName) db.setPassword(source.password);
        if (!db.open()) {
            setError(db.lastError());
            return false;
        }
        m_dialect = source.odbc ? probeDialect(db) : Dialect::SQLite;
        return true;
    }();
    // addDatabase() registers the name even when the driver is missing, so a failure has to remove
    // it too. close() leaves the error texts alone, so the reason survives.
    if (!opened) close();
    return opened;
}

void Connection::setError(const QSqlError& error)
{
    m_lastError = errorText(error);
    m_lastNativeError = error.nativeErrorCode();
}

void Connection::close()
{
    if (d->name.isEmpty()) return;
    {
        // The inner block ends this handle before removeDatabase(), which must not run while a
        // handle is in use. The false keeps Qt from opening the connection just to look it up.
        QSqlDatabase db = QSqlDatabase::database(d->name, false);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(d->name);
    d->name.clear();
    m_dialect = Dialect::Other;
}

bool Connection::isOpen() const
{
    return !d->name.isEmpty() && QSqlDatabase::database(d->name, false).isOpen();
}

bool Connection::execute(const QString& sql, const QVariantList& values)
{
    m_lastError.clear();
    m_lastNativeError.clear();
    // Reset before the checks, so that a failed statement does not show the count of an earlier
    // one.
    m_rowsAffected = -1;
    if (!isOpen()) {
        m_lastError = QStringLiteral("The database is not open");
        return false;
    }
    QSqlQuery q(QSqlDatabase::database(d->name, false));
    if (!q.prepare(sql)) {
        setError(q.lastError());
        return false;
    }
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        setError(q.lastError());
        return false;
    }
    m_rowsAffected = q.numRowsAffected();
    return true;
}

bool Connection::beginTransaction()
{
    m_lastError.clear();
    m_lastNativeError.clear();
    if (!isOpen()) {
        m_lastError = QStringLiteral("The database is not open");
        return false;
    }
    QSqlDatabase db = QSqlDatabase::database(d->name, false);
    if (!db.driver()->hasFeature(QSqlDriver::Transactions)) {
        m_lastError = QStringLiteral("The database driver does not offer transactions");
        return false;
    }
    if (db.transaction()) return true;
    setError(db.lastError());
    return false;
}

bool Connection::commit()
{
    m_lastError.clear();
    m_lastNativeError.clear();
    // With an unknown name this is an invalid handle, whose isOpen() is false, so a closed
    // connection needs no check beforehand.
    QSqlDatabase db = QSqlDatabase::database(d->name, false);
    if (db.isOpen() && db.commit()) return true;
    if (db.isOpen())
        setError(db.lastError());
    else
        m_lastError = QStringLiteral("The database is not open");
    return false;
}

bool Connection::rollback()
{
    // This also wipes the reason of the statement that led to the rollback. Read lastError()
    // before calling this, and before a Transaction that was not committed goes out of scope.
    m_lastError.clear();
    m_lastNativeError.clear();
    QSqlDatabase db = QSqlDatabase::database(d->name, false);
    if (db.isOpen() && db.rollback()) return true;
    if (db.isOpen())
        setError(db.lastError());
    else
        m_lastError = QStringLiteral("The database is not open");
    return false;
}

Recordset Connection::query(const QString& sql, const QVariantList& values)
{
    m_lastError.clear();
    m_lastNativeError.clear();
    if (!isOpen()) {
        m_lastError = QStringLiteral("The database is not open");
        return Recordset();
    }
    QSqlQuery q(QSqlDatabase::database(d->name, false));
    // Rows are read once, front to back, so they need not be cached; this has to be set before the
    // query runs.
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        setError(q.lastError());
        return Recordset();
    }
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        setError(q.lastError());
        return Recordset();
    }
    // Taken before the first fetch, so a query that finds no rows still returns its columns, in a
    // recordset that is not null.
    const QSqlRecord record = q.record();
    QStringList names;
    QList<QMetaType> types;
    for (int i = 0; i < record.count(); ++i) {
        names << record.fieldName(i);
        types << record.field(i).metaType();
    }
    Recordset result(names, types);
    while (q.next()) {
        QVariantList row;
        row.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            row << q.value(i);
        result.appendRow(row);
    }
    // next() returns false both at the end and on a failed fetch; only the error tells them apart.
    // A half-read result is dropped, not returned as if it were complete.
    if (q.lastError().isValid()) {
        setError(q.lastError());
        return Recordset();
    }
    return result;
}

QString Connection::nowExpression() const
{
    switch (m_dialect) {
    case Dialect::SQLite:
        // SQLite keeps times as text: write the text a bound QDateTime becomes, so that times
        // compare and sort as times ("2024-05-01T10:20:30.000" from QSQLITE, the same with a
        // space from the ODBC driver).
        return d->odbc ? QStringLiteral("strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime')")
                       : QStringLiteral("strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime')");
    case Dialect::PostgreSQL:
        return QStringLiteral("LOCALTIMESTAMP");
    case Dialect::SqlServer:
        return QStringLiteral("getdate()");
    case Dialect::Other:
        break;
    }
    return QStringLiteral("CURRENT_TIMESTAMP");
}

QString Connection::autoNumberPrimaryKey() const
{
    switch (m_dialect) {
    case Dialect::SQLite:
        // AUTOINCREMENT keeps SQLite from giving a deleted row's number to a new row.
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case Dialect::PostgreSQL:
        return QStringLiteral("SERIAL PRIMARY KEY");
    case Dialect::SqlServer:
        return QStringLiteral("INT IDENTITY(1,1) PRIMARY KEY");
    case Dialect::Other:
        break;
    }
    return QStringLiteral("COUNTER CONSTRAINT PrimaryKey PRIMARY KEY");
}

QString Connection::dateTimeType() const
{
    // In SQL Server TIMESTAMP is a row version and not a time.
    return m_dialect == Dialect::SqlServer ? QStringLiteral("DATETIME") : QStringLiteral("TIMESTAMP");
}

QString Connection::identifier(const QString& name) const
{
    // While closed the dialect is Other, so a name that needs quoting gets double quotes.
    return Db::identifier(name, m_dialect);
}

QString identifier(const QString& name, Dialect dialect)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (plain.match(name).hasMatch()) return name;
    QString inner = name;
    // Brackets around the name come off first, so that it is not quoted twice: "[Order No]"
    // reaches PostgreSQL as Order No in double quotes.
    if (inner.startsWith(QLatin1Char('[')) && inner.endsWith(QLatin1Char(']')))
        inner = inner.mid(1, inner.size() - 2);
    return quotedIdentifier(inner, dialect);
}

QString quotedIdentifier(const QString& name, Dialect dialect)
{
    // The closing quote character is doubled inside the name, so that it does not end it early:
    // a"b becomes "a""b", and a]b becomes [a]]b] for SQL Server.
    if (dialect == Dialect::PostgreSQL || dialect == Dialect::Other)
        return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
               QLatin1Char('"');
    return QLatin1Char('[') + QString(name).replace(QLatin1Char(']'), QStringLiteral("]]")) +
           QLatin1Char(']');
}

QString likeLiteral(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // The escape character is escaped as well, or it would act on the character after it:
        // "5%!" becomes "5!%!!".
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('!')) out += QLatin1Char('!');
        out += c;
    }
    return out;
}
} // namespace Db
