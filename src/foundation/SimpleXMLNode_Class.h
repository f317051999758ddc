#pragma once
// One element of an XML document, and the writer of documents indented for people to
// read: every child element starts on a new line, indented by tabs to its depth, and a
// container's closing tag gets a line of its own.
//
// A node object that wraps an element other than the root puts the line break before
// its element's closing tag when it is destroyed; writers therefore let go of each
// container node before they add further elements to its parent, and keep the root node
// until Save. Node objects are shared (std::shared_ptr) so a body and its section may be
// the same object, and the closing line is written once, when the last holder lets go.

#include "platform/xml/XmlDocument.h"

#include <QString>
#include <cstdint>
#include <memory>

class SimpleXMLNode_Class
{
public:
    // The "xml" declaration of the program's documents: they are saved in ISO-8859-1.
    static const QString kDeclaration;

    SimpleXMLNode_Class() = default;
    ~SimpleXMLNode_Class();
    SimpleXMLNode_Class(const SimpleXMLNode_Class&) = delete;
    SimpleXMLNode_Class& operator=(const SimpleXMLNode_Class&) = delete;

    [[nodiscard]] bool AddFormattingWhitespace() const { return m_formatting; }
    void setAddFormattingWhitespace(bool on) { m_formatting = on; }
    int32_t IndentLevel() const { return m_indent; }
    void setIndentLevel(int32_t level) { m_indent = level; }
    const std::shared_ptr<Xml::Document>& ParentDocument() const { return m_document; }
    void setParentDocument(const std::shared_ptr<Xml::Document>& document) { m_document = document; }
    const Xml::NodePtr& Node() const { return m_node; }
    void setNode(const Xml::NodePtr& node) { m_node = node; }

    // A new document with the "xml" declaration (when processingInstruction is not blank)
    // and the root element; this object wraps the root, which is returned.
    Xml::NodePtr CreateDocumentNode(const QString& rootName, const QString& processingInstruction,
                                    bool preserveWhitespace, bool async, bool resolveExternals);
    // Loads the file into a new document and wraps its root; null when it does not load
    // (the reason is logged).
    Xml::NodePtr LoadDocumentNode(const QString& path, bool preserveWhitespace, bool async,
                                  bool resolveExternals);
    // A node object for the first element of the document with that name; it wraps
    // nothing when there is none.
    std::shared_ptr<SimpleXMLNode_Class> LoadFirstNodeByName(const QString& tagName) const;
    // Appends the formatting text and a new child element; the node object for it.
    // Raises AppError when this object wraps nothing or the name is not an element name.
    std::shared_ptr<SimpleXMLNode_Class> CreateContainerNode(const QString& name);
    // Appends the formatting text and a child element holding value; false on error.
    [[nodiscard]] bool CreateTextNode(const QString& name, const QString& value);
    [[nodiscard]] bool AddAttribute(const QString& name, const QString& value);
    [[nodiscard]] bool AddAttributeToLastTextNode(const QString& name, const QString& value);
    // With formatting on, a line break and IndentLevel + extraIndent tabs as a text node.
    void AddNewLine(int32_t extraIndent);
    // With formatting on, removes a last child that is a text node of layout whitespace.
    void RemoveLastNewLine();
    // Adds a final line break to this element (formatting on) and saves the whole document.
    [[nodiscard]] bool Save(const QString& path);

    static QString CleanNodeName(const QString& name);
    [[nodiscard]] bool isDocumentNode() const;

private:
    std::shared_ptr<SimpleXMLNode_Class> childObject(const Xml::NodePtr& element, int32_t indent) const;
    void appendFormatting(int32_t tabs);

    bool m_formatting = true;
    int32_t m_indent = 0;
    std::shared_ptr<Xml::Document> m_document;
    Xml::NodePtr m_node;
};
