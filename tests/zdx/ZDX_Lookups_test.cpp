// A field's ODBC lookups and validations, run on SQLite files named as data sources in a
// test odbc.ini and reached through the SQLite ODBC driver.

#include "support/LoggedTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/OdbcStrings.h"
#include "support/Text.h"
#include "zdx/ZdxTestFields.h"
#include "zdx/model/ZDX_Code_Lookups.h"

#include "platform/db/DbConnection.h"

#include <QTemporaryDir>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {
// The statement text and bound values a stored SQL gives.
TEST(ZdxLookupStatement, FieldValuesAreBoundNeverPasted)
{
    ZdxTestFields zdx;
    zdx.fields = {{q("Id"), q("17")}, {q("Name"), q("O'Brien\"; DROP TABLE T; --")}, {q("Empty"), QString()}};
    zdx.groups = {{q("Colours"), q("RB"), q("10")}};
    const struct
    {
        const char* sql;
        int32_t rebuild;
        const char* expectedSql;
        QVariantList values;
    } cases[] = {
        {"SELECT Name FROM T WHERE Id = '<<F1>>'\\013ORDER BY Name",
         4,
         "SELECT Name FROM T WHERE Id = ?\r\nORDER BY Name",
         {q("17")}},
        // Another rebuild mode leaves the tokens; the line breaks come in any mode.
        {"SELECT Name FROM T WHERE Id = '<<F1>>'\\013ORDER BY Name",
         3,
         "SELECT Name FROM T WHERE Id = '<<F1>>'\r\nORDER BY Name",
         {}},
        {"A\\013B\\013", 0, "A\r\nB\r\n", {}},
        {"A\\13 \\0130", 0, "A\\13 \r\n0", {}},
        // Outside quotes a number is bound as a number, anything else as text.
        {"WHERE Id = <<F1>> AND Name = <<f2>>",
         4,
         "WHERE Id = ? AND Name = ?",
         {qlonglong(17), q("O'Brien\"; DROP TABLE T; --")}},
        // A quoted text holding tokens is bound whole, filled in.
        {"WHERE Name LIKE '%<<F2>>%' OR Code = \"<<F1>>-<<G1>>\"",
         4,
         "WHERE Name LIKE ? OR Code = ?",
         {q("%O'Brien\"; DROP TABLE T; --%"), q("17-RB")}},
        {"WHERE Tag = 'it''s <<F1>>' AND Note = 'it''s'",
         4,
         "WHERE Tag = ? AND Note = 'it''s'",
         {q("it's 17")}},
        {"WHERE A = '<<F3>>' AND B = <<F3>> AND H = '<<H1>>'",
         4,
         "WHERE A = ? AND B = ? AND H = ?",
         {QString(), QString(), q("10")}},
        // Tokens the ZDX cannot fill stay as they are; system tokens are not filled here.
        {"WHERE A = '<<F9>>' AND B = <<F01>> AND D = '<<S3>>' AND J = <<JOB>>",
         4,
         "WHERE A = '<<F9>>' AND B = <<F01>> AND D = '<<S3>>' AND J = <<JOB>>",
         {}},
        // An unclosed quote: the tokens after it are still bound.
        {"WHERE A = '<<F1>>", 4, "WHERE A = '?", {qlonglong(17)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        const ZDX_Code::ODBCStatement statement = ZDX_Code::BuildODBCStatement(zdx, q(c.sql), c.rebuild);
        EXPECT_EQ(statement.sql, q(c.expectedSql));
        EXPECT_EQ(statement.values, c.values);
    }

    // The lookup and the validation each take their own statement and rebuild mode.
    zdx.fields[0].lookup.sqlStatement = q("SELECT <<F1>>");
    zdx.fields[0].lookup.rebuildList = 4;
    zdx.fields[0].validation.sqlStatement = q("SELECT <<F1>>\\013");
    zdx.fields[0].validation.rebuildList = 2;
    EXPECT_EQ(ZDX_Code::BuildODBCLookupSQL(zdx, 0).sql, q("SELECT ?"));
    EXPECT_EQ(ZDX_Code::BuildODBCValidationSQL(zdx, 0).sql, q("SELECT <<F1>>\r\n"));
}

TEST(ZdxLookupStatement, ResultTextJoinsRowsAndColumns)
{
    Db::Recordset rows({q("A"), q("B")}, {QMetaType(QMetaType::Int), QMetaType(QMetaType::QString)});
    rows.appendRow({1, q("say \"hi\"")});
    rows.appendRow({QVariant(), q("two\r\nlines\n")});
    EXPECT_EQ(ZDX_Code::ODBCResultText(rows), q("1||say 'hi';||twolines;"));
    EXPECT_EQ(ZDX_Code::ODBCResultText(Db::Recordset({q("A")}, {QMetaType(QMetaType::Int)})), QString());
    // Row by row, a value holding ";" stays whole: the text cannot tell it from a row's end.
    rows.appendRow({3, q("West; Far")});
    EXPECT_EQ(ZDX_Code::ODBCResultRows(rows),
              (QStringList{q("1||say 'hi'"), q("||twolines"), q("3||West; Far")}));
    EXPECT_EQ(ZDX_Code::ODBCResultText(rows), q("1||say 'hi';||twolines;3||West; Far;"));
}

// A connection whose first steps fail with the given native error, then work.
class ZdxFailingConnection : public ZDX_Code::ODBCLookupConnection
{
public:
    ZdxFailingConnection(int failingOpens, int failingQueries, QString nativeError, int* attempts)
        : m_failingOpens(failingOpens), m_failingQueries(failingQueries), m_native(std::move(nativeError)),
          m_attempts(attempts)
    {
    }
    bool open(const Db::ConnectionSettings& source) override
    {
        ++*m_attempts;
        if ((m_failing = m_failingOpens-- > 0)) return false;
        return ODBCLookupConnection::open(source);
    }
    Db::Recordset query(const QString& sql, const QVariantList& values) override
    {
        ++*m_attempts;
        if ((m_failing = m_failingQueries-- > 0)) return Db::Recordset();
        return ODBCLookupConnection::query(sql, values);
    }
    QString lastError() const override
    {
        return m_failing ? q("The table is locked") : ODBCLookupConnection::lastError();
    }
    QString lastNativeError() const override
    {
        return m_failing ? m_native : ODBCLookupConnection::lastNativeError();
    }

private:
    int m_failingOpens;
    int m_failingQueries;
    QString m_native;
    int* m_attempts;
    bool m_failing = false;
};

class ZdxLookupTest : public LoggedTest
{
protected:
    void SetUp() override
    {
        LoggedTest::SetUp();
        if (OdbcStrings::sqliteDriverPath().isEmpty())
            GTEST_SKIP() << "The SQLite ODBC driver (libsqliteodbc) is not installed";
        // The driver unloads libodbcinst after each connection; kept loaded, its ini cache
        // stays reachable for the leak checker.
        static void* const odbcinst = dlopen("libodbcinst.so.2", RTLD_NOW);
        (void)odbcinst;
        hadIni = qEnvironmentVariableIsSet("ODBCINI");
        previousIni = qgetenv("ODBCINI");
        // unixODBC reads the odbc.ini that ODBCINI names once a process, so every test of
        // the process uses one file and one folder; the databases are made anew for each.
        static QTemporaryDir sources;
        ASSERT_TRUE(sources.isValid());
        clients = sources.filePath(q("clients.db"));
        checks = sources.filePath(q("checks.db"));
        const QString ini = q("[Clients]\nDriver = %1\nDatabase = %2\n[Checks]\nDriver = %1\nDatabase = %3\n")
                                .arg(OdbcStrings::sqliteDriverPath(), clients, checks);
        QFile iniFile(sources.filePath(q("odbc.ini")));
        ASSERT_TRUE(iniFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        iniFile.write(ini.toUtf8());
        iniFile.close();
        qputenv("ODBCINI", QFile::encodeName(iniFile.fileName()));

        fill(clients,
             {q("CREATE TABLE People (Id INTEGER, Name TEXT)"),
              q("INSERT INTO People VALUES (1, 'A'), (2, 'B'), (3, 'O''Brien'), (4, 'Say \"hi\"')")});
        fill(checks, {q("CREATE TABLE People (Id INTEGER, Name TEXT)"),
                      q("INSERT INTO People VALUES (9, 'Checked')")});

        zdx.fields = {{q("Client"), q("1")}, {q("Name"), q("O'Brien")}};
        ZDX_FieldODBC& lookup = zdx.fields[0].lookup;
        lookup.dsn = q("Clients");
        lookup.userid = q("scan");
        lookup.sqlStatement = q("SELECT Id, Name FROM People ORDER BY Id");
        lookup.rebuildList = 1;
        ZDX_FieldODBC& validation = zdx.fields[0].validation;
        validation.dsn = q("Checks");
        validation.sqlStatement = q("SELECT Name FROM People");
        zdx.fields[1].lookup = lookup;
        zdx.fields[1].lookup.sqlStatement = q("SELECT Id FROM People WHERE Name = '<<F2>>'");
        zdx.fields[1].lookup.rebuildList = 4;
    }
    void TearDown() override
    {
        ZDX_CodeTesting::setConnectionFactory({});
        if (hadIni)
            qputenv("ODBCINI", previousIni);
        else
            qunsetenv("ODBCINI");
        LoggedTest::TearDown();
    }

    void fill(const QString& file, const QStringList& statements)
    {
        QFile::remove(file);
        Db::Connection db;
        Db::ConnectionSettings source;
        source.database = file;
        ASSERT_TRUE(db.open(source)) << db.lastError().toStdString();
        for (const QString& sql : statements)
            ASSERT_TRUE(db.execute(sql)) << db.lastError().toStdString();
    }

    QString run(int field, const QString& sql = QString(), bool validation = false,
                const QString& start = QString())
    {
        QString result = start;
        ZDX_Code::RunODBCQuery(zdx, field, result, ZDX_Code::ODBCStatement{sql, {}}, validation);
        return result;
    }

    QString clients;
    QString checks;
    ZdxTestFields zdx;
    MsgBoxRecorder boxes;
    bool hadIni = false;
    QByteArray previousIni;
};

TEST_F(ZdxLookupTest, RowsComeBackAsOneText)
{
    EXPECT_EQ(run(0), q("1||A;2||B;3||O'Brien;4||Say 'hi';"));
    EXPECT_TRUE(zdx.rebuilt.value(0));
    EXPECT_EQ(run(0, q("SELECT Id, Name FROM People WHERE Id <= 2")), q("1||A;2||B;"));
    // No rows leave the text as it was.
    EXPECT_EQ(run(0, q("SELECT Name FROM People WHERE Id = 99"), false, q("kept")), q("kept"));
    EXPECT_TRUE(zdx.rebuilt.value(0));
    EXPECT_TRUE(boxes.requests().isEmpty());
}

TEST_F(ZdxLookupTest, ValidationUsesItsOwnDataSource)
{
    EXPECT_EQ(run(0, q("SELECT Name FROM People"), true), q("Checked;"));
    // Without a statement the lookup's statement runs, on the validation data source.
    EXPECT_EQ(run(0, QString(), true), q("9||Checked;"));
}

TEST_F(ZdxLookupTest, FieldValuesStayData)
{
    EXPECT_EQ(run(1), q("3;"));
    for (const char* value : {"x' OR '1'='1", "'; DROP TABLE People; --", "A' --"}) {
        SCOPED_TRACE(value);
        zdx.fields[1].value = q(value);
        EXPECT_EQ(run(1, QString(), false, q("none")), q("none"));
        EXPECT_TRUE(zdx.rebuilt.value(1));
    }
    EXPECT_EQ(run(0, q("SELECT COUNT(*) FROM People")), q("4;"));
    EXPECT_TRUE(boxes.requests().isEmpty());
}

TEST_F(ZdxLookupTest, AFailedConnectionOrQueryShowsWhyAndKeepsTheText)
{
    zdx.rebuilt[0] = true;
    zdx.fields[0].lookup.dsn = q("Nowhere");
    zdx.fields[0].lookup.password = q("s3cret-Pw");
    EXPECT_EQ(run(0, QString(), false, q("kept")), q("kept"));
    EXPECT_FALSE(zdx.rebuilt.value(0));
    ASSERT_EQ(boxes.requests().size(), 1);
    const MsgBoxRequest& box = boxes.requests()[0];
    EXPECT_TRUE(box.prompt.startsWith(q("Unable to run ODBC query - "))) << box.prompt.toStdString();
    EXPECT_GT(box.prompt.size(), q("Unable to run ODBC query - ").size());
    EXPECT_EQ(box.style & 0x70, MsgBoxStyle::Critical);
    const QString reason = box.prompt.mid(q("Unable to run ODBC query - ").size());
    EXPECT_TRUE(loggedLine(2, reason)) << logged().join(u'\n').toStdString();
    EXPECT_FALSE(logged().join(u'\n').contains(q("s3cret-Pw")));

    // A statement the data source refuses fails the same way.
    zdx.fields[0].lookup.dsn = q("Clients");
    zdx.rebuilt[0] = true;
    EXPECT_EQ(run(0, q("SELECT Nothing FROM Missing"), false, q("kept")), q("kept"));
    EXPECT_FALSE(zdx.rebuilt.value(0));
    ASSERT_EQ(boxes.requests().size(), 2);
    EXPECT_TRUE(boxes.requests()[1].prompt.startsWith(q("Unable to run ODBC query - ")));
}

TEST_F(ZdxLookupTest, LockedStepsAreTriedTenTimesInOneCall)
{
    const struct
    {
        int failingOpens;
        int failingQueries;
        const char* native;
        bool succeeds;
        int attempts;
    } cases[] = {
        {0, 0, "-5026", true, 2},
        // Ten failures shared between the steps, then the rows.
        {4, 6, "-5026", true, 12},
        // The eleventh failure is shown.
        {5, 6, "-5026", false, 12},
        // Any other error is shown at once.
        {1, 0, "5026", false, 1},
        {0, 1, "-5027", false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.failingOpens << " " << c.failingQueries << " " << c.native);
        int attempts = 0;
        ZDX_CodeTesting::setConnectionFactory([&] {
            return std::make_unique<ZdxFailingConnection>(c.failingOpens, c.failingQueries, q(c.native),
                                                          &attempts);
        });
        const qsizetype shown = boxes.requests().size();
        EXPECT_EQ(run(0, q("SELECT Name FROM People WHERE Id = 1"), false, q("kept")),
                  c.succeeds ? q("A;") : q("kept"));
        EXPECT_EQ(attempts, c.attempts);
        EXPECT_EQ(zdx.rebuilt.value(0), c.succeeds);
        EXPECT_EQ(boxes.requests().size() - shown, c.succeeds ? 0 : 1);
        if (!c.succeeds) {
            EXPECT_EQ(boxes.requests().back().prompt, q("Unable to run ODBC query - The table is locked"));
        }
    }
}
} // namespace
