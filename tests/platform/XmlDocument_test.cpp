// The XML document object: escaping on output, the declared encoding, and loading files
// from outside without document type declarations, entities or anything fetched.

#include "platform/xml/XmlDocument.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {
// Builds an element holding one text node and leaves it unattached, so the caller can append it or
// write it out alone. Both nodes are created by `doc`, which should be the document they are meant
// for.
Xml::NodePtr xmlElementWithText(Xml::Document& doc, const QString& name, const QString& text)
{
    Xml::NodePtr e = doc.createElement(name);
    e->appendChild(doc.createTextNode(text));
    return e;
}
} // namespace

// One value with its two expected spellings. They differ because an attribute needs more escaping
// than element text: a double quote stays as it is in text but becomes &quot; in an attribute.
struct XmlEscapeCase
{
    const char* what;
    // A QString and not a C string, since one case holds a null character, which would end a C
    // string early.
    QString value;
    const char* asText;      // the element <v>value</v>
    const char* asAttribute; // the element <v a="value"/>
};

// GoogleTest calls this to show the parameter in its messages. It finds the function by the
// argument's type, so it has to stay in the same namespace as the struct.
void PrintTo(const XmlEscapeCase& c, std::ostream* os)
{
    *os << c.what;
}

class XmlEscapeTest : public ::testing::TestWithParam<XmlEscapeCase>
{
};

TEST_P(XmlEscapeTest, WritesValuesSoTheyReadBackUnchanged)
{
    const XmlEscapeCase& c = GetParam();
    Xml::Document doc;
    const Xml::NodePtr text = xmlElementWithText(doc, "v", c.value);
    EXPECT_EQ(Xml::Document::toXml(*text), QString::fromUtf8(c.asText));
    const Xml::NodePtr attr = doc.createElement("v");
    ASSERT_TRUE(attr->setAttribute("a", c.value));
    EXPECT_EQ(Xml::Document::toXml(*attr), QString::fromUtf8(c.asAttribute));

    // What a reader gets back: the value, less the characters XML cannot hold.
    QString expected = c.value;
    // Removes the control characters below U+0020 except tab, line feed and carriage return, which
    // XML 1.0 allows. The control character case thus shrinks to "abcd".
    expected.remove(QRegularExpression(QStringLiteral("[\\x00-\\x08\\x0B\\x0C\\x0E-\\x1F]")));
    Xml::Document back;
    // A document has one root element, so both pieces are wrapped in <r> to be parsed together.
    const QByteArray bytes =
        "<r>" + Xml::Document::toXml(*text).toUtf8() + Xml::Document::toXml(*attr).toUtf8() + "</r>";
    ASSERT_TRUE(back.loadXml(bytes)) << back.lastError().toStdString();
    const auto kids = back.documentElement()->childElements();
    ASSERT_EQ(kids.size(), 2u);
    EXPECT_EQ(kids[0]->text(), expected);
    EXPECT_EQ(kids[1]->attribute("a"), expected);
}

// A parser turns a literal CR LF into LF, and literal line breaks and tabs in attributes into
// spaces. That is why CR is written as &#13; in both places, and LF and tab as references in
// attributes only. An ampersand is escaped even where it seems to start an entity, so "&amp;"
// becomes "&amp;amp;" and reads back unchanged. The control character literal is split because
// "\x01b" would be read as one longer hex escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlEscapeTest,
    ::testing::Values(
        XmlEscapeCase{"markup", "a<b>c&d", "<v>a&lt;b&gt;c&amp;d</v>", "<v a=\"a&lt;b&gt;c&amp;d\"/>"},
        XmlEscapeCase{"quotes", "say \"hi\" 'x'", "<v>say \"hi\" 'x'</v>",
                      "<v a=\"say &quot;hi&quot; 'x'\"/>"},
        XmlEscapeCase{"end of a section marker", "]]>", "<v>]]&gt;</v>", "<v a=\"]]&gt;\"/>"},
        XmlEscapeCase{"entity lookalike", "&amp; &#60; &x;", "<v>&amp;amp; &amp;#60; &amp;x;</v>",
                      "<v a=\"&amp;amp; &amp;#60; &amp;x;\"/>"},
        XmlEscapeCase{"line breaks and tab", "a\r\nb\tc", "<v>a&#13;\nb\tc</v>",
                      "<v a=\"a&#13;&#10;b&#9;c\"/>"},
        XmlEscapeCase{"control characters",
                      QString::fromUtf8("a\x01"
                                        "b\x1f"
                                        "c\x0b") +
                          QChar(0) + "d",
                      "<v>abcd</v>", "<v a=\"abcd\"/>"},
        XmlEscapeCase{"beyond Latin-1", QString::fromUtf8("\xe2\x82\xac \xf0\x9f\x93\x84"),
                      "<v>\xe2\x82\xac \xf0\x9f\x93\x84</v>", "<v a=\"\xe2\x82\xac \xf0\x9f\x93\x84\"/>"}));

TEST(XmlDocumentTest, NestsElementsAndKeepsAttributeOrder)
{
    Xml::Document doc;
    const Xml::NodePtr root = doc.createElement("root");
    const Xml::NodePtr group = doc.createElement("group");
    EXPECT_TRUE(group->setAttribute("type", "one"));
    EXPECT_TRUE(group->setAttribute("b", "2"));
    EXPECT_TRUE(group->setAttribute("type", "two")); // an attribute set again keeps its place
    group->appendChild(xmlElementWithText(doc, "item", "x"));
    group->appendChild(doc.createElement("empty"));
    root->appendChild(group);
    EXPECT_EQ(Xml::Document::toXml(*root),
              "<root><group type=\"two\" b=\"2\"><item>x</item><empty/></group></root>");
    // HTML output writes an empty element with a separate end tag, where the XML output above uses
    // the short form <empty/>.
    EXPECT_EQ(Xml::Document::toHtml(*root),
              "<root><group type=\"two\" b=\"2\"><item>x</item><empty></empty></group></root>");
    EXPECT_EQ(group->depth(), 1);
    // Accepting this would close a loop in the tree, and a walk down it would not end. The caller
    // learns of the refusal from the return value.
    EXPECT_FALSE(group->appendChild(root)) << "an element cannot hold its own ancestor";
}

TEST(XmlDocumentTest, RefusesNamesThatAreNotXmlNames)
{
    Xml::Document doc;
    // "1st" and "-x" fail on their first character alone: digits and hyphens are allowed later in
    // a name, as "a-b.c_1" shows below.
    for (const char* bad : {"", "1st", "a b", "a<b", "-x", "a&b"}) {
        EXPECT_EQ(doc.createElement(bad), nullptr) << bad;
        EXPECT_FALSE(doc.createElement("ok")->setAttribute(bad, "v")) << bad;
    }
    for (const char* good : {"a", "_a", "a-b.c_1", "\xc3\xa9t\xc3\xa9"})
        EXPECT_NE(doc.createElement(QString::fromUtf8(good)), nullptr) << good;
}

TEST(XmlDocumentTest, SavesInTheDeclaredLatin1WithCharacterReferences)
{
    TempFolder tmp;
    Xml::Document doc;
    // The encoding named in this instruction decides how save writes the bytes, so no encoding is
    // passed to save itself.
    doc.appendChild(doc.createProcessingInstruction("xml", "version=\"1.0\" encoding=\"ISO-8859-1\""));
    const Xml::NodePtr root = doc.createElement("r");
    doc.appendChild(root);
    root->appendChild(
        xmlElementWithText(doc, "v", QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\x84")));
    const QString path = tmp.file("l1.xml");
    ASSERT_TRUE(doc.save(path));
    // Latin-1 has é, which becomes the single byte E9. It lacks the other two characters, so they
    // are written as decimal references: U+20AC is 8364 and U+1F4C4 is 128196. The second is a
    // surrogate pair in the QString but must come out as one reference.
    EXPECT_EQ(
        TempFolder::read(path),
        QByteArray(
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<r><v>caf\xe9 &#8364; &#128196;</v></r>"));

    Xml::Document back;
    ASSERT_TRUE(back.load(path)) << back.lastError().toStdString();
    EXPECT_EQ(back.declaredEncoding(), "ISO-8859-1");
    EXPECT_EQ(back.documentElement()->text(), QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\x84"));

    // A name Latin-1 cannot hold cannot be written at all.
    root->appendChild(doc.createElement(QString::fromUtf8("\xce\xa9")));
    // References are allowed in text and attribute values but not in names, so the way out used
    // for the euro sign is closed here and save has to fail.
    EXPECT_FALSE(doc.save(path));
    EXPECT_FALSE(doc.lastError().isEmpty());
}

// Saving writes ISO-8859-1 or UTF-8; a document read in another encoding is written as
// UTF-8 and its declaration says so, so it reads back the same.
TEST(XmlDocumentTest, AnotherDeclaredEncodingIsSavedAsUtf8)
{
    Xml::Document doc;
    ASSERT_TRUE(doc.loadXml("<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><r>\xa4</r>"))
        << doc.lastError().toStdString();
    // Byte A4 is the euro sign in ISO-8859-15 but the currency sign in ISO-8859-1, so this result
    // proves that the declared encoding was used.
    EXPECT_EQ(doc.documentElement()->text(), QString::fromUtf8("\xe2\x82\xac"));
    const QByteArray saved = doc.toBytes();
    EXPECT_EQ(saved, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<r>\xe2\x82\xac</r>");
    Xml::Document back;
    ASSERT_TRUE(back.loadXml(saved));
    EXPECT_EQ(back.documentElement()->text(), QString::fromUtf8("\xe2\x82\xac"));
}

TEST(XmlDocumentTest, LoadKeepsWhitespaceOnlyWhenAsked)
{
    const QByteArray bytes = "<r>\n\t<a> x </a>\n\t<b/>\n</r>";
    Xml::Document dropped;
    ASSERT_TRUE(dropped.loadXml(bytes));
    // By default, text made up of whitespace alone is dropped, which leaves <a> and <b>. Spaces
    // around other text, as in " x ", are kept.
    EXPECT_EQ(dropped.documentElement()->children().size(), 2u);
    EXPECT_EQ(dropped.documentElement()->firstChildElement("a")->text(), " x ");

    // The first option keeps whitespace. The five children are then a break, <a>, a break, <b> and
    // the final line feed.
    Xml::Document kept({true, false, false});
    ASSERT_TRUE(kept.loadXml(bytes));
    EXPECT_EQ(kept.documentElement()->children().size(), 5u);
    EXPECT_EQ(kept.documentElement()->lastChild()->value(), "\n");
}

TEST(XmlDocumentTest, FindsTheFirstElementByNameInDocumentOrder)
{
    Xml::Document doc;
    ASSERT_TRUE(doc.loadXml("<r><a><k n=\"1\"/></a><k n=\"2\"/></r>"));
    // Document order goes into an element before its next sibling, so the nested k with n="1" is
    // found before the shallower one with n="2".
    EXPECT_EQ(doc.firstElementByName("k")->attribute("n"), "1");
    EXPECT_EQ(doc.firstElementByName("r"), doc.documentElement());
    EXPECT_EQ(doc.firstElementByName("none"), nullptr);
}

// Documents from outside that must not load, and must not reach anything outside them.
struct XmlHostileCase
{
    const char* what;
    QByteArray bytes; // "SECRET" is replaced by the path of a file that holds a secret
    // Part of the expected message. It makes sure that the load was refused for the intended
    // reason and not for some other fault in the input.
    const char* reason;
};

void PrintTo(const XmlHostileCase& c, std::ostream* os)
{
    *os << c.what;
}

class XmlHostileTest : public ::testing::TestWithParam<XmlHostileCase>
{
};

TEST_P(XmlHostileTest, IsRefusedWithoutReadingAnythingElse)
{
    TempFolder tmp;
    const QString secret = tmp.write("secret.txt", "the secret words");
    QByteArray bytes = GetParam().bytes;
    // Puts the real path in place of the marker, in the encoding the system uses for file names.
    // Cases without the marker stay as they are.
    bytes.replace("SECRET", QFile::encodeName(secret));
    const QString path = tmp.write("in.xml", bytes);

    Xml::Document doc({true, false, true}); // even when asked to resolve externals
    EXPECT_FALSE(doc.load(path));
    EXPECT_TRUE(doc.lastError().contains(GetParam().reason)) << doc.lastError().toStdString();
    // A refused load must leave the document empty, with no partly built tree that a caller could
    // use by mistake.
    EXPECT_EQ(doc.documentElement(), nullptr);
    EXPECT_TRUE(doc.topNodes().empty());
}

// Any document type declaration is reason enough for refusal, even with a harmless internal
// entity, so nothing gets expanded. In the nested case each &c; would grow to 10 x 10 x 10 = 1000
// letters.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlHostileTest,
    ::testing::Values(
        XmlHostileCase{"external entity", "<!DOCTYPE r [<!ENTITY x SYSTEM \"file://SECRET\">]><r>&x;</r>",
                       "document type"},
        XmlHostileCase{"internal entity", "<!DOCTYPE r [<!ENTITY x \"expanded\">]><r>&x;</r>",
                       "document type"},
        XmlHostileCase{"nested entities",
                       "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                       "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><r>&c;&c;&c;</r>",
                       "document type"},
        XmlHostileCase{"external DTD",
                       "<?xml version=\"1.0\"?><!DOCTYPE r SYSTEM \"http://127.0.0.1:9/r.dtd\"><r/>",
                       "document type"},
        XmlHostileCase{"parameter entity", "<!DOCTYPE r [<!ENTITY % p SYSTEM \"file://SECRET\"> %p;]><r/>",
                       "document type"},
        XmlHostileCase{"undeclared entity", "<r>&x;</r>", "line 1"},
        XmlHostileCase{"not well formed", "<r><a></r>", "line 1"},
        XmlHostileCase{"no root element", "<?xml version=\"1.0\"?>", "root"},
        XmlHostileCase{"empty file", "", "root"}));

TEST(XmlDocumentTest, RefusesNestingBeyondTheLimit)
{
    QByteArray ok, tooDeep;
    for (int i = 0; i < Xml::kMaxDepth; ++i)
        ok += "<a>";
    for (int i = 0; i < Xml::kMaxDepth; ++i)
        ok += "</a>";
    // `ok` is nested exactly kMaxDepth deep, which is still allowed. One more element around it
    // passes the limit.
    tooDeep = "<b>" + ok + "</b>";
    Xml::Document doc;
    EXPECT_TRUE(doc.loadXml(ok)) << doc.lastError().toStdString();
    EXPECT_FALSE(doc.loadXml(tooDeep));
    EXPECT_TRUE(doc.lastError().contains("nested")) << doc.lastError().toStdString();
}

TEST(XmlDocumentTest, RefusesAFileLargerThanTheLimit)
{
    TempFolder tmp;
    const QString path = tmp.write("big.xml", "<r>");
    QFile f(path);
    // Growing the file pads "<r>" with null bytes to one byte past the limit. That content would
    // not parse either, so the check of the message below is what shows that the size was the
    // reason.
    ASSERT_TRUE(f.resize(Xml::kMaxFileBytes + 1)); // sparse: costs no disk
    Xml::Document doc;
    EXPECT_FALSE(doc.load(path));
    EXPECT_TRUE(doc.lastError().contains("larger")) << doc.lastError().toStdString();
}
