// The index file beside an imported image, in its delimited and XML forms: values by
// column, by zone position and by XPath; broken rows, documents that try to pull in
// other files, and files too large to read.

#include "capture/IndexFile_Class.h"
#include "foundation/Trap.h"
#include "foundation/XSTtoXML_Class.h"
#include "support/LoggedTest.h"
#include "support/TempFolder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {
// Fixture for the index file tests: load() writes bytes to a file and reads them back through
// IndexFile_Class, and errors() picks the error lines out of the captured log.
class IndexFileTest : public LoggedTest
{
protected:
    // Writes the bytes as the index file and loads it as the given type.
    std::unique_ptr<IndexFile_Class> load(int32_t type, const QByteArray& bytes, int32_t zoneCount = -1,
                                          const QString& name = QStringLiteral("page.idx"))
    {
        // The type has to be set before the path, because setFilePath() reads the file at once,
        // with the reader for the type that is set at that moment.
        auto index = std::make_unique<IndexFile_Class>();
        index->setFileType(type);
        index->setZoneCount(zoneCount);
        // The tests check what was read, some of damaged files on purpose.
        DropResult(index->setFilePath(tmp.write(name, bytes)), "each test checks what was read");
        return index;
    }
    static QStringList errors()
    {
        QStringList out;
        // A log line begins with its level and a bar. Level 1 is kept and the two characters are
        // cut off, so "1|IndexFile_Class.Load: x" is returned as "IndexFile_Class.Load: x".
        for (const QString& line : logged())
            if (line.startsWith(QStringLiteral("1|"))) out << line.mid(2);
        return out;
    }

    // Files of the same name replace each other here. The cases of a loop therefore reuse one
    // page.idx, and a test that needs two files side by side must pass different names.
    TempFolder tmp;
};
} // namespace

TEST_F(IndexFileTest, DelimitedValuesByColumnZonePositionAndName)
{
    // Values come from the first record that is not blank. A zone count from 0 up to one less than
    // the columns selects the last columns, counted from 0: with five columns and three zones,
    // index 0 is column 5 - 3 + 1 = 3, and index 3 would be column 6, which gives nothing. With
    // -1, or a count not below the columns, the index is a column number from 1.
    struct Case
    {
        const char* file;
        int32_t zoneCount;
        // The index is text because Item() takes numbers, column names and XPath expressions
        // through the same parameter. A number too large for 32 bits, such as 99999999999, must
        // give an empty value like other columns past the end.
        const char* index;
        const char* expected;
    } const cases[] = {
        // Quotes: a comma inside them belongs to the value, the quotes go.
        {"a,\"b,c\",d\r\n", -1, "1", "a"},
        {"a,\"b,c\",d\r\n", -1, "2", "b,c"},
        {"a,\"b,c\",d\r\n", -1, "3", "d"},
        {"\"say \"\"hi\"\"\",z\r\n", -1, "1", "say \"hi\""},
        {"\"\",x\r\n", -1, "2", "x"},
        // The last ZoneCount columns, counted from 0.
        {"1,2,3,4,5\r\n", 3, "0", "3"},
        {"1,2,3,4,5\r\n", 3, "2", "5"},
        {"1,2,3,4,5\r\n", 3, "3", ""},
        {"1,2,3,4,5\r\n", 0, "0", ""},
        // A zone count not below the column count: columns counted from 1.
        {"1,2,3\r\n", 5, "1", "1"},
        {"1,2,3\r\n", 3, "3", "3"},
        // Below the first column is the first; past the last is nothing.
        {"1,2,3\r\n", -1, "0", "1"},
        {"1,2,3\r\n", -1, "-4", "1"},
        {"1,2,3\r\n", -1, "9", ""},
        {"1,2,3\r\n", -1, "99999999999", ""},
        // Column names, in any letter case.
        {"1,2,3\r\n", -1, "field2", "2"},
        {"1,2,3\r\n", -1, "FIELD3", "3"},
        {"1,2,3\r\n", -1, "field4", ""},
        {"1,2,3\r\n", -1, "field02", ""},
        {"1,2,3\r\n", -1, "Name", ""},
        // Blank lines before the first record, LF line ends, rows of different lengths.
        {"\r\n   \r\nx,y\r\nz\r\n", -1, "2", "y"},
        {"x,y\nz\n", -1, "2", "y"},
        {"short\r\nlonger,row,here\r\n", -1, "3", ""},
        {"short\r\nlonger,row,here\r\n", -1, "field3", ""},
        {"short\r\nlonger,row,here\r\n", 2, "1", ""}, // three columns: the third, absent in row 1
        {"", -1, "1", ""},
        // A file made on Windows: Windows-1252 bytes.
        {"caf\xe9,na\xefve\r\n", -1, "2", "na\xc3\xafve"},
    };
    for (const Case& c : cases) {
        const auto index = load(IndexFile_Class::DelimitedFile, QByteArray(c.file), c.zoneCount);
        // The file bytes are Windows-1252 but the expected texts are UTF-8, hence the two
        // spellings of one letter in the last row: byte EF in the file, bytes C3 AF in the
        // expected value.
        EXPECT_EQ(index->Item(QString::fromLatin1(c.index)), QString::fromUtf8(c.expected))
            << "file \"" << c.file << "\" zones " << c.zoneCount << " index " << c.index;
    }
    // Short rows, unknown names and columns out of range are ordinary input: they give an empty
    // value and no error line.
    EXPECT_TRUE(errors().isEmpty()) << qPrintable(errors().join(u'\n'));
}

TEST_F(IndexFileTest, ABrokenRowIsLoggedAndKeepsItsText)
{
    const auto index = load(IndexFile_Class::DelimitedFile, "\r\nfirst,\"open, never closed\r\nnext,row\r\n");
    EXPECT_EQ(index->Item(QStringLiteral("1")), QStringLiteral("first"));
    EXPECT_EQ(index->Item(QStringLiteral("2")), QStringLiteral("open, never closed"));
    ASSERT_EQ(errors().size(), 1);
    EXPECT_EQ(errors().front(), QStringLiteral("IndexFile_Class.Load: ") +
                                    tmp.file(QStringLiteral("page.idx")) +
                                    QStringLiteral(", line 2: a quote is not closed; the rest of the line is "
                                                   "kept as its last field"));
}

TEST_F(IndexFileTest, XmlValuesByXPath)
{
    // The document declares ISO-8859-1, so the single byte E9 has to be read as an accented
    // letter. In C++ a hex escape runs on over every hex digit after it; here the space ends it,
    // and text added directly behind the escape could change the byte.
    const QByteArray own = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
                           "<velmora_zdx_indexes>\r\n"
                           "\t<file id=\"7\">\r\n"
                           "\t\t<Invoice_No>  42 </Invoice_No>\r\n"
                           "\t\t<Customer>Caf\xe9 &amp; Co</Customer>\r\n"
                           "\t\t<Empty/>\r\n"
                           "\t\t<Note><b>bold</b> and plain</Note>\r\n"
                           "\t</file>\r\n"
                           "\t<file id=\"8\"><Invoice_No>43</Invoice_No></file>\r\n"
                           "</velmora_zdx_indexes>\r\n";
    const auto index = load(IndexFile_Class::XmlFile, own);
    // The value is the text of the first child of the first node that matches. Two Invoice_No
    // elements match the first path, and the one in file 7 wins. For an attribute the child is its
    // text, so @id gives 7. A node without a child, whether an empty element or a text node, gives
    // an empty value.
    struct Case
    {
        const char* xpath;
        const char* expected;
    } const cases[] = {
        {"//file/Invoice_No", "  42 "}, // white space kept
        {"//file/Customer", "Caf\xc3\xa9 & Co"},
        {"//file[@id='8']/Invoice_No", "43"},
        {"//file[2]/Invoice_No", "43"},
        {"/velmora_zdx_indexes/file/@id", "7"},
        {"//file/Note", "bold"}, // the first child is an element: its text
        {"//file/Empty", ""},
        {"//file/Missing", ""},
        {"//file/Invoice_No/text()", ""}, // a text node has no child
    };
    for (const Case& c : cases)
        EXPECT_EQ(index->Item(QString::fromLatin1(c.xpath)), QString::fromUtf8(c.expected)) << c.xpath;
    EXPECT_TRUE(errors().isEmpty()) << qPrintable(errors().join(u'\n'));

    // This expression is valid XPath but yields a number instead of nodes, so there is nothing to
    // take a value from. Unlike a path without a match, it is logged, and under Item, not Load.
    EXPECT_EQ(index->Item(QStringLiteral("count(//file)")), QString());
    ASSERT_EQ(errors().size(), 1);
    EXPECT_TRUE(errors().front().startsWith(QStringLiteral("IndexFile_Class.Item: ")));
}

TEST_F(IndexFileTest, XmlThatDeclaresADocumentTypeIsRefusedAndNothingIsFetched)
{
    // The marker text lets the test see whether the file was pulled in: it must turn up neither in
    // a value nor in the errors checked at the end of each round.
    const QString secret = tmp.write(QStringLiteral("secret.txt"), "TOP SECRET");
    struct Case
    {
        const char* what;
        QByteArray xml;
    } const cases[] = {
        {"external entity", "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" +
                                secret.toUtf8() + "\">]>\n<r><v>&x;</v></r>"},
        {"external DTD", "<!DOCTYPE r SYSTEM \"file://" + secret.toUtf8() + "\"><r><v>1</v></r>"},
        {"entity expansion", "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>"
                             "<r><v>&b;&b;&b;</v></r>"},
        {"undeclared entity", "<r><v>&x;</v></r>"},
        {"not well-formed", "<r><v>1</r>"},
        {"no element", "<?xml version=\"1.0\"?>"},
        {"too deep", QByteArray("<a>").repeated(300) + QByteArray("</a>").repeated(300)},
    };
    // The entity case expands to only 3 × 5 × 10 = 150 characters, so it must be refused for its
    // document type and not for its size. The last three cases have no document type and are
    // refused for their form: a wrong end tag, no root element, and 300 nested levels.
    for (const Case& c : cases) {
        clearLog();
        IndexFile_Class index;
        index.setFileType(IndexFile_Class::XmlFile);
        EXPECT_FALSE(index.setFilePath(tmp.write(QStringLiteral("page.xml"), c.xml))) << c.what;
        // Load() is called again after setFilePath() has failed, to show that a second attempt is
        // refused too and leaves no part of the document to query.
        EXPECT_FALSE(index.Load()) << c.what;
        EXPECT_EQ(index.Item(QStringLiteral("//v")), QString()) << c.what;
        EXPECT_EQ(index.Item(QStringLiteral("/r/v")), QString()) << c.what;
        ASSERT_FALSE(errors().isEmpty()) << c.what;
        // The error must name the file ahead of the reason, so that a log covering many index
        // files shows which one was refused.
        EXPECT_TRUE(errors().front().startsWith(QStringLiteral("IndexFile_Class.Load: ") +
                                                tmp.file(QStringLiteral("page.xml")) + u':'))
            << qPrintable(errors().front());
        EXPECT_FALSE(errors().join(u'\n').contains(QStringLiteral("TOP SECRET"))) << c.what;
    }
}

TEST_F(IndexFileTest, OversizedFilesAreRefusedUnread)
{
    struct Case
    {
        int32_t type;
        qsizetype limit;
        QByteArray unit;
    } const cases[] = {
        {IndexFile_Class::DelimitedFile, IndexFile_Delimited::kMaxFileBytes, "v,"},
        {IndexFile_Class::XmlFile, Xml::kMaxFileBytes, "<v>1</v>"},
    };
    for (const Case& c : cases) {
        clearLog();
        // The XML bytes are wrapped in a root element to keep the document well-formed. Its size
        // is then the only reason to refuse it.
        QByteArray bytes = c.type == IndexFile_Class::XmlFile ? QByteArray("<r>") : QByteArray();
        // The division rounds down and one more unit is added, so the content is always just over
        // the limit: with a 2-byte unit and a limit of 100 it would be 51 units, or 102 bytes.
        bytes += c.unit.repeated(c.limit / c.unit.size() + 1);
        if (c.type == IndexFile_Class::XmlFile) bytes += "</r>";
        const auto index = load(c.type, bytes);
        EXPECT_FALSE(index->Load());
        EXPECT_EQ(index->Item(QStringLiteral("1")), QString());
        EXPECT_EQ(index->Item(QStringLiteral("//v")), QString());
        ASSERT_EQ(errors().size(), 2) << "one line for each load"; // setFilePath and Load
        EXPECT_TRUE(errors().front().endsWith(
            QStringLiteral("the file is larger than %1 bytes and was not read").arg(c.limit)));
    }
}

TEST_F(IndexFileTest, MissingFilesAndOtherTypes)
{
    // A missing file leaves what was loaded before.
    const auto index = load(IndexFile_Class::DelimitedFile, "a,b\r\n");
    // A path without a file counts as success and keeps the earlier values, so a caller cannot
    // tell from the result that nothing new was read.
    EXPECT_TRUE(index->setFilePath(tmp.file(QStringLiteral("missing.txt"))));
    EXPECT_TRUE(index->Load());
    EXPECT_EQ(index->Item(QStringLiteral("2")), QStringLiteral("b"));
    EXPECT_EQ(IndexFile_Class().Item(QStringLiteral("1")), QString()) << "nothing loaded";

    // A type without a reader reads nothing and drops what was loaded.
    index->setFileType(3);
    // Here too the result is true, but the earlier values are gone: column 2 gives neither the old
    // "b" nor the "d" of the new file.
    EXPECT_TRUE(index->setFilePath(tmp.write(QStringLiteral("other.txt"), "c,d\r\n")));
    EXPECT_EQ(index->Item(QStringLiteral("2")), QString());
    EXPECT_TRUE(errors().isEmpty());
}

TEST_F(IndexFileTest, ScanTemplateValuesByXPathOverItsConversion)
{
    // The template is converted to XML and then queried by XPath. The section becomes an element
    // with its kind, doc, as the type attribute, and the blank in "Customer Name" becomes an
    // underscore, since an XML name cannot hold one. The comma inside the quotes stays part of the
    // value.
    const auto index = load(IndexFile_Class::ScanTemplateFile,
                            "[doc Invoice]\r\n"
                            "{\r\n"
                            "  string Number = \"42\";\r\n"
                            "  string Customer Name = \"Acme, Inc\";\r\n"
                            "}\r\n"
                            "end\r\n",
                            -1, QStringLiteral("page.xst"));
    struct Case
    {
        const char* xpath;
        QString expected;
    } const cases[] = {
        {"/xerox_template/Invoice/Number", QStringLiteral("42")},
        {"//Invoice/Customer_Name", QStringLiteral("Acme, Inc")},
        {"//Invoice/@type", QStringLiteral("doc")},
        {"/xerox_template/Source_File", tmp.file(QStringLiteral("page.xst"))},
        {"//Invoice/Missing", QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(index->Item(QString::fromLatin1(c.xpath)), c.expected) << c.xpath;
    EXPECT_TRUE(errors().isEmpty()) << qPrintable(errors().join(u'\n'));
    // For this type the index goes to the XPath query, so a column number finds no node and adds
    // one error line.
    EXPECT_EQ(index->Item(QStringLiteral("1")), QString()) << "a column number is no XPath expression";
    EXPECT_EQ(errors().size(), 1);

    // A template too large to convert gives no document: logged, nothing loaded.
    const auto large = load(IndexFile_Class::ScanTemplateFile,
                            QByteArray("; padding\r\n").repeated(XSTtoXML_Class::kMaxTemplateBytes / 11 + 1),
                            -1, QStringLiteral("large.xst"));
    // The padding line is 11 bytes long, so the limit divided by 11, plus one, gives a template
    // just over it. Not even Source_File can be queried afterwards, although its value does not
    // depend on the template's content. The last error is checked because the log still holds the
    // line from the column query above.
    EXPECT_FALSE(large->Load());
    EXPECT_EQ(large->Item(QStringLiteral("/xerox_template/Source_File")), QString());
    EXPECT_TRUE(
        errors().last().endsWith(QStringLiteral("large.xst: the scan template could not be converted")))
        << qPrintable(errors().last());
}
