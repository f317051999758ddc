// The work-audit database under a workstation's load: 100,000 completed-work rows written
// one by one through AuditEvent (each its own transaction on the writer's connection, as
// profiling writes them), then one query that counts the rows per job and operator. Run
// against the built-in SQLite file and, when a PostgreSQL server can be started here,
// against PostgreSQL through ODBC. Reported: rows per second and the query time.

#include "BenchMain.h"
#include "BenchMustWork.h"
#include "audit/Audit_Code_Database.h"
#include "audit/Audit_Code_Writers.h"
#include "foundation/SettingsStore_Class.h"
#include "platform/db/DbConnection.h"
#include "platform/ini/ProfileFile.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
int rowCount()
{
    const QByteArray env = qgetenv("VELMORA_BENCH_AUDIT_ROWS");
    return env.isEmpty() ? 100000 : env.toInt();
}

// A root settings object whose audit database is the given one.
struct Workstation
{
    QTemporaryDir dir;
    std::unique_ptr<VelmoraSettings_Class> root;
    explicit Workstation(const QByteArray& auditKeys)
    {
        ProfileFile::DropCache();
        QFile cfg(dir.filePath(QStringLiteral("Velmora.cfg")));
        cfg.open(QIODevice::WriteOnly);
        cfg.write("[Settings]\r\nAppDataPath=\"" + dir.path().toUtf8() + "\"\r\n" + auditKeys +
                  "SettingNames=\"Scan\"\r\nLastSettingName=\"Scan\"\r\n\r\n[Settings_Scan]"
                  "\r\nProfileFileType=\"PDF\"\r\n");
        cfg.close();
        root = std::make_unique<VelmoraSettings_Class>();
        root->MainStore().setFileName(cfg.fileName());
        MustWork(root->Load(), "root->Load()");
        InstallSettings(root.get());
    }
    ~Workstation()
    {
        Audit_Code::DropWriterConnection();
        InstallSettings(nullptr);
    }
};

void writeAndCount(benchmark::State& state, const QByteArray& auditKeys)
{
    Workstation ws(auditKeys);
    if (!Audit_Code::PrepareAuditDatabase()) {
        state.SkipWithError("the audit database could not be prepared");
        return;
    }
    const int rows = rowCount();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        Audit_Code::AuditEventData row;
        row.moduleType = QStringLiteral("QVX");
        row.fileDate = QStringLiteral("2026/12/13 10:00:00");
        row.numberOfPages = 2;
        row.outputFileSize = 40000;
        for (int i = 0; i < rows; ++i) {
            row.jobName = QStringLiteral("Job %1").arg(i % 20);
            row.operatorName = QStringLiteral("operator%1").arg(i % 7);
            row.workstation = QStringLiteral("WS%1").arg(i % 3);
            row.outputFileName = QStringLiteral("doc%1.pdf").arg(i);
            if (!Audit_Code::AuditEvent(row)) {
                state.SkipWithError("a row could not be written");
                return;
            }
        }
        const double writeSeconds = clock.nsecsElapsed() / 1e9;
        clock.restart();
        Db::Connection* connection =
            Audit_Code::WriterConnection(Audit_Code::CurrentAuditDatabase(), nullptr);
        const Db::Recordset counts = connection->query(QStringLiteral(
            "select Job_Type, Operator_Name, count(*) from Completed_Work group by Job_Type, Operator_Name"));
        const double querySeconds = clock.nsecsElapsed() / 1e9;
        state.counters["rows"] = rows;
        state.counters["rows_per_s"] = rows / writeSeconds;
        state.counters["query_ms"] = querySeconds * 1000;
        state.counters["groups"] = counts.rowCount();
    }
}

void BM_AuditSQLite(benchmark::State& state)
{
    writeAndCount(state, QByteArray());
}
BENCHMARK(BM_AuditSQLite)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// PostgreSQL through ODBC: VELMORA_BENCH_PG holds the connection string (with UID and PWD),
// for example "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=5432;Database=audit;UID=u;PWD=p;".
void BM_AuditPostgreSQL(benchmark::State& state)
{
    const QByteArray dsn = qgetenv("VELMORA_BENCH_PG");
    if (dsn.isEmpty()) {
        state.SkipWithError("VELMORA_BENCH_PG is not set");
        return;
    }
    writeAndCount(state, "Audit Use ODBC=True\r\nAudit ODBC DSN=\"" + dsn + "\"\r\n");
}
BENCHMARK(BM_AuditPostgreSQL)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
