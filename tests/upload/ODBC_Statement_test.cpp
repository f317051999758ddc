// The statement language of the ODBC destination: the text is parted into statements first,
// then every token becomes a bound value, so no value can change a statement; the copy-to
// folder keeps every value to one folder level inside the configured folder.

#include "connectors/odbc/ODBC_Statement.h"
#include "support/Text.h"

#include <QVariant>

#include <gtest/gtest.h>

namespace {

using ODBC_Code::ODBCStatement;
using ODBC_Code::ODBCStatements;
using ODBC_Code::ODBCTokenValues;

// Twelve columns, as the run pads a row: column 1 the document, then values.
QStringList odbcRow(const QStringList& columns)
{
    // A row of twelve or more columns comes back unchanged. A shorter one is filled with null
    // strings, so four columns gain eight, and `<<IF9>>` then names a column that exists but holds
    // nothing.
    QStringList row = columns;
    while (row.size() < 12)
        row << QString();
    return row;
}

// Turns bound values into plain strings so that a whole list can be compared at once. The
// comparison cannot tell a null string from an empty one, because Qt treats them as equal, so the
// null check has to be made on the values themselves.
QStringList texts(const QVariantList& values)
{
    QStringList out;
    for (const QVariant& v : values)
        out << v.toString();
    return out;
}

// One run of the builder: the statement text, the row and the record number go in; the SQL with
// its markers, the values in marker order and the image flag are expected back.
struct StatementCase
{
    // Shown in the trace when a check fails, so it states the rule that the case stands for.
    const char* name;
    const char* text;
    QStringList columns;
    // An empty text means that there is no record number, and the DOCID and DOCURI tokens are then
    // left in the SQL.
    const char* docId;
    // The expected SQL is compared letter by letter, including blanks left over from line ends and
    // from the place where the text was parted.
    const char* sql1;
    QStringList values1;
    const char* sql2; // nullptr: no second statement
    QStringList values2;
    // True when the second statement began with the image marker; the marker itself must be gone
    // from `sql2`.
    bool image;
};

} // namespace

// Each case checks the SQL and the values together, since a marker without its value, or a value
// in the wrong place, would break the statement as surely as wrong SQL.
TEST(ODBCStatementText, TokensBecomeBoundValuesAfterTheTextIsParted)
{
    // Token numbers count from 1, so `<<IF2>>` is "A1" and `<<IF4>>` is the text with the
    // semicolon. The last two columns hold a quote and statement syntax, which would change the
    // SQL if they were pasted into it.
    const QStringList row = {q("a.tif"), q("A1"), q("O'Neil"), q("x; DROP TABLE t; --")};
    // A quoted text with a token becomes one marker as a whole: 'It''s <<IF2>>-<<IF3>>!' turns
    // into ? with the value It's A1-O'Neil!, the doubled quote made single. A quoted text without
    // a token stays in the SQL. The four typed characters \013 give one blank, and so does a \r\n
    // pair. The blank after a semicolon is kept before an ordinary second statement, but goes
    // together with the image marker.
    const StatementCase cases[] = {
        {"a quoted token is the whole quoted text, in any letter case",
         "INSERT INTO DOCS (REF, NAME) VALUES ('<<IF2>>', '<<if3>>')",
         row,
         "",
         "INSERT INTO DOCS (REF, NAME) VALUES (?, ?)",
         {q("A1"), q("O'Neil")},
         nullptr,
         {},
         false},
        {"a value with ';' and statement syntax stays one value",
         "INSERT INTO T VALUES ('<<IF4>>');UPDATE T SET A = 1",
         row,
         "",
         "INSERT INTO T VALUES (?)",
         {q("x; DROP TABLE t; --")},
         "UPDATE T SET A = 1",
         {},
         false},
        {"a quoted text around a token keeps its own letters and doubled quotes",
         "SELECT 'It''s <<IF2>>-<<IF3>>!'",
         row,
         "",
         "SELECT ?",
         {q("It's A1-O'Neil!")},
         nullptr,
         {},
         false},
        {"a token outside quotes",
         "DELETE FROM T WHERE N = <<IF2>>",
         row,
         "",
         "DELETE FROM T WHERE N = ?",
         {q("A1")},
         nullptr,
         {},
         false},
        {"a column of the padded row beyond the values is empty; one beyond the row stays",
         "INSERT INTO T VALUES ('<<IF9>>', '<<IF13>>', '<<IF0>>', '<<IF02>>')",
         row,
         "",
         "INSERT INTO T VALUES (?, '<<IF13>>', '<<IF0>>', '<<IF02>>')",
         {q("")},
         nullptr,
         {},
         false},
        {"DOCID and DOCURI stay as written without a record number",
         "INSERT INTO T VALUES ('<<DOCID>>', '<<DocUri>>')",
         row,
         "",
         "INSERT INTO T VALUES ('<<DOCID>>', '<<DocUri>>')",
         {},
         nullptr,
         {},
         false},
        {"DOCID and DOCURI with a record number",
         "INSERT INTO T VALUES ('<<DOCID>>', <<docuri>>)",
         row,
         "R'7",
         "INSERT INTO T VALUES (?, ?)",
         {q("R'7"), q("uri:R'7")},
         nullptr,
         {},
         false},
        {"\\013 and line ends are blanks",
         "INSERT INTO T\\013VALUES ('<<IF2>>')\r\n;\nUPDATE T SET A = 2",
         row,
         "",
         "INSERT INTO T VALUES (?) ",
         {q("A1")},
         " UPDATE T SET A = 2",
         {},
         false},
        {"a ';' inside quotes does not part the statements",
         "INSERT INTO T VALUES ('a;b', '<<IF2>>')",
         row,
         "",
         "INSERT INTO T VALUES ('a;b', ?)",
         {q("A1")},
         nullptr,
         {},
         false},
        {"a third statement is not used; a blank second is none", "A;B;C", row, "", "A", {}, "B", {}, false},
        {"a trailing ';' gives no second statement",
         "INSERT INTO T VALUES (1); ",
         row,
         "",
         "INSERT INTO T VALUES (1)",
         {},
         nullptr,
         {},
         false},
        {"the image marker and its brackets go",
         "INSERT INTO D (R) VALUES ('<<IF2>>');UPDATE_WITH_IMAGE (SELECT IMG FROM D WHERE R = '<<IF2>>')",
         row,
         "",
         "INSERT INTO D (R) VALUES (?)",
         {q("A1")},
         "SELECT IMG FROM D WHERE R = ?",
         {q("A1")},
         true},
        {"the image marker in lower case",
         "X; update_with_image SELECT IMG FROM D WHERE R = 1 AND (S IN (1,2))",
         row,
         "",
         "X",
         {},
         "SELECT IMG FROM D WHERE R = 1 AND (S IN (1,2))",
         {},
         true},
        {"a value that reads like the image marker is only a value",
         "A; UPDATE T SET N = '<<IF2>>'",
         {q("a"), q("UPDATE_WITH_IMAGE (SELECT 1)")},
         "",
         "A",
         {},
         " UPDATE T SET N = ?",
         {q("UPDATE_WITH_IMAGE (SELECT 1)")},
         false},
        {"a value that reads like a token is not replaced again",
         "INSERT INTO T VALUES ('<<IF2>>', '<<IF3>>')",
         {q("a"), q("<<IF3>>"), q("three")},
         "",
         "INSERT INTO T VALUES (?, ?)",
         {q("<<IF3>>"), q("three")},
         nullptr,
         {},
         false},
        {"tokens in comments stay as written",
         "SELECT 1 /* <<IF2>> */ -- <<IF3>>",
         row,
         "",
         "SELECT 1 /* <<IF2>> */ -- <<IF3>>",
         {},
         nullptr,
         {},
         false},
    };
    // The cases share nothing but the row, and the result objects are made anew in each pass, so
    // no value of an earlier case can satisfy a later one.
    for (const StatementCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The URI is "uri:" even when the record number is empty. The case that expects
        // `<<DocUri>>` to stay therefore shows that the record number decides, not whether the URI
        // has text.
        ODBCTokenValues values{odbcRow(c.columns), q(c.docId), q("uri:") + q(c.docId)};
        ODBCStatements statements;
        QString reason;
        // A refusal ends the whole test here, because the checks below would read statements that
        // were not built.
        ASSERT_TRUE(ODBC_Code::BuildODBCStatements(q(c.text), values, &statements, &reason))
            << reason.toStdString();
        EXPECT_EQ(statements.first.sql, q(c.sql1));
        EXPECT_EQ(texts(statements.first.values), c.values1);
        // The flag is checked before the second statement is looked at; its SQL and values are
        // compared only where the case expects one.
        EXPECT_EQ(statements.hasSecond, c.sql2 != nullptr);
        if (c.sql2) {
            EXPECT_EQ(statements.second.sql, q(c.sql2));
            EXPECT_EQ(texts(statements.second.values), c.values2);
        }
        EXPECT_EQ(statements.imageSelect, c.image);
        // Padding gives column 9 a null string, and the comparison above would accept it as equal
        // to an empty one. This loop covers both statements and demands a text that is empty but
        // not null.
        for (const QVariant& v : statements.first.values + statements.second.values)
            EXPECT_FALSE(v.toString().isNull()) << "an empty value is bound as a text, not as NULL";
    }
}

// Covers the texts for which the builder must return false and give a reason, because binding
// cannot help there: SQL takes a marker in place of a value, not in place of a table name.
TEST(ODBCStatementText, TextsThatCannotBeMadeSafeAreRefused)
{
    // Both ways of quoting a name, double quotes and square brackets, are tried, the second with
    // the token as only a part of the name. In the last case the quote before the token never
    // closes, so the end of the value cannot be told.
    const struct
    {
        const char* text;
        const char* reason;
    } cases[] = {
        {"INSERT INTO \"<<IF2>>\" VALUES (1)",
         "A value cannot stand in a quoted name of the statement: <<IF2>>"},
        {"INSERT INTO [T<<IF2>>] VALUES (1)",
         "A value cannot stand in a quoted name of the statement: <<IF2>>"},
        {"INSERT INTO T VALUES ('<<IF2>>)", "The statement text has a quote that is not closed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ODBCStatements statements;
        QString reason;
        // The record number and the URI are left empty, as the texts use column tokens only.
        EXPECT_FALSE(ODBC_Code::BuildODBCStatements(
            q(c.text), ODBCTokenValues{odbcRow({q("a"), q("b")}), {}, {}}, &statements, &reason));
        // The reason is compared in full, so it must repeat the token just as the statement writes
        // it.
        EXPECT_EQ(reason, q(c.reason));
    }
    // A quoted name without a value in it is the operator's own.
    ODBCStatements statements;
    // Passes no place for the reason, which the builder has to accept when the text is good.
    ASSERT_TRUE(ODBC_Code::BuildODBCStatements(q("INSERT INTO \"My Docs\" VALUES ('<<IF2>>')"),
                                               ODBCTokenValues{odbcRow({q("a"), q("b")}), {}, {}},
                                               &statements, nullptr));
    // The double quotes around the name stay in the SQL, while the single quotes around the token
    // go with it into the marker.
    EXPECT_EQ(statements.first.sql, q("INSERT INTO \"My Docs\" VALUES (?)"));
}

// The built update has one marker more than it has values. The extra one comes first, in the SET
// part, and belongs to the image; the values of the select follow for the WHERE part in their old
// order.
TEST(ODBCStatementText, ImageSelectBecomesAnUpdateOfItsFirstColumn)
{
    // In the second case `d.Img as Picture` gives the plain column Img, the further column d.Ref
    // is dropped, and the table keeps its alias d because the condition still uses it. The
    // question mark in 'what?' is part of a literal, so that select rightly comes with no values.
    const struct
    {
        const char* select;
        // Must match the number of markers in the select: two markers with one value are refused.
        // The select with a marker as its table has a matching count and is refused for its form.
        int values;
        const char* update; // nullptr: refused
    } cases[] = {
        {"SELECT IMG FROM DOCS WHERE REF = ?", 1, "UPDATE DOCS SET IMG = ? WHERE REF = ?"},
        {"select d.Img as Picture, d.Ref from Docs d where d.Ref = ? and d.N = ?", 2,
         "UPDATE Docs d SET Img = ? WHERE d.Ref = ? and d.N = ?"},
        {"SELECT \"Scan Image\" FROM \"My Docs\" WHERE (a = ?) OR b IN (SELECT c FROM x WHERE y = ?)", 2,
         "UPDATE \"My Docs\" SET \"Scan Image\" = ? WHERE (a = ?) OR b IN (SELECT c FROM x WHERE y = ?)"},
        {"SELECT IMG FROM DOCS", 0, "UPDATE DOCS SET IMG = ?"},
        {"SELECT IMG FROM DOCS WHERE NOTE = 'what?'", 0, "UPDATE DOCS SET IMG = ? WHERE NOTE = 'what?'"},
        {"SELECT * FROM DOCS WHERE REF = ?", 1, nullptr},
        {"SELECT DISTINCT IMG FROM DOCS", 0, nullptr},
        {"SELECT IMG FROM DOCS, OTHER WHERE REF = ?", 1, nullptr},
        {"SELECT IMG FROM DOCS JOIN OTHER ON 1 = 1", 0, nullptr},
        {"SELECT IMG FROM ? WHERE REF = ?", 2, nullptr},
        {"SELECT IMG FROM DOCS WHERE REF = ? AND X = ?", 1, nullptr},
        {"UPDATE DOCS SET IMG = NULL", 0, nullptr},
        {"SELECT IMG", 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.select);
        // The round brackets matter: they make a list of `c.values` equal entries, while braces
        // would make a list of two entries, the number and the text.
        ODBCStatement select{q(c.select), QVariantList(c.values, QVariant(q("v")))};
        ODBCStatement update;
        QString reason;
        const bool built = ODBC_Code::BuildImageUpdate(select, &update, &reason);
        EXPECT_EQ(built, c.update != nullptr) << reason.toStdString();
        if (built) {
            EXPECT_EQ(update.sql, q(c.update));
            // The image is not among the values, so whoever runs the update has to bind it ahead
            // of them.
            EXPECT_EQ(update.values, select.values);
        } else {
            // Only the fixed opening of the reason is compared, so the rest of the message may
            // change without breaking the test.
            EXPECT_TRUE(reason.startsWith(q("The UPDATE_WITH_IMAGE statement must have the form")))
                << reason.toStdString();
        }
    }
}

// The count that tells a run ended during a commit whether its plain insert arrived: one
// condition per column whose value is a marker or a literal, markers matched to their values.
TEST(ODBCStatementText, PlainInsertBecomesACountOfTheRowsLikeIt)
{
    // In the third case UPPER(?) and CURRENT_TIMESTAMP are neither a marker nor a literal, so a
    // and b get no condition. The marker inside UPPER still uses up value 0, which leaves value 1
    // for c. If no column gives a condition, as with NOW() alone, the insert is refused, since the
    // count would take in every row of the table.
    const struct
    {
        const char* insert;
        int values;
        const char* count;   // nullptr: refused
        QList<int> bound;    // which of the insert's values the count binds, in order
    } cases[] = {
        {"INSERT INTO docs (doc, ref) VALUES (?, ?)", 2, "SELECT COUNT(*) FROM docs WHERE doc = ? AND ref = ?",
         {0, 1}},
        {"insert into \"My Docs\" (\"Doc Name\", n, note) values (?, 12, 'a, b?')", 1,
         "SELECT COUNT(*) FROM \"My Docs\" WHERE \"Doc Name\" = ? AND n = 12 AND note = 'a, b?'", {0}},
        {"INSERT INTO docs(a, b, c) VALUES (UPPER(?), CURRENT_TIMESTAMP, ?)", 2,
         "SELECT COUNT(*) FROM docs WHERE c = ?", {1}},
        {"INSERT INTO s.docs (a) VALUES (-1.5)", 0, "SELECT COUNT(*) FROM s.docs WHERE a = -1.5", {}},
        {"INSERT INTO docs (a, b) VALUES (?, ?), (?, ?)", 4, nullptr, {}},
        {"INSERT INTO docs VALUES (?, ?)", 2, nullptr, {}},
        {"INSERT INTO docs (a) SELECT ? FROM other", 1, nullptr, {}},
        {"INSERT INTO docs (a) VALUES (NOW())", 0, nullptr, {}},
        {"INSERT INTO docs (a, b) VALUES (?)", 1, nullptr, {}},
        {"INSERT INTO docs (a) VALUES (?) RETURNING id", 1, nullptr, {}},
        {"INSERT INTO docs (a) VALUES (?)", 2, nullptr, {}},
        {"UPDATE docs SET a = ?", 1, nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.insert);
        ODBCStatement insert{q(c.insert), {}};
        // The values are numbered v0, v1 and so on, so that a marker paired with the wrong value
        // shows up.
        for (int i = 0; i < c.values; ++i)
            insert.values << q("v%1").arg(i);
        ODBCStatement count;
        QString reason;
        const bool built = ODBC_Code::BuildInsertCount(insert, &count, &reason);
        EXPECT_EQ(built, c.count != nullptr) << reason.toStdString();
        // After a refusal there is no count to compare.
        if (!built) continue;
        EXPECT_EQ(count.sql, q(c.count));
        // Picks the expected values from the insert by position: for the list {1} only v1 is
        // expected, not v0.
        QVariantList expected;
        for (const int i : c.bound)
            expected << insert.values.at(i);
        EXPECT_EQ(count.values, expected);
    }
}

// The builder gives two results: the folder with the values filled in, and the fixed folder in
// front of the first token, within which the values have to stay.
TEST(ODBCCopyToFolder, EveryColumnIsReplacedAndEachValueStaysOneFolderLevel)
{
    // The last column of the row is replaced too.
    QStringList row = odbcRow({q("a.tif"), q("x"), q("2024")});
    // Index 11 is column 12, the last one that padding makes, and `<<IF12>>` below reads it.
    row[11] = q("last");
    // The base ends at the last separator before the first token: /archive/y<<IF3>> gives
    // /archive/, not /archive/y. Without a token the base is the whole path. A path that starts
    // with a token or with a relative folder has no such fixed start and is refused.
    const struct
    {
        const char* pattern;
        const char* folder; // nullptr: refused with reason
        const char* base;
        const char* reason;
    } cases[] = {
        {"/archive/<<IF3>>", "/archive/2024", "/archive/", nullptr},
        {"/archive/<<if3>>/<<IF12>>", "/archive/2024/last", "/archive/", nullptr},
        {"/archive/y<<IF3>>/<<IF13>>", "/archive/y2024/<<IF13>>", "/archive/", nullptr},
        {"/archive/plain", "/archive/plain", "/archive/plain", nullptr},
        {"/archive/<<IF9>>", "/archive/", "/archive/", nullptr},
        {"<<IF3>>/archive", nullptr, nullptr,
         "The copy-to path \"<<IF3>>/archive\" does not begin with a full folder path"},
        {"archive/<<IF3>>", nullptr, nullptr,
         "The copy-to path \"archive/<<IF3>>\" does not begin with a full folder path"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        QString folder;
        QString base;
        QString reason;
        const bool built = ODBC_Code::BuildCopyToFolder(q(c.pattern), row, &folder, &base, &reason);
        // Stops the test on a wrong outcome, because the branches below read either the folder or
        // the reason.
        ASSERT_EQ(built, c.folder != nullptr) << reason.toStdString();
        if (built) {
            EXPECT_EQ(folder, q(c.folder));
            EXPECT_EQ(base, q(c.base));
        } else {
            EXPECT_EQ(reason, q(c.reason));
        }
    }

    // Two rules apply. A value with a slash or a backslash is refused by its column number. A
    // level that ends up as one or two dots is refused after the values are filled in, so the
    // empty value in .<<IF2>>. is caught as well.
    const struct
    {
        const char* value;
        const char* pattern;
        const char* reason;
    } hostile[] = {
        {"../x", "/archive/<<IF2>>",
         "The value \"../x\" of column 2 cannot name a folder: it holds a separator"},
        {"..\\x", "/archive/<<IF2>>",
         "The value \"..\\x\" of column 2 cannot name a folder: it holds a separator"},
        {"/etc", "/archive/<<IF2>>",
         "The value \"/etc\" of column 2 cannot name a folder: it holds a separator"},
        {"..", "/archive/<<IF2>>", "A value of the row makes the copy-to folder level \"..\""},
        {".", "/archive/<<IF2>>/b", "A value of the row makes the copy-to folder level \".\""},
        {"", "/archive/.<<IF2>>.", "A value of the row makes the copy-to folder level \"..\""},
    };
    for (const auto& c : hostile) {
        SCOPED_TRACE(c.value);
        QString reason;
        // Null is passed for the folder and the base, so a refusal must not write to either.
        EXPECT_FALSE(ODBC_Code::BuildCopyToFolder(q(c.pattern), odbcRow({q("a.tif"), q(c.value)}), nullptr,
                                                  nullptr, &reason));
        EXPECT_EQ(reason, q(c.reason));
    }
}
