// Scan templates converted to XML, from template files the tests write: the layout of
// the result, line ends, and templates that are broken or hostile.

#include "foundation/XSTtoXML_Class.h"
#include "support/LoggedTest.h"
#include "support/TempFolder.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
// A template with every kind of line: a section with a body, a group with a status, a
// multi-entry property, a second section closed with "END".
const QByteArray kXstTemplate = "; written by the scanner\n"
                                "[document Invoice]\n"
                                "{\n"
                                "  string FileName = \"scan 1\";\n"
                                "\tstring Note = \"a;b\";\n"
                                "}\n"
                                "Attributes {\n"
                                "  integer Pages = 3;\n"
                                "  string Flags = mode:fast,\n"
                                "     colour : grey,\n"
                                "     depth:8;\n"
                                "}(done)\n"
                                "end\n"
                                "[batch Second]\n"
                                "Routing {\n"
                                "  string Queue = \"q1\";\n"
                                "}\n"
                                "END\n";

// The converted document, one line per element: its path below the root, its type
// attribute and its text.
QStringList xstDump(const Xml::Node& node, const QString& prefix = QString())
{
    QStringList out;
    // Each element is listed before its descendants, so the order of the lines is the document
    // order and a misplaced element shows up in the comparison.
    for (const Xml::NodePtr& e : node.childElements()) {
        // The root's name is left out; a path starts at the section, as in
        // Invoice/Attributes_/Pages.
        const QString path = prefix.isEmpty() ? e->name() : prefix + u'/' + e->name();
        // Text is shown just for elements without child elements. A container gives its path and
        // type, and its content follows in lines of its own.
        const bool leaf = e->childElements().empty();
        out << path + (e->hasAttribute("type") ? " [" + e->attribute("type") + "]" : QString()) +
                   (leaf ? " = " + e->text() : QString());
        out += xstDump(*e, path);
    }
    return out;
}

QStringList xstConverted(XSTtoXML_Class& xst)
{
    // A marker line instead of a null access: a conversion that gave nothing then fails the
    // caller's comparison with a readable difference.
    if (!xst.XMLDocument()) return {"(no document)"};
    QStringList out = xstDump(*xst.XMLDocument()->Node());
    // The first element holds the path of the temporary file, which differs from run to run.
    // ConvertsEveryKindOfLine checks it separately.
    out.removeFirst(); // Source_File
    return out;
}
} // namespace

class XSTtoXMLTest : public LoggedTest
{
protected:
    TempFolder tmp;
    // Converts a template file holding bytes.
    QStringList convert(const QByteArray& bytes, XSTtoXML_Class& xst, const QString& name = "t.xst")
    {
        // Setting the path is all a caller does to have a template converted. The converter is
        // passed in by the caller, who can go on to look at its document or save it.
        xst.setXST_FilePath(tmp.write(name, bytes));
        return xstConverted(xst);
    }
};

TEST_F(XSTtoXMLTest, ConvertsEveryKindOfLine)
{
    XSTtoXML_Class xst;
    const QStringList got = convert(kXstTemplate, xst);
    // Quotes around a value are dropped, and a semicolon inside them does not end it. A group's
    // name gains an underscore, the word in brackets after its closing brace becomes a status
    // element, and a multi-entry property becomes a container with one child per name and value
    // pair, blanks trimmed. The leading comment line and the section's own braces leave no
    // element.
    EXPECT_EQ(got, (QStringList{
                       "Invoice [document]",
                       "Invoice/FileName [string] = scan 1",
                       "Invoice/Note [string] = a;b",
                       "Invoice/Attributes_",
                       "Invoice/Attributes_/Pages [integer] = 3",
                       "Invoice/Attributes_/Flags [string]",
                       "Invoice/Attributes_/Flags/mode = fast",
                       "Invoice/Attributes_/Flags/colour = grey",
                       "Invoice/Attributes_/Flags/depth = 8",
                       "Invoice/Attributes_/status = done",
                       "Second [batch]",
                       "Second/Routing_",
                       "Second/Routing_/Queue [string] = q1",
                   }));
    EXPECT_EQ(xst.XMLDocument()->Node()->firstChildElement("Source_File")->text(), xst.XST_FilePath());
    EXPECT_TRUE(logged().isEmpty()) << logged().join('\n').toStdString();
}

TEST_F(XSTtoXMLTest, SavesEachElementOnItsOwnLine)
{
    XSTtoXML_Class xst;
    // The smallest template with a section, a group, a property and a status, so that every depth
    // from the root down to three tabs occurs once or more.
    convert("[doc D]\nG {\nstring A = \"1\";\n}(ok)\nend\n", xst);
    ASSERT_TRUE(xst.XMLDocument());
    const QString out = tmp.file("out.xml");
    ASSERT_TRUE(xst.XMLDocument()->Save(out));
    // The path is put in as plain bytes without escaping, so the comparison relies on a temporary
    // path free of characters the writer would replace.
    EXPECT_EQ(TempFolder::read(out), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
                                     "<xerox_template>\r\n"
                                     "\t<Source_File>" +
                                         QFile::encodeName(xst.XST_FilePath()) +
                                         "</Source_File>\r\n"
                                         "\t<D type=\"doc\">\r\n"
                                         "\t\t<G_>\r\n"
                                         "\t\t\t<A type=\"string\">1</A>\r\n"
                                         "\t\t\t<status>ok</status>\r\n"
                                         "\t\t</G_>\r\n"
                                         "\t</D>\r\n"
                                         "</xerox_template>");
}

TEST_F(XSTtoXMLTest, LineEndsDoNotChangeTheResult)
{
    // Each converter keeps its own document and each template its own file, so no result can come
    // from an earlier conversion.
    XSTtoXML_Class lf, crlf, unclosed;
    const QStringList expected = convert(kXstTemplate, lf, "lf.xst");
    QByteArray withCrLf = kXstTemplate;
    withCrLf.replace("\n", "\r\n");
    EXPECT_EQ(convert(withCrLf, crlf, "crlf.xst"), expected);
    // A last section left open at the end of the file keeps what it had.
    QByteArray noEnd = kXstTemplate;
    // The last four bytes are "END" and its line feed. The brace that closes the Routing group
    // stays, so just the section is left open.
    noEnd.chop(4);
    EXPECT_EQ(convert(noEnd, unclosed, "noend.xst"), expected);
}

struct XstBrokenCase
{
    const char* what;
    QByteArray body; // lines inside "[doc D]\nG {\n" ... "}\nend\n"
    // What the broken lines still yield, as paths below D/G_ in the form xstDump gives. Empty when
    // the line is dropped altogether.
    QStringList elements;
    const char* logged; // the start of the one line logged
};

// GoogleTest finds this overload through the type's namespace and uses it to show a parameter;
// without it the raw bytes of the struct would be printed.
void PrintTo(const XstBrokenCase& c, std::ostream* os)
{
    *os << c.what;
}

// Takes convert() and the temporary folder from the plain fixture and adds only the parameter.
class XSTtoXMLBrokenTest : public XSTtoXMLTest, public ::testing::WithParamInterface<XstBrokenCase>
{
};

// A broken line is logged and costs nothing but itself.
TEST_P(XSTtoXMLBrokenTest, LogsTheLineAndKeepsTheRest)
{
    const XstBrokenCase& c = GetParam();
    XSTtoXML_Class xst;
    const QStringList got =
        convert("[doc D]\nG {\nstring Before = 1;\n" + c.body + "\nstring After = 2;\n}\nend\n", xst);
    QStringList expected{"D [doc]", "D/G_", "D/G_/Before [string] = 1"};
    // Elements that survive must stand between Before and After, which shows that the parser
    // picked up again right behind the broken line.
    for (const QString& e : c.elements)
        expected << "D/G_/" + e;
    expected << "D/G_/After [string] = 2";
    EXPECT_EQ(got, expected);
    const QStringList lines = logged();
    // Exactly one line: a broken entry must not cause follow-up messages from the lines after it.
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith(QString::fromUtf8(c.logged))) << lines[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XSTtoXMLBrokenTest,
    ::testing::Values(
        XstBrokenCase{"no equals sign", "string Broken;", {}, "1|XSTtoXML_Class.ParseProperty: line 4 of "},
        XstBrokenCase{"no type", "Broken = 3;", {}, "1|XSTtoXML_Class.ParseProperty: line 4 "},
        XstBrokenCase{"not a property", "just words", {}, "4|XSTtoXML_Class: line 4 of "},
        XstBrokenCase{
            "multi-entry without a name", "= a:1,\nb:2;", {}, "1|XSTtoXML_Class.ParseMultiLineProperty"},
        XstBrokenCase{"multi-entry with an entry without a colon",
                      "list L = a:1,\nbroken,\nc:3;",
                      {"L [list]", "L/a = 1", "L/c = 3"},
                      "1|XSTtoXML_Class.ParseMultiLineProperty: line 5 of "},
        XstBrokenCase{"names XML cannot hold",
                      "string 1st<Name> = x;",
                      {"_1st_Name_ [string] = x"},
                      "4|XSTtoXML_Class: line 4 of "},
        XstBrokenCase{"a name beyond Latin-1",
                      "string Gr\xce\xb1\xc3\xa9 = \xe2\x82\xac;",
                      {QString::fromUtf8("Gr_\xc3\xa9 [string] = \xe2\x82\xac")},
                      "4|XSTtoXML_Class: line 4 of "}));

TEST_F(XSTtoXMLTest, BrokenSectionsAndGarbageLoseNothingElse)
{
    XSTtoXML_Class xst;
    QByteArray bytes = "[lonely]\nG {\nstring A = 1;\n}\nend\n"; // no name: skipped, logged
    bytes += QByteArray("\x00\xff\xfe[\x01\x02", 6) + "\n";      // garbage outside sections
    bytes += "[doc D]\n[doc E]\nG {\nstring B = 2;\n}\nend\n";   // a section line inside a section
    // The section line for E is passed over and D stays open, so the group that follows belongs to
    // D. E does not appear at all.
    EXPECT_EQ(convert(bytes, xst), (QStringList{"D [doc]", "D/G_", "D/G_/B [string] = 2"}));
    const QStringList lines = logged();
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].contains("line 1 of ") && lines[0].contains("type and a name"))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains("line 8 of ") && lines[1].endsWith("[doc E]")) << lines[1].toStdString();
}

// Entity and DOCTYPE text inside a template is text: it is written escaped and read back
// as it was, and nothing it names is read.
TEST_F(XSTtoXMLTest, EntityTextIsNeverResolved)
{
    // The content holds words that are not in the file's name, so finding them in the output could
    // only mean that the file had been read.
    const QString secret = tmp.write("secret.txt", "the secret words");
    const QByteArray doctype =
        "<!DOCTYPE x [<!ENTITY e SYSTEM \"file://" + QFile::encodeName(secret) + "\">]>";
    XSTtoXML_Class xst;
    // The outer quotes are dropped, while those inside the DOCTYPE text and the semicolon of the
    // entity reference belong to the value.
    EXPECT_EQ(
        convert("[doc D]\n{\nstring Dtd = \"" + doctype + "\";\nstring Ref = \"&e;\";\n}\nend\n", xst),
        (QStringList{"D [doc]", "D/Dtd [string] = " + QString::fromUtf8(doctype), "D/Ref [string] = &e;"}));

    const QString out = tmp.file("out.xml");
    ASSERT_TRUE(xst.XMLDocument()->Save(out));
    const QByteArray saved = TempFolder::read(out);
    // The opening bracket is saved as &lt;, so the text cannot turn into a real declaration for
    // the next reader.
    EXPECT_FALSE(saved.contains("<!DOCTYPE"));
    EXPECT_FALSE(saved.contains("secret words"));
    SimpleXMLNode_Class back;
    ASSERT_NE(back.LoadDocumentNode(out, true, false, true), nullptr);
    // Dtd lies below D and not directly below the root; the search by name goes down the levels.
    EXPECT_EQ(back.LoadFirstNodeByName("Dtd")->Node()->text(), QString::fromUtf8(doctype));
    EXPECT_EQ(back.LoadFirstNodeByName("Ref")->Node()->text(), "&e;");
}

TEST_F(XSTtoXMLTest, MissingOrOversizedFilesGiveNoDocument)
{
    XSTtoXML_Class xst;
    // A good conversion comes first, so that the checks below show the old document being dropped
    // and not merely one that was never made.
    convert(kXstTemplate, xst);
    ASSERT_TRUE(xst.XMLDocument());
    xst.setXST_FilePath(tmp.file("missing.xst"));
    EXPECT_EQ(xst.XST_FilePath(), tmp.file("missing.xst"));
    EXPECT_FALSE(xst.XMLDocument());
    // A missing file is not an error worth a line, in contrast to the oversized one below.
    EXPECT_TRUE(logged().isEmpty());

    const QString big = tmp.write("big.xst", "[doc D]\n");
    QFile f(big);
    // Grows the file to one byte above the limit without writing that much. The start is still a
    // valid section line, so it is the size that must get the file refused.
    ASSERT_TRUE(f.resize(XSTtoXML_Class::kMaxTemplateBytes + 1));
    xst.setXST_FilePath(big);
    EXPECT_FALSE(xst.XMLDocument());
    ASSERT_EQ(logged().size(), 1);
    EXPECT_TRUE(logged()[0].startsWith("1|XSTtoXML_Class.XST_FilePath: ")) << logged()[0].toStdString();
}
