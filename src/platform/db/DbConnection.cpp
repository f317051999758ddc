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
    static QAtomicInt counter;
    return QStringLiteral("velmora-db-%1").arg(counter.fetchAndAddRelaxed(1));
}

QString errorText(const QSqlError& error)
{
    QString text = error.text().trimmed();
    if (text.isEmpty()) text = QStringLiteral("unknown database error");
    return text;
}
} // namespace

struct Connection::Data
{
    QString name;
};

Connection::Connection() : d(std::make_unique<Data>()) {}

Connection::~Connection()
{
    close();
}

bool Connection::open(const ConnectionSpec& spec)
{
    close();
    m_lastError.clear();
    d->name = newConnectionName();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(
            spec.odbc ? QStringLiteral("QODBC") : QStringLiteral("QSQLITE"), d->name);
        if (!db.isValid()) {
            m_lastError = QStringLiteral("The %1 database driver is not installed")
                              .arg(spec.odbc ? QStringLiteral("ODBC") : QStringLiteral("SQLite"));
        } else {
            db.setDatabaseName(spec.odbc ? spec.connectionString : spec.database);
            if (!spec.user.isEmpty()) db.setUserName(spec.user);
            if (!spec.password.isEmpty()) db.setPassword(spec.password);
            if (!db.open()) m_lastError = errorText(db.lastError());
        }
    }
    if (!m_lastError.isEmpty()) {
        close();
        return false;
    }
    QSqlDatabase db = QSqlDatabase::database(d->name, false);
    if (!spec.odbc) {
        m_dialect = Dialect::SQLite;
    } else {
        // The server names itself in answer to one of these; the first that answers wins.
        m_dialect = Dialect::Other;
        const struct
        {
            const char* sql;
            const char* marker;
            Dialect dialect;
        } probes[] = {{"SELECT version()", "postgresql", Dialect::PostgreSQL},
                      {"SELECT sqlite_version()", "", Dialect::SQLite},
                      {"SELECT @@VERSION", "sql server", Dialect::SqlServer}};
        for (const auto& probe : probes) {
            QSqlQuery q(db);
            if (!q.exec(QString::fromLatin1(probe.sql)) || !q.next()) continue;
            if (q.value(0).toString().toLower().contains(QLatin1String(probe.marker))) {
                m_dialect = probe.dialect;
                break;
            }
        }
    }
    return true;
}

void Connection::close()
{
    if (d->name.isEmpty()) return;
    {
        QSqlDatabase db = QSqlDatabase::database(d->name, false);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(d->name);
    d->name.clear();
}

bool Connection::isOpen() const
{
    return !d->name.isEmpty() && QSqlDatabase::database(d->name, false).isOpen();
}

bool Connection::execute(const QString& sql, const QVariantList& values)
{
    m_lastError.clear();
    if (!isOpen()) {
        m_lastError = QStringLiteral("The database is not open");
        return false;
    }
    QSqlQuery q(QSqlDatabase::database(d->name, false));
    if (!q.prepare(sql)) {
        m_lastError = errorText(q.lastError());
        return false;
    }
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        m_lastError = errorText(q.lastError());
        return false;
    }
    return true;
}

Recordset Connection::query(const QString& sql, const QVariantList& values)
{
    m_lastError.clear();
    if (!isOpen()) {
        m_lastError = QStringLiteral("The database is not open");
        return Recordset();
    }
    QSqlQuery q(QSqlDatabase::database(d->name, false));
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        m_lastError = errorText(q.lastError());
        return Recordset();
    }
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        m_lastError = errorText(q.lastError());
        return Recordset();
    }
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
    if (q.lastError().isValid()) {
        m_lastError = errorText(q.lastError());
        return Recordset();
    }
    return result;
}

QString Connection::nowExpression() const
{
    switch (m_dialect) {
    case Dialect::SQLite:
        return QStringLiteral("datetime('now', 'localtime')");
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
    return m_dialect == Dialect::SqlServer ? QStringLiteral("DATETIME") : QStringLiteral("TIMESTAMP");
}

QString Connection::identifier(const QString& name) const
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (plain.match(name).hasMatch()) return name;
    QString inner = name;
    if (inner.startsWith(QLatin1Char('[')) && inner.endsWith(QLatin1Char(']')))
        inner = inner.mid(1, inner.size() - 2);
    if (m_dialect == Dialect::PostgreSQL || m_dialect == Dialect::Other)
        return QLatin1Char('"') + QString(inner).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
               QLatin1Char('"');
    return QLatin1Char('[') + QString(inner).replace(QLatin1Char(']'), QStringLiteral("]]")) +
           QLatin1Char(']');
}

QString likeLiteral(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('!')) out += QLatin1Char('!');
        out += c;
    }
    return out;
}
} // namespace Db
