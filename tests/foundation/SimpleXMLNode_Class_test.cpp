// The XML node writer: documents indented by depth with tabs and CR LF, saved in
// ISO-8859-1, and read back (also to add to them).

#include "foundation/SimpleXMLNode_Class.h"
#include "support/LoggedTest.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {
// Holds the head of a saved file without a line break, so the formatted test can add CR LF after
// it and the flat test can put the root right behind it.
const QByteArray kXmlNodeDecl = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
}

class SimpleXMLNodeTest : public LoggedTest
{
protected:
    TempFolder tmp;
};

TEST_F(SimpleXMLNodeTest, IndentsEachElementByItsDepth)
{
    const QString path = tmp.file("out.xml");
    {
        SimpleXMLNode_Class root;
        // The blanks in the name come out as underscores, so the root is saved as
        // velmora_zdx_indexes. The third argument turns the layout whitespace on; the flat test
        // below passes false there.
        ASSERT_NE(root.CreateDocumentNode("velmora zdx indexes", SimpleXMLNode_Class::kDeclaration, true,
                                          false, true),
                  nullptr);
        EXPECT_TRUE(root.isDocumentNode());
        {
            // Children of the root are at level 1 and get one tab. The level grows by one with
            // each container, which puts the text nodes of inner at three tabs.
            auto page = root.CreateContainerNode("page 1");
            EXPECT_EQ(page->IndentLevel(), 1);
            EXPECT_FALSE(page->isDocumentNode());
            EXPECT_TRUE(page->AddAttribute("number", "1"));
            // In text the characters <, > and & are escaped while double quotes stay as they are.
            EXPECT_TRUE(page->CreateTextNode("Invoice No", "A<1>&\"2\""));
            // The attribute lands on Invoice_No, the text node made just before, and not on page
            // itself.
            EXPECT_TRUE(page->AddAttributeToLastTextNode("type", "string"));
            auto inner = page->CreateContainerNode("inner");
            // U+20AC has no place in ISO-8859-1, so it is saved as the decimal reference &#8364;
            // (0x20AC is 8364).
            EXPECT_TRUE(inner->CreateTextNode("v", QString::fromUtf8("\xe2\x82\xac")));
        } // inner, then page, let go: their closing tags get their own lines
        // Empty text gives the short form <after/>. The node is made once page has been let go, so
        // it follows </page_1> at the root's own child level.
        EXPECT_TRUE(root.CreateTextNode("after", ""));
        ASSERT_TRUE(root.Save(path));
    }
    EXPECT_EQ(TempFolder::read(path),
              kXmlNodeDecl + "\r\n"
                             "<velmora_zdx_indexes>\r\n"
                             "\t<page_1 number=\"1\">\r\n"
                             "\t\t<Invoice_No type=\"string\">A&lt;1&gt;&amp;\"2\"</Invoice_No>\r\n"
                             "\t\t<inner>\r\n"
                             "\t\t\t<v>&#8364;</v>\r\n"
                             "\t\t</inner>\r\n"
                             "\t</page_1>\r\n"
                             "\t<after/>\r\n"
                             "</velmora_zdx_indexes>");
    EXPECT_TRUE(logged().isEmpty()) << logged().join('\n').toStdString();
}

TEST_F(SimpleXMLNodeTest, WithoutFormattingAddsNoWhitespaceAtAll)
{
    const QString path = tmp.file("flat.xml");
    SimpleXMLNode_Class root;
    root.CreateDocumentNode("store", SimpleXMLNode_Class::kDeclaration, false, false, false);
    EXPECT_FALSE(root.AddFormattingWhitespace());
    {
        auto c = root.CreateContainerNode("c");
        ASSERT_TRUE(c->CreateTextNode("t", "v"));
        // With formatting off a direct request for line breaks must add nothing either; otherwise
        // whitespace would show up before </c>.
        c->AddNewLine(2);
    }
    ASSERT_TRUE(root.Save(path));
    EXPECT_EQ(TempFolder::read(path), kXmlNodeDecl + "<store><c><t>v</t></c></store>");
}

TEST_F(SimpleXMLNodeTest, ReadsBackAndAddsToALoadedDocument)
{
    const QString path = tmp.file("store.xml");
    {
        SimpleXMLNode_Class root;
        root.CreateDocumentNode("store", SimpleXMLNode_Class::kDeclaration, true, false, true);
        {
            auto batch = root.CreateContainerNode("my batch");
            ASSERT_TRUE(batch->CreateTextNode("doc", "one"));
        }
        ASSERT_TRUE(root.Save(path));
    }
    // Kept so that the expected result of the second session can be derived from the first one's
    // bytes.
    const QByteArray written = TempFolder::read(path);
    {
        SimpleXMLNode_Class root;
        ASSERT_NE(root.LoadDocumentNode(path, true, false, true), nullptr);
        EXPECT_EQ(root.Node()->name(), "store");
        auto batch = root.LoadFirstNodeByName("my batch"); // searched as my_batch
        ASSERT_NE(batch->Node(), nullptr);
        // The level is worked out for a loaded node as well; the new doc element needs it to get
        // its two tabs.
        EXPECT_EQ(batch->IndentLevel(), 1);
        EXPECT_EQ(batch->Node()->firstChildElement("doc")->text(), "one");
        ASSERT_TRUE(batch->CreateTextNode("doc", "two"));
        // Let go before the save, as in the first test, so that </my_batch> is back on its own
        // line when the file is written.
        batch.reset();
        // A name that is not found still gives an object, with a null Node(), so callers must test
        // Node() and not the pointer.
        EXPECT_EQ(root.LoadFirstNodeByName("nothing here")->Node(), nullptr);
        ASSERT_TRUE(root.Save(path));
    }
    // The layout is the one a writer in one go gives.
    QByteArray expected = written;
    expected.replace("<doc>one</doc>", "<doc>one</doc>\r\n\t\t<doc>two</doc>");
    EXPECT_EQ(TempFolder::read(path), expected);
}

TEST_F(SimpleXMLNodeTest, RemoveLastNewLineTakesOnlyLayoutWhitespace)
{
    SimpleXMLNode_Class root;
    root.CreateDocumentNode("r", QString(), true, false, false);
    ASSERT_TRUE(root.CreateTextNode("a", "x"));
    root.AddNewLine(1);
    // The three children are the line break before a, the element a and the line break just added.
    EXPECT_EQ(root.Node()->children().size(), 3u);
    root.RemoveLastNewLine();
    EXPECT_EQ(root.Node()->children().size(), 2u);
    root.RemoveLastNewLine(); // the last child is an element now: it stays
    EXPECT_EQ(root.Node()->children().size(), 2u);
    EXPECT_EQ(root.ParentDocument()->topNodes().size(), 1u) << "no declaration for a blank one";
}

TEST_F(SimpleXMLNodeTest, ErrorsAreReportedAndLoggedWhereTheyShouldBe)
{
    SimpleXMLNode_Class root;
    root.CreateDocumentNode("r", SimpleXMLNode_Class::kDeclaration, true, false, false);
    // Blanks in element names are replaced, but a leading digit is not repaired: the call returns
    // false.
    EXPECT_FALSE(root.CreateTextNode("1bad", "x"));
    EXPECT_TRUE(logged().isEmpty()) << "CreateTextNode does not log";
    // Attribute names get no such replacement, so a blank that is fine in an element name is
    // refused here.
    EXPECT_FALSE(root.AddAttribute("bad name", "x"));
    EXPECT_FALSE(root.AddAttributeToLastTextNode("type", "x")); // no child yet
    // A container cannot be reported with a false result, so this call throws. It logs nothing:
    // the two lines counted below come from the two attribute calls.
    EXPECT_THROW(root.CreateContainerNode("<x>"), AppError);
    const QStringList lines = logged();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("1|SimpleXMLNode_Class.AddAttribute: ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("1|SimpleXMLNode_Class.AddAttributeToLastTextNode: "));
}

TEST_F(SimpleXMLNodeTest, AFileThatDoesNotLoadGivesNothing)
{
    // Well-formed, but it refers to an external entity. The load has to fail as a whole, just as
    // for the missing and the malformed file.
    const QString withEntity =
        tmp.write("e.xml", "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/hostname\">]><r>&x;</r>");
    for (const QString& path : {tmp.file("missing.xml"), withEntity, tmp.write("broken.xml", "<r><a></r>")}) {
        // Cleared for each path so that exactly one logged line can be expected per failed load.
        clearLog();
        SimpleXMLNode_Class root;
        EXPECT_EQ(root.LoadDocumentNode(path, true, false, true), nullptr) << path.toStdString();
        EXPECT_EQ(root.Node(), nullptr);
        // Searching after a failed load must stay harmless: it gives an object with a null node.
        EXPECT_EQ(root.LoadFirstNodeByName("r")->Node(), nullptr);
        ASSERT_EQ(logged().size(), 1);
        EXPECT_TRUE(logged()[0].startsWith("1|SimpleXMLNode_Class.LoadDocumentNode: " + path));
    }
}
