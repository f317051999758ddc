// velmora-relay-server: a stand-in for the library's SQL relay, for tests and demonstrations.
//
// It listens on 127.0.0.1 (or --listen ADDRESS) at --port (2063; 0 chooses a free port)
// and prints "listening on <port>" once it does. Each request is "<library>:<sql>" ended by
// a CR LF outside quoted text; the SQL (written for SQL Server or Oracle, --dialect) is
// rewritten for the library database and run there:
//   --sqlite FILE        a SQLite file, attached as the schema DOCSADM
//   --postgres "host=.. port=.. dbname=.. user=.. password=.."   (or --pg-host, --pg-port,
//                        --pg-dbname, --pg-user, --pg-password), schema docsadm
// The library tables are created when missing. A query is answered with
// "<rows>||<columns>||" and each value followed by "||"; any other statement with "OK";
// a failure with "ERROR <text>" (also written to stderr); every reply ends with
// "EOT__EOT". "SELECT %DATABASETYPE%" answers SQLSERVER or ORACLE, as the dialect.
//
// The relay has no authentication and no encryption: run it on a trusted network only.
//
// Test controls, one per line on standard input: "hang" (requests are read but not
// answered), "resume" (answer again; requests read while hanging stay unanswered),
// "cut" (the next reply is sent in part and the connection closed), "cut WORD" (the same
// for the next request whose statement begins with WORD: the statement runs, its reply is lost).

#include "RelaySql.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QHostAddress>
#include <QPointer>
#include <QSocketNotifier>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTime>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr qsizetype kMaxRequestBytes = 64 * 1024 * 1024;

void logLine(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    std::fflush(stderr);
}

QString valueText(const QVariant& v)
{
    if (v.isNull()) return QString();
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    default:
        return v.toString();
    }
}

class RelayServer : public QObject
{
public:
    RelayServer(QSqlDatabase db, RelaySql::Dialect dialect, RelaySql::Backend backend)
        : m_db(std::move(db)), m_dialect(dialect), m_backend(backend)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { readFrom(s); });
                connect(s, &QTcpSocket::disconnected, this, [this, s] {
                    m_pending.remove(s);
                    s->deleteLater();
                });
            }
        });
    }

    bool listen(const QHostAddress& address, quint16 port) { return m_server.listen(address, port); }
    quint16 port() const { return m_server.serverPort(); }
    QString errorString() const { return m_server.errorString(); }

    void control(const QByteArray& line)
    {
        const QByteArray c = line.trimmed();
        if (c == "hang")
            m_hang = true;
        else if (c == "resume")
            m_hang = false;
        else if (c == "cut")
            m_cutNext = true;
        else if (c.startsWith("cut ") && !c.mid(4).trimmed().isEmpty())
            m_cutFirstWord = QString::fromUtf8(c.mid(4).trimmed());
        else {
            if (!c.isEmpty()) logLine(QStringLiteral("unknown control: ") + QString::fromUtf8(c));
            return;
        }
        // Acknowledged, so that whoever gives controls knows they hold from now on.
        std::printf("control %s\n", c.constData());
        std::fflush(stdout);
    }

private:
    void readFrom(QTcpSocket* socket)
    {
        QByteArray& gathered = m_pending[socket];
        gathered += socket->readAll();
        for (;;) {
            const qsizetype end = RelaySql::RequestEnd(gathered);
            if (end < 0) break;
            const QString request = QString::fromUtf8(gathered.left(end - 2));
            gathered.remove(0, end);
            if (m_hang) continue;
            answer(socket, request);
            if (socket->state() != QAbstractSocket::ConnectedState) break;
        }
        if (gathered.size() > kMaxRequestBytes) {
            logLine(QStringLiteral("request longer than %1 bytes: connection closed").arg(kMaxRequestBytes));
            m_pending.remove(socket);
            socket->abort();
        }
        if (socket->state() != QAbstractSocket::ConnectedState) m_pending.remove(socket);
    }

    void answer(QTcpSocket* socket, const QString& request)
    {
        const QByteArray reply = (replyTo(request) + QStringLiteral("EOT__EOT")).toUtf8();
        const QString statement = request.mid(request.indexOf(u':') + 1).trimmed();
        const bool cutThis =
            !m_cutFirstWord.isEmpty() && statement.startsWith(m_cutFirstWord + u' ', Qt::CaseInsensitive);
        if (m_cutNext || cutThis) {
            m_cutNext = false;
            if (cutThis) m_cutFirstWord.clear();
            socket->write(reply.left(reply.size() / 2));
            socket->flush();
            socket->disconnectFromHost();
            return;
        }
        socket->write(reply);
    }

    QString error(const QString& text, const QString& sql)
    {
        logLine(QStringLiteral("ERROR ") + text + QStringLiteral(" [") + sql + u']');
        return QStringLiteral("ERROR ") +
               QString(text).replace(QLatin1String("EOT__EOT"), QLatin1String("EOT_EOT"));
    }

    QString replyTo(const QString& request)
    {
        const qsizetype colon = request.indexOf(u':');
        const QString sql = colon < 0 ? request : request.mid(colon + 1);
        const bool asQuery = RelaySql::AnswersAsQuery(request);
        if (sql.trimmed().compare(QLatin1String("SELECT %DATABASETYPE%"), Qt::CaseInsensitive) == 0)
            return m_dialect == RelaySql::Dialect::Oracle ? QStringLiteral("1||1||ORACLE||")
                                                          : QStringLiteral("1||1||SQLSERVER||");
        QString statement;
        QString why;
        if (!RelaySql::RewriteStatement(sql, m_dialect, m_backend, &statement, &why)) return error(why, sql);
        QSqlQuery query(m_db);
        if (!query.exec(statement)) return error(query.lastError().text(), statement);
        if (!query.isSelect()) return asQuery ? QStringLiteral("0||0||") : QStringLiteral("OK");
        const int columns = query.record().count();
        QString values;
        int rows = 0;
        while (query.next()) {
            ++rows;
            for (int c = 0; c < columns; ++c) {
                const QString v = valueText(query.value(c));
                const QString bad = RelaySql::UnsendableValue(v);
                if (!bad.isEmpty())
                    return error(QStringLiteral("the result cannot be sent: %1 (row %2, column %3)")
                                     .arg(bad)
                                     .arg(rows)
                                     .arg(c + 1),
                                 sql);
                values += v;
                values += QLatin1String("||");
            }
        }
        return QString::number(rows) + QStringLiteral("||") + QString::number(columns) +
               QStringLiteral("||") + values;
    }

    QTcpServer m_server;
    QSqlDatabase m_db;
    RelaySql::Dialect m_dialect;
    RelaySql::Backend m_backend;
    QHash<QTcpSocket*, QByteArray> m_pending;
    bool m_hang = false;
    bool m_cutNext = false;
    QString m_cutFirstWord;
};

// "key=value key=value" (values without blanks) as a map.
QHash<QString, QString> connInfo(const QString& text)
{
    QHash<QString, QString> out;
    for (const QString& part : text.split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(u'=');
        if (eq > 0) out.insert(part.left(eq).toLower(), part.mid(eq + 1));
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-relay-server"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Stand-in SQL relay for the document-management library"));
    parser.addHelpOption();
    const QCommandLineOption listenOpt(QStringLiteral("listen"),
                                       QStringLiteral("Address to listen on (127.0.0.1)."),
                                       QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("Port (2063; 0: a free one)."),
                                     QStringLiteral("port"), QStringLiteral("2063"));
    const QCommandLineOption dialectOpt(QStringLiteral("dialect"), QStringLiteral("sqlserver or oracle."),
                                        QStringLiteral("dialect"), QStringLiteral("sqlserver"));
    const QCommandLineOption sqliteOpt(QStringLiteral("sqlite"),
                                       QStringLiteral("SQLite file of the library."), QStringLiteral("file"));
    const QCommandLineOption pgOpt(QStringLiteral("postgres"),
                                   QStringLiteral("PostgreSQL connection (key=value ...)."),
                                   QStringLiteral("conninfo"));
    const QCommandLineOption pgHost(QStringLiteral("pg-host"), QStringLiteral("PostgreSQL host."),
                                    QStringLiteral("host"));
    const QCommandLineOption pgPort(QStringLiteral("pg-port"), QStringLiteral("PostgreSQL port."),
                                    QStringLiteral("port"));
    const QCommandLineOption pgDb(QStringLiteral("pg-dbname"), QStringLiteral("PostgreSQL database."),
                                  QStringLiteral("name"));
    const QCommandLineOption pgUser(QStringLiteral("pg-user"), QStringLiteral("PostgreSQL user."),
                                    QStringLiteral("user"));
    const QCommandLineOption pgPassword(QStringLiteral("pg-password"), QStringLiteral("PostgreSQL password."),
                                        QStringLiteral("password"));
    parser.addOptions(
        {listenOpt, portOpt, dialectOpt, sqliteOpt, pgOpt, pgHost, pgPort, pgDb, pgUser, pgPassword});
    parser.process(app);

    const QString dialectName = parser.value(dialectOpt).toLower();
    if (dialectName != QLatin1String("sqlserver") && dialectName != QLatin1String("oracle")) {
        logLine(QStringLiteral("--dialect must be sqlserver or oracle"));
        return 2;
    }
    const RelaySql::Dialect dialect =
        dialectName == QLatin1String("oracle") ? RelaySql::Dialect::Oracle : RelaySql::Dialect::SqlServer;
    const bool postgres = parser.isSet(pgOpt) || parser.isSet(pgHost) || parser.isSet(pgDb);
    if (postgres == parser.isSet(sqliteOpt)) {
        logLine(QStringLiteral("give either --sqlite FILE or the PostgreSQL connection"));
        return 2;
    }
    const RelaySql::Backend backend = postgres ? RelaySql::Backend::Postgres : RelaySql::Backend::Sqlite;

    const QHostAddress address(parser.value(listenOpt));
    if (address.isNull()) {
        logLine(QStringLiteral("not an address: ") + parser.value(listenOpt));
        return 2;
    }
    bool portOk = false;
    const uint port = parser.value(portOpt).toUInt(&portOk);
    if (!portOk || port > 65535) {
        logLine(QStringLiteral("not a port: ") + parser.value(portOpt));
        return 2;
    }

    QSqlDatabase db;
    if (postgres) {
        QHash<QString, QString> info = connInfo(parser.value(pgOpt));
        auto take = [&](const QCommandLineOption& o, const char* key) {
            if (parser.isSet(o)) info.insert(QLatin1String(key), parser.value(o));
        };
        take(pgHost, "host");
        take(pgPort, "port");
        take(pgDb, "dbname");
        take(pgUser, "user");
        take(pgPassword, "password");
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"));
        db.setHostName(info.value(QStringLiteral("host"), QStringLiteral("127.0.0.1")));
        db.setPort(info.value(QStringLiteral("port"), QStringLiteral("5432")).toInt());
        db.setDatabaseName(info.value(QStringLiteral("dbname")));
        db.setUserName(info.value(QStringLiteral("user")));
        db.setPassword(info.value(QStringLiteral("password")));
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(QStringLiteral(":memory:"));
    }
    if (!db.open()) {
        logLine(QStringLiteral("cannot open the library database: ") + db.lastError().text());
        return 1;
    }
    if (!postgres) {
        QSqlQuery attach(db);
        attach.prepare(QStringLiteral("ATTACH DATABASE ? AS DOCSADM"));
        attach.addBindValue(parser.value(sqliteOpt));
        if (!attach.exec()) {
            logLine(QStringLiteral("cannot attach the library file: ") + attach.lastError().text());
            return 1;
        }
    }
    for (const QString& statement : RelaySql::SchemaStatements(dialect, backend)) {
        QSqlQuery q(db);
        if (!q.exec(statement)) {
            logLine(QStringLiteral("cannot create the library tables: ") + q.lastError().text() +
                    QStringLiteral(" [") + statement + u']');
            return 1;
        }
    }

    // A library made before batch locks named their workstation gets the column.
    if (QSqlQuery probe(db); !probe.exec(QStringLiteral("SELECT INUSEAT FROM DOCSADM.SI_BATCH WHERE 1=0"))) {
        QSqlQuery add(db);
        if (!add.exec(QStringLiteral("ALTER TABLE DOCSADM.SI_BATCH ADD COLUMN INUSEAT VARCHAR(64)"))) {
            logLine(QStringLiteral("cannot add the batch table's INUSEAT column: ") + add.lastError().text());
            return 1;
        }
    }

    // One name is one row: a unique key on the batch name, as a site adds it (README). A
    // library whose names are doubled already keeps working without it, and says so.
    if (QSqlQuery key(db); !key.exec(RelaySql::BatchNameKeyStatement(backend)))
        logLine(
            QStringLiteral("the batch table has no unique key on NAME (doubled names? see the README): ") +
            key.lastError().text());

    RelayServer server(db, dialect, backend);
    if (!server.listen(address, static_cast<quint16>(port))) {
        logLine(QStringLiteral("cannot listen: ") + server.errorString());
        return 1;
    }
    std::printf("listening on %u\n", unsigned(server.port()));
    std::fflush(stdout);

    QSocketNotifier controls(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray controlBuffer;
    QObject::connect(&controls, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            controls.setEnabled(false); // standard input ended: no more controls
            return;
        }
        controlBuffer.append(buffer, n);
        qsizetype nl;
        while ((nl = controlBuffer.indexOf('\n')) >= 0) {
            server.control(controlBuffer.left(nl));
            controlBuffer.remove(0, nl + 1);
        }
    });
    return app.exec();
}
