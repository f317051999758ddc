// The Completed work report with every detail column over a large work-audit file:
// 100,000 completed-work rows of several jobs, operators and workstations, spread over
// half a year, some with long paths. Timed in one run:
//   - ours: RunDatabaseReport (the summary and the detail statement on the built-in
//     SQLite file), then the HTML report and the CSV report (with titles) written;
//   - the peer: the `sqlite3` shell running the same two statements, their values written
//     into the text, with CSV output to a file.
// Reported: rows, seconds for each of our steps, the shell's seconds and the ratio of our
// query + CSV time to the shell's.
//
//   VELMORA_BENCH_REPORT_ROWS  rows in the audit file (100000)

#include "BenchMain.h"
#include "BenchMustWork.h"

#include "audit/Audit_Code_Database.h"
#include "audit/WorkReports.h"
#include "foundation/SettingsStore_Class.h"
#include "platform/db/DbConnection.h"
#include "platform/ini/ProfileFile.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
// An unset or empty variable gives 100000. QByteArray::toInt returns 0 for text that is not a
// number, so a value such as "10k" fills no rows at all instead of reporting a mistake.
int reportRows()
{
    const QByteArray env = qgetenv("VELMORA_BENCH_REPORT_ROWS");
    return env.isEmpty() ? 100000 : env.toInt();
}

// The rows fall on kFirstDay plus 0 to kDays - 1 days, so with 182 days they run from 1 June to 29
// November 2026. The report's criteria are built from the same two constants, so changing either
// moves both together.
const QDate kFirstDay(2026, 6, 1);
const int kDays = 182;

// A workstation whose audit database is the built-in SQLite file in a temporary folder,
// filled once with the rows.
struct ReportWorkstation
{
    // Declared before root, so it is destroyed after it: the folder with the configuration and the
    // database is removed only once the settings object is gone.
    QTemporaryDir dir;
    std::unique_ptr<VelmoraSettings_Class> root;
    // Empty on success. The constructor and fill() leave their failure text here, so a benchmark
    // must check it before it uses the workstation.
    QString error;

    ReportWorkstation()
    {
        ProfileFile::DropCache();
        QFile cfg(dir.filePath(QStringLiteral("Velmora.cfg")));
        cfg.open(QIODevice::WriteOnly);
        cfg.write("[Settings]\r\nAppDataPath=\"" + dir.path().toUtf8() +
                  "\"\r\nSettingNames=\"Scan\"\r\nLastSettingName=\"Scan\"\r\n\r\n[Settings_Scan]\r\n");
        // Closing writes out what QFile still buffers; root->Load() below has to find the whole
        // text on disk.
        cfg.close();
        root = std::make_unique<VelmoraSettings_Class>();
        root->MainStore().setFileName(cfg.fileName());
        MustWork(root->Load(), "root->Load()");
        root->setApplicationPath(QStringLiteral(VELMORA_SOURCE_DIR) + QStringLiteral("/resources"));
        // Installed as a raw pointer while root keeps ownership. It comes before the audit calls,
        // and the destructor has to take it back.
        InstallSettings(root.get());
        if (!Audit_Code::PrepareAuditDatabase())
            error = QStringLiteral("the audit database could not be prepared");
        else
            fill();
    }
    // The body runs before the members are destroyed, so the installed pointer is cleared while
    // the settings object it refers to still exists.
    ~ReportWorkstation() { InstallSettings(nullptr); }
    QString databaseFile() const { return Audit_Code::CurrentAuditDatabase().path; }

    // Rows of realistic variety, in one transaction (the writers' speed is bench_audit_db's).
    void fill()
    {
        // SQLite would otherwise commit each insert by itself, which costs far more than the
        // insert. When a row fails, the method records the error and returns without reaching the
        // commit.
        const Audit_Code::AuditDatabase db = Audit_Code::CurrentAuditDatabase();
        Db::Connection c;
        if (!Audit_Code::OpenAuditConnection(c, db.path, false, QString(), QString(), QString())) {
            error = c.lastError();
            return;
        }
        const QStringList jobs{"Invoices", "Orders",    "Delivery Notes", "HR Files",
                               "Claims",   "Contracts", "Mail Room",      "Archive 1998"};
        const QStringList operators{"ann",   "bob",  "O'Brien", "chen", "dmitri", "eva",   "farah", "gus",
                                    "helga", "ivan", "jo",      "kim",  "lee",    "maria", "ned"};
        const QStringList workstations{"SCAN-01", "SCAN-02", "SCAN-03", "INDEX-01", "INDEX-02"};
        const QString deep = QStringLiteral("/srv/capture/archive/departments/finance/accounts-payable/"
                                            "suppliers/regional/north-east/2026/quarter-three/batches/"
                                            "overnight/rescans/second-pass/verified/with-index-files");
        // The fixed seed gives both benchmarks the same rows although each fills its own database,
        // which the ratio between them depends on. Adding, removing or moving a draw in the loop
        // changes every value drawn after it.
        QRandomGenerator random(54);
        Db::Transaction transaction(c);
        const QString insert = QStringLiteral(
            "insert into Completed_Work (Date_Time, Module_Type, Job_Type, Other_Destination, "
            "Input_Filename, "
            "Input_Directory, Output_Filename, Output_Directory, Output_Email_Address, "
            "Output_FtpServer_Address, "
            "Output_File_Format, Output_File_Size, Number_Of_Pages, Elapsed_Time, Routing_Rulename, "
            "Processed_By, "
            "ZDX_Index_File, ZDX_Index_File2, Key_Strokes, Workstation_Name, Operator_Name, Zone_Errors, "
            "Scanner_Settings, Enhancement_Settings, File_Creation_Date_Time) values "
            "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (int i = 0, rows = reportRows(); i < rows; ++i) {
            // The bounds are exclusive: the hour is 7 to 18, so times lie between 07:00:00 and
            // 18:59:59. Days are drawn independently for each row, so the rows are not inserted in
            // date order.
            const QDateTime when(kFirstDay.addDays(random.bounded(kDays)),
                                 QTime(7 + random.bounded(12), random.bounded(60), random.bounded(60)));
            const QString job = jobs[random.bounded(jobs.size())];
            // About one row in twenty is a routing row, which also gets the e-mail destination,
            // address and rule name below; about one in ten gets the deep folder. With 100,000
            // rows that is some 5,000 and 10,000.
            const bool routing = random.bounded(20) == 0;
            const bool longPath = random.bounded(10) == 0;
            const QString folder = longPath ? deep : QStringLiteral("/srv/out/") + job;
            // The row number keeps names distinct: job "Invoices" at i = 42 gives
            // "INV-0000042.pdf". Numbers beyond seven digits are not cut, only longer.
            const QString name =
                QStringLiteral("%1-%2.pdf").arg(job.left(3).toUpper()).arg(i, 7, 10, QLatin1Char('0'));
            // The 25 values match the column list by position, so a change to one needs the same
            // change in the other and in the placeholders. A braced list is evaluated from left to
            // right, which keeps the random draws in it repeatable.
            if (!c.execute(insert, {when,
                                    routing ? QStringLiteral("ROUTING") : QStringLiteral("QVX"),
                                    job,
                                    routing ? QStringLiteral("EMAIL") : QStringLiteral("FOLDER"),
                                    QStringLiteral("scan%1.tif").arg(i),
                                    QStringLiteral("/srv/in/") + job,
                                    name,
                                    folder,
                                    routing ? QStringLiteral("archive@example.org") : QString(),
                                    QString(),
                                    QStringLiteral("PDF"),
                                    20000 + random.bounded(400000),
                                    1 + random.bounded(30),
                                    random.bounded(120),
                                    routing ? QStringLiteral("Route mail") : QString(),
                                    operators[random.bounded(operators.size())],
                                    folder + u'/' + name + QStringLiteral(".zdx"),
                                    QString(),
                                    random.bounded(200),
                                    workstations[random.bounded(workstations.size())],
                                    operators[random.bounded(operators.size())],
                                    random.bounded(3),
                                    QStringLiteral("Test Scanner; 300 DPI; ADF; BW; A4"),
                                    QStringLiteral("Dskw Normal; R OCR; DBP 99.5% H80% V90%"),
                                    when.addDays(-1)})) {
                error = c.lastError();
                return;
            }
        }
        if (!transaction.commit()) error = c.lastError();
    }
};

WorkReports::Criteria halfYear()
{
    WorkReports::Criteria c;
    c.type = WorkReports::Completed;
    c.from = kFirstDay;
    // This is the day after the last one a row can have, 30 November against 29 November, so no
    // row is lost whether the end day counts as inside the range or not.
    c.to = kFirstDay.addDays(kDays);
    // Selects column numbers 0 to 25; the detail statement, the headings and both written reports
    // all follow from this one choice.
    for (int i = 0; i < 26; ++i)
        c.detailColumns << i;
    return c;
}

// The statement with its values written into the text, as the shell takes it (times as
// QSQLITE binds them).
QString withValues(const WorkReports::Statement& s)
{
    QString sql;
    int next = 0;
    // Copies the statement and replaces the question marks in order with the bound values. It does
    // not recognise quoted text, so the statement itself must hold no literal question mark; one
    // inside an inserted value is not scanned again.
    for (const QChar ch : s.sql) {
        if (ch != u'?') {
            sql += ch;
            continue;
        }
        // QList::value returns an invalid QVariant past the end, so a statement with more
        // placeholders than values gets '' for the surplus.
        const QVariant v = s.values.value(next++);
        // SQLite compares these times as text, so the form has to match the stored one to the
        // millisecond digits: midnight on the first day becomes 2026-06-01T00:00:00.000.
        const QString text =
            v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(Qt::ISODateWithMs) : v.toString();
        // Every value is written as a quoted literal, numbers included, with inner quotes doubled:
        // O'Brien becomes 'O''Brien'.
        sql += u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
    }
    return sql;
}

// Set by the first benchmark and read by the second in the same process. It stays 0 when a filter
// leaves the first one out, and the ratio is then not reported.
double g_oursQueryAndCsv = 0;

void BM_CompletedReport_Ours(benchmark::State& state)
{
    // Built before the loop, so filling the database is in neither the benchmark's time nor the
    // step times.
    ReportWorkstation ws;
    if (!ws.error.isEmpty()) return state.SkipWithError(ws.error.toStdString().c_str());
    const WorkReports::Criteria criteria = halfYear();
    const WorkReports::Headings headings = WorkReports::HeadingsFor(criteria, QStringLiteral("BENCH"));
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        WorkReports::Tables tables;
        QString error;
        WorkReports::RunFailure failure;
        if (!WorkReports::RunDatabaseReport(criteria, &tables, &error, &failure))
            return state.SkipWithError(error.toStdString().c_str());
        // Each step's time is read before the clock restarts, so the three figures do not overlap
        // and exclude building the file names.
        const double query = clock.nsecsElapsed() / 1e9;
        clock.restart();
        const QString html = ws.dir.filePath(QStringLiteral("report.html"));
        if (!WorkReports::ProduceHTMLReport(html, WorkReports::TemplatePath(), tables.summary, tables.detail,
                                            headings, &error))
            return state.SkipWithError(error.toStdString().c_str());
        const double htmlSeconds = clock.nsecsElapsed() / 1e9;
        clock.restart();
        const QString csv = ws.dir.filePath(QStringLiteral("report.csv"));
        if (!WorkReports::ProduceCSVReport(csv, tables.summary, tables.detail, true, headings, &error))
            return state.SkipWithError(error.toStdString().c_str());
        const double csvSeconds = clock.nsecsElapsed() / 1e9;
        // The HTML time is left out because the shell writes only CSV.
        g_oursQueryAndCsv = query + csvSeconds;
        state.counters["rows"] = tables.detail.rowCount();
        state.counters["query_s"] = query;
        state.counters["html_s"] = htmlSeconds;
        state.counters["csv_s"] = csvSeconds;
        state.counters["total_s"] = query + htmlSeconds + csvSeconds;
        state.counters["html_MB"] = QFileInfo(html).size() / 1e6;
        state.counters["csv_MB"] = QFileInfo(csv).size() / 1e6;
    }
}
// One iteration is enough for a run this long, and the counters hold that run's figures.
// Benchmarks run in the order they are registered, so this one has to stay ahead of the shell's,
// which needs its result.
BENCHMARK(BM_CompletedReport_Ours)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_CompletedReport_Sqlite3Shell(benchmark::State& state)
{
    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite3.isEmpty()) return state.SkipWithError("the sqlite3 shell is not installed (package sqlite3)");
    ReportWorkstation ws;
    if (!ws.error.isEmpty()) return state.SkipWithError(ws.error.toStdString().c_str());
    const WorkReports::Criteria criteria = halfYear();
    const QString csv = ws.dir.filePath(QStringLiteral("shell.csv"));
    // The shell has no values to bind and would treat a bare placeholder as NULL, hence
    // withValues. The output setting stays in force for both statements, so the summary and the
    // detail rows end up in the same file.
    const QByteArray script =
        (QStringLiteral(".headers on\n.mode csv\n.output ") + csv + u'\n' +
         withValues(WorkReports::SummaryStatement(criteria, Db::Dialect::SQLite)) + QStringLiteral(";\n") +
         withValues(WorkReports::DetailStatement(criteria, Db::Dialect::SQLite)) + QStringLiteral(";\n"))
            .toUtf8();
    for (auto _ : state) {
        QProcess p;
        // Error messages arrive on the same channel as normal output, so both checks below see
        // them.
        p.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer clock;
        // Started before the process, so the shell's own start-up and its opening of the database
        // count towards its time.
        clock.start();
        p.start(sqlite3, {QStringLiteral("-bail"), ws.databaseFile()});
        if (!p.waitForStarted(60000)) return state.SkipWithError("sqlite3 did not start");
        p.write(script);
        // The end of input is what makes the shell exit; without it the unlimited wait below would
        // never return.
        p.closeWriteChannel();
        if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return state.SkipWithError(("sqlite3 failed: " + p.readAll().left(600)).toStdString().c_str());
        const double seconds = clock.nsecsElapsed() / 1e9;
        const QByteArray said = p.readAll();
        // The rows go to the CSV file, so anything printed is a message and the run is rejected
        // even with exit code 0.
        if (!said.trimmed().isEmpty())
            return state.SkipWithError(("sqlite3 said: " + said.left(600)).toStdString().c_str());
        state.counters["seconds"] = seconds;
        state.counters["csv_MB"] = QFileInfo(csv).size() / 1e6;
        // Above 1 means ours took longer: 1.5 s against 1.0 s gives 1.5.
        if (g_oursQueryAndCsv > 0) state.counters["ours_query_csv_to_sqlite3"] = g_oursQueryAndCsv / seconds;
    }
}
// The work happens in a child process, so this process's CPU time would miss it; wall time covers
// it.
BENCHMARK(BM_CompletedReport_Sqlite3Shell)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
