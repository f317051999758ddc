// The work-audit database on its built-in SQLite file: made on first start with its four
// tables, rows written with bound values (quotes, semicolons and percent signs stored as
// they are), removal with "*", and failures shown to an operator or, in unattended runs,
// logged and counted.

#include "audit/Audit_Code_Database.h"
#include "audit/Audit_Code_Summaries.h"
#include "audit/Audit_Code_Writers.h"
#include "audit/Database_Code.h"
#include "capture/CaptureGlobals.h"
#include "support/AuditBackends.h"
#include "support/CaptureSettingsTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/SmallFileSystem.h"

#include <QFile>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

using namespace Audit_Code;

namespace {
using Backend = AuditBackend;

// Sets up one test's settings for the back end that a derived class names. Tests write through the
// audit functions and read back through rows(), which uses a connection of its own.
class AuditTestBase : public CaptureSettingsTest
{
protected:
    virtual Backend backend() const = 0;
    void SetUp() override
    {
        CaptureSettingsTest::SetUp();
        // m_pg is handed over before useJob() runs, because both auditKeys() and the password step
        // there read it.
        AUDIT_BACKEND_SERVER(backend(), m_pg);
        useJob("");
    }
    void TearDown() override
    {
        // The writers' connection is dropped while the test's settings and files still stand, so
        // that it is not carried into the next test.
        DropWriterConnection();
        CaptureSettingsTest::TearDown();
    }
    // The [Settings] keys that put the audit tables where the test's back end says.
    QByteArray auditKeys() const { return auditBackendKeys(backend(), data, m_pg); }
    // May be called again in the middle of a test: the audit keys are written anew with the job
    // keys, so the job changes while the database stays the same.
    void useJob(const QByteArray& jobKeys)
    {
        useSettings(auditKeys(), jobKeys);
        // The password (stored scrambled in the file) is given to the loaded settings.
        if (m_pg && root) root->UserSettings().setAuditODBC_Password(m_pg->password());
    }
    // Borrowed, and null when the back end brings no server, so test it before use.
    PostgresServer* m_pg = nullptr;
    // Whatever is not the built-in file counts as ODBC, so a back end added to the enum falls on
    // this side without a change here.
    bool odbc() const { return backend() != Backend::SQLiteFile; }
    // The name has to match the one the audit code gives its file, as the first-start test checks
    // for exactly this path.
    QString databaseFile() const { return data.file(QStringLiteral("Velmora_Audit.db")); }
    // Reads through a fresh connection, so a row is seen because it reached the database and not
    // because the writer's own connection still holds it. The connection ends with this function
    // while the recordset is used afterwards. The checks are EXPECT and not ASSERT because a
    // googletest ASSERT can't be used in a function that returns a value.
    Db::Recordset rows(const QString& sql, const QVariantList& values = {})
    {
        Db::Connection c;
        const AuditDatabase db = CurrentAuditDatabase();
        EXPECT_TRUE(OpenAuditConnection(c, db.path, db.useOdbc, db.dsn, db.user, db.password))
            << c.lastError().toStdString();
        Db::Recordset r = c.query(sql, values);
        EXPECT_FALSE(r.isNull()) << c.lastError().toStdString();
        return r;
    }
    // The table name is joined into the SQL as it stands, since a name can't be a bound value;
    // pass only fixed names.
    int count(const QString& table)
    {
        return rows(QStringLiteral("select count(*) from ") + table).row(0)[0].toInt();
    }
};

// The scenarios every back end must pass.
class AuditDatabaseTest : public AuditTestBase, public testing::WithParamInterface<Backend>
{
protected:
    Backend backend() const override { return GetParam(); }
};

// What does not depend on the back end, on the built-in file.
class AuditFileTest : public AuditTestBase
{
protected:
    Backend backend() const override { return Backend::SQLiteFile; }
};

// Holds the characters that go wrong when text is pasted into SQL: the quote would end a literal,
// the semicolon a statement, and "%" and "_" are LIKE wildcards.
const QString kTricky = QStringLiteral("O'Brien; 50% off_now");
} // namespace

TEST_P(AuditDatabaseTest, FirstStartMakesTheDatabaseWithItsFourTablesQuietly)
{
    // Without this check a file left from before would make the later existence test pass even if
    // nothing had been created.
    ASSERT_FALSE(QFile::exists(databaseFile()));
    MsgBoxRecorder boxes;
    EXPECT_TRUE(PrepareAuditDatabase());
    EXPECT_TRUE(boxes.requests().isEmpty());
    EXPECT_EQ(QFile::exists(databaseFile()), !odbc()) << "the built-in file is made only when it is used";
    // The log line is expected in the same case as the file: present for the built-in database,
    // absent for an ODBC one.
    EXPECT_EQ(loggedLine(8, QStringLiteral("Initialising Audit Database")), !odbc());
    // A missing table would make the query itself fail in rows(), so a count of 0 proves both that
    // the table exists and that it is empty.
    for (const char* table : {"Completed_Work", "Current_Work", "Deleted_Work", "Routed_Work"})
        EXPECT_EQ(rows(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).row(0)[0].toInt(),
                  0)
            << table;
    // The condition is never true, so no row comes back but the columns still do. The numbers pin
    // the table layouts: adding a column to either table means changing them here.
    EXPECT_EQ(rows(QStringLiteral("select * from Completed_Work where 0 = 1")).fieldCount(), 26);
    EXPECT_EQ(rows(QStringLiteral("select * from Routed_Work where 0 = 1")).fieldCount(), 11);

    // A second start changes nothing.
    EXPECT_TRUE(PrepareAuditDatabase());
    EXPECT_TRUE(boxes.requests().isEmpty());
}

TEST_P(AuditDatabaseTest, OlderWorkTablesGainTheFileNameColumnOnce)
{
    const AuditDatabase db = CurrentAuditDatabase();
    // The database has to exist before the older tables can be put into it.
    ASSERT_TRUE(InitialiseMissingDatabase(db.path, QString(), db.useOdbc));
    {
        // The connection lives in a block of its own, so it is closed before the calls below
        // change the same tables.
        Db::Connection c;
        ASSERT_TRUE(OpenAuditConnection(c, db.path, db.useOdbc, db.dsn, db.user, db.password));
        // "if exists" lets this pass whether or not the step above has already made the table.
        ASSERT_TRUE(c.execute(QStringLiteral("drop table if exists Current_Work"))) << c.lastError().toStdString();
        ASSERT_TRUE(c.execute(QStringLiteral("drop table if exists Deleted_Work"))) << c.lastError().toStdString();
        // An older layout, without File_Name, that the create function below has to extend.
        ASSERT_TRUE(c.execute(QStringLiteral("create table Current_Work (ID INTEGER PRIMARY KEY, Job_Type "
                                             "varchar(255), File_Path varchar(255))")))
            << c.lastError().toStdString();
        // This one already has the column, in lower case. SQL takes unquoted file_name and
        // File_Name as the same name, so a check that minds case would try to add it a second
        // time.
        ASSERT_TRUE(c.execute(
            QStringLiteral("create table Deleted_Work (ID INTEGER PRIMARY KEY, file_name varchar(255))")));
    }
    // The table exists already, so here the create function is tested for upgrading it in place
    // and reporting success.
    EXPECT_TRUE(CreateCurrentWorkTable(db.path, db.useOdbc, db.dsn, db.user, db.password));
    EXPECT_TRUE(CreateDeletedWorkTable(db.path, db.useOdbc, db.dsn, db.user, db.password));
    EXPECT_TRUE(Database_Code::FieldExists(rows(QStringLiteral("select * from Current_Work")),
                                           QStringLiteral("File_Name")));
    // The two are ID and file_name; a count of 3 would mean that the column was added again.
    EXPECT_EQ(rows(QStringLiteral("select * from Deleted_Work")).fieldCount(), 2)
        << "a column in other case is there";
}

TEST_F(AuditFileTest, AnOdbcSourceThatCannotBeReachedIsReportedNotPassedOver)
{
    // Calls useSettings() directly, because useJob() would put the test's working audit keys back.
    useSettings("Audit Use ODBC=True\r\nAudit ODBC DSN=\"Driver=NoSuchDriver;Database=nowhere\"", "");
    MsgBoxRecorder boxes;
    EXPECT_FALSE(PrepareAuditDatabase());
    // One box for each of the four tables: failing on the first doesn't keep the others from being
    // tried. It is an ASSERT because the lines below index up to box 3.
    ASSERT_EQ(boxes.requests().size(), 4);
    EXPECT_EQ(boxes.requests()[0].prompt, QStringLiteral("Failed to create Completed_Work Table!"));
    EXPECT_EQ(boxes.requests()[3].prompt, QStringLiteral("Failed to create Routed_Work Table!"));
    EXPECT_EQ(boxes.requests()[0].title, QStringLiteral("Velmora"));
}

TEST_P(AuditDatabaseTest, AProfilingCallWritesOneCompletedRowWithBothSummaries)
{
    ASSERT_TRUE(PrepareAuditDatabase());
    // The audit keys are repeated by useJob(), so the row goes to the database just prepared.
    // These job keys are the source of the two summary texts checked below; a key changed here
    // changes those texts.
    useJob(
        "ProfileFileType=\"pdf\"\r\nUseTextSearchablePDF=True\r\nScanner=\"Test Scanner\"\r\nDensity=300\r\n"
        "UseADF=True\r\nUseColour=2\r\nIEDeskew=True\r\nIEDeskewType=\"Normal\"\r\nIERotateAuto=True\r\n"
        "IEDespeckle1=False\r\nIEDeleteBlankPages=True\r\nPctWhiteBP=9950\r\n"
        "BlankPageHorizontalAreaPercent=80\r\nBlankPageVerticalAreaPercent=90\r\nImageEnhancementEnabled=4");
    // The scanner summary is expected for a row that comes from a scan, so the source is set
    // before the write.
    Capture().CaptureSource = CaptureSourceType::Scan;
    // outputFormat is left empty on purpose, so that the writer has to work the format out from
    // the job.
    AuditEventData row;
    row.jobName = kTricky;
    row.moduleType = QStringLiteral("QVX");
    row.otherDestination = QStringLiteral("FOLDER");
    row.inputFileName = QStringLiteral("in.tif");
    row.inputFolder = QStringLiteral("/srv/in");
    row.outputFileName = QStringLiteral("out.pdf");
    row.outputFolder = QStringLiteral("/srv/out");
    row.numberOfPages = 3;
    row.outputFileSize = 12345;
    row.fileDate = QStringLiteral("2008/03/14 09:05:30");
    row.elapsedTime = 7;
    row.processedBy = QStringLiteral("ann");
    row.keyStrokes = 12;
    row.workstation = QStringLiteral("WS1");
    row.operatorName = QStringLiteral("ann");
    row.zoneErrors = 1;
    MsgBoxRecorder boxes;
    ASSERT_TRUE(AuditEvent(row));
    EXPECT_TRUE(boxes.requests().isEmpty());
    // Put back as soon as the one write that needs it is done, because this state lives outside
    // the test's own objects.
    Capture().CaptureSource = CaptureSourceType::None;

    const Db::Recordset r = rows(QStringLiteral("select * from Completed_Work"));
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, "Job_Type").toString(), kTricky);
    // Derived from the job: file type "pdf" together with UseTextSearchablePDF gives PDFTS.
    EXPECT_EQ(r.value(0, "Output_File_Format").toString(), QStringLiteral("PDFTS"));
    EXPECT_EQ(r.value(0, "Number_Of_Pages").toInt(), 3);
    EXPECT_EQ(r.value(0, "Output_File_Size").toInt(), 12345);
    EXPECT_EQ(r.value(0, "Key_Strokes").toInt(), 12);
    // The scanner name, 300 DPI, ADF and the colour part follow the job keys above. The paper size
    // and the Br, Th and Co values are not among those keys, so this line also pins what is
    // written when a job leaves them out.
    EXPECT_EQ(r.value(0, "Scanner_Settings").toString(),
              QStringLiteral("Test Scanner; 300 DPI; ADF; 24C; A4; Br 128; Th 0; Co 128"));
    // PctWhiteBP counts hundredths of a percent, so 9950 is written as 99.5%; the areas 80 and 90
    // become H80% and V90%. IEDespeckle1 is False and adds no part to the text.
    EXPECT_EQ(r.value(0, "Enhancement_Settings").toString(),
              QStringLiteral("Dskw Normal; R OCR; DBP 99.5% H80% V90%"));
    EXPECT_FALSE(r.value(0, "Date_Time").isNull());
    // The date goes in with slashes and is read back with dashes. Only the day is compared, which
    // leaves the form of the time open to each back end.
    EXPECT_TRUE(r.value(0, "File_Creation_Date_Time").toString().startsWith(QStringLiteral("2008-03-14")));
    EXPECT_TRUE(loggedLine(8, QStringLiteral("File Date = '2008/03/14 09:05:30'")));

    // Routing rows carry no summaries; an "opd" output is a PDF whatever the job says.
    row.skipChecks = true;
    row.moduleType = QStringLiteral("ROUTING");
    // In capitals, so the ending has to be recognised whatever its case. The job still asks for
    // searchable PDF, which would otherwise give PDFTS as in the first row.
    row.outputFileName = QStringLiteral("OUT.OPD");
    ASSERT_TRUE(AuditEvent(row));
    // The first row is still in the table, so the new one is picked out by its module.
    const Db::Recordset routed =
        rows(QStringLiteral("select * from Completed_Work where Module_Type = ?"), {"ROUTING"});
    ASSERT_EQ(routed.rowCount(), 1);
    EXPECT_EQ(routed.value(0, "Output_File_Format").toString(), QStringLiteral("PDF"));
    // Qt compares a null and an empty string as equal, and a NULL column reads as empty text, so
    // either way of storing "no summary" passes.
    EXPECT_EQ(routed.value(0, "Scanner_Settings").toString(), QString());
}

// Every value of a completed-work row lands in its own column: each field holds a value
// no other field holds, and each column is read back by name.
TEST_P(AuditDatabaseTest, EachValueOfACompletedRowLandsInItsOwnColumn)
{
    ASSERT_TRUE(PrepareAuditDatabase());
    AuditEventData row;
    row.skipChecks = true;
    // Ties each member of the row to its column and a value. The pointers lead into the row
    // declared above, so filling and checking both run from this one list, and a new text column
    // needs just one more line here.
    const struct
    {
        QString* field;
        const char* column;
        const char* value;
    } texts[] = {{&row.jobName, "Job_Type", "job"},
                 {&row.moduleType, "Module_Type", "QVX"},
                 {&row.otherDestination, "Other_Destination", "other"},
                 {&row.inputFileName, "Input_Filename", "in.tif"},
                 {&row.inputFolder, "Input_Directory", "/in"},
                 {&row.outputFileName, "Output_Filename", "out.tif"},
                 {&row.outputFolder, "Output_Directory", "/out"},
                 {&row.outputEmailAddress, "Output_Email_Address", "a@b"},
                 {&row.outputFtpServer, "Output_FTPServer_Address", "ftp"},
                 {&row.outputFormat, "Output_File_Format", "TIF"},
                 {&row.routingRuleName, "Routing_Rulename", "rule"},
                 {&row.processedBy, "Processed_By", "proc"},
                 {&row.indexFile, "ZDX_Index_File", "idx1"},
                 {&row.indexFile2, "ZDX_Index_File2", "idx2"},
                 {&row.workstation, "Workstation_Name", "ws"},
                 {&row.operatorName, "Operator_Name", "op"}};
    for (const auto& t : texts)
        *t.field = QString::fromUtf8(t.value);
    // The numbers differ from one another, so two swapped columns show up as, say, 102 where 101
    // belongs.
    const struct
    {
        int32_t* field;
        const char* column;
        int32_t value;
    } numbers[] = {{&row.outputFileSize, "Output_File_Size", 101},
                   {&row.numberOfPages, "Number_Of_Pages", 102},
                   {&row.elapsedTime, "Elapsed_Time", 103},
                   {&row.keyStrokes, "Key_Strokes", 104},
                   {&row.zoneErrors, "Zone_Errors", 105}};
    for (const auto& n : numbers)
        *n.field = n.value;
    ASSERT_TRUE(AuditEvent(row));

    const Db::Recordset r = rows(QStringLiteral("select * from Completed_Work"));
    ASSERT_EQ(r.rowCount(), 1);
    // Read by name, not by position, so the order of the columns in the table doesn't matter.
    for (const auto& t : texts)
        EXPECT_EQ(r.value(0, t.column).toString(), QString::fromUtf8(t.value)) << t.column;
    for (const auto& n : numbers)
        EXPECT_EQ(r.value(0, n.column).toInt(), n.value) << n.column;
    // No member of the row was given this time, so the writer has to supply it.
    EXPECT_FALSE(r.value(0, "Date_Time").isNull());
    // The module is QVX, as in the profiling test, but with skipChecks set and no job keys the
    // summaries stay empty.
    EXPECT_TRUE(r.value(0, "Scanner_Settings").toString().isEmpty());
    EXPECT_TRUE(r.value(0, "Enhancement_Settings").toString().isEmpty());
}

TEST_P(AuditDatabaseTest, RemovalWithAStarTakesExactlyTheMatchingRows)
{
    ASSERT_TRUE(PrepareAuditDatabase());
    struct Row
    {
        const char *job, *workstation, *op, *path;
    };
    // c.tif, d.tif and e.tif each differ from the first row in just one thing: operator,
    // workstation or job. A removal that ignored one of the three would take the wrong file.
    // "b%.tif" and "bx.tif" are a pair for the wildcard check, since the first used as a LIKE
    // pattern matches both.
    const Row added[] = {{"Scan", "WS1", "ann", "/in/a.tif"},  {"Scan", "WS1", "ann", "/in/b%.tif"},
                         {"Scan", "WS1", "bob", "/in/c.tif"},  {"Scan", "WS2", "ann", "/in/d.tif"},
                         {"Other", "WS1", "ann", "/in/e.tif"}, {"Scan", "WS1", "ann", "/in/bx.tif"}};
    for (const Row& a : added)
        ASSERT_TRUE(AuditCurrentWorkAddEvent(a.job, "QVX", a.workstation, a.op, a.path, "now",
                                             "2024/01/02 03:04:05"));
    EXPECT_EQ(count("Current_Work"), 6);
    // The writer was given only the path, so this shows that it takes the file name from the last
    // part. The path is bound, so its "%" is compared as a plain character.
    EXPECT_EQ(
        rows("select File_Name from Current_Work where File_Path = ?", {"/in/b%.tif"}).row(0)[0].toString(),
        QStringLiteral("b%.tif"));

    // One file: its name is matched as it is (a "%" is no wildcard).
    ASSERT_TRUE(RemoveFileFromCurrentWorkAudit("Scan", "QVX", "WS1", "ann", "/in/b%.tif"));
    // Were "%" a wildcard, bx.tif would have gone too and 4 rows would be left.
    EXPECT_EQ(count("Current_Work"), 5);
    EXPECT_EQ(rows("select count(*) from Current_Work where File_Name = 'bx.tif'").row(0)[0].toInt(), 1);
    // A file without a row: nothing goes, and it is no failure.
    EXPECT_TRUE(RemoveFileFromCurrentWorkAudit("Scan", "QVX", "WS1", "ann", "/in/none.tif"));
    // "*": every file of that job, module, workstation and operator.
    ASSERT_TRUE(RemoveFileFromCurrentWorkAudit("Scan", "QVX", "WS1", "ann", "*"));
    // Five rows were left before the "*": a.tif and bx.tif fit all the conditions and go, the
    // other three stay. The rows are sorted because SQL promises no order without it, and the list
    // below is compared in order.
    const Db::Recordset left = rows("select File_Name from Current_Work order by File_Name");
    QStringList names;
    for (int r = 0; r < left.rowCount(); ++r)
        names << left.row(r)[0].toString();
    EXPECT_EQ(names, (QStringList{"c.tif", "d.tif", "e.tif"}));
}

TEST_F(AuditFileTest, AWriterNeverWritesIntoAFileThatWasMadeAgain)
{
    ASSERT_TRUE(PrepareAuditDatabase());
    // This first write makes the writer open its connection, which the removal of the file then
    // leaves pointing at nothing.
    ASSERT_TRUE(AuditCurrentWorkAddEvent("Scan", "QVX", "WS1", "ann", "/in/a.tif", "now", ""));
    // On Unix-like systems a deleted file stays writable through a handle that is still open, so a
    // kept connection could report success for rows nobody can read.
    ASSERT_TRUE(QFile::remove(databaseFile()));
    MsgBoxRecorder boxes;
    EXPECT_FALSE(AuditCurrentWorkAddEvent("Scan", "QVX", "WS1", "ann", "/in/b.tif", "now", ""))
        << "a database that is gone is reported, not written through an old handle";
    EXPECT_EQ(boxes.requests().size(), 1);
    // Makes the file and its tables again; the writer then has to open the new file instead of
    // going on with the old one.
    ASSERT_TRUE(PrepareAuditDatabase());
    ASSERT_TRUE(AuditCurrentWorkAddEvent("Scan", "QVX", "WS1", "ann", "/in/c.tif", "now", ""));
    // Only c.tif is there: a.tif went with the deleted file and b.tif was refused.
    EXPECT_EQ(count("Current_Work"), 1);
}

TEST_P(AuditDatabaseTest, DeletedAndRoutedRowsKeepTheirValues)
{
    ASSERT_TRUE(PrepareAuditDatabase());
    // The text with special characters goes through this writer and through the routed one, since
    // each builds a statement of its own.
    ASSERT_TRUE(
        AuditDeletedWorkAddEvent(kTricky, "QVX", "WS1", "ann", "/in/gone.tif", "now", "2024/01/02 03:04:05"));
    ASSERT_TRUE(AuditRoutedWorkAddEvent("Scan", "QVX", "WS1", "ann", "/in/moved.tif", "now",
                                        "2024/01/02 03:04:05", kTricky, "/jobs/other/in/moved.tif"));
    EXPECT_EQ(rows("select Job_Type from Deleted_Work").row(0)[0].toString(), kTricky);
    const Db::Recordset routed = rows("select * from Routed_Work");
    ASSERT_EQ(routed.rowCount(), 1);
    // The target job has its own column beside Job_Type, which holds "Scan" in this row; mixing up
    // the two would show here.
    EXPECT_EQ(routed.value(0, "Routed_To_Job_Type").toString(), kTricky);
    EXPECT_EQ(routed.value(0, "File_Name").toString(), QStringLiteral("moved.tif"));
}

// Values longer than their columns (a deep path, a long job name) are cut to the column's
// width, with a line in the log, so that a server that refuses longer values still takes
// the row; removal matches the row as it was stored.
TEST_P(AuditDatabaseTest, ValuesLongerThanTheirColumnsAreCutNotRefused)
{
    ASSERT_TRUE(PrepareAuditDatabase());
    // The folder is 305 characters and the path 314, both well over the 255 that their columns
    // hold.
    const QString folder = QStringLiteral("/srv/") + QString(300, u'd');
    const QString path = folder + QStringLiteral("/page.tif");
    // A character outside the basic plane that would be split by the cut is left out whole.
    const QString job = QString(254, u'j') + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("tail");
    // 90 characters for a column that holds 80.
    const QString workstation = QString(90, u'w');
    MsgBoxRecorder boxes;

    ASSERT_TRUE(AuditCurrentWorkAddEvent(job, "QVX", workstation, "ann", path, "now", "2024/01/02 03:04:05"));
    const Db::Recordset current = rows(QStringLiteral("select * from Current_Work"));
    ASSERT_EQ(current.rowCount(), 1);
    // The stored path ends within the run of "d"s, so the file name is no longer part of it.
    EXPECT_EQ(current.value(0, "File_Path").toString(), path.left(255));
    // Shows that the name is taken from the full path before the cut; taken afterwards it would be
    // a piece of the folder.
    EXPECT_EQ(current.value(0, "File_Name").toString(), QStringLiteral("page.tif"));
    // The emoji takes two UTF-16 units, numbers 255 and 256. A plain cut at 255 would keep half of
    // it, so the text ends one unit earlier, at 254.
    EXPECT_EQ(current.value(0, "Job_Type").toString(), QString(254, u'j'));
    EXPECT_EQ(current.value(0, "Workstation_Name").toString(), workstation.left(80));
    // The two filters work one after the other, so a single log line has to name the column and
    // also say that it was cut.
    EXPECT_FALSE(texts().filter(QStringLiteral("File_Path")).filter(QStringLiteral("cut")).isEmpty());
    EXPECT_FALSE(texts().filter(QStringLiteral("Workstation_Name")).filter(QStringLiteral("cut")).isEmpty());
    // The full values are passed here, not the stored ones, so the removal has to cut them by the
    // same rules as the writer or it would match nothing.
    ASSERT_TRUE(RemoveFileFromCurrentWorkAudit(job, "QVX", workstation, "ann", path));
    EXPECT_EQ(count("Current_Work"), 0) << "the row is found by the values it was stored with";

    // The long path and job now go in as the target too, so the Routed_To columns are held to the
    // same widths.
    ASSERT_TRUE(AuditRoutedWorkAddEvent("Scan", "QVX", "WS1", "ann", path, "now", "", job, path));
    const Db::Recordset routed = rows(QStringLiteral("select * from Routed_Work"));
    ASSERT_EQ(routed.rowCount(), 1);
    EXPECT_EQ(routed.value(0, "Routed_To_File_Path").toString(), path.left(255));
    EXPECT_EQ(routed.value(0, "Routed_To_Job_Type").toString(), QString(254, u'j'));

    AuditEventData row;
    row.skipChecks = true;
    row.jobName = QStringLiteral("Scan");
    row.moduleType = QStringLiteral("ROUTING");
    row.otherDestination = QString(100, u'o');
    row.outputFolder = folder;
    row.outputFileName = QStringLiteral("out.tif");
    // Six characters for a column of five, so "TIFFG" is what remains below. PDFTS, the format in
    // the profiling test, just fits.
    row.outputFormat = QStringLiteral("TIFFG4");
    row.operatorName = QStringLiteral("ann");
    ASSERT_TRUE(AuditEvent(row));
    const Db::Recordset completed = rows(QStringLiteral("select * from Completed_Work"));
    ASSERT_EQ(completed.rowCount(), 1);
    EXPECT_EQ(completed.value(0, "Other_Destination").toString(), QString(80, u'o'));
    EXPECT_EQ(completed.value(0, "Output_Directory").toString(), folder.left(255));
    EXPECT_EQ(completed.value(0, "Output_File_Format").toString(), QStringLiteral("TIFFG"));
    // A short value in the same row comes back whole: the cut works column by column.
    EXPECT_EQ(completed.value(0, "Output_Filename").toString(), QStringLiteral("out.tif"));
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.requests().value(0).prompt.toStdString();
}

TEST_F(AuditFileTest, FailuresAreShownToOperatorsAndCountedInUnattendedRuns)
{
    // No tables: every write fails.
    useSettings("Audit Use ODBC=True\r\nAudit ODBC DSN=\"Driver=NoSuchDriver\"", "");
    {
        // Each part has its own recorder in its own block, so the boxes of the first are not
        // counted in the second.
        MsgBoxRecorder boxes;
        EXPECT_FALSE(AuditCurrentWorkAddEvent("Scan", "QVX", "WS1", "ann", "/in/a.tif", "now", ""));
        ASSERT_EQ(boxes.requests().size(), 1);
        // Only the start is compared, because what follows the dash is the reason for the failure
        // and depends on the driver.
        EXPECT_TRUE(boxes.requests()[0].prompt.startsWith(
            QStringLiteral("Failed to update Current_Work statistics - ")));
    }
    {
        MsgBoxRecorder boxes;
        // The unattended mode is tied to this object's life, so it has to exist before the writes
        // and ends with the block.
        UnattendedAuditRun run;
        AuditEventData row;
        row.skipChecks = true;
        EXPECT_FALSE(AuditEvent(row));
        // Fails because the database can't be reached; a removal that merely finds no row returns
        // true, as the "*" test shows.
        EXPECT_FALSE(RemoveFileFromCurrentWorkAudit("Scan", "QVX", "WS1", "ann", "*"));
        EXPECT_TRUE(boxes.requests().isEmpty()) << "an unattended run is never stopped by a message";
        // One for the completed row and one for the removal, so removals count just as writes do.
        EXPECT_EQ(run.failures(), 2);
        EXPECT_FALSE(texts().filter(QStringLiteral("Failed to update Completed_Work table - ")).isEmpty());
    }
}

// A write the database refuses (its disk is full) names in the log the row it did not
// write, with every value, whether an operator was told in a box or the run is unattended.
TEST_F(AuditFileTest, ARowTheFullDatabaseRefusesIsLoggedWithItsValues)
{
    SmallFileSystem disk(data.file(QStringLiteral("full")), 512);
    // Where the small file system can't be mounted the test is skipped with the reason, since a
    // full disk can't be produced otherwise.
    if (!disk.mounted()) GTEST_SKIP() << disk.failure().toStdString();
    // Has to come before CurrentAuditDatabase(), which works out the path from the settings.
    RequireUserSettings().setAuditDirectory(disk.path());
    const AuditDatabase db = CurrentAuditDatabase();
    // Makes sure that the database really lies on the small disk; elsewhere, filling the disk
    // would refuse nothing.
    ASSERT_TRUE(db.path.startsWith(disk.path())) << db.path.toStdString();
    ASSERT_TRUE(InitialiseMissingDatabase(db.path, QString(), db.useOdbc));
    // The database is made while there is still room. The writers' connection is then dropped
    // before the disk is filled, so the writes below start with a new one.
    DropWriterConnection();
    ASSERT_TRUE(disk.fill());

    AuditEventData routed;
    routed.skipChecks = true;
    routed.jobName = QStringLiteral("Invoices");
    routed.moduleType = QStringLiteral("ROUTING");
    routed.routingRuleName = QStringLiteral("To archive");
    routed.inputFileName = QStringLiteral("letter.pdf");
    routed.outputFolder = QStringLiteral("/archive/2026");
    routed.outputFileName = QStringLiteral("letter-0001.pdf");
    // One case for each of three writers, covering both ways of reporting. The first captures the
    // row above by reference, so that row has to outlive the list.
    const struct
    {
        const char* what;
        bool unattended;
        std::function<bool()> write;
        QStringList rowWords; // what the log line names of the row
    } cases[] = {
        {"completed row, routing", true, [&] { return AuditEvent(routed); },
         {QStringLiteral("the row not written: Completed_Work: "), QStringLiteral("Job_Type=Invoices"),
          QStringLiteral("Routing_Rulename=To archive"), QStringLiteral("Input_Filename=letter.pdf"),
          QStringLiteral("Output_Directory=/archive/2026"), QStringLiteral("Output_Filename=letter-0001.pdf")}},
        {"current-work row, operator", false,
         [] { return AuditCurrentWorkAddEvent("Scan", "QVX", "WS1", "ann", "/in/a.tif", "now", ""); },
         {QStringLiteral("the row not written: Current_Work: "), QStringLiteral("Job_Type=Scan"),
          QStringLiteral("Workstation_Name=WS1"), QStringLiteral("Operator_Name=ann"),
          QStringLiteral("File_Path=/in/a.tif")}},
        {"routed-work row, routing", true,
         [] {
             // The operator and the file date are empty here, as a row may have them, and the log
             // line still has to name the paths.
             return AuditRoutedWorkAddEvent("Inbox", "ROUTING", "WS1", "", "/in/b.tif", "now", "", "Invoices",
                                            "/jobs/invoices/b.tif");
         },
         {QStringLiteral("the row not written: Routed_Work: "), QStringLiteral("File_Path=/in/b.tif"),
          QStringLiteral("/jobs/invoices/b.tif")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is emptied for each case, so the single line expected below can't come from an
        // earlier one.
        clearLog();
        MsgBoxRecorder boxes;
        // Filled only for unattended cases and destroyed at the end of each turn, so the mode
        // doesn't reach the operator's case that follows.
        std::optional<UnattendedAuditRun> run;
        if (c.unattended) run.emplace();
        EXPECT_FALSE(c.write());
        const QStringList lines = texts().filter(QStringLiteral("the row not written"));
        // Exactly one line for a refused row, neither none nor a repeat. As an ASSERT it also
        // guards the use of lines[0].
        ASSERT_EQ(lines.size(), 1) << texts().join(u'\n').toStdString();
        for (const QString& word : c.rowWords)
            EXPECT_TRUE(lines[0].contains(word)) << word.toStdString() << " in " << lines[0].toStdString();
        if (run) {
            // The run object is new in each turn, so the count is 1 and doesn't add up over the
            // cases.
            EXPECT_EQ(run->failures(), 1);
            EXPECT_TRUE(boxes.requests().isEmpty());
        } else {
            // The operator gets one box in addition to the log line, not instead of it.
            EXPECT_EQ(boxes.requests().size(), 1);
        }
    }

    // With room again the same row is written: the full disk was what refused it.
    MsgBoxRecorder boxes;
    ASSERT_TRUE(disk.makeRoom());
    // Dropped again so that the write after this opens the database anew and is not affected by
    // the state the failures left behind.
    DropWriterConnection();
    EXPECT_TRUE(AuditEvent(routed));
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.requests().value(0).prompt.toStdString();
    // The small file system is destroyed when the test ends, so no connection may still hold a
    // file on it.
    DropWriterConnection();
}

// A TEST_P body runs only for the values given here. AuditFileTest is not listed because its tests
// are TEST_F and fix their back end themselves.
INSTANTIATE_AUDIT_BACKENDS(AuditDatabaseTest);

// A plain TEST without the fixture: these helpers work on text alone and need neither settings nor
// a database.
TEST(AuditSummaries, DatabaseTextHelpers)
{
    // A quote inside the text is doubled, which is how SQL writes it within a literal.
    EXPECT_EQ(Database_Code::QuoteSQLString(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
    // A null string still gives a complete empty literal, so a statement built with it stays well
    // formed.
    EXPECT_EQ(Database_Code::QuoteSQLString(QString()), QStringLiteral("''"));
    // The space makes brackets necessary; a name that already has them is not wrapped twice, and a
    // plain word such as Amount is left as it is.
    EXPECT_EQ(Database_Code::FormatSQLColumnName(QStringLiteral("Account Name")),
              QStringLiteral("[Account Name]"));
    EXPECT_EQ(Database_Code::FormatSQLColumnName(QStringLiteral("[Account Name]")),
              QStringLiteral("[Account Name]"));
    EXPECT_EQ(Database_Code::FormatSQLColumnName(QStringLiteral("Amount")), QStringLiteral("Amount"));
    // No columns give an empty result, without stray brackets or commas.
    EXPECT_TRUE(Database_Code::FormatSQLColumnNames({}).isEmpty());
}
