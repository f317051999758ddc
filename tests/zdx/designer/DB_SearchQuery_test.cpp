// The database search's statement and checks: the Part's conditions as statement text with
// bound values, the value checks, the result columns; then the statements run against a
// real SQLite file through the SQLite ODBC driver and against the PostgreSQL server of the
// test program, with values holding quotes and wildcards.

#include "support/LoggedTest.h"
#include "support/OdbcStrings.h"
#include "support/PostgresServer.h"
#include "support/TempFolder.h"
#include "support/Text.h"
#include "zdx/designer/DB_SearchQuery.h"

#include <QDate>
#include <QLocale>

#include <gtest/gtest.h>

namespace {
using namespace DB_SearchQuery;

// Column type numbers as a Criterion carries them. They decide which operators are offered, how a
// value is checked and what it is bound as: a string, a qlonglong, a double or a QDate.
constexpr int32_t kSearchText = 202, kSearchInteger = 3, kSearchDouble = 5, kSearchDate = 7;

// Passed to BuildSearchSQL as its name-quoting function. It adds brackets only around a name with
// a blank, so the expected statements show that column names really go through it.
QString bracketedName(const QString& name)
{
    return name.contains(u' ') ? u'[' + name + u']' : name;
}

// A limit of 0 means no row limit. One of the two result columns has a blank in its name, so
// quoting shows in each expected statement.
Statement searchSql(const QList<Criterion>& criteria, int32_t limit = 0,
                    Db::Dialect dialect = Db::Dialect::SqlServer)
{
    return BuildSearchSQL({q("Name"), q("Account Name")}, q("Clients"), criteria, limit, dialect,
                          bracketedName);
}

TEST(DbSearchQueryTest, ConditionsAreTextWithBoundValues)
{
    // The last number of a row is the case mode. Mode 1 puts both column and value in upper case
    // and mode 2 both in lower case; modes 3 and 4 change just the value, to upper and to lower
    // case. A * becomes the wildcard %, and Begins With adds one at the end, so ab*c is bound as
    // ab%c%. Contains adds one on each side, but %x% stays as it is.
    const struct
    {
        Criterion row;
        const char* where;
        QVariantList values;
    } cases[] = {
        {{q("Name"), kSearchText, q("Begins With"), q("ab*c"), 0}, "Name LIKE ?", {q("ab%c%")}},
        {{q("Name"), kSearchText, q("Contains"), q("x"), 1}, "upper(Name) LIKE ?", {q("%X%")}},
        {{q("Name"), kSearchText, q("Contains"), q("%x%"), 2}, "lower(Name) LIKE ?", {q("%x%")}},
        {{q("Name"), kSearchText, q("Like"), q("a*b"), 3}, "Name LIKE ?", {q("A%B")}},
        {{q("Name"), kSearchText, q("="), q("O'Brien"), 4}, "Name = ?", {q("o'brien")}},
        {{q("Account Name"), kSearchText, q("<>"), q("x"), 0}, "[Account Name] <> ?", {q("x")}},
        {{q("Id"), kSearchInteger, q("Between"), q("1 and 5"), 0},
         "Id BETWEEN ? AND ?",
         {qlonglong(1), qlonglong(5)}},
        {{q("Amount"), kSearchDouble, q(">="), q(" 2.5 "), 0}, "Amount >= ?", {2.5}},
        {{q("Due"), kSearchDate, q("Between"), q("2005-01-01 AND 2005-02-01"), 0},
         "Due BETWEEN ? AND ?",
         {QDate(2005, 1, 1), QDate(2005, 2, 1)}},
        // Case modes are for text columns only.
        {{q("Id"), kSearchInteger, q("="), q("7"), 1}, "Id = ?", {qlonglong(7)}},
        // An operator the column does not offer is left out.
        {{q("Id"), kSearchInteger, q("Contains"), q("7"), 0}, "1 = 1", {}},
        {{q("Name"), kSearchText, q("; DROP TABLE Clients"), q("7"), 0}, "1 = 1", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const Statement s = searchSql({c.row});
        // Values are compared apart from the text: the statement has only ? marks in their places.
        // An operator that is not offered leaves neither text nor value behind, so the DROP TABLE
        // row ends as a plain 1 = 1.
        EXPECT_EQ(s.sql, q("select Name , [Account Name] from Clients where ") + q(c.where));
        EXPECT_EQ(s.values, c.values);
    }
    // A criterion without a value is left out as well. The 1 = 1 keeps the where clause valid when
    // no condition remains.
    const Statement none = searchSql({{q("Name"), kSearchText, q("Begins With"), QString(), 0}});
    EXPECT_EQ(none.sql, q("select Name , [Account Name] from Clients where 1 = 1"));

    // Conditions are joined with "and" in the order of the list.
    const Statement two = searchSql(
        {{q("Name"), kSearchText, q("="), q("a"), 0}, {q("Id"), kSearchInteger, q("<"), q("3"), 0}});
    EXPECT_TRUE(two.sql.endsWith(q("where Name = ? and Id < ?")));
}

TEST(DbSearchQueryTest, RowLimitInEachServersForm)
{
    // SQL Server takes the limit as "top" before the columns, the other two as "limit" at the very
    // end. Text appended to a limited statement would therefore land behind the limit.
    EXPECT_EQ(searchSql({}, 50, Db::Dialect::SqlServer).sql,
              q("select top 50 Name , [Account Name] from Clients where 1 = 1"));
    EXPECT_EQ(searchSql({}, 50, Db::Dialect::SQLite).sql,
              q("select Name , [Account Name] from Clients where 1 = 1 limit 50"));
    EXPECT_EQ(searchSql({}, 50, Db::Dialect::PostgreSQL).sql,
              q("select Name , [Account Name] from Clients where 1 = 1 limit 50"));
    EXPECT_EQ(searchSql({}, 0, Db::Dialect::PostgreSQL).sql,
              q("select Name , [Account Name] from Clients where 1 = 1"));
}

TEST(DbSearchQueryTest, ValuesAreCheckedAgainstTheirColumnsType)
{
    // An empty list means the criterion is accepted, as it is for an empty value, which the search
    // leaves out anyway. Between and its "and" are matched in any letter case. Type 17 refuses a
    // negative number. Type 21 accepts 18446744073709551615, which is 2^64 - 1, and refuses the
    // next number, while type 3 already refuses 2^63. A Number may start with its decimal point
    // but may not have an exponent.
    const struct
    {
        Criterion row;
        // One message per criterion: when both bounds of a range are wrong, their texts are joined
        // with a comma into a single string.
        QStringList messages;
    } cases[] = {
        {{q("Id"), kSearchInteger, q("Between"), q("1 and 5")}, {}},
        {{q("Id"), kSearchInteger, q("Between"), q("1 to 5")},
         {q("Id requires the word ' and ' between the two search values")}},
        {{q("Id"), kSearchInteger, q("Between"), q("1 and x")},
         {q("The search value 'x' is invalid for the field Id which requires a type of Integer")}},
        {{q("Id"), kSearchInteger, q("between"), q("y AND x")},
         {q("The search value 'y' is invalid for the field Id which requires a type of Integer, "
            "The search value 'x' is invalid for the field Id which requires a type of Integer")}},
        {{q("Id"), 17, q("="), q("-1")},
         {q("The search value '-1' is invalid for the field Id which requires a type of Integer")}},
        // Whole numbers as far as 64 bits hold them, and no further.
        {{q("Id"), kSearchInteger, q("="), q("-9223372036854775808")}, {}},
        {{q("Id"), kSearchInteger, q("="), q("9223372036854775808")},
         {q("The search value '9223372036854775808' is invalid for the field Id which requires a type of "
            "Integer")}},
        {{q("Id"), kSearchInteger, q("="), q("99999999999999999999")},
         {q("The search value '99999999999999999999' is invalid for the field Id which requires a type of "
            "Integer")}},
        {{q("Id"), 21, q("="), q("18446744073709551615")}, {}},
        {{q("Id"), 21, q("="), q("+18446744073709551616")},
         {q("The search value '+18446744073709551616' is invalid for the field Id which requires a type of "
            "Integer")}},
        {{q("Amount"), kSearchDouble, q("="), q("1e5")},
         {q("The search value '1e5' is invalid for the field Amount which requires a type of Number")}},
        {{q("Amount"), kSearchDouble, q("="), q("-.5")}, {}},
        {{q("Due"), kSearchDate, q("="), q("2005-13-01")},
         {q("The search value '2005-13-01' is invalid for the field Due which requires a type of Date")}},
        {{q("Due"), kSearchDate, q("="), q("31/12/2005")}, {}},
        {{q("Name"), kSearchText, q("="), q("anything ' at all")}, {}},
        {{q("Id"), kSearchInteger, q("="), QString()}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row.value.toStdString());
        EXPECT_EQ(ValidateCriteria({c.row}), c.messages);
    }
}

// A date criterion is read in the order of the workstation's short date (day first where it
// writes none), with its century: a two-digit year by the window, a four-digit one kept. The
// test runs again under a month-first and a year-first system locale.
TEST(DbSearchQueryTest, DateCriteriaKeepTheirOrderAndCentury)
{
    // Lower case is needed because Qt writes the month as M in a date format. If the format had
    // neither letter, both searches below would give -1 and the comparison would be false, which
    // means day first.
    const QString shortFormat = QLocale::system().dateFormat(QLocale::ShortFormat).toLower();
    const bool monthFirst = shortFormat.indexOf(u'm') < shortFormat.indexOf(u'd');
    // The form with dashes and a leading four-digit year is read alike in every locale, so these
    // checks come before the branch.
    EXPECT_EQ(ParseDate(q("1941-02-05")), QDate(1941, 2, 5));
    EXPECT_EQ(ParseDate(q("2041-02-05")), QDate(2041, 2, 5));
    // A year-first workstation has its own checks and leaves here, since the dates further down
    // put the year last.
    if (shortFormat.indexOf(u'y') < shortFormat.indexOf(u'm')) {
        EXPECT_EQ(ParseDate(q("1941/2/5")), QDate(1941, 2, 5));
        EXPECT_FALSE(ParseDate(q("5/2/41")).isValid()) << "never read in a second order";
        return;
    }
    // The expected years place the edge of the two-digit window between 24 and 41: 41 becomes 1941
    // and 24 becomes 2024. Written out as 2041, the year is kept.
    EXPECT_EQ(ParseDate(q("2/5/41")), monthFirst ? QDate(1941, 2, 5) : QDate(1941, 5, 2));
    EXPECT_EQ(ParseDate(q("2/5/2041")), monthFirst ? QDate(2041, 2, 5) : QDate(2041, 5, 2));
    EXPECT_EQ(ParseDate(q("2/5/24")), monthFirst ? QDate(2024, 2, 5) : QDate(2024, 5, 2));
    EXPECT_EQ(ParseDate(monthFirst ? q("2/25/41") : q("25/2/41")), QDate(1941, 2, 25));
    EXPECT_FALSE(ParseDate(q("2/5")).isValid());
    // A date that is none in the workstation's order is flagged, never read in a second order:
    // one range is never bound in two orders.
    const QString noDate = monthFirst ? q("13/02/2024") : q("02/13/2024");
    EXPECT_FALSE(ParseDate(noDate).isValid()) << "never read in a second order";
    // In either order the first bound is 2 December 2024, while the second would be a date, 13
    // February, only in the other order. If each bound were read in whichever order fits, the
    // range would mix the two. Just the second bound is reported.
    Criterion range{q("Due"), kSearchDate, q("Between"), (monthFirst ? q("12/02/2024") : q("02/12/2024")) + q(" and ") + noDate};
    EXPECT_EQ(ValidateCriteria({range}),
              QStringList{q("The search value '") + noDate +
                          q("' is invalid for the field Due which requires a type of Date")});
}

TEST(DbSearchQueryTest, ReturnOnlyColumnsComeFirstAndHidden)
{
    // The first list holds the columns to show, the second those to return. "a" matches the shown
    // A without regard to case, so only B and D are added. Each is put at the front, which leaves
    // D before B, and hiddenCount tells how many leading columns are not for display. The
    // positions follow the return list: B is at 1, a at 2 and D at 0, so the row d, b, a, c
    // returns b|a|d.
    const ResultColumns r = BuildResultColumns({q("A"), q("C")}, {q("B"), q("a"), q("D")});
    EXPECT_EQ(r.names, (QStringList{q("D"), q("B"), q("A"), q("C")}));
    EXPECT_EQ(r.hiddenCount, 2);
    EXPECT_EQ(r.returnPositions, (QList<int32_t>{1, 2, 0}));
    EXPECT_EQ(ReturnValue({q("d"), q("b"), q("a"), q("c")}, r.returnPositions, q("|")), q("b|a|d"));

    // Values that are not known fall back instead of failing: the number 7 gets the name DB
    // Default, and an unknown name gets mode 0.
    EXPECT_EQ(CaseModeName(7), q("DB Default"));
    EXPECT_EQ(CaseModeFromName(q("Entry to Lower")), 4);
    EXPECT_EQ(CaseModeFromName(q("nonsense")), 0);
}

// ---- Against real servers ----------------------------------------------------------------

const char* const kClientNames[] = {"O'Brien", "O'Brien; 100%", "50%",        "50% off",
                                    "a_b",     "axb",           "Say \"hi\"", "x"};

// Runs the Part's conditions with hostile values on one server whose Clients table the
// caller has filled from kClientNames (Id 1..8, Due 2005-01-01 plus Id days).
void runConditions(Db::Connection& db)
{
    // The connection quotes names itself, so the statement suits whichever server is being tested.
    const auto quote = [&](const QString& name) { return db.identifier(name); };
    // Runs the criteria and returns the names found. It uses EXPECT because ASSERT needs a
    // function returning void; a failed query is reported with its statement.
    const auto names = [&](const QList<Criterion>& criteria) {
        const Statement s = BuildSearchSQL({q("Name")}, q("Clients"), criteria, 0, db.dialect(), quote);
        // Without an order the server may return rows in any sequence, and the lists are compared
        // in order. Appending it works because the limit is 0, so nothing follows the where
        // clause.
        const Db::Recordset rows = db.query(s.sql + q(" order by Id"), s.values);
        EXPECT_FALSE(rows.isNull()) << s.sql.toStdString() << ": " << db.lastError().toStdString();
        QStringList out;
        for (int r = 0; r < rows.rowCount(); ++r)
            out << rows.row(r).value(0).toString();
        return out;
    };
    // Expected names stand in Id order. The % in 50% is an ordinary character for "=", which finds
    // one row, while Begins With 50* also finds "50% off". HI needs case mode 1, because LIKE in
    // PostgreSQL heeds letter case. Due is 2005-01-01 plus Id days, so 3 to 4 January are Ids 2
    // and 3, and only Id 8, due on 9 January, is later than the 8th.
    const struct
    {
        Criterion row;
        QStringList expected;
    } cases[] = {
        {{q("Name"), kSearchText, q("="), q("O'Brien")}, {q("O'Brien")}},
        {{q("Name"), kSearchText, q("Begins With"), q("O'Brien")}, {q("O'Brien"), q("O'Brien; 100%")}},
        {{q("Name"), kSearchText, q("Contains"), q("100%")}, {q("O'Brien; 100%")}},
        {{q("Name"), kSearchText, q("Begins With"), q("50*")}, {q("50%"), q("50% off")}},
        {{q("Name"), kSearchText, q("="), q("50%")}, {q("50%")}},
        {{q("Name"), kSearchText, q("Contains"), q("\"hi\"")}, {q("Say \"hi\"")}},
        {{q("Name"), kSearchText, q("Contains"), q("HI"), 1}, {q("Say \"hi\"")}},
        {{q("Name"), kSearchText, q("="), q("x' OR '1'='1")}, {}},
        {{q("Name"), kSearchText, q("="), q("x'; DELETE FROM Clients; --")}, {}},
        {{q("Id"), kSearchInteger, q("Between"), q("2 and 3")}, {q("O'Brien; 100%"), q("50%")}},
        {{q("Due"), kSearchDate, q("Between"), q("2005-01-03 and 2005-01-04")},
         {q("O'Brien; 100%"), q("50%")}},
        {{q("Due"), kSearchDate, q(">"), q("2005-01-08")}, {q("x")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row.op.toStdString() + " " + c.row.value.toStdString());
        EXPECT_EQ(names({c.row}), c.expected);
    }
    // Counted after the loop, so that the row with DELETE in its value has already run. The ASSERT
    // guards the read of row 0.
    const Db::Recordset count = db.query(q("SELECT COUNT(*) FROM Clients"));
    ASSERT_EQ(count.rowCount(), 1);
    EXPECT_EQ(count.row(0).value(0).toInt(), 8) << "nothing was deleted";

    // The row limit in the server's form.
    const Statement limited = BuildSearchSQL({q("Name")}, q("Clients"), {}, 3, db.dialect(), quote);
    // Only the number of rows is checked, since without an order the server may choose which three
    // it returns.
    EXPECT_EQ(db.query(limited.sql, limited.values).rowCount(), 3) << db.lastError().toStdString();
}

void fillClients(Db::Connection& db, const char* dateType)
{
    // The type name is written into the statement because a column type cannot be a bound
    // parameter.
    ASSERT_TRUE(db.execute(q("CREATE TABLE Clients (Id INTEGER, Name VARCHAR(60), Due %1)").arg(q(dateType))))
        << db.lastError().toStdString();
    // Ids start at 1, so Id 1 is O'Brien, due on 2005-01-02. The names are bound, so their quotes
    // need no doubling.
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(db.execute(q("INSERT INTO Clients (Id, Name, Due) VALUES (?, ?, ?)"),
                               {i + 1, q(kClientNames[i]), QDate(2005, 1, 1).addDays(i + 1)}))
            << db.lastError().toStdString();
}

class DbSearchServersTest : public LoggedTest
{
};

TEST_F(DbSearchServersTest, SqliteThroughOdbc)
{
    // Declared before the connection so that it is destroyed after it; the folder must outlast the
    // connection to the database file in it.
    TempFolder folder;
    const QString connection = OdbcStrings::sqliteConnectionString(folder.file(q("search.db")));
    // An empty connection string means there is no driver on this machine, which skips the test
    // rather than failing it.
    if (connection.isEmpty()) GTEST_SKIP() << "the SQLite ODBC driver is not installed";
    Db::Connection db;
    Db::ConnectionSettings settings;
    settings.odbc = true;
    settings.connectionString = connection;
    ASSERT_TRUE(db.open(settings)) << db.lastError().toStdString();
    fillClients(db, "DATE");
    runConditions(db);
}

TEST_F(DbSearchServersTest, PostgresThroughOdbc)
{
    // A null instance means no server could be had, and the skip message carries the reason.
    PostgresServer* pg = PostgresServer::instance();
    if (!pg) GTEST_SKIP() << PostgresServer::failureReason().toStdString();
    QString error;
    // The reset comes before the connection is opened. A Clients table left in the database would
    // make the CREATE TABLE in fillClients fail.
    ASSERT_TRUE(pg->resetDatabase(&error)) << error.toStdString();
    Db::Connection db;
    ASSERT_TRUE(db.open(pg->connectionSettings())) << db.lastError().toStdString();
    fillClients(db, "DATE");
    runConditions(db);
}

} // namespace
