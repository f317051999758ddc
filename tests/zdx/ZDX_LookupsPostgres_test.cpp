// A field's ODBC lookups and validations on the test program's PostgreSQL server, reached
// through the PostgreSQL ODBC driver with a data source written in the DSN-less form, as a
// ZDX names a server it has no odbc.ini entry for. PostgreSQL is strict about types and
// quoting, so values bound the wrong way show here where SQLite lets them pass.

#include "support/LoggedTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/PostgresServer.h"
#include "support/Text.h"
#include "zdx/ZdxTestFields.h"
#include "zdx/model/ZDX_Code_Lookups.h"

#include "platform/db/DbConnection.h"

#include <gtest/gtest.h>

namespace {
class ZdxPgLookupTest : public LoggedTest
{
protected:
    void SetUp() override
    {
        LoggedTest::SetUp();
        pg = PostgresServer::instance();
        if (!pg) GTEST_SKIP() << PostgresServer::failureReason().toStdString();
        QString error;
        ASSERT_TRUE(pg->resetDatabase(&error)) << error.toStdString();
        Db::Connection db;
        ASSERT_TRUE(db.open(pg->connectionSettings())) << db.lastError().toStdString();
        for (const char* sql : {"CREATE TABLE Clients (Id INTEGER, Name VARCHAR(60))",
                                "CREATE TABLE Checked (Name VARCHAR(60))"})
            ASSERT_TRUE(db.execute(q(sql))) << sql << ": " << db.lastError().toStdString();
        const QStringList names{q("O'Brien; 100%"), q("50%"), q("50% off"), q("a;b"),
                                q("Say \"hi\""),    q("x"),   q("O'Brien")};
        for (int i = 0; i < names.size(); ++i)
            ASSERT_TRUE(db.execute(q("INSERT INTO Clients (Id, Name) VALUES (?, ?)"), {i + 1, names[i]}))
                << db.lastError().toStdString();
        for (const char* name : {"a;b", "50%"})
            ASSERT_TRUE(db.execute(q("INSERT INTO Checked (Name) VALUES (?)"), {q(name)}));

        // Field 1 holds the value; its lookup and validation read the server.
        zdx.fields = {{q("Name")}, {q("Id")}};
        ZDX_FieldODBC source;
        source.dsn = pg->odbcConnectionString();
        source.userid = pg->user();
        source.password = pg->password();
        source.rebuildList = 4;
        zdx.fields[0].lookup = source;
        zdx.fields[0].lookup.sqlStatement =
            q("SELECT Id, Name FROM Clients WHERE Name = '<<F1>>' ORDER BY Id");
        zdx.fields[0].validation = source;
        zdx.fields[0].validation.sqlStatement =
            q("SELECT COUNT(*) FROM Checked WHERE Name = '<<F1>>'\\013AND Name LIKE '%<<F1>>%'");
        zdx.fields[1].lookup = source;
        zdx.fields[1].lookup.sqlStatement = q("SELECT Name FROM Clients WHERE Id = <<F2>>");
    }

    QString lookup(int field)
    {
        QString result = q("none");
        ZDX_Code::RunODBCQuery(zdx, field, result, ZDX_Code::BuildODBCLookupSQL(zdx, field), false);
        return result;
    }
    QString validate(int field)
    {
        QString result = q("none");
        ZDX_Code::RunODBCQuery(zdx, field, result, ZDX_Code::BuildODBCValidationSQL(zdx, field), true);
        return result;
    }
    int clientCount()
    {
        Db::Connection db;
        EXPECT_TRUE(db.open(pg->connectionSettings())) << db.lastError().toStdString();
        const Db::Recordset rows = db.query(q("SELECT COUNT(*) FROM Clients"));
        return rows.rowCount() == 1 ? rows.row(0).value(0).toInt() : -1;
    }

    PostgresServer* pg = nullptr;
    ZdxTestFields zdx;
    MsgBoxRecorder boxes;
};

TEST_F(ZdxPgLookupTest, QuotesSemicolonsAndPercentSignsInValuesStayData)
{
    const struct
    {
        const char* value;
        const char* lookup;   // the rows of Clients with that name, as the result text
        const char* validate; // the count of Checked names equal to it
    } cases[] = {
        {"O'Brien; 100%", "1||O'Brien; 100%;", "0;"},
        {"O'Brien", "7||O'Brien;", "0;"},
        // A percent sign is a character of the value, not a pattern.
        {"50%", "2||50%;", "1;"},
        {"%", "none", "0;"},
        {"a;b", "4||a;b;", "1;"},
        {"Say \"hi\"", "5||Say 'hi';", "0;"},
        // Values written to break out of the quotes find nothing and break nothing.
        {"x' OR '1'='1", "none", "0;"},
        {"x'; DELETE FROM Clients; --", "none", "0;"},
        {"'; DROP TABLE Clients; SELECT '", "none", "0;"},
        {"x\\'' OR 1=1 --", "none", "0;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        zdx.fields[0].value = q(c.value);
        zdx.rebuilt.clear();
        EXPECT_EQ(lookup(0), q(c.lookup));
        EXPECT_TRUE(zdx.rebuilt.value(0)) << "the query ran to its end";
        EXPECT_EQ(validate(0), q(c.validate));
    }
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.requests().value(0).prompt.toStdString();
    EXPECT_EQ(clientCount(), 7);
}

// Outside quotes a whole number is bound as a number (PostgreSQL compares no integer with
// text); anything else is bound as text, so the server refuses it instead of running it.
TEST_F(ZdxPgLookupTest, ATokenOutsideQuotesIsANumberOrARefusedText)
{
    zdx.fields[1].value = q("3");
    EXPECT_EQ(lookup(1), q("50% off;"));
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.requests().value(0).prompt.toStdString();

    for (const char* value : {"3; DELETE FROM Clients", "3 OR 1=1", "0 UNION SELECT Name FROM Checked"}) {
        SCOPED_TRACE(value);
        zdx.fields[1].value = q(value);
        const qsizetype shown = boxes.requests().size();
        EXPECT_EQ(lookup(1), q("none"));
        EXPECT_FALSE(zdx.rebuilt.value(1));
        ASSERT_EQ(boxes.requests().size(), shown + 1);
        EXPECT_TRUE(boxes.requests().back().prompt.startsWith(q("Unable to run ODBC query - ")));
        EXPECT_FALSE(boxes.requests().back().prompt.contains(pg->password())) << "the password is masked";
    }
    EXPECT_EQ(clientCount(), 7);
}
} // namespace
