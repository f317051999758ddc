// The upload run into a database: 10,000 index rows (a document path, a client name with
// quotes and non-ASCII letters, a date, an amount) uploaded by Upload_Code::lxStoreData, the
// routine the Upload Admin window's run calls, on an ODBC upload type whose statement inserts
// the four columns (<<IF1>>..<<IF4>>); reported in rows per second. The peer in the same
// run: the `psql` command running the same INSERT statements (the values as literals, quotes
// doubled), one transaction per row (BEGIN; INSERT; COMMIT;), from one script.
//
// The writer opens a connection for every row. How much of the time that is shows in two
// variants on the same rows: the connections alone (one opened and closed per row), and
// the same inserts with bound values through one connection kept open. The run's own work
// without a database (journal, log, the index file shortened row by row) shows in a run
// whose upload type has no statement.
//
// The PostgreSQL server is the program's own (BenchPostgres.h): made with initdb under the
// temporary folder and started on 127.0.0.1, so bench/run needs nothing more than the
// packages scripts/install-deps installs (postgresql, odbc-postgresql); it is stopped when
// the program ends. Without PostgreSQL those cases are skipped with the reason.
//
// A smaller case on the SQLite ODBC driver (libsqliteodbc) against the `sqlite3` shell:
// 1,000 rows into a SQLite file, each its own transaction on both sides.
//
//   VELMORA_BENCH_UPLOAD_ROWS         rows for PostgreSQL (10000)
//   VELMORA_BENCH_UPLOAD_SQLITE_ROWS  rows for SQLite (1000)

#include "BenchMain.h"
#include "BenchMustWork.h"
#include "BenchPostgres.h"

#include "connectors/common/UploadGlobals.h"
#include "foundation/MsgBox.h"
#include "foundation/Scrambler.h"
#include "foundation/SettingsStore_Class.h"
#include "platform/db/DbConnection.h"
#include "platform/ini/ProfileFile.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"
#include "upload/UploadRun.h"
#include "support/NoWindowRunHost.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

int envRows(const char* name, int fallback)
{
    const int value = qEnvironmentVariableIntValue(name);
    return value > 0 ? value : fallback;
}
int pgRows()
{
    return envRows("VELMORA_BENCH_UPLOAD_ROWS", 10000);
}
int sqliteRows()
{
    return envRows("VELMORA_BENCH_UPLOAD_SQLITE_ROWS", 1000);
}

void skip(benchmark::State& state, const QString& why)
{
    state.SkipWithError(why.toUtf8().constData());
}

// The four values of index row i, as an operator's index file holds them.
struct IndexRow
{
    QString path, name, date, amount;
};

IndexRow indexRow(int i)
{
    static const QStringList names{
        QStringLiteral("O'Brien, Siobhán"),      QStringLiteral("Müller & Söhne GmbH"),
        QStringLiteral("Åsa \"Lotta\" Ekström"), QStringLiteral("D'Arcy-Smith, Zoë"),
        QStringLiteral("Łukasz Wróbel"),         QStringLiteral("Renée L'Heureux"),
        QStringLiteral("Smith & Jones Ltd"),     QStringLiteral("株式会社 山田商事"),
    };
    IndexRow row;
    row.path = QStringLiteral("/srv/scans/2026-12/batch_%1/doc_%2.tif")
                   .arg(i / 100, 4, 10, QLatin1Char('0'))
                   .arg(i, 6, 10, QLatin1Char('0'));
    row.name = names[i % names.size()] + QStringLiteral(" #%1").arg(i % 97);
    row.date = QStringLiteral("2026-%1-%2")
                   .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                   .arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
    row.amount = QStringLiteral("%1.%2").arg(i * 37 % 100000).arg(i % 100, 2, 10, QLatin1Char('0'));
    return row;
}

// A value of a comma-delimited index file: double-quoted (quotes doubled) when it must be.
QString csvValue(const QString& text)
{
    if (!text.contains(u',') && !text.contains(u'"')) return text;
    return u'"' + QString(text).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}
QString sqlText(const QString& text)
{
    return u'\'' + QString(text).replace(QStringLiteral("'"), QStringLiteral("''")) + u'\'';
}

const QString kTable = QStringLiteral("upload_rows");
const QString kStatement = QStringLiteral("INSERT INTO upload_rows (doc_path, client_name, doc_date, amount) "
                                          "VALUES ('<<IF1>>', '<<IF2>>', '<<IF3>>', <<IF4>>)");
const QString kBoundInsert =
    QStringLiteral("INSERT INTO upload_rows (doc_path, client_name, doc_date, amount) VALUES (?, ?, ?, ?)");

// The peer's script: the same inserts with the values as literals, one transaction each.
QByteArray literalScript(int rows)
{
    QByteArray script;
    for (int i = 0; i < rows; ++i) {
        const IndexRow r = indexRow(i);
        script += "BEGIN;\nINSERT INTO upload_rows (doc_path, client_name, doc_date, amount) VALUES (" +
                  sqlText(r.path).toUtf8() + ", " + sqlText(r.name).toUtf8() + ", " +
                  sqlText(r.date).toUtf8() + ", " + r.amount.toUtf8() + ");\nCOMMIT;\n";
    }
    return script;
}


// A workstation whose current upload type "Db" sends comma-delimited rows through ODBC with
// the given connection string, user, password and statement; the index file lies in its
// folder "in".
struct Workstation
{
    QTemporaryDir dir;
    std::unique_ptr<VelmoraSettings_Class> root;

    Workstation(const QString& dsn, const QString& user, const QString& password, const QString& statement)
    {
        MsgBoxTesting::setMsgBoxHook([](const MsgBoxRequest&) { return MsgBoxResult::OK; });
        ProfileFile::DropCache();
        QDir().mkpath(dir.filePath(QStringLiteral("in")));
        QFile cfg(dir.filePath(QStringLiteral("Velmora.cfg")));
        cfg.open(QIODevice::WriteOnly);
        cfg.write("[Settings]\r\nAppDataPath=\"" + dir.filePath(QStringLiteral("data")).toUtf8() +
                  "\"\r\nSettingNames=\"Scan\"\r\nLastSettingName=\"Scan\"\r\n\r\n[Settings_Scan]\r\n"
                  "\r\n[Upload]\r\nUploadNames=\"Db\"\r\nLastUploadName=\"Db\"\r\n\r\n[Upload_Db]\r\n"
                  "EDRMSTab=\"ODBC\"\r\nFieldDelimiter=\",\"\r\nHaltOnError=False\r\nSingleLogFile=False\r\n"
                  "InputFieldNumber0=1\r\nInputFieldNumber1=2\r\nInputFieldNumber2=3\r\n"
                  "InputFieldNumber3=4\r\nODBCDSN=\"" +
                  dsn.toUtf8() + "\"\r\nODBCUserid=\"" + user.toUtf8() + "\"\r\nODBCPassword=\"" +
                  EncryptString(password).toUtf8() + "\"\r\nODBCSQLStatement=\"" + statement.toUtf8() +
                  "\"\r\n");
        cfg.close();
        root = std::make_unique<VelmoraSettings_Class>();
        root->MainStore().setFileName(cfg.fileName());
        MustWork(root->Load(), "root->Load()");
        InstallSettings(root.get());
    }
    ~Workstation()
    {
        InstallSettings(nullptr);
        root.reset();
        ProfileFile::DropCache();
        UploadState() = UploadGlobals();
        MsgBoxTesting::setMsgBoxHook(nullptr);
    }

    // Writes the index file of the first `rows` rows (UTF-8, CR LF) and makes it the run's.
    QString writeIndexFile(int rows)
    {
        QByteArray bytes;
        for (int i = 0; i < rows; ++i) {
            const IndexRow r = indexRow(i);
            bytes += QStringList{csvValue(r.path), csvValue(r.name), csvValue(r.date), csvValue(r.amount)}
                         .join(u',')
                         .toUtf8() +
                     "\r\n";
        }
        const QString path = dir.filePath(QStringLiteral("in/batch.csv"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        f.close();
        UploadState().UploadInputFile = path;
        return path;
    }

    // Runs the upload over the index file; seconds taken, or -1 when a row failed (the
    // reason in *error).
    double upload(int rows, QString* error)
    {
        const QString index = writeIndexFile(rows);
        NoWindowRunHost host; // the window's part: destination ODBC, no halt, no delay
        host.destination = QStringLiteral("ODBC");
        QElapsedTimer clock;
        clock.start();
        const bool ok = Upload_Code::lxStoreData(host);
        const double seconds = clock.nsecsElapsed() / 1e9;
        if (ok && !QFile::exists(index)) return seconds;
        QFile failed(dir.filePath(QStringLiteral("in/batch.log")));
        failed.open(QIODevice::ReadOnly);
        *error = QStringLiteral("the run failed: ") + QString::fromUtf8(failed.readAll().right(600));
        return -1;
    }
};

// Runs a command-line program over a script on its input; seconds taken, or -1 (its output
// in *error).
double timeProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                   const QByteArray& script, QString* error)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    p.start(program, args);
    if (!p.waitForStarted(60000)) {
        *error = program + QStringLiteral(" did not start");
        return -1;
    }
    p.write(script);
    p.closeWriteChannel();
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = program + QStringLiteral(" failed: ") + QString::fromUtf8(p.readAll().left(600));
        return -1;
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    const QByteArray out = p.readAll();
    if (!out.trimmed().isEmpty()) {
        *error = program + QStringLiteral(" said: ") + QString::fromUtf8(out.left(600));
        return -1;
    }
    return seconds;
}

// ---- PostgreSQL --------------------------------------------------------------------------

double g_oursPg = 0; // rows per second
double g_oursPgSeconds = 0;

// A fresh table; false with the reason in *error.
bool freshPgTable(const BenchPostgres& pg, QString* error)
{
    return pg.runPsql({QStringLiteral("-c"), QStringLiteral("DROP TABLE IF EXISTS upload_rows"),
                       QStringLiteral("-c"),
                       QStringLiteral("CREATE TABLE upload_rows (doc_path VARCHAR(260), client_name "
                                      "VARCHAR(100), doc_date DATE, amount NUMERIC(12,2))")},
                      error);
}

// The rows the table holds, and whether row 2's name (quotes, non-ASCII) arrived whole.
bool pgTableHolds(const BenchPostgres& pg, int rows, QString* error)
{
    QString out;
    if (!pg.runPsql({QStringLiteral("-At"), QStringLiteral("-c"),
                     QStringLiteral("SELECT count(*) FROM upload_rows"), QStringLiteral("-c"),
                     QStringLiteral("SELECT client_name FROM upload_rows WHERE doc_path = ") +
                         sqlText(indexRow(2).path)},
                    &out)) {
        *error = out;
        return false;
    }
    const QString expected = QString::number(rows) + u'\n' + indexRow(2).name;
    if (out.trimmed() == expected) return true;
    *error = QStringLiteral("the table holds \"%1\", not \"%2\"").arg(out.trimmed(), expected);
    return false;
}

BenchPostgres* serverOrSkip(benchmark::State& state)
{
    BenchPostgres* pg = BenchPostgres::instance();
    if (!pg) skip(state, BenchPostgres::why());
    return pg;
}

void BM_Upload_PostgreSQL(benchmark::State& state)
{
    BenchPostgres* pg = serverOrSkip(state);
    if (!pg) return;
    const int rows = pgRows();
    for (auto _ : state) {
        QString error;
        if (!freshPgTable(*pg, &error)) return skip(state, error);
        Workstation ws(pg->odbcConnectionString(), pg->user(), pg->password(), kStatement);
        const double seconds = ws.upload(rows, &error);
        if (seconds < 0 || !pgTableHolds(*pg, rows, &error)) return skip(state, error);
        g_oursPgSeconds = seconds;
        g_oursPg = rows / seconds;
        state.counters["rows"] = rows;
        state.counters["rows_per_s"] = g_oursPg;
    }
}
BENCHMARK(BM_Upload_PostgreSQL)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_Psql_PostgreSQL(benchmark::State& state)
{
    BenchPostgres* pg = serverOrSkip(state);
    if (!pg) return;
    const int rows = pgRows();
    const QByteArray script = literalScript(rows);
    for (auto _ : state) {
        QString error;
        if (!freshPgTable(*pg, &error)) return skip(state, error);
        const double seconds =
            timeProgram(pg->psql(), pg->psqlArguments(), pg->psqlEnvironment(), script, &error);
        if (seconds < 0 || !pgTableHolds(*pg, rows, &error)) return skip(state, error);
        state.counters["rows"] = rows;
        state.counters["rows_per_s"] = rows / seconds;
        if (g_oursPg > 0) state.counters["ours_to_psql"] = g_oursPg / (rows / seconds);
    }
}
BENCHMARK(BM_Psql_PostgreSQL)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The connections the writer makes: one opened and closed per row, nothing run on it (up
// to 2,000 of them; the rate is what counts). share_of_ours: their part of a row's time in
// the upload run above.
void BM_ConnectionPerRow_PostgreSQL(benchmark::State& state)
{
    BenchPostgres* pg = serverOrSkip(state);
    if (!pg) return;
    const int connections = std::min(pgRows(), 2000);
    const Db::ConnectionSettings settings = pg->connectionSettings();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < connections; ++i) {
            Db::Connection db;
            if (!db.open(settings)) return skip(state, db.lastError());
            db.close();
        }
        const double secondsEach = clock.nsecsElapsed() / 1e9 / connections;
        state.counters["connections"] = connections;
        state.counters["ms_per_row"] = secondsEach * 1000;
        if (g_oursPgSeconds > 0) state.counters["share_of_ours"] = secondsEach / (g_oursPgSeconds / pgRows());
    }
}
BENCHMARK(BM_ConnectionPerRow_PostgreSQL)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The writer's inserts (bound values, a transaction per row) through one connection.
void BM_OneConnection_PostgreSQL(benchmark::State& state)
{
    BenchPostgres* pg = serverOrSkip(state);
    if (!pg) return;
    const int rows = pgRows();
    for (auto _ : state) {
        QString error;
        if (!freshPgTable(*pg, &error)) return skip(state, error);
        QElapsedTimer clock;
        clock.start();
        {
            Db::Connection db;
            if (!db.open(pg->connectionSettings())) return skip(state, db.lastError());
            for (int i = 0; i < rows; ++i) {
                const IndexRow r = indexRow(i);
                Db::Transaction transaction(db);
                if (!db.execute(kBoundInsert, {r.path, r.name, r.date, r.amount}) || !transaction.commit())
                    return skip(state, db.lastError());
            }
        }
        const double seconds = clock.nsecsElapsed() / 1e9;
        if (!pgTableHolds(*pg, rows, &error)) return skip(state, error);
        state.counters["rows"] = rows;
        state.counters["rows_per_s"] = rows / seconds;
    }
}
BENCHMARK(BM_OneConnection_PostgreSQL)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The run's own work: the same index file through an ODBC upload type with no statement.
// share_of_ours_pg: its part of the upload run's time above.
void BM_UploadNoStatement(benchmark::State& state)
{
    const int rows = pgRows();
    for (auto _ : state) {
        Workstation ws{QString(), QString(), QString(), QString()};
        QString error;
        const double seconds = ws.upload(rows, &error);
        if (seconds < 0) return skip(state, error);
        state.counters["rows"] = rows;
        state.counters["rows_per_s"] = rows / seconds;
        if (g_oursPgSeconds > 0) state.counters["share_of_ours_pg"] = seconds / g_oursPgSeconds;
    }
}
BENCHMARK(BM_UploadNoStatement)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// ---- SQLite ------------------------------------------------------------------------------

double g_oursSqlite = 0;

const QString kSqliteTable =
    QStringLiteral("CREATE TABLE upload_rows (doc_path VARCHAR(260), client_name VARCHAR(100), doc_date "
                   "DATE, amount NUMERIC(12,2))");

// A fresh SQLite file with the table, made through the built-in driver; its path, or "" with
// the reason in *error.
QString freshSqliteFile(const QTemporaryDir& dir, QString* error)
{
    const QString file = dir.filePath(QStringLiteral("upload.db"));
    QFile::remove(file);
    Db::Connection db;
    Db::ConnectionSettings s;
    s.database = file;
    if (!db.open(s) || !db.execute(kSqliteTable)) {
        *error = db.lastError();
        return QString();
    }
    return file;
}

bool sqliteFileHolds(const QString& file, int rows, QString* error)
{
    Db::Connection db;
    Db::ConnectionSettings s;
    s.database = file;
    const Db::Recordset r = db.open(s)
                                ? db.query(QStringLiteral("SELECT count(*), max(CASE WHEN doc_path = ? "
                                                          "THEN client_name END) FROM upload_rows"),
                                           {indexRow(2).path})
                                : Db::Recordset();
    if (!r.isNull() && r.rowCount() == 1 && r.row(0).at(0).toInt() == rows &&
        r.row(0).at(1).toString() == indexRow(2).name)
        return true;
    *error = QStringLiteral("the SQLite file does not hold the rows: ") + db.lastError();
    return false;
}

void BM_Upload_SQLite(benchmark::State& state)
{
    const int rows = sqliteRows();
    for (auto _ : state) {
        QTemporaryDir dir;
        QString error;
        const QString file = freshSqliteFile(dir, &error);
        if (file.isEmpty()) return skip(state, error);
        // odbcinst.ini names the driver that libsqliteodbc installs "SQLite3".
        Workstation ws(QStringLiteral("Driver={SQLite3};Database=") + file + u';', QString(), QString(),
                       kStatement);
        const double seconds = ws.upload(rows, &error);
        if (seconds < 0 || !sqliteFileHolds(file, rows, &error)) return skip(state, error);
        g_oursSqlite = rows / seconds;
        state.counters["rows"] = rows;
        state.counters["rows_per_s"] = g_oursSqlite;
    }
}
BENCHMARK(BM_Upload_SQLite)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_Sqlite3Shell(benchmark::State& state)
{
    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite3.isEmpty()) return state.SkipWithError("the sqlite3 shell is not installed (package sqlite3)");
    const int rows = sqliteRows();
    const QByteArray script = literalScript(rows);
    for (auto _ : state) {
        QTemporaryDir dir;
        QString error;
        const QString file = freshSqliteFile(dir, &error);
        if (file.isEmpty()) return skip(state, error);
        const double seconds = timeProgram(sqlite3, {QStringLiteral("-bail"), file},
                                           QProcessEnvironment::systemEnvironment(), script, &error);
        if (seconds < 0 || !sqliteFileHolds(file, rows, &error)) return skip(state, error);
        state.counters["rows"] = rows;
        state.counters["rows_per_s"] = rows / seconds;
        if (g_oursSqlite > 0) state.counters["ours_to_sqlite3"] = g_oursSqlite / (rows / seconds);
    }
}
BENCHMARK(BM_Sqlite3Shell)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
