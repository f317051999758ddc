// The in-memory data table: loading delimited index files the tests write, and writing
// the table as delimited text (RFC 4180 quoting) and as an HTML table.

#include "foundation/DataSourcerer_Class.h"
#include "support/LoggedTest.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {
using DsTable = DataSourcerer_Class;

// A table with a text field and a number field, and the given rows.
DsTable dsTableOf(const QList<QStringList>& rows, const QStringList& names = {"Name", "Count"})
{
    // Fields must be added before OpenDataSet, and rows can be added only after it. A list with
    // fewer than two names still works, because value() then yields an empty string and AddField
    // names such a field by its position.
    DsTable table;
    table.AddField(names.value(0), DsTable::adVarChar, 0);
    table.AddField(names.value(1), DsTable::adInteger, 0);
    table.OpenDataSet();
    for (const QStringList& r : rows)
        table.AddRow(r);
    return table;
}

// The way the capture subsystem loads the index file of an imported image.
bool dsLoadIndexFile(DsTable& table, const QString& path)
{
    // No names or types are passed and the column limit is -1, so the fields come from the data: a
    // line of two values and a line of three give three fields, all of the default type adBSTR
    // passed last.
    return table.LoadFromCSV(path, nullptr, nullptr, ",", -1, TextCompare, -1, 0, 0, true, false,
                             DsTable::adBSTR);
}
} // namespace

class DataSourcererTest : public LoggedTest
{
protected:
    TempFolder tmp;
};

TEST_F(DataSourcererTest, AnIndexFileBecomesTextFieldsNamedByPosition)
{
    DsTable table;
    // The quoted comma belongs to its value, the blank line makes no record, and the doubled
    // quotes are read as one, so the text gives two records of two and three values.
    ASSERT_TRUE(dsLoadIndexFile(table, tmp.write("i.csv", "a,\"b,c\"\r\n\r\nd,\"e \"\"q\"\"\",f\r\n")));
    const auto& set = *table.DataSet();
    ASSERT_EQ(set.fieldCount(), 3);
    for (int f = 0; f < 3; ++f) {
        EXPECT_EQ(set.fields()[f].name, QStringLiteral("field%1").arg(f + 1));
        EXPECT_EQ(set.fields()[f].type, DsTable::adBSTR);
    }
    ASSERT_EQ(set.recordCount(), 2);
    EXPECT_EQ(set.value(0, 1).toString(), "b,c");
    EXPECT_TRUE(set.value(0, 2).isNull()) << "the shorter line leaves its third field unset";
    EXPECT_EQ(set.value(1, 1).toString(), "e \"q\"");
    // After loading, the set stands on its first record, not on the last one added.
    EXPECT_EQ(set.position(), 0);

    // The unset third value is written as nothing after its delimiter, which is why the first line
    // ends in a comma. Lines are joined by CR LF, with none after the last.
    EXPECT_EQ(table.toCSV_Table(",", false, "", "", false, ""), "a,\"b,c\",\r\nd,\"e \"\"q\"\"\",f");
    Xml::Document html;
    EXPECT_EQ(Xml::Document::toHtml(*table.toHTML_Table(html, false, "")),
              "<table><tr><td>a</td><td>b,c</td><td></td></tr><tr><td>d</td><td>e "
              "\"q\"</td><td>f</td></tr></table>");
    EXPECT_TRUE(logged().isEmpty());
}

TEST_F(DataSourcererTest, HeaderRowsSkippedRowsFootersAndAColumnLimit)
{
    // Of these lines only "x;1;r;s" and "y;2" may become records. The header index 1 counts from
    // 0, so the title line is 0 and "Name;Count;Rest" is 1; the numbers 1 and 2 after it take away
    // the skipped line and the footer.
    const QString path = tmp.write("h.csv", "title line\r\nName;Count;Rest\r\nskip me\r\n"
                                            "x;1;r;s\r\ny;2\r\n\r\ntotal;3\r\n");
    DsTable table;
    // Starts empty and is filled by the load from the header line.
    QStringList names;
    const QList<int32_t> types{DsTable::adVarChar, DsTable::adInteger, DsTable::adVarChar};
    ASSERT_TRUE(
        table.LoadFromCSV(path, &names, &types, ";", 3, TextCompare, 1, 1, 2, true, false, DsTable::adBSTR));
    EXPECT_EQ(names, (QStringList{"Name", "Count", "Rest"}));
    const auto& set = *table.DataSet();
    EXPECT_EQ(set.fields()[1].type, DsTable::adInteger);
    // The caller gave a type but no size, so the text field gets 255.
    EXPECT_EQ(set.fields()[0].size, 255);
    ASSERT_EQ(set.recordCount(), 2);
    EXPECT_EQ(set.value(0, 2).toString(), "r;s") << "the last of the columns takes the rest of the line";
    EXPECT_EQ(set.value(1, 0).toString(), "y");
}

TEST_F(DataSourcererTest, AddFieldNamesSizesAndAddRowRefusesExtraValues)
{
    // An empty name is replaced by "field" and the position counted from 1, with named fields
    // counted too, so the third field is field3 and not field2. A size of 0 becomes 4000 for the
    // long text type, a size of 10 is kept, and -1 on a number field becomes 0.
    DsTable table;
    table.AddField("", DsTable::adLongVarChar, 0);
    table.AddField("Sized", DsTable::adVarChar, 10);
    table.AddField("", DsTable::adInteger, -1);
    const auto& f = table.DataSet()->fields();
    EXPECT_EQ(f[0].name, "field1");
    EXPECT_EQ(f[0].size, 4000);
    EXPECT_EQ(f[1].size, 10);
    EXPECT_EQ(f[2].name, "field3");
    EXPECT_EQ(f[2].size, 0);
    EXPECT_THROW(table.AddRow({"a"}), AppError) << "the set is not open";
    table.OpenDataSet();
    EXPECT_THROW(table.AddRow({"a", "b", "c", "d"}), AppError);
    // Fewer values than fields are accepted. The count of 1 that follows also shows that neither
    // refused call left a partial record behind.
    table.AddRow({"a"});
    EXPECT_EQ(table.DataSet()->recordCount(), 1);
    // The first argument is the number of entries, the second the type repeated in each.
    EXPECT_EQ(DsTable::GenerateDefaultTypeArray(3, 8), (QList<int32_t>{8, 8, 8}));
}

TEST_F(DataSourcererTest, AMissingFileOrARowThatDoesNotFitIsLoggedAndTheRestLoads)
{
    DsTable table;
    EXPECT_FALSE(dsLoadIndexFile(table, tmp.file("missing.csv")));
    ASSERT_EQ(logged().size(), 1);
    EXPECT_TRUE(logged()[0].startsWith("1|DataSourcerer_Class.LoadFromCSV: ")) << logged()[0].toStdString();
    // The data set exists and is empty after a failed load, so callers can still ask it for its
    // records.
    EXPECT_EQ(table.DataSet()->recordCount(), 0);

    // Clears the entry of the missing file, so that the count of two below belongs to the second
    // load alone, one entry for each line.
    clearLog();
    // No columns asked for: each non-empty line raises on its own, nothing else is lost.
    EXPECT_FALSE(table.LoadFromCSV(tmp.write("z.csv", "a\r\nb\r\n"), nullptr, nullptr, ",", 0, TextCompare,
                                   -1, 0, 0, true, false, DsTable::adBSTR));
    EXPECT_EQ(logged().size(), 2);
}

// Delimited output quoted as RFC 4180 says: a value holding the delimiter, a quote, CR or
// LF is always quoted, and quotes inside quoted values are doubled.
struct CsvQuoteCase
{
    const char* what;
    // Empty means that quotes are added only where a value needs them, and then as double quotes.
    QString quoteCharacter;
    bool quoteAll;
    QString value; // the Name field (text); Count is "7"
    // The whole expected output: with one record there is no line break at the end.
    QString line;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's text; without
// it a failure would show the raw bytes of the struct.
void PrintTo(const CsvQuoteCase& c, std::ostream* os)
{
    *os << c.what;
}

class DataSourcererCsvTest : public DataSourcererTest, public ::testing::WithParamInterface<CsvQuoteCase>
{
};

TEST_P(DataSourcererCsvTest, QuotesValues)
{
    const CsvQuoteCase& c = GetParam();
    // One text and one number in a record show both rules at once: with a quote character given,
    // the text is quoted and the 7 is not, unless quoteAll is set.
    DsTable table = dsTableOf({{c.value, "7"}});
    EXPECT_EQ(table.toCSV_Table(",", false, "", c.quoteCharacter, c.quoteAll, ""), c.line);
}

// The formula cases fix the order of the steps. The single quote goes in front of the text, then
// inner quotes are doubled and the whole is wrapped: =HYPERLINK("x") first becomes
// '=HYPERLINK("x") and is then written as "'=HYPERLINK(""x"")". The wrapping happens even though
// +SUM(1;2) holds no comma or quote. Text that reads as a number, such as -5 or +1.5e3, is left
// alone although its field is a text field.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataSourcererCsvTest,
    ::testing::Values(
        CsvQuoteCase{"text fields only", "\"", false, "plain", "\"plain\",7"},
        CsvQuoteCase{"quote all", "\"", true, "plain", "\"plain\",\"7\""},
        CsvQuoteCase{"quotes inside are doubled", "\"", false, "say \"hi\"", "\"say \"\"hi\"\"\",7"},
        CsvQuoteCase{"no quoting asked, plain value", "", false, "plain", "plain,7"},
        CsvQuoteCase{"no quoting asked, comma", "", false, "a,b", "\"a,b\",7"},
        CsvQuoteCase{"no quoting asked, quote", "", false, "5\" disk", "\"5\"\" disk\",7"},
        CsvQuoteCase{"no quoting asked, CR LF", "", false, "line 1\r\nline 2", "\"line 1\r\nline 2\",7"},
        CsvQuoteCase{"no quoting asked, LF", "", false, "a\nb", "\"a\nb\",7"},
        CsvQuoteCase{"other quote character", "'", false, "it's", "'it''s',7"},
        // A spreadsheet reads a cell that begins with "=", "+", "-" or "@" as a formula: such
        // a text is written after a single quote, quoted; a number stays as it is.
        CsvQuoteCase{"formula as text", "", false, "=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\",7"},
        CsvQuoteCase{"plus as text", "", false, "+SUM(1;2)", "\"'+SUM(1;2)\",7"},
        CsvQuoteCase{"minus as text", "", false, "-2+3", "\"'-2+3\",7"},
        CsvQuoteCase{"at as text, quoting asked", "\"", false, "@cmd", "\"'@cmd\",7"},
        CsvQuoteCase{"a negative number stays a number", "", false, "-5", "-5,7"},
        CsvQuoteCase{"a signed decimal stays a number", "", false, "+1.5e3", "+1.5e3,7"},
        CsvQuoteCase{"an equals sign inside is plain", "", false, "a=b", "a=b,7"}));

TEST_F(DataSourcererTest, CsvHeadingsUnderlineAndTheNoRecordsText)
{
    // Headings follow the quoting rule for values: the comma in the second name forces quotes
    // although no quote character was given.
    DsTable empty = dsTableOf({}, {"Job", "Pages, total"});
    EXPECT_EQ(empty.toCSV_Table(",", true, "No outstanding work found", "", false, ""),
              "Job,\"Pages, total\"\r\nNo outstanding work found");
    // The underline repeats only the first character of "=-" and is as long as the written heading
    // line, quotes included: 5 for "Job", 1 for the comma and 14 for "Pages, total" make 20. With
    // an empty no-records text, no further line follows.
    EXPECT_EQ(empty.toCSV_Table(",", true, "", "\"", false, "=-"),
              "\"Job\",\"Pages, total\"\r\n" + QString(20, u'='));

    DsTable rows = dsTableOf({{"a", "1"}, {"b", "2"}});
    // The no-records text is given here too, but must not appear once there are records.
    EXPECT_EQ(rows.toCSV_Table(";", true, "No outstanding work found", "", false, ""),
              "Name;Count\r\na;1\r\nb;2");
    EXPECT_EQ(DsTable().toCSV_Table(",", true, "none", "\"", true, "-"), "") << "a set without fields";
}

// Quoted output reads back to the same values.
TEST_F(DataSourcererTest, CsvOutputLoadsBackUnchanged)
{
    // The lone quote is the hardest value: doubled and wrapped, it is written as four quotes.
    // Values are compared through toString, so an empty value may come back either empty or unset.
    const QList<QStringList> rows{{"a,b", "1"}, {"say \"hi\"", "2"}, {"\"", "3"}, {"", "4"}};
    DsTable table = dsTableOf(rows);
    const QString path = tmp.write("out.csv", table.toCSV_Table(",", false, "", "", false, "").toUtf8());
    DsTable back;
    ASSERT_TRUE(dsLoadIndexFile(back, path));
    ASSERT_EQ(back.DataSet()->recordCount(), rows.size());
    for (int r = 0; r < rows.size(); ++r)
        for (int f = 0; f < 2; ++f)
            EXPECT_EQ(back.DataSet()->value(r, f).toString(), rows[r][f]) << r << "," << f;
}

// A record of one empty value is not written as an empty line, which a reader skips.
TEST_F(DataSourcererTest, AnEmptyOneValueRecordIsNotLostOnReadingBack)
{
    DsTable table;
    table.AddField("Only", DsTable::adVarChar, 0);
    table.OpenDataSet();
    for (const char* v : {"a", "", "b"})
        table.AddRow({v});
    const QString csv = table.toCSV_Table(",", false, "", "", false, "");
    EXPECT_EQ(csv, "a\r\n\"\"\r\nb");
    DsTable back;
    ASSERT_TRUE(dsLoadIndexFile(back, tmp.write("one.csv", csv.toUtf8())));
    // Without the pair of quotes, the middle record would be a blank line and only two records
    // would load.
    ASSERT_EQ(back.DataSet()->recordCount(), 3);
    EXPECT_EQ(back.DataSet()->value(1, 0).toString(), "");
    EXPECT_EQ(back.DataSet()->value(2, 0).toString(), "b");
}

TEST_F(DataSourcererTest, HtmlTableIsEscapedAndSpansTheNoRecordsRow)
{
    Xml::Document html;
    DsTable empty;
    for (const char* n : {"A", "B", "C"})
        empty.AddField(n, DsTable::adVarChar, 0);
    empty.OpenDataSet();
    // The cell spans three columns because the set has three fields, so the message fills the row.
    EXPECT_EQ(Xml::Document::toHtml(*empty.toHTML_Table(html, true, "No reportable jobs defined")),
              "<table><tr><th>A</th><th>B</th><th>C</th></tr>"
              "<tr><td colspan=\"3\">No reportable jobs defined</td></tr></table>");

    // Markup in a heading and in a value must come out as text. The double quotes stay as they
    // are, since they have a special meaning only inside attribute values.
    DsTable rows = dsTableOf({{"<b>x</b> & \"y\"", "1"}}, {"N<ame>", "Count"});
    const Xml::NodePtr table = rows.toHTML_Table(html, true, "none");
    EXPECT_EQ(table->parent(), nullptr) << "the caller places the table";
    EXPECT_EQ(Xml::Document::toHtml(*table),
              "<table><tr><th>N&lt;ame&gt;</th><th>Count</th></tr>"
              "<tr><td>&lt;b&gt;x&lt;/b&gt; &amp; \"y\"</td><td>1</td></tr></table>");
}
