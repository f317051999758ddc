// The stand-in relay's rewriting of SQL Server and Oracle statements for SQLite and
// PostgreSQL, statement in, statement out.

#include "../../tools/relay-server/RelaySql.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

using RelaySql::Backend;
using RelaySql::Dialect;

namespace {
// Checks the SQL rewriter as a function from text to text: a statement goes in with the dialect it
// is written in and the database it must run on, and either the rewritten text or a refusal with
// its reason comes back. A table of accepted statements is compared character by character, while
// separate tests cover refusals, semicolons, the end of a request and values that cannot be sent.
// One test goes further and runs the rewritten month arithmetic on an in-memory SQLite database,
// because there the computed number matters and not the wording. No test depends on another having
// run first.
struct RewriteCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest demands of parameter names.
    const char* name;
    Dialect dialect;
    Backend backend;
    const char* in;
    // The whole expected text, spacing included: a clause moved by the rewriter may leave a
    // trailing space, and that space has to be written here too.
    const char* out;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RewriteCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const RewriteCase& c, std::ostream* os)
{
    *os << c.name;
}

class RelaySqlRewrite : public ::testing::TestWithParam<RewriteCase>
{
};
} // namespace

// Runs once for each row of the table below. The outer join rows show the pattern: the optional
// table leaves the comma list, the remaining tables are joined with CROSS JOIN, and a LEFT JOIN
// carrying the marked condition follows. In "plus_on_the_left" the condition B.X (+) = A.Y marks B
// as optional, so the sides are swapped to A LEFT JOIN B ON A.Y=B.X, and WHERE disappears because
// no condition is left in it.
TEST_P(RelaySqlRewrite, StatementInStatementOut)
{
    const RewriteCase& c = GetParam();
    QString out;
    QString error;
    // Stops the case on a refusal and prints the rewriter's reason, which tells more than a
    // comparison with a text that was not produced.
    ASSERT_TRUE(RelaySql::RewriteStatement(QString::fromUtf8(c.in), c.dialect, c.backend, &out, &error))
        << error.toStdString();
    // Compared as std::string so that a mismatch prints both statements as readable text.
    EXPECT_EQ(out.toStdString(), std::string(c.out));
}

// Rows often come in pairs, one for each database. An empty text compared with or stored in the
// number column INUSEBY becomes 0 for SQL Server but NULL for Oracle, while NAME='' stays as it
// is. DATEDIFF dates are padded, '2026.3.2' to '2026-03-02', and the column is cut to its date so
// that whole days are counted. A GROUP BY without an ORDER BY gets one with the keys reversed and
// descending: "p.full_name, action" gives "action DESC, p.full_name DESC", placed after any
// HAVING. An ORDER BY already present is kept.
INSTANTIATE_TEST_SUITE_P(
    Relay, RelaySqlRewrite,
    ::testing::Values(
        RewriteCase{"plain_statement_unchanged", Dialect::SqlServer, Backend::Sqlite,
                    "SELECT NAME FROM DOCSADM.SI_BATCH WHERE NAME = 'A'",
                    "SELECT NAME FROM DOCSADM.SI_BATCH WHERE NAME = 'A'"},
        RewriteCase{"star_equals_outer_join", Dialect::SqlServer, Backend::Sqlite,
                    "SELECT G.GROUP_ID FROM DOCSADM.PEOPLEGROUPS,DOCSADM.GROUPS G,DOCSADM.PEOPLE P "
                    "WHERE DOCSADM.PEOPLEGROUPS.GROUPS_SYSTEM_ID*=G.SYSTEM_ID "
                    "AND DOCSADM.PEOPLEGROUPS.PEOPLE_SYSTEM_ID=P.SYSTEM_ID AND P.USER_ID='ANN'",
                    "SELECT G.GROUP_ID FROM DOCSADM.PEOPLEGROUPS CROSS JOIN DOCSADM.PEOPLE P "
                    "LEFT JOIN DOCSADM.GROUPS G ON DOCSADM.PEOPLEGROUPS.GROUPS_SYSTEM_ID=G.SYSTEM_ID "
                    "WHERE DOCSADM.PEOPLEGROUPS.PEOPLE_SYSTEM_ID=P.SYSTEM_ID AND P.USER_ID='ANN' "},
        RewriteCase{"plus_outer_join", Dialect::Oracle, Backend::Postgres,
                    "SELECT G.GROUP_ID FROM DOCSADM.PEOPLEGROUPS,DOCSADM.GROUPS G "
                    "WHERE DOCSADM.PEOPLEGROUPS.GROUPS_SYSTEM_ID=G.SYSTEM_ID(+) ",
                    "SELECT G.GROUP_ID FROM DOCSADM.PEOPLEGROUPS "
                    "LEFT JOIN DOCSADM.GROUPS G ON DOCSADM.PEOPLEGROUPS.GROUPS_SYSTEM_ID=G.SYSTEM_ID "},
        RewriteCase{"plus_on_the_left", Dialect::Oracle, Backend::Sqlite,
                    "SELECT 1 FROM A, B WHERE B.X (+) = A.Y", "SELECT 1 FROM A LEFT JOIN B ON A.Y=B.X "},
        RewriteCase{
            "outer_join_by_table_name_then_order_by", Dialect::SqlServer, Backend::Postgres,
            "SELECT DOCSADM.PEOPLE.FULL_NAME FROM DOCSADM.PEOPLEGROUPS,DOCSADM.GROUPS, DOCSADM.PEOPLE "
            "Where DOCSADM.PEOPLEGROUPS.GROUPS_SYSTEM_ID = DOCSADM.GROUPS.System_ID AND "
            "(DOCSADM.GROUPS.GROUP_ID='A' OR DOCSADM.GROUPS.GROUP_ID='B') AND "
            "DOCSADM.PEOPLEGROUPS.PEOPLE_SYSTEM_ID*=DOCSADM.PEOPLE.SYSTEM_ID order by full_name",
            "SELECT DOCSADM.PEOPLE.FULL_NAME FROM DOCSADM.PEOPLEGROUPS CROSS JOIN DOCSADM.GROUPS "
            "LEFT JOIN DOCSADM.PEOPLE ON DOCSADM.PEOPLEGROUPS.PEOPLE_SYSTEM_ID=DOCSADM.PEOPLE.SYSTEM_ID "
            "WHERE DOCSADM.PEOPLEGROUPS.GROUPS_SYSTEM_ID = DOCSADM.GROUPS.System_ID AND "
            "(DOCSADM.GROUPS.GROUP_ID='A' OR DOCSADM.GROUPS.GROUP_ID='B') order by full_name"},
        RewriteCase{"outer_join_markers_inside_quotes_untouched", Dialect::SqlServer, Backend::Sqlite,
                    "SELECT 1 FROM A WHERE A.X='b*=c' AND A.Y='d(+)'",
                    "SELECT 1 FROM A WHERE A.X='b*=c' AND A.Y='d(+)'"},
        RewriteCase{"getdate_and_time_of_day_sqlite", Dialect::SqlServer, Backend::Sqlite,
                    "INSERT INTO T (C, D) VALUES (GETDATE(), CONVERT(CHAR(8),GETDATE(),8))",
                    "INSERT INTO T (C, D) VALUES (datetime('now', 'localtime'), "
                    "strftime('%H:%M:%S', datetime('now', 'localtime')))"},
        RewriteCase{"getdate_and_time_of_day_postgres", Dialect::SqlServer, Backend::Postgres,
                    "INSERT INTO T (C, D) VALUES (GETDATE(), CONVERT(CHAR(8),GETDATE(),8))",
                    "INSERT INTO T (C, D) VALUES (LOCALTIMESTAMP(0), "
                    "to_char(CAST(LOCALTIMESTAMP(0) AS time), 'HH24:MI:SS'))"},
        RewriteCase{
            "convert_styles_sqlite", Dialect::SqlServer, Backend::Sqlite,
            "SELECT convert(varchar(15), B.CREATEDTIME, 108),  convert(varchar(10), B.CREATED, 103) FROM B",
            "SELECT strftime('%H:%M:%S', B.CREATEDTIME),  strftime('%d/%m/%Y', B.CREATED) FROM B"},
        RewriteCase{
            "convert_styles_postgres", Dialect::SqlServer, Backend::Postgres,
            "SELECT convert(varchar(15), B.CREATEDTIME, 108),  convert(varchar(10), B.CREATED, 103) FROM B",
            "SELECT to_char(CAST(B.CREATEDTIME AS time), 'HH24:MI:SS'),  to_char(B.CREATED, 'DD/MM/YYYY') "
            "FROM B"},
        RewriteCase{"to_char_sqlite", Dialect::Oracle, Backend::Sqlite,
                    "SELECT TO_CHAR(B.CREATED, 'HH24:MI:SS'),to_char(B.CREATED, 'DD/MM/YYYY') FROM B",
                    "SELECT strftime('%H:%M:%S', B.CREATED),strftime('%d/%m/%Y', B.CREATED) FROM B"},
        RewriteCase{"to_char_postgres_kept", Dialect::Oracle, Backend::Postgres,
                    "SELECT TO_CHAR(B.CREATED, 'HH24:MI:SS') FROM B",
                    "SELECT to_char(B.CREATED, 'HH24:MI:SS') FROM B"},
        RewriteCase{"sysdate_round_trip_postgres", Dialect::Oracle, Backend::Postgres,
                    "VALUES (TO_DATE(TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI:SS'), 'DD/MM/YYYY HH24:MI:SS'))",
                    "VALUES (to_timestamp(to_char(LOCALTIMESTAMP(0), 'DD/MM/YYYY HH24:MI:SS'), "
                    "'DD/MM/YYYY HH24:MI:SS'))"},
        RewriteCase{
            "sysdate_round_trip_sqlite", Dialect::Oracle, Backend::Sqlite,
            "VALUES (TO_DATE(TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI:SS'), 'DD/MM/YYYY HH24:MI:SS'))",
            "VALUES ((SELECT substr(v, 7, 4) || '-' || substr(v, 4, 2) || '-' || substr(v, 1, 2) || ' ' || "
            "substr(v, 12, 2) || ':' || substr(v, 15, 2) || ':' || substr(v, 18, 2) FROM "
            "(SELECT strftime('%d/%m/%Y %H:%M:%S', datetime('now', 'localtime')) AS v)))"},
        RewriteCase{"functions_inside_quotes_untouched", Dialect::Oracle, Backend::Sqlite,
                    "UPDATE T SET M='GETDATE() SYSDATE to_char(x, ''y'')'",
                    "UPDATE T SET M='GETDATE() SYSDATE to_char(x, ''y'')'"},
        RewriteCase{
            "empty_text_in_a_number_column_sql_server", Dialect::SqlServer, Backend::Postgres,
            "UPDATE DOCSADM.SI_BATCH SET INUSEBY='',NAME='' WHERE name = 'B'",
            "UPDATE DOCSADM.SI_BATCH SET INUSEBY=CAST(COALESCE(NULLIF('', ''), '0') AS INTEGER),NAME='' "
            "WHERE name = 'B'"},
        RewriteCase{"empty_text_in_a_number_column_oracle", Dialect::Oracle, Backend::Sqlite,
                    "SELECT 1 FROM B WHERE docsadm.si_batch.inuseby = '7' ",
                    "SELECT 1 FROM B WHERE docsadm.si_batch.inuseby = CAST(NULLIF('7', '') AS INTEGER) "},
        RewriteCase{"datediff_days_sqlite", Dialect::SqlServer, Backend::Sqlite,
                    "SELECT 1 FROM A WHERE datediff(dd,'2026.3.2', activity_date) >= 0 ",
                    "SELECT 1 FROM A WHERE CAST(julianday(date(activity_date)) - julianday('2026-03-02') AS "
                    "INTEGER) >= 0 "},
        RewriteCase{"datediff_days_postgres", Dialect::SqlServer, Backend::Postgres,
                    "SELECT 1 FROM A WHERE datediff(dd,'2026.12.31', activity_date) <= 0 ",
                    "SELECT 1 FROM A WHERE (CAST(activity_date AS date) - CAST('2026-12-31' AS date)) <= 0 "},
        RewriteCase{"group_by_keeps_no_key_together", Dialect::SqlServer, Backend::Postgres,
                    "select max(p.full_name) as max_name, count(action) from a, p where a.u = p.s group by "
                    "p.full_name, action",
                    "select max(p.full_name) as max_name, count(action) from a, p where a.u = p.s group by "
                    "p.full_name, action ORDER BY action DESC, p.full_name DESC"},
        RewriteCase{
            "group_by_an_expression", Dialect::Oracle, Backend::Sqlite,
            "SELECT COUNT(B) FROM T GROUP BY substr(A, 1, 2) HAVING COUNT(B) > 1",
            "SELECT COUNT(B) FROM T GROUP BY substr(A, 1, 2) HAVING COUNT(B) > 1 ORDER BY substr(A, 1, 2) "
            "DESC"},
        RewriteCase{"group_by_with_an_order_kept", Dialect::Oracle, Backend::Sqlite,
                    "SELECT A, COUNT(B) FROM T GROUP BY A HAVING COUNT(B) > 1 ORDER BY 2",
                    "SELECT A, COUNT(B) FROM T GROUP BY A HAVING COUNT(B) > 1 ORDER BY 2"}),
    [](const auto& info) { return std::string(info.param.name); });

// A form the rewriter does not know must fail with a reason and not pass through unchanged.
// Several inputs show why marks such as a double quote, $ or a comment are refused outside quoted
// text: in SELECT 1 AS "'" ; DELETE FROM T; -- ' a reader that pairs single quotes alone would
// take the semicolons for quoted text, while the database would see two statements.
TEST(RelaySqlRewriteRefusals, UnknownFormsAreRefusedWithTheReason)
{
    struct Case
    {
        const char* in;
        // Only a part of the expected message, so the words around it may change without breaking
        // the case.
        const char* why;
    } cases[] = {
        {"SELECT 'open", "a quoted text is not closed"},
        {"SELECT CONVERT(varchar(10), X, 112) FROM T", "style 112 is not known"},
        {"SELECT TO_CHAR(X) FROM T", "only the form TO_CHAR(value, 'format') is known"},
        {"SELECT GETDATE(", "is not closed"},
        {"SELECT 1 FROM A WHERE A.X*=Q.Y", "names no table of the FROM list"},
        // One statement a request, and no form that reads a single quote otherwise.
        {"SELECT 1 FROM T; DELETE FROM T", "more than one statement"},
        {"SELECT 1 AS \"'\" ; DELETE FROM T; -- '", "\" outside a quoted text"},
        {"SELECT 1 /* ' */ ; DELETE FROM T /* ' */", "/* outside a quoted text"},
        {"SELECT 1 -- ' \n; DELETE FROM T -- '", "-- outside a quoted text"},
        {"SELECT $$'$$; DELETE FROM T; SELECT '", "$ outside a quoted text"},
        {"SELECT E'\\'' ; DELETE FROM T; SELECT '", "with a prefix"},
        {"SELECT 1 FROM A WHERE datediff(mm,'2026.3.2', X) >= 0",
         "only the form DATEDIFF(dd, 'y.m.d', value)"},
        {"SELECT 1 FROM A WHERE datediff(dd,'2 March', X) >= 0",
         "only the form DATEDIFF(dd, 'y.m.d', value)"},
        {"SELECT 1 FROM A WHERE months_between(X, Y) >= 0", "only the form MONTHS_BETWEEN(value, 'y.m.d')"},
    };
    // Every case runs as SQL Server on SQLite, the TO_CHAR and MONTHS_BETWEEN ones included, so a
    // malformed call of those functions has to be noticed whatever the dialect is.
    for (const Case& c : cases) {
        QString out;
        QString error;
        EXPECT_FALSE(RelaySql::RewriteStatement(QString::fromUtf8(c.in), Dialect::SqlServer, Backend::Sqlite,
                                                &out, &error))
            << c.in;
        // Checks the reason as well as the refusal, since a statement turned down for some other
        // cause would otherwise pass unnoticed.
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.why))) << c.in << ": " << error.toStdString();
    }
}

// Oracle's MONTHS_BETWEEN as the stand-in computes it on SQLite, value for value: whole
// months for the same day of the month (whatever the time of day) and for two last days of
// a month, otherwise the days and the time of day in months of 31 days.
TEST(RelaySqlMonthsBetween, FractionalMonthsAsOracleCountsThem)
{
    // A connection name of its own keeps this test away from the default connection that other
    // code in the same program might use.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("months_between"));
    // An in-memory database is enough, because each query brings its one value along in a
    // subselect and reads no table.
    db.setDatabaseName(QStringLiteral(":memory:"));
    ASSERT_TRUE(db.open());
    struct Case
    {
        const char* date;
        const char* day;
        // Written as whole months plus days over 31, the way the result is built. For 2026-02-28
        // 10:00 against 2026.3.1 the months differ by -1 and the days by 28 - 1 = 27, with 10/24
        // of a day on top, giving -1 + (27 + 10/24) / 31. For 2026-03-31 against 2026.2.28 both
        // are last days of their month, so the result is exactly 1 and the time of day is ignored.
        double months;
    } cases[] = {
        {"1995-02-02 00:00:00", "1995.1.1", 1 + 1 / 31.0},
        {"2026-03-13 23:59:59", "2026.3.13", 0},
        {"2026-03-14 00:00:00", "2026.3.13", 1 / 31.0},
        {"2026-03-13 12:00:00", "2026.3.14", -0.5 / 31.0},
        {"2026-03-31 08:00:00", "2026.2.28", 1},
        {"2026-02-28 10:00:00", "2026.3.1", -1 + (27 + 10 / 24.0) / 31.0},
        {"2026-05-15 00:00:00", "2026.3.15", 2},
        {"2025-12-31 18:00:00", "2026.1.30", -1 + (1 + 0.75) / 31.0},
    };
    for (const Case& c : cases) {
        QString rewritten;
        QString error;
        // The day goes in as the literal second argument and the date as column d of the
        // subselect, matching the accepted form MONTHS_BETWEEN(value, 'y.m.d').
        ASSERT_TRUE(
            RelaySql::RewriteStatement(QStringLiteral("SELECT months_between(d,'%1') FROM (SELECT '%2' AS d)")
                                           .arg(QLatin1String(c.day), QLatin1String(c.date)),
                                       Dialect::Oracle, Backend::Sqlite, &rewritten, &error))
            << error.toStdString();
        // Lives only inside the loop body, so no query still holds the connection when it is
        // removed after the loop.
        QSqlQuery query(db);
        // A fresh result stands before its first row, so next() must succeed before value(0) can
        // be read.
        ASSERT_TRUE(query.exec(rewritten) && query.next()) << query.lastError().text().toStdString();
        // Fractions of 31 have no exact binary form, hence the tolerance. It is still fine enough
        // to notice one second, which is 1 / (31 * 86400), about 3.7e-7 of a month.
        EXPECT_NEAR(query.value(0).toDouble(), c.months, 1e-9) << c.date << " / " << c.day;
    }
    db.close();
    // Drops the last handle to the connection. Qt expects no QSqlDatabase object to refer to a
    // connection when removeDatabase is called, and warns that it is still in use otherwise.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("months_between"));
}

// The counterpart of the "more than one statement" refusal: a semicolon with nothing but spaces
// after it is accepted, and so are all the refused marks once they stand inside single quotes.
TEST(RelaySqlRewriteRefusals, ASemicolonThatEndsTheStatementOrIsQuotedIsTaken)
{
    for (const char* in :
         {"SELECT 1 FROM T;", "SELECT 1 FROM T ; ", "SELECT 1 FROM T WHERE A = 'x;y' AND B = '\"$--/*'"}) {
        QString out;
        QString error;
        EXPECT_TRUE(RelaySql::RewriteStatement(QString::fromUtf8(in), Dialect::SqlServer, Backend::Postgres,
                                               &out, &error))
            << in << ": " << error.toStdString();
        // The text comes back untouched, with the closing semicolon and the trailing space still
        // in place.
        EXPECT_EQ(out, QString::fromUtf8(in));
    }
}

// RequestEnd gives the offset just past the CR LF that ends the first request, or -1 while more
// bytes are needed. A reader can therefore cut the buffer at that offset and keep the rest.
TEST(RelaySqlRequestEnd, CrLfInsideAQuotedTextDoesNotEndTheRequest)
{
    EXPECT_EQ(RelaySql::RequestEnd("LIB:SELECT 1"), -1);
    // Twelve characters of request plus CR LF make 14.
    EXPECT_EQ(RelaySql::RequestEnd("LIB:SELECT 1\r\n"), 14);
    EXPECT_EQ(RelaySql::RequestEnd("LIB:UPDATE T SET M='a\r\nb'"), -1);
    // The quoted text closes at offset 25 and the CR LF after it ends at 27; the second request
    // behind it is left alone. The CR LF between a and b does not count.
    EXPECT_EQ(RelaySql::RequestEnd("LIB:UPDATE T SET M='a\r\nb'\r\nLIB:next"), 27);
    // The doubled quote in it''s must not leave the scan outside the quoted text, or the CR LF
    // after the s would end the request at 27 instead of 30.
    EXPECT_EQ(RelaySql::RequestEnd("LIB:UPDATE T SET M='it''s\r\n'\r\n"), 30);
}

// An empty result means the value can be sent; anything else is the reason it cannot. Single bars
// may stand inside or in front of a value, but a double bar may not, and neither may a bar at the
// end, which would run together with a separator that follows it.
TEST(RelaySqlValues, SeparatorsAndTheTerminatorCannotTravelInAValue)
{
    EXPECT_EQ(RelaySql::UnsendableValue(QStringLiteral("a|b |c")), QString());
    EXPECT_EQ(RelaySql::UnsendableValue(QStringLiteral("|lead")), QString());
    EXPECT_FALSE(RelaySql::UnsendableValue(QStringLiteral("a||b")).isEmpty());
    EXPECT_FALSE(RelaySql::UnsendableValue(QStringLiteral("trail|")).isEmpty());
    // The terminator is refused even in the middle of other text, not only when it is the whole
    // value.
    EXPECT_FALSE(RelaySql::UnsendableValue(QStringLiteral("xEOT__EOTy")).isEmpty());
}
