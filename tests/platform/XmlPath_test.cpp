// XPath addressing of loaded XML documents.

#include "platform/xml/XmlPath.h"

#include <gtest/gtest.h>

namespace {
// Each part serves some expression below: the c inside the second b comes before the outer c, the
// comment is dropped on loading, the CDATA section joins the text before it, and p:b has a prefix
// that is not declared.
const QByteArray kXmlPathDoc = "<?xml version=\"1.0\"?>\n"
                               "<a x=\"1\">\n"
                               "  <b id=\"1\">one</b>\n"
                               "  <!-- note -->\n"
                               "  <b id=\"2\"><name>two</name><c>deep</c></b>\n"
                               "  <p:b>prefixed</p:b>\n"
                               "  <c>top<![CDATA[ & more]]></c>\n"
                               "</a>\n";

// What each selected node gives: "/" for the document, an element's name and text, an
// attribute's "@name=value", a text's "'text'".
QStringList describe(const Xml::Document& doc, const QList<Xml::PathNode>& nodes)
{
    QStringList out;
    // For an attribute, n.node is the element that carries it and n.attribute the index in that
    // element's list. An element's text includes its descendants, so the second b gives "twodeep".
    for (const Xml::PathNode& n : nodes) {
        if (n.isDocument())
            out << QStringLiteral("/");
        else if (n.isAttribute())
            out << u'@' + n.node->attributes().at(n.attribute).first + u'=' + n.text(doc);
        else if (n.node->isText())
            out << u'\'' + n.text(doc) + u'\'';
        else
            out << n.node->name() + u'=' + n.text(doc);
    }
    return out;
}
} // namespace

TEST(XmlPath, SelectsNodesInDocumentOrder)
{
    Xml::Document doc;
    ASSERT_TRUE(doc.loadXml(kXmlPathDoc)) << qPrintable(doc.lastError());
    // Names are compared with their prefix, so /a/b leaves out p:b. /a/b/text() gives 'one' alone,
    // because the second b has elements but no text directly inside it.
    struct Case
    {
        const char* xpath;
        QStringList nodes;
    } const cases[] = {
        {"/a/b", {"b=one", "b=twodeep"}},
        {"a/b[2]/name", {"name=two"}},
        {"//b[last()]", {"b=twodeep"}},
        {"//b[@id='1']", {"b=one"}},
        {"//b[@id!='1']", {"b=twodeep"}},
        {"//b[ name = \"two\" ]/c", {"c=deep"}},
        {"//b[name]", {"b=twodeep"}},
        {"//b[text()='one']", {"b=one"}},
        {"//c", {"c=deep", "c=top & more"}}, // the nested one first
        {"/a/*", {"b=one", "b=twodeep", "p:b=prefixed", "c=top & more"}},
        {"//p:b", {"p:b=prefixed"}},
        {"//@id", {"@id=1", "@id=2"}},
        {"/a/@*", {"@x=1"}},
        {"//@id/..", {"b=one", "b=twodeep"}},
        {"/a/b/text()", {"'one'"}},
        {"//name/..", {"b=twodeep"}},
        {"//name/.", {"name=two"}},
        {"/", {"/"}},
        {"/a/..", {"/"}},
        {"//comment()", {}}, // comments are not kept
        {"//b[3]", {}},
        {"/b", {}},
        {"//nothing//deeper", {}},
    };
    for (const Case& c : cases) {
        QList<Xml::PathNode> nodes;
        QString error;
        // An expression that is understood but matches nothing still succeeds, with an empty list.
        // False is kept for expressions that cannot be read.
        ASSERT_TRUE(Xml::SelectNodes(doc, QString::fromLatin1(c.xpath), &nodes, &error))
            << c.xpath << qPrintable(error);
        EXPECT_EQ(describe(doc, nodes), c.nodes) << c.xpath;
    }
}

TEST(XmlPath, FirstChildTextIsThatOfTheFirstChildNode)
{
    Xml::Document doc;
    ASSERT_TRUE(doc.loadXml("<r a=\"v\"><e/><m><i>in</i>after</m><t>x<![CDATA[y]]></t></r>"));
    // Only the first child node counts: /r/m gives "in" without "after", and /r/t gives "x"
    // without the CDATA part. A text node has no children and gives an empty string, while an
    // attribute gives its value.
    struct Case
    {
        const char* xpath;
        const char* text;
    } const cases[] = {
        {"/r/@a", "v"}, {"/r/e", ""}, {"/r/m", "in"}, {"/r/t", "x"}, {"/r/t/text()", ""}, {"/", "inafterxy"},
    };
    for (const Case& c : cases) {
        Xml::PathNode node;
        bool found = false;
        ASSERT_TRUE(Xml::SelectSingleNode(doc, QString::fromLatin1(c.xpath), &node, &found, nullptr))
            << c.xpath;
        ASSERT_TRUE(found) << c.xpath;
        EXPECT_EQ(node.firstChildText(doc), QString::fromLatin1(c.text)) << c.xpath;
    }
}

TEST(XmlPath, RefusesExpressionsItCannotRead)
{
    Xml::Document doc;
    ASSERT_TRUE(doc.loadXml(kXmlPathDoc));
    // Most of these are valid XPath outside the supported subset, such as functions, unions, named
    // axes and unquoted numbers. They must fail with a message and no nodes, so that they are not
    // mistaken for a search without matches.
    for (const char* xpath : {"", "count(//b)", "//b[", "//b[@id=1]", "//b[@id='1]", "/a/b | /a/c", "a//",
                              "//b]", "child::b", "/a/b[position()=1]"}) {
        QList<Xml::PathNode> nodes;
        QString error;
        EXPECT_FALSE(Xml::SelectNodes(doc, QString::fromLatin1(xpath), &nodes, &error)) << xpath;
        EXPECT_FALSE(error.isEmpty()) << xpath;
        EXPECT_TRUE(nodes.isEmpty()) << xpath;
    }
    QList<Xml::PathNode> nodes;
    // A long run of "a" is otherwise a plain element name, so its length is the sole ground for
    // refusal. The null argument shows that the error text is optional.
    EXPECT_FALSE(Xml::SelectNodes(doc, QString(Xml::kMaxXPathLength + 1, u'a'), &nodes, nullptr));
}
