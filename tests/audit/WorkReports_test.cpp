// The work reports over a real work-audit database (the built-in SQLite file, SQLite
// through ODBC and PostgreSQL through ODBC): the statements' rows and columns, the
// filters and the period's edges; the HTML and CSV files they are written to; the output
// names; and the outstanding-work report over real input folders.

#include "audit/Audit_Code_Database.h"
#include "audit/Audit_Code_Writers.h"
#include "audit/WorkReports.h"
#include "settings/JobsSettings_Collection.h"
#include "support/AuditBackends.h"
#include "support/CaptureSettingsTest.h"
#include "support/MsgBoxRecorder.h"

#include <QDir>
#include <QFile>

#include <algorithm>

#include <gtest/gtest.h>

using namespace WorkReports;

namespace {
using ReportBackend = AuditBackend;

// The apostrophe would end a text literal if the value were pasted into a statement.
const QString kQuoted = QStringLiteral("O'Brien");
// Holds the ampersand, which HTML has to escape, and the double quotes, which CSV has to double.
const QString kMarkup = QStringLiteral("A&B \"x\"");
// A file name that a browser would take for an element if it reached the page unescaped.
const QString kScriptName = QStringLiteral("<script>alert(1)</script>.pdf");
// Pasted between quotes, this text would close the literal and add a condition that is true for
// every row. As a bound value it equals no stored name and finds nothing.
const QString kInjection = QStringLiteral("x') or ('1'='1");

// Fixes the year at 2024, a leap year, so 29 February is a valid day here.
QDateTime at(int month, int day, int h, int m, int s)
{
    return QDateTime(QDate(2024, month, day), QTime(h, m, s));
}

// One completed-work row as a test stores it.
struct CompletedRow
{
    // The rows below lie one second before the period, on its first midnight, inside it, one
    // second before its last midnight, on that midnight and one second after, so each edge has a
    // row on both sides.
    QDateTime when;
    QString job;
    QString module;
    QString workstation;
    QString operatorName;
    QString output;
    int pages = 1;
    int keys = 0;
    int elapsed = 0;
    int zoneErrors = 0;
};

// Rows across the days around the period 1 to 7 March 2024, of two jobs, both module
// words, and operators with quotes and markup.
const CompletedRow kCompletedRows[] = {
    {at(2, 29, 23, 59, 59), "Invoices", "QVX", "WS1", "ann", "before.pdf", 9, 9, 9, 9},
    {at(3, 1, 0, 0, 0), "Invoices", "QVX", "WS1", "ann", "first.pdf", 2, 5, 10, 0},
    {at(3, 4, 12, 0, 0), "Invoices", "ROUTING", "WS1", "ann", "routed.pdf", 4, 0, 3, 0},
    {at(3, 7, 23, 59, 59), "Invoices", "QVX", "WS2", kQuoted, "b,c.pdf", 3, 7, 20, 2},
    {at(3, 8, 0, 0, 0), "Orders", "QVX", "ws1", kMarkup, kScriptName, 1, 1, 5, 1},
    {at(3, 8, 0, 0, 1), "Orders", "QVX", "WS1", "ann", "after.pdf", 8, 8, 8, 8},
};

// Each TEST_P runs once per audit back end against a newly prepared database. Rows are stored
// through a connection of the test's own, and reports are run through RunDatabaseReport, which
// opens its own from the current settings.
class WorkReportsTest : public CaptureSettingsTest, public testing::WithParamInterface<ReportBackend>
{
protected:
    void SetUp() override
    {
        CaptureSettingsTest::SetUp();
        // Must come before auditKeys(), which puts the server's details into the settings.
        AUDIT_BACKEND_SERVER(GetParam(), m_pg);
        useSettings(auditKeys(), QByteArray());
        // The password is set on the loaded settings and not through the keys, and has to be there
        // before the database is prepared.
        if (m_pg) root->UserSettings().setAuditODBC_Password(m_pg->password());
        ASSERT_TRUE(Audit_Code::PrepareAuditDatabase());
    }
    void TearDown() override
    {
        // Lets go of the writers' connection first, so the database is not in use when the base
        // fixture cleans up.
        Audit_Code::DropWriterConnection();
        CaptureSettingsTest::TearDown();
    }
    QByteArray auditKeys() const { return auditBackendKeys(GetParam(), data, m_pg); }
    void execute(const QString& sql, const QVariantList& values)
    {
        // A new connection for each statement, closed on return, so that none stays open while a
        // report runs.
        Db::Connection c;
        const Audit_Code::AuditDatabase db = Audit_Code::CurrentAuditDatabase();
        ASSERT_TRUE(Audit_Code::OpenAuditConnection(c, db.path, db.useOdbc, db.dsn, db.user, db.password))
            << c.lastError().toStdString();
        ASSERT_TRUE(c.execute(sql, values)) << c.lastError().toStdString();
    }
    // The rows stored with bound values, their times as date values, as the writers
    // store the time of a row.
    void storeCompletedRows()
    {
        // Stored one at a time in the array's order, so the IDs rise in that order. The tests that
        // compare detail rows as a list depend on it.
        for (const CompletedRow& r : kCompletedRows)
            execute(QStringLiteral(
                        "insert into Completed_Work (Date_Time, Job_Type, Module_Type, Workstation_Name, "
                        "Operator_Name, Output_Filename, Number_Of_Pages, Key_Strokes, Elapsed_Time, "
                        "Zone_Errors) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {r.when, r.job, r.module, r.workstation, r.operatorName, r.output, r.pages, r.keys,
                     r.elapsed, r.zoneErrors});
    }
    // 1 to 7 March 2024. The other fields keep their defaults: no filter, no detail column, and
    // the rows of scanning and import rather than routing.
    static Criteria week(WorkType type)
    {
        Criteria c;
        c.type = type;
        c.from = QDate(2024, 3, 1);
        c.to = QDate(2024, 3, 7);
        return c;
    }
    static Tables run(const Criteria& criteria)
    {
        Tables tables;
        QString error;
        // Starts at a failure value, so that None afterwards shows the run has set it.
        RunFailure failure = RunFailure::Open;
        // EXPECT lets the helper return its tables after a failure; callers that index a row check
        // the row count first.
        EXPECT_TRUE(RunDatabaseReport(criteria, &tables, &error, &failure)) << error.toStdString();
        EXPECT_EQ(failure, RunFailure::None);
        return tables;
    }
    // Takes one column by position as text. A null value becomes an empty string, so a test that
    // must tell the two apart reads the row itself.
    static QStringList column(const Db::Recordset& table, int field)
    {
        QStringList out;
        for (int r = 0; r < table.rowCount(); ++r)
            out << table.row(r)[field].toString();
        return out;
    }
    static QStringList sorted(QStringList list)
    {
        list.sort();
        return list;
    }
    PostgresServer* m_pg = nullptr;
};
} // namespace

// The Completed report's summary: one row per job of the period, the numbers summed and
// the first and last times as dates whatever the server gives.
TEST_P(WorkReportsTest, TheCompletedSummaryCountsTheWeekPerJob)
{
    storeCompletedRows();
    const Tables t = run(week(Completed));
    EXPECT_TRUE(t.detail.isNull()) << "no detail column chosen";
    ASSERT_EQ(t.summary.fieldNames(),
              (QStringList{"Job Name", "Documents Processed", "Pages Processed", "First Processed",
                           "Last Processed", "Total Key Strokes", "Total Time", "Total Zone Errors"}));
    // The rows one second outside either edge are left out, and so is the ROUTING row, since the
    // criteria ask for scanning and import.
    ASSERT_EQ(t.summary.rowCount(), 2);
    // The order of the groups is not fixed, so the Invoices row is looked up, and 1 - invoices is
    // then the other one.
    const int invoices = t.summary.row(0)[0].toString() == QStringLiteral("Invoices") ? 0 : 1;
    QStringList values;
    for (const QVariant& v : t.summary.row(invoices))
        values << v.toString();
    // first.pdf and "b,c.pdf" make 2 documents, 2 + 3 = 5 pages, 5 + 7 = 12 key strokes, 10 + 20 =
    // 30 for the time and 0 + 2 = 2 zone errors.
    EXPECT_EQ(values, (QStringList{"Invoices", "2", "5", "01/03/2024 00:00:00", "07/03/2024 23:59:59", "12",
                                   "30", "2"}));
    values.clear();
    for (const QVariant& v : t.summary.row(1 - invoices))
        values << v.toString();
    // The one Orders row lies exactly on the midnight after the period and is still counted; the
    // row one second later is not.
    EXPECT_EQ(values,
              (QStringList{"Orders", "1", "1", "08/03/2024 00:00:00", "08/03/2024 00:00:00", "1", "5", "1"}));
}

// Each filter is a bound value compared without regard to case; a value holding quotes
// finds the rows that hold it and nothing else.
TEST_P(WorkReportsTest, FiltersAreValuesComparedWithoutRegardToCase)
{
    storeCompletedRows();
    // Each case starts from the same rows and changes the filters only. The workstation case shows
    // the effect: "Ws1" finds the rows stored as WS1 and as ws1 but not WS2. A filter of blanks
    // only counts as no filter.
    struct Case
    {
        const char* what;
        // Chooses by the module word: true takes the rows that are not routing's, false only
        // routing's. The word is compared without regard to case too, since the rows hold ROUTING.
        bool scanningImport;
        QString job;
        QString workstation;
        QString operatorName;
        QStringList outputs;
    } cases[] = {
        {"every job", true, "", "", "", {"first.pdf", "b,c.pdf", kScriptName}},
        {"routing's rows (written ROUTING)", false, "", "", "", {"routed.pdf"}},
        {"a job in other letters", true, "INVOICES", "", "", {"first.pdf", "b,c.pdf"}},
        {"a workstation in other letters", true, "", "Ws1", "", {"first.pdf", kScriptName}},
        {"an operator with a quote", true, "", "", kQuoted, {"b,c.pdf"}},
        {"the same in other letters", true, "", "", "o'brien", {"b,c.pdf"}},
        {"an operator with markup", true, "", "", kMarkup, {kScriptName}},
        {"text that was once pasted into the statement", true, "", "", kInjection, {}},
        {"the same as a job", true, kInjection, "", "", {}},
        {"blanks alone filter nothing", true, "", "   ", " ", {"first.pdf", "b,c.pdf", kScriptName}},
        {"every filter at once", true, "invoices", "ws2", "O'BRIEN", {"b,c.pdf"}},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so a filter of one case cannot carry over into the next.
        Criteria criteria = week(Completed);
        criteria.scanningImport = c.scanningImport;
        criteria.jobName = c.job;
        criteria.workstation = c.workstation;
        criteria.operatorName = c.operatorName;
        // Column 3 is the output file name, which is different in each row and so tells which rows
        // were found.
        criteria.detailColumns = {3};
        const Tables t = run(criteria);
        // A case that finds nothing still has a detail table, one with no rows; the table is null
        // only when no column was asked for.
        ASSERT_FALSE(t.detail.isNull()) << c.what;
        EXPECT_EQ(t.detail.fieldNames(), QStringList{"Output Filename"}) << c.what;
        EXPECT_EQ(column(t.detail, 0), c.outputs) << c.what << " (in the order of the rows' IDs)";
    }
}

// The period runs from midnight of From to midnight after To, both included.
TEST_P(WorkReportsTest, ThePeriodIncludesBothMidnights)
{
    storeCompletedRows();
    // A row kept in the other spelling of SQLite times (a blank, no milliseconds) compares
    // as a time too.
    if (GetParam() != ReportBackend::PostgreSQLOdbc)
        execute(QStringLiteral("insert into Completed_Work (Date_Time, Job_Type, Module_Type, Operator_Name, "
                               "Output_Filename) values (?, ?, ?, ?, ?)"),
                {QStringLiteral("2024-03-07 12:00:00"), "Invoices", "QVX", "ann", "spelt.pdf"});
    // The extra row goes only into the SQLite files, which keep times as text. As text a blank
    // sorts before a T, so a plain text comparison would put "2024-03-07 12:00:00" before a 7
    // March midnight written with T and lose the row.
    const bool sqlite = GetParam() != ReportBackend::PostgreSQLOdbc;
    // Because both midnights count, a row on a midnight belongs to two neighbouring days: the one
    // at 8 March 00:00:00 is found for 7 March and for 8 March. A From later than To finds nothing
    // and is not an error.
    struct Case
    {
        QDate from;
        QDate to;
        QStringList outputs;
    } cases[] = {
        {QDate(2024, 3, 1), QDate(2024, 3, 7),
         sqlite ? QStringList{"first.pdf", "b,c.pdf", kScriptName, "spelt.pdf"}
                : QStringList{"first.pdf", "b,c.pdf", kScriptName}},
        {QDate(2024, 3, 7), QDate(2024, 3, 7),
         sqlite ? QStringList{"b,c.pdf", kScriptName, "spelt.pdf"} : QStringList{"b,c.pdf", kScriptName}},
        {QDate(2024, 3, 8), QDate(2024, 3, 8), {kScriptName, "after.pdf"}},
        {QDate(2024, 2, 29), QDate(2024, 2, 29), {"before.pdf", "first.pdf"}},
        {QDate(2024, 3, 7), QDate(2024, 3, 1), {}},
    };
    for (const Case& c : cases) {
        Criteria criteria = week(Completed);
        criteria.from = c.from;
        criteria.to = c.to;
        criteria.detailColumns = {3};
        // The message names the period, as the cases have no label of their own.
        EXPECT_EQ(column(run(criteria).detail, 0), c.outputs)
            << c.from.toString().toStdString() << " to " << c.to.toString().toStdString();
    }
    // The list reports take the same period.
    execute(QStringLiteral(
                "insert into Deleted_Work (Date_Time, Job_Type, Module_Type, Operator_Name, File_Name) "
                "values (?, ?, ?, ?, ?)"),
            {at(3, 8, 0, 0, 0), "Invoices", "QVX", "ann", "edge.tif"});
    // One second before the period starts, while the row above lies on its last midnight.
    execute(QStringLiteral(
                "insert into Deleted_Work (Date_Time, Job_Type, Module_Type, Operator_Name, File_Name) "
                "values (?, ?, ?, ?, ?)"),
            {at(2, 29, 23, 59, 59), "Invoices", "QVX", "ann", "early.tif"});
    // Column 3 is the file name: the row on the midnight is in, the one a second too early is out.
    EXPECT_EQ(column(run(week(Deleted)).summary, 3), QStringList{"edge.tif"});
}

// The detail columns: none gives no detail table; all 26 give every column in index order.
TEST_P(WorkReportsTest, DetailColumnsComeInIndexOrder)
{
    // Nearly every field gets a value of its own, so that a column showing the wrong field is
    // noticed. The routing rule and the scanner and enhancement settings are left unset, to be
    // seen as null.
    Audit_Code::AuditEventData row;
    row.jobName = QStringLiteral("Invoices");
    row.moduleType = QStringLiteral("QVX");
    row.otherDestination = QStringLiteral("FOLDER");
    row.inputFileName = QStringLiteral("in.tif");
    row.inputFolder = QStringLiteral("/srv/in");
    row.outputFileName = QStringLiteral("out.pdf");
    row.outputFolder = QStringLiteral("/srv/out");
    row.outputEmailAddress = QStringLiteral("a@example.org");
    row.outputFtpServer = QStringLiteral("ftp.example.org");
    row.numberOfPages = 3;
    row.outputFileSize = 12345;
    // Given with the year first; the report turns it into day, month, year like the other dates.
    row.fileDate = QStringLiteral("2008/03/14 09:05:30");
    row.elapsedTime = 7;
    row.processedBy = QStringLiteral("ann");
    row.indexFile = QStringLiteral("/srv/out/out.zdx");
    row.indexFile2 = QStringLiteral("/srv/out/out2.zdx");
    row.skipChecks = true;
    row.outputFormat = QStringLiteral("PDF");
    row.keyStrokes = 12;
    row.workstation = QStringLiteral("WS1");
    row.operatorName = QStringLiteral("ann");
    row.zoneErrors = 1;
    // Takes any message box the writer might show, so the test cannot stop at one.
    MsgBoxRecorder boxes;
    ASSERT_TRUE(Audit_Code::AuditEvent(row));

    Criteria criteria = week(Completed);
    // The writer stamps the row with the present time, so the period has to be today and not the
    // week in March.
    criteria.from = criteria.to = QDate::currentDate();
    EXPECT_TRUE(run(criteria).detail.isNull());

    // Prepending leaves the list running from 25 down to 0, the reverse of the order expected.
    for (int i = 0; i < 26; ++i)
        criteria.detailColumns.prepend(i);
    // A repeated index adds no second column, and 26 and -1, just outside the range on either
    // side, are passed over.
    criteria.detailColumns << 3 << 26 << -1;
    const Tables t = run(criteria);
    // The captions come from the statement. The last one reads "File Date Created" here, while the
    // list offered to the operator calls it "Date Created".
    EXPECT_EQ(t.detail.fieldNames(), (QStringList{"Date Processed",
                                                  "ID",
                                                  "Job Name",
                                                  "Output Filename",
                                                  "Pages Processed",
                                                  "Module Type",
                                                  "Other Destination",
                                                  "Input Filename",
                                                  "Input Folder",
                                                  "Output Folder",
                                                  "Output Email Address",
                                                  "Output FTP Server Address",
                                                  "Output Format",
                                                  "Output Size",
                                                  "Elapsed Time",
                                                  "Routing Rule Name",
                                                  "Processed By",
                                                  "ZDX Index File",
                                                  "ZDX Index File 2",
                                                  "Key Strokes",
                                                  "Workstation Name",
                                                  "Operator Name",
                                                  "Zone Errors",
                                                  "Scanner Settings",
                                                  "Enhancement Settings",
                                                  "File Date Created"}));
    ASSERT_EQ(t.detail.rowCount(), 1);
    QStringList values;
    // Null is written out as a word, so that an unset field is not mistaken for an empty text.
    for (const QVariant& v : t.detail.row(0))
        values << (v.isNull() ? QStringLiteral("(null)") : v.toString());
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    // Only the day is compared, since the time is that of the writing.
    EXPECT_TRUE(values[0].startsWith(today + u' ')) << values[0].toStdString();
    // Ten characters for the date, one blank and eight for the time; milliseconds or a zone would
    // make it longer.
    EXPECT_EQ(values[0].size(), 19) << "dd/MM/yyyy hh:mm:ss";
    // mid(2) leaves out the date and the ID, which the test does not choose.
    EXPECT_EQ(values.mid(2), (QStringList{"Invoices",
                                          "out.pdf",
                                          "3",
                                          "QVX",
                                          "FOLDER",
                                          "in.tif",
                                          "/srv/in",
                                          "/srv/out",
                                          "a@example.org",
                                          "ftp.example.org",
                                          "PDF",
                                          "12345",
                                          "7",
                                          "(null)",
                                          "ann",
                                          "/srv/out/out.zdx",
                                          "/srv/out/out2.zdx",
                                          "12",
                                          "WS1",
                                          "ann",
                                          "1",
                                          "(null)",
                                          "(null)",
                                          "14/03/2008 09:05:30"}));
}

// The three list reports: their columns and rows, as the writers store them.
TEST_P(WorkReportsTest, TheListReportsShowTheirTables)
{
    MsgBoxRecorder boxes;
    // Only the path is given; the file name column is expected to hold its last part, now.tif.
    ASSERT_TRUE(Audit_Code::AuditCurrentWorkAddEvent("Invoices", "QVX", "WS1", kQuoted, "/in/now.tif", "now",
                                                     "2024/01/02 03:04:05"));
    ASSERT_TRUE(Audit_Code::AuditDeletedWorkAddEvent("Invoices", "QVX", "WS1", "ann", "/in/gone.tif", "now",
                                                     "2024/01/02 03:04:05"));
    ASSERT_TRUE(Audit_Code::AuditRoutedWorkAddEvent("Invoices", "QVX", "WS1", "ann", "/in/moved.tif", "now",
                                                    "2024/01/02 03:04:05", "Orders",
                                                    "/jobs/orders/moved.tif"));
    const QStringList common{"Operator Name", "Workstation Name", "Job Type",
                             "File Name",     "File Path",        "File Date Created"};
    // The import or deletion date is the one value the test cannot know, so the expected values
    // are split into those before it and those after it.
    struct Case
    {
        WorkType type;
        QStringList columns;
        QStringList firstValues; // the first six, then the last ones after the date
        QStringList lastValues;
    } cases[] = {
        {InProgress,
         common + QStringList{"Date Imported", "Module Type"},
         {kQuoted, "WS1", "Invoices", "now.tif", "/in/now.tif", "02/01/2024 03:04:05"},
         {"QVX"}},
        {Deleted,
         common + QStringList{"Date Deleted", "Module Type"},
         {"ann", "WS1", "Invoices", "gone.tif", "/in/gone.tif", "02/01/2024 03:04:05"},
         {"QVX"}},
        {Routed,
         common + QStringList{"Date Deleted", "Module Type", "Routed To Job Type", "Routed To File Path"},
         {"ann", "WS1", "Invoices", "moved.tif", "/in/moved.tif", "02/01/2024 03:04:05"},
         {"QVX", "Orders", "/jobs/orders/moved.tif"}},
    };
    for (const Case& c : cases) {
        Criteria criteria = week(c.type);
        criteria.from = criteria.to = QDate::currentDate();
        // Columns are asked for on purpose: the list reports have no detail, so the request must
        // change nothing.
        criteria.detailColumns = {1, 2};
        EXPECT_TRUE(DetailStatement(criteria, Db::Dialect::SQLite).sql.isEmpty());
        const Tables t = run(criteria);
        EXPECT_TRUE(t.detail.isNull());
        EXPECT_EQ(t.summary.fieldNames(), c.columns) << Title(c.type).toStdString();
        ASSERT_EQ(t.summary.rowCount(), 1) << Title(c.type).toStdString();
        QStringList values;
        for (const QVariant& v : t.summary.row(0))
            values << v.toString();
        EXPECT_EQ(values.mid(0, 6), c.firstValues);
        // Index 6 is the time of the writing, so only its day is checked.
        EXPECT_TRUE(values[6].startsWith(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))))
            << values[6].toStdString();
        EXPECT_EQ(values.mid(7), c.lastValues);

        // Routing's choice finds none of these rows: they are the capture's ("QVX").
        criteria.scanningImport = false;
        EXPECT_EQ(run(criteria).summary.rowCount(), 0);
    }
}

// The TEST_P bodies above get their back ends from here; without it they would have nothing to run
// on.
INSTANTIATE_AUDIT_BACKENDS(WorkReportsTest);

namespace {
// Unlike the fixture above, this one prepares no audit database, so that a test can start without
// one.
class WorkReportDatabaseTest : public CaptureSettingsTest
{
};
} // namespace

// A built-in audit database that is not there (moved, deleted, never made) is a database
// that cannot be opened: the run says so, and no empty file takes the database's place.
TEST_F(WorkReportDatabaseTest, AMissingDatabaseFileIsNotOpenedAndNotMade)
{
    // With no audit keys the settings lead to the built-in database file.
    useSettings(QByteArray(), QByteArray());
    const QString file = Audit_Code::CurrentAuditDatabase().path;
    ASSERT_FALSE(file.isEmpty());
    // The result is not needed, since the file may not exist at all; the next line checks what
    // matters.
    QFile::remove(file);
    ASSERT_FALSE(QFile::exists(file));

    Criteria criteria;
    criteria.type = Completed;
    criteria.from = criteria.to = QDate(2024, 3, 1);
    criteria.detailColumns = {1};
    Tables tables;
    QString error;
    // Starts at None, so that Open can only come from the run.
    RunFailure failure = RunFailure::None;
    EXPECT_FALSE(RunDatabaseReport(criteria, &tables, &error, &failure));
    EXPECT_EQ(failure, RunFailure::Open) << error.toStdString();
    // The reason names the file, which tells the operator where the database was looked for.
    EXPECT_TRUE(error.contains(file)) << error.toStdString();
    // SQLite creates a missing file when it opens one in its usual mode. An empty database in that
    // place would turn a clear failure into a missing table.
    EXPECT_FALSE(QFile::exists(file)) << "the report made an empty database";
}

// Every value travels bound; captions are quoted the way the server takes them.
TEST(WorkReportStatements, ValuesAreBoundAndCaptionsQuotedPerServer)
{
    Criteria c;
    c.type = Completed;
    c.jobName = kInjection;
    c.workstation = QStringLiteral("WS1");
    c.operatorName = kQuoted;
    c.from = QDate(2024, 3, 1);
    c.to = QDate(2024, 3, 7);
    c.detailColumns = {0, 1};
    for (const Db::Dialect dialect : {Db::Dialect::SQLite, Db::Dialect::PostgreSQL, Db::Dialect::SqlServer}) {
        // Summary and detail are checked alike, since both have to choose the same rows.
        for (const Statement& s : {SummaryStatement(c, dialect), DetailStatement(c, dialect)}) {
            EXPECT_FALSE(s.sql.contains(u'\'' + QStringLiteral("Routing"))) << s.sql.toStdString();
            EXPECT_FALSE(s.sql.contains(QStringLiteral("O'Brien"))) << s.sql.toStdString();
            EXPECT_FALSE(s.sql.contains(QStringLiteral("2024"))) << s.sql.toStdString();
            // One mark each for the module word, the two ends of the period, the job, the
            // workstation and the operator.
            EXPECT_EQ(s.sql.count(u'?'), 6) << s.sql.toStdString();
            // The values stand in the order of the marks. To is 7 March, so the end bound is 8
            // March 00:00:00, the midnight after it. The word Routing is bound even when the
            // criteria ask for the rows that are not routing's.
            EXPECT_EQ(s.values, (QVariantList{QStringLiteral("Routing"), at(3, 1, 0, 0, 0), at(3, 8, 0, 0, 0),
                                              kInjection, QStringLiteral("WS1"), kQuoted}));
        }
    }
    // The indexes 1 and 0 come out as 0 and 1, and ID is given a caption like any other column.
    EXPECT_EQ(BuildDetailColumnList({1, 0}, Db::Dialect::PostgreSQL),
              QStringLiteral("Date_Time as \"Date Processed\", ID as \"ID\""));
    EXPECT_EQ(BuildDetailColumnList({0}, Db::Dialect::SqlServer),
              QStringLiteral("Date_Time as [Date Processed]"));
    // Square brackets quote names for SQL Server only; PostgreSQL would refuse the statement.
    EXPECT_FALSE(SummaryStatement(c, Db::Dialect::PostgreSQL).sql.contains(u'['));
    EXPECT_EQ(BuildDetailColumnList({}, Db::Dialect::SQLite), QString());

    // Outstanding work is read from the input folders and not from the database, so it has no
    // statement.
    c.type = Outstanding;
    EXPECT_TRUE(SummaryStatement(c, Db::Dialect::SQLite).sql.isEmpty());
    EXPECT_TRUE(DetailStatement(c, Db::Dialect::SQLite).sql.isEmpty());
}

TEST(WorkReportStatements, OutputNames)
{
    // A fixed time, so the names can be written out: 9 March 2024 at 14:05:06 gives
    // 20240309_140506.
    const QDateTime now(QDate(2024, 3, 9), QTime(14, 5, 6));
    // Display Only uses one fixed name in the temporary folder, so a new report replaces the last.
    // A saved report carries the computer and the time, an emailed one the time only and lies in
    // the temporary folder. Both CSV formats end in .csv.
    struct Case
    {
        OutputType output;
        Format format;
        QString path;
    } cases[] = {
        {DisplayOnly, Html, "/tmp/x/report.html"},
        {DisplayOnly, CsvWithTitles, "/tmp/x/report.csv"},
        {SaveToFolder, Html, "/srv/reports/report_PC7_20240309_140506.html"},
        {SaveToFolder, CsvWithoutTitles, "/srv/reports/report_PC7_20240309_140506.csv"},
        {Email, CsvWithTitles, "/tmp/x/report_20240309_140506.csv"},
        {Email, Html, "/tmp/x/report_20240309_140506.html"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutputPath(c.output, c.format, QStringLiteral("/srv/reports"), QStringLiteral("PC7"), now,
                             QStringLiteral("/tmp/x")),
                  c.path);
}

namespace {
// The writers over tables made by hand, with the shipped template or one of the test's.
class WorkReportFiles : public CaptureSettingsTest
{
protected:
    // Declares each column as text, whatever its values are; the numbers in the rows are written
    // out as they are.
    static Db::Recordset table(const QStringList& names, const QList<QVariantList>& rows)
    {
        Db::Recordset t(names, QList<QMetaType>(names.size(), QMetaType(QMetaType::QString)));
        for (const QVariantList& r : rows)
            t.appendRow(r);
        return t;
    }
    // The operator's text holds markup, so the headings are checked for escaping as well as the
    // tables.
    static Headings headings()
    {
        Headings h;
        h.title = Title(Completed);
        h.computerName = QStringLiteral("PC7");
        h.jobText = QStringLiteral("All Jobs");
        h.workstationText = QStringLiteral("All Workstations");
        h.operatorText = kMarkup;
        h.from = QDate(2024, 3, 1);
        h.to = QDate(2024, 3, 7);
        return h;
    }
    QByteArray read(const QString& path) const
    {
        QFile f(path);
        // EXPECT and not ASSERT, since the function returns a value; a file that cannot be opened
        // gives empty bytes after the failure is noted.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.readAll();
    }
    QString shippedTemplate() const
    {
        return QStringLiteral(VELMORA_SOURCE_DIR) + QStringLiteral("/resources/Velmora_Report_Template.html");
    }
    // The second row has no count, which has to become an empty cell and not a zero.
    const Db::Recordset summary =
        table({"Job Name", "Documents Processed"}, {{"Invoices", 2}, {kMarkup, QVariant()}});
    // Between them the four values hold everything the two formats treat specially: angle
    // brackets, an apostrophe, a comma and double quotes.
    const Db::Recordset detail =
        table({"Output Filename", "Operator Name"},
              {{kScriptName, kQuoted}, {QStringLiteral("b,c.pdf"), QStringLiteral("say \"hi\"")}});
};
} // namespace

// The HTML report keeps the template as it is and appends the report, built as elements,
// to its body: every value shows as text.
TEST_F(WorkReportFiles, HtmlIsAppendedToTheTemplatesBodyEscaped)
{
    // The closing tag has mixed case and a blank before its bracket, and another one stands
    // earlier inside a comment. The writer has to find the real one, which is the last, and put
    // the report before it.
    const QByteArray page =
        "<html><head><title>Ours</title></head>\r\n<BODY class=\"x\">\r\n<p>Our letterhead "
        "&amp; logo</p>\r\n<!-- </body> in a comment -->\r\n</Body >\r\n</html>\r\n";
    const QString templatePath = tmp.write(QStringLiteral("template.html"), page);
    const QString out = tmp.file(QStringLiteral("report.html"));
    QString error;
    ASSERT_TRUE(ProduceHTMLReport(out, templatePath, summary, detail, headings(), &error))
        << error.toStdString();
    const QByteArray html = read(out);
    const qsizetype end = html.lastIndexOf("</Body >");
    ASSERT_GT(end, 0);
    // Everything before the closing tag must be the same bytes as in the template, the comment
    // included.
    EXPECT_TRUE(html.startsWith(page.left(page.indexOf("</Body >")))) << "the template's own content is kept";
    EXPECT_TRUE(html.endsWith("</Body >\r\n</html>\r\n"));
    // The part put in: it begins where the template's closing tag used to stand and ends where
    // that tag stands now.
    const QByteArray report = html.mid(page.indexOf("</Body >"), end - page.indexOf("</Body >"));
    // Ampersands and angle brackets are escaped, while quotes stay as they are, since the values
    // stand between tags and not inside an attribute.
    EXPECT_EQ(
        report,
        QByteArray("\r\n<h1>Velmora - Work Completed Report</h1>\r\n"
                   "<h3>Generated On Workstation: PC7</h3>\r\n"
                   "<h3>Using Search Criteria: </h3>\r\n"
                   "<h3>Job: All Jobs</h3>\r\n"
                   "<h3>Workstation: All Workstations</h3>\r\n"
                   "<h3>Operator: A&amp;B \"x\"</h3>\r\n"
                   "<h3>Period: 01/03/2024 to 07/03/2024</h3>\r\n"
                   "<h2>Summary</h2>\r\n"
                   "<table><tr><th>Job Name</th><th>Documents Processed</th></tr>"
                   "<tr><td>Invoices</td><td>2</td></tr><tr><td>A&amp;B \"x\"</td><td></td></tr></table>\r\n"
                   "<h2>Detail</h2>\r\n"
                   "<table><tr><th>Output Filename</th><th>Operator Name</th></tr>"
                   "<tr><td>&lt;script&gt;alert(1)&lt;/script&gt;.pdf</td><td>O'Brien</td></tr>"
                   "<tr><td>b,c.pdf</td><td>say \"hi\"</td></tr></table>\r\n"));
    EXPECT_FALSE(html.contains("<script>"));
}

TEST_F(WorkReportFiles, HtmlOfAnEmptyPeriodAndOfATemplateWithoutBody)
{
    // With no closing body tag to put the report before, it goes after the end of the text, on a
    // line of its own.
    const QString templatePath = tmp.write(QStringLiteral("plain.html"), "<p>No body here</p>");
    const QString out = tmp.file(QStringLiteral("report.html"));
    QString error;
    ASSERT_TRUE(ProduceHTMLReport(out, templatePath, table({"Job Name", "Documents Processed"}, {}),
                                  Db::Recordset(), headings(), &error));
    const QByteArray html = read(out);
    EXPECT_TRUE(html.startsWith("<p>No body here</p>\r\n<h1>"));
    // A table without rows keeps its column names and gets one cell across all of them, two here.
    EXPECT_TRUE(html.endsWith("<table><tr><th>Job Name</th><th>Documents Processed</th></tr>"
                              "<tr><td colspan=\"2\">No activity for this period</td></tr></table>\r\n"));
    EXPECT_FALSE(html.contains("Detail")) << "no detail table, no detail section";
}

// The shipped template is a page with a body, and the build puts it beside the program.
TEST_F(WorkReportFiles, TheShippedTemplateLiesBesideTheProgram)
{
    const QByteArray shipped = read(shippedTemplate());
    EXPECT_TRUE(shipped.toLower().contains("</body>"));
    // The path need not exist: TemplatePath() only joins the program's folder and the file's name.
    root->setApplicationPath(QStringLiteral("/opt/velmora/bin"));
    EXPECT_EQ(TemplatePath(), QStringLiteral("/opt/velmora/bin/Velmora_Report_Template.html"));
    // From here on the path is the folder the build puts the program in, so the template read is
    // the one that lies beside it.
    root->setApplicationPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../src"));
    EXPECT_EQ(read(TemplatePath()), shipped);

    const QString out = tmp.file(QStringLiteral("report.html"));
    // The error pointer may be null for a caller that does not want the reason.
    ASSERT_TRUE(ProduceHTMLReport(out, TemplatePath(), summary, Db::Recordset(), headings(), nullptr));
    // Turning bytes to lower case leaves their number unchanged, so a position found in the
    // lower-case copy fits the original.
    EXPECT_TRUE(read(out).startsWith(shipped.left(shipped.toLower().lastIndexOf("</body>"))));
}

// A missing template is shown to the operator and nothing is written; a file that cannot
// be written is reported and leaves nothing behind.
TEST_F(WorkReportFiles, FailuresWriteNothing)
{
    MsgBoxRecorder boxes;
    const QString out = tmp.file(QStringLiteral("report.html"));
    QString error;
    // The path lies in the test's folder, where no file of that name was written.
    EXPECT_FALSE(ProduceHTMLReport(out, tmp.file(QStringLiteral("missing.html")), summary, detail, headings(),
                                   &error));
    EXPECT_EQ(boxes.prompts(),
              QStringList{"Missing Report Template file, make sure you have completely installed the "
                          "latest version of Velmora"});
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].style & 0x70, MsgBoxStyle::Critical);
    // The caller gets the same text that the operator has seen.
    EXPECT_EQ(error, boxes.prompts().value(0));
    EXPECT_FALSE(QFile::exists(out));

    // The CSV writer does not make missing folders, so the parent has to exist before it is
    // called.
    const QString nowhere = tmp.file(QStringLiteral("no/such/folder/report.csv"));
    error.clear();
    EXPECT_FALSE(ProduceCSVReport(nowhere, summary, detail, true, headings(), &error));
    EXPECT_FALSE(error.isEmpty());
    // The log entry names the function, which ties the failure to the writer that met it.
    EXPECT_FALSE(texts().filter(QStringLiteral("ProduceCSVReport")).isEmpty())
        << texts().join(u'\n').toStdString();

    // A file that is written but cannot take the target's place (a folder of that name)
    // leaves no temporary file behind.
    QDir(tmp.path()).mkpath(QStringLiteral("out/taken.html"));
    // Emptied first, or the text left by the CSV failure would pass for this one's.
    error.clear();
    EXPECT_FALSE(ProduceHTMLReport(tmp.file(QStringLiteral("out/taken.html")), shippedTemplate(), summary,
                                   detail, headings(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(texts().filter(QStringLiteral("ProduceHTMLReport")).isEmpty());
    // Hidden files are listed too, since a temporary file may be hidden. The folder taken.html
    // itself is not listed, as only files are asked for.
    EXPECT_EQ(QDir(tmp.file(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden), QStringList{})
        << "no half file, no temporary file";
}

// CSV: CR LF lines and a final line break; titles, column names and the empty-result text
// only with titles; a value holding a comma, a quote or a line break quoted.
TEST_F(WorkReportFiles, CsvWithAndWithoutTitles)
{
    // The cases share one path, so each file must replace the one before it completely.
    const QString out = tmp.file(QStringLiteral("report.csv"));
    // Title lines are plain text: the operator's double quotes are neither doubled nor enclosed,
    // unlike the same value in a row. The period also stands before the workstation here, while
    // the HTML report has it last.
    const QByteArray titles = "Velmora - Work Completed Report\r\nGenerated On Workstation: PC7\r\n"
                              "Using Search Criteria\r\nJob: All Jobs\r\nPeriod: 01/03/2024 to 07/03/2024\r\n"
                              "Workstation: All Workstations\r\nOperator: A&B \"x\"\r\n\r\nSummary\r\n\r\n";
    const Db::Recordset none = table({"Job Name", "Documents Processed"}, {});
    // A null detail means that none was asked for and gives no Detail part, while an empty one
    // gives the part with the text for no activity. Without titles only one table is written: the
    // detail rows if there is a detail table, else the summary rows.
    struct Case
    {
        const char* what;
        Db::Recordset summary;
        Db::Recordset detail;
        bool withTitles;
        QByteArray file;
    } cases[] = {
        {"summary and detail with titles", summary, detail, true,
         titles + "Job Name,Documents Processed\r\nInvoices,2\r\n\"A&B \"\"x\"\"\",\r\n\r\n\r\nDetail\r\n\r\n"
                  "Output Filename,Operator Name\r\n<script>alert(1)</script>.pdf,O'Brien\r\n"
                  "\"b,c.pdf\",\"say \"\"hi\"\"\"\r\n"},
        {"an empty period with titles", none, Db::Recordset(), true,
         titles + "No activity for this period\r\n"},
        {"an empty detail with titles", summary, table({"ID"}, {}), true,
         titles + "Job Name,Documents Processed\r\nInvoices,2\r\n\"A&B \"\"x\"\"\",\r\n\r\n\r\nDetail\r\n\r\n"
                  "No activity for this period\r\n"},
        {"without titles the detail rows alone", summary, detail, false,
         "<script>alert(1)</script>.pdf,O'Brien\r\n\"b,c.pdf\",\"say \"\"hi\"\"\"\r\n"},
        {"without titles and detail the summary rows", summary, Db::Recordset(), false,
         "Invoices,2\r\n\"A&B \"\"x\"\"\",\r\n"},
        {"without titles an empty period is an empty file", none, Db::Recordset(), false, ""},
    };
    for (const Case& c : cases) {
        QString error;
        ASSERT_TRUE(ProduceCSVReport(out, c.summary, c.detail, c.withTitles, headings(), &error)) << c.what;
        // Whole files are compared, so a missing final line break or an extra empty line fails
        // too.
        EXPECT_EQ(read(out), c.file) << c.what;
    }
}

TEST(WorkReportHeadings, FromTheCriteria)
{
    // Job, workstation and operator are left unset here, which is what the three "All" texts stand
    // for.
    Criteria c;
    c.type = Routed;
    c.from = QDate(2024, 3, 1);
    c.to = QDate(2024, 3, 2);
    Headings h = HeadingsFor(c, QStringLiteral("PC7"));
    EXPECT_EQ(h.title, QStringLiteral("Velmora - Work Routed Report"));
    EXPECT_EQ(h.computerName, QStringLiteral("PC7"));
    EXPECT_EQ(h.jobText, QStringLiteral("All Jobs"));
    EXPECT_EQ(h.workstationText, QStringLiteral("All Workstations"));
    EXPECT_EQ(h.operatorText, QStringLiteral("All Operators"));
    EXPECT_EQ(h.from, c.from);
    EXPECT_EQ(h.to, c.to);
    c.jobName = QStringLiteral("Invoices");
    // The blanks around a filter are dropped in the heading, as a heading should show the value
    // that is searched for.
    c.workstation = QStringLiteral("  WS1 ");
    c.operatorName = QStringLiteral(" O'Brien");
    h = HeadingsFor(c, QStringLiteral("PC7"));
    EXPECT_EQ(h.jobText, QStringLiteral("Invoices"));
    EXPECT_EQ(h.workstationText, QStringLiteral("WS1"));
    EXPECT_EQ(h.operatorText, QStringLiteral("O'Brien"));
    // Matches the 26 rows of the window's column list and the indexes 0 to 25 used in the
    // criteria.
    EXPECT_EQ(DetailColumnCaptions().size(), 26);
    EXPECT_EQ(DetailColumnCaptions().first(), QStringLiteral("Date Processed"));
    EXPECT_EQ(DetailColumnCaptions().last(), QStringLiteral("Date Created"));
}

namespace {
// Two jobs, Invoices and Orders, each with an input folder the test fills.
class OutstandingWorkTest : public CaptureSettingsTest
{
protected:
    void SetUp() override
    {
        CaptureSettingsTest::SetUp();
        // The installed settings must be taken out before root is destroyed, or the program would
        // keep a pointer to an object that is gone.
        InstallSettings(nullptr);
        root.reset();
        // What is cached of the earlier settings file is dropped, so that the load below reads the
        // text written here.
        ProfileFile::DropCache();
        // Both jobs import only .tif and .pdf files, which makes notes.txt a file that is there
        // but not queued.
        const QByteArray job = "\r\nFilesToImport=\"*.tif|*.pdf\"\r\nTreatUnsupportedFilesAs=-1\r\n";
        tmp.write(QStringLiteral("Velmora.cfg"),
                  "[Settings]\r\nAppDataPath=\"" + data.path().toUtf8() +
                      "\"\r\nSettingNames=\"Invoices;Orders\"\r\nLastSettingName=\"Invoices\"\r\n\r\n"
                      "[Settings_Invoices]\r\nDefInputDirectory=\"" +
                      invoices.path().toUtf8() + "\"" + job +
                      "\r\n[Settings_Orders]\r\nDefInputDirectory=\"" + orders.path().toUtf8() + "\"" + job);
        // New settings are loaded completely before they are installed, so the program does not
        // see them half filled.
        root = std::make_unique<VelmoraSettings_Class>();
        root->MainStore().setFileName(tmp.file(QStringLiteral("Velmora.cfg")));
        ASSERT_TRUE(root->Load());
        InstallSettings(root.get());
        // The HTML report finds its template through this path.
        root->setApplicationPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../src"));
        // "_Default" joins the two jobs in the file, and the report over all jobs shows a row for
        // it.
        ASSERT_EQ(root->UserSettings().Jobs().names(), (QStringList{"Invoices", "Orders", "_Default"}));

        // The input folder of a job without its own (beside the settings file here), there
        // as start-up makes it.
        ASSERT_TRUE(QDir().mkpath(tmp.file(QStringLiteral("Input"))));
        // Invoices gets two files to import and one of another type, Orders gets one. Each has a
        // fixed time, so the oldest and newest dates of a job are known.
        waiting(invoices, QStringLiteral("a.tif"), QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0)), 100);
        waiting(invoices, QStringLiteral("<b>&c.pdf"), QDateTime(QDate(2024, 3, 2), QTime(11, 30, 0)), 200);
        waiting(invoices, QStringLiteral("notes.txt"), QDateTime(QDate(2024, 3, 2), QTime(11, 30, 0)), 5);
        waiting(orders, QStringLiteral("o.tif"), QDateTime(QDate(2024, 3, 3), QTime(9, 0, 0)), 50);
    }
    static void waiting(const TempFolder& folder, const QString& name, const QDateTime& time, int bytes)
    {
        QFile f(folder.write(name, QByteArray(bytes, 'x')));
        // The time can only be set on an open file, so the file just written is opened again.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Set last, since writing to the file afterwards would replace the time.
        ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
    }
    // The lines of a CSV file, each split at its commas (no value here holds one).
    QList<QStringList> csv(const QString& path) const
    {
        QByteArray bytes = TempFolder::read(path);
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        // The last line break is taken off first, or the split would give one more, empty line. An
        // empty line within the file becomes a list holding one empty text.
        bytes.chop(2);
        QList<QStringList> out;
        for (const QString& line : QString::fromUtf8(bytes).split(QStringLiteral("\r\n")))
            out << line.split(u',');
        return out;
    }
    TempFolder invoices;
    TempFolder orders;
};
} // namespace

// One job: its summary row and its waiting files as the detail, in the report folder made
// for it.
TEST_F(OutstandingWorkTest, OneJobListsItsWaitingFiles)
{
    // Neither "reports" nor "new" exists; the report makes its folder, which the plain CSV writer
    // does not.
    const QString path = tmp.file(QStringLiteral("reports/new/outstanding.csv"));
    QString error;
    ASSERT_TRUE(
        Audit_Code::ProduceOutstandingWorkReport(QStringLiteral("invoices"), path, CsvWithTitles, &error))
        << error.toStdString();
    const QList<QStringList> lines = csv(path);
    // Three heading lines, an empty one, the word Summary, the column names, one job, an empty
    // line, the word Details, the column names and two files.
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines[0], QStringList{"Velmora - Work Outstanding Report"});
    EXPECT_EQ(lines[1], QStringList{"Generated On Workstation: " + root->ComputerName()});
    // The time is that of the run, so only the label is checked.
    EXPECT_TRUE(lines[2].join(u',').startsWith(QStringLiteral("Generated At: ")));
    EXPECT_EQ(lines[3], QStringList{""});
    EXPECT_EQ(lines[4], QStringList{"Summary"});
    EXPECT_EQ(lines[5], (QStringList{"Job Name", "Files Queued", "Oldest File Date", "Newest File Date",
                                     "Total Size", "Files Ignored"}));
    // The job was asked for as "invoices" and is shown as the settings spell it. The total size is
    // left out of the comparison.
    EXPECT_EQ(lines[6].mid(0, 4),
              (QStringList{"Invoices", "2", "01/03/2024 10:00:00", "02/03/2024 11:30:00"}));
    // notes.txt, which matches neither import pattern. It is counted here and not listed among the
    // files below.
    EXPECT_EQ(lines[6].value(5), QStringLiteral("1"));
    EXPECT_EQ(lines[7], QStringList{""});
    EXPECT_EQ(lines[8], QStringList{"Details"});
    EXPECT_EQ(lines[9], (QStringList{"File Name", "Folder Path", "Date Created", "Minutes Queued", "Size"}));
    // The minutes queued grow with the present time, so only the first three values are compared.
    EXPECT_EQ(lines[10].mid(0, 3), (QStringList{"a.tif", invoices.path(), "01/03/2024 10:00:00"}));
    EXPECT_EQ(lines[11].mid(0, 3), (QStringList{"<b>&c.pdf", invoices.path(), "02/03/2024 11:30:00"}));

    // Without titles: the summary rows, an empty line, the detail rows.
    ASSERT_TRUE(
        Audit_Code::ProduceOutstandingWorkReport(QStringLiteral("Invoices"), path, CsvWithoutTitles, &error));
    const QList<QStringList> rows = csv(path);
    // One job, an empty line and two files. Both tables are written here, whereas the database
    // reports without titles give the detail rows alone.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].value(0), QStringLiteral("Invoices"));
    EXPECT_EQ(rows[1], QStringList{""});
    EXPECT_EQ(rows[2].value(0), QStringLiteral("a.tif"));
    EXPECT_EQ(rows[3].value(0), QStringLiteral("<b>&c.pdf"));
}

// Every job (no name, or a name no job has): one summary row per job in the jobs' order
// (the built-in "_Default" too), no detail.
TEST_F(OutstandingWorkTest, AllJobsGiveTheSummaryOnly)
{
    // An unknown name is treated like no name, so a mistyped job gives the report over all jobs
    // and not an error.
    for (const QString& name : {QString(), QStringLiteral("No Such Job")}) {
        const QString path = tmp.file(QStringLiteral("all.csv"));
        ASSERT_TRUE(Audit_Code::ProduceOutstandingWorkReport(name, path, CsvWithTitles, nullptr));
        const QList<QStringList> lines = csv(path);
        // Six lines up to the column names and three jobs; no Details part follows.
        ASSERT_EQ(lines.size(), 9) << name.toStdString();
        EXPECT_EQ(lines[6].mid(0, 2), (QStringList{"Invoices", "2"}));
        EXPECT_EQ(lines[7].mid(0, 3), (QStringList{"Orders", "1", "03/03/2024 09:00:00"}));
        // The folder of "_Default" exists and is empty, so its count is 0 and both dates are empty
        // text.
        EXPECT_EQ(lines[8].mid(0, 4), (QStringList{"_Default", "0", "", ""}));
    }
}

// The HTML report: the shipped template with its title set, the file names as text.
TEST_F(OutstandingWorkTest, HtmlOfOneJob)
{
    const QString path = tmp.file(QStringLiteral("outstanding.html"));
    QString error;
    ASSERT_TRUE(Audit_Code::ProduceOutstandingWorkReport(QStringLiteral("Invoices"), path, Html, &error))
        << error.toStdString();
    const QString html = QString::fromUtf8(TempFolder::read(path));
    // The title inside the template is replaced, while the database reports leave a template's
    // title alone.
    EXPECT_TRUE(html.contains(QStringLiteral("<title>Velmora Outstanding Work Report</title>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<h1>Velmora - Work Outstanding Report</h1>\r\n<h3>Generated On "
                                             "Workstation: ") +
                              root->ComputerName() + QStringLiteral("</h3>\r\n<h3>Generated At: ")));
    EXPECT_TRUE(html.contains(QStringLiteral("<h2>Summary</h2>\r\n<table><tr><th>Job Name</th>")));
    // The HTML report says Detail where the CSV file says Details.
    EXPECT_TRUE(html.contains(QStringLiteral("<h2>Detail</h2>\r\n<table><tr><th>File Name</th>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>&lt;b&gt;&amp;c.pdf</td>")));
    // The file name holds a b element and the page has none of its own, so a single one would mean
    // an unescaped name.
    EXPECT_FALSE(html.contains(QStringLiteral("<b>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>01/03/2024 10:00:00</td>")));
}

// The empty tables' texts, and a report folder that cannot be made.
TEST_F(OutstandingWorkTest, EmptyTablesAndAFolderThatCannotBeMade)
{
    // Two columns for the jobs and one for the files, so that the width of each message cell below
    // can be told apart.
    const QStringList names{"Job Name", "Files Queued"};
    const Db::Recordset noJobs(names, QList<QMetaType>(2, QMetaType(QMetaType::QString)));
    const Db::Recordset noFiles(QStringList{"File Name"}, QList<QMetaType>(1, QMetaType(QMetaType::QString)));
    const QString path = tmp.file(QStringLiteral("empty.csv"));
    ASSERT_TRUE(
        Audit_Code::ProduceOutstandingWorkCSV(path, noJobs, noFiles, true, QStringLiteral("T"), {}, nullptr));
    const QList<QStringList> lines = csv(path);
    // The message takes the place of the column names, so Details stands at index 7 and not at 8
    // as in a report with one job.
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[5], QStringList{"No reportable jobs defined"});
    EXPECT_EQ(lines[7], QStringList{"Details"});
    EXPECT_EQ(lines[8], QStringList{"No outstanding work found"});

    const QString html = tmp.file(QStringLiteral("empty.html"));
    ASSERT_TRUE(Audit_Code::ProduceOutstandingWorkHTML(html, TemplatePath(), noJobs, noFiles,
                                                       QStringLiteral("T"), {}, nullptr));
    const QString page = QString::fromUtf8(TempFolder::read(html));
    // The cell reaches across as many columns as its table has: two for the jobs, one for the
    // files.
    EXPECT_TRUE(page.contains(QStringLiteral("<td colspan=\"2\">No reportable jobs defined</td>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<td colspan=\"1\">No outstanding work found</td>")));

    // A folder cannot be made below a plain file, whatever rights the user has.
    const QString blocker = tmp.write(QStringLiteral("blocker"), "a file, not a folder");
    QString error;
    EXPECT_FALSE(Audit_Code::ProduceOutstandingWorkReport(QString(), blocker + QStringLiteral("/sub/r.csv"),
                                                          CsvWithTitles, &error));
    // The reason names the path, so the operator can see which folder was refused.
    EXPECT_TRUE(error.contains(blocker)) << error.toStdString();
    EXPECT_FALSE(texts().filter(QStringLiteral("ProduceOutstandingWorkReport")).isEmpty());
}

// Dates and times read "dd/MM/yyyy hh:mm:ss" whatever the server gave: a date value, or a
// date column's text in any of the spellings SQLite keeps; everything else stays as it is.
TEST(WorkReportTables, DatesReadTheSameFromEveryServer)
{
    // Fractions of a second are cut off and not rounded: 23:59:59.5 stays 23:59:59, and a fraction
    // may have any number of digits. A date alone gets midnight. Text that is not a complete valid
    // time is left as it is: 30 February, hour 25, a dot with no digits or a letter in the
    // fraction.
    struct Case
    {
        QVariant value;
        QVariant shown;
    } cases[] = {
        {QStringLiteral("2024-03-07T23:59:59.000"), QStringLiteral("07/03/2024 23:59:59")},
        {QStringLiteral("2024-03-07 23:59:59.5"), QStringLiteral("07/03/2024 23:59:59")},
        {QStringLiteral("2024-03-07 23:59:59.123456789012"), QStringLiteral("07/03/2024 23:59:59")},
        {QStringLiteral("2024-03-07 23:59:59.12x"), QStringLiteral("2024-03-07 23:59:59.12x")},
        {QStringLiteral("2024-03-07 08:01:02"), QStringLiteral("07/03/2024 08:01:02")},
        {QStringLiteral("2024/03/07 08:01:02"), QStringLiteral("07/03/2024 08:01:02")},
        {QStringLiteral("2024-03-07"), QStringLiteral("07/03/2024 00:00:00")},
        {QDateTime(QDate(2024, 3, 7), QTime(8, 1, 2, 345)), QStringLiteral("07/03/2024 08:01:02")},
        {QDate(2024, 3, 7), QStringLiteral("07/03/2024 00:00:00")},
        {QStringLiteral("2024-02-30 10:00:00"), QStringLiteral("2024-02-30 10:00:00")},
        {QStringLiteral("2024-03-07 25:00:00"), QStringLiteral("2024-03-07 25:00:00")},
        {QStringLiteral("2024-03-07T10:00:00."), QStringLiteral("2024-03-07T10:00:00.")},
        {QStringLiteral("yesterday"), QStringLiteral("yesterday")},
        {QVariant(), QVariant()},
    };
    for (const Case& c : cases) {
        // Both columns are declared as text, so the type cannot tell which one holds dates; the
        // name of the first one does.
        Db::Recordset table({"First Processed", "Job Name"},
                            {QMetaType(QMetaType::QString), QMetaType(QMetaType::QString)});
        // The second column gets the same text, to show that its column's name keeps it unchanged.
        // A real date value would be converted by its type, so such cases and null get "x" there
        // instead.
        table.appendRow(
            {c.value, c.value.typeId() == QMetaType::QString ? c.value : QVariant(QStringLiteral("x"))});
        const Db::Recordset shown = AsReportTable(table);
        EXPECT_EQ(shown.row(0)[0], c.shown) << c.value.toString().toStdString();
        EXPECT_EQ(shown.row(0)[1], table.row(0)[1]) << "not a date column: as it is";
    }
    // A null table stays null and does not become an empty one, so that the writers can still tell
    // "no detail asked for" from "no rows found".
    EXPECT_TRUE(AsReportTable(Db::Recordset()).isNull());
}
