#pragma once
// A small XML document object: elements with ordered attributes, text nodes and
// processing instructions, built in memory, loaded from a file and saved to one.
//
// Files read here come from outside. Loading never reads a document type declaration:
// a document that has one is refused, so no entity (internal or external) is ever
// expanded and nothing is fetched from a file or the network. Loading also refuses files
// larger than kMaxFileBytes, nesting deeper than kMaxDepth and more than kMaxNodes nodes.
//
// Saving writes the encoding the document's "xml" declaration names: ISO-8859-1 (Latin-1)
// with characters outside Latin-1 as character references, or UTF-8 otherwise. Characters
// XML cannot hold (control characters other than tab, CR and LF, lone surrogates) are
// left out of text and attribute values.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace Xml {

constexpr qint64 kMaxFileBytes = 32 * 1024 * 1024;
constexpr int kMaxDepth = 256;
constexpr int kMaxNodes = 2'000'000;

enum class NodeKind { Element, Text, ProcessingInstruction };

class Node;
using NodePtr = std::shared_ptr<Node>;

class Node : public std::enable_shared_from_this<Node>
{
public:
    NodeKind kind() const { return m_kind; }
    [[nodiscard]] bool isElement() const { return m_kind == NodeKind::Element; }
    [[nodiscard]] bool isText() const { return m_kind == NodeKind::Text; }
    // The element's tag name, or the processing instruction's target.
    const QString& name() const { return m_name; }
    // The text of a text node, or the data of a processing instruction.
    const QString& value() const { return m_value; }
    void setValue(const QString& value) { m_value = value; }

    Node* parent() const { return m_parent; }
    const std::vector<NodePtr>& children() const { return m_children; }
    NodePtr lastChild() const { return m_children.empty() ? nullptr : m_children.back(); }
    // Appends child (taking it from its former parent); false when this node is not an
    // element, child is null, or child is this node or one of its ancestors: a mistake of
    // the caller's tree building, never a state of a file or of data.
    bool appendChild(const NodePtr& child);
    // False when child is not a child of this node.
    bool removeChild(const NodePtr& child);

    // Attributes, in the order they were first set. setAttribute is false for a name that
    // is not an XML name, or on a node that is not an element.
    [[nodiscard]] bool setAttribute(const QString& name, const QString& value);
    QString attribute(const QString& name) const;
    [[nodiscard]] bool hasAttribute(const QString& name) const;
    const QList<QPair<QString, QString>>& attributes() const { return m_attributes; }

    // The text of this node and every node below it, in document order.
    QString text() const;
    // The child elements, and the first of them with a name (null when there is none).
    std::vector<NodePtr> childElements() const;
    NodePtr firstChildElement(const QString& name) const;
    // Elements above this one (the root element has depth 0, a detached element too).
    int depth() const;

private:
    friend class Document;
    Node(NodeKind kind, QString name, QString value);
    NodeKind m_kind;
    QString m_name;
    QString m_value;
    Node* m_parent = nullptr;
    std::vector<NodePtr> m_children;
    QList<QPair<QString, QString>> m_attributes;
};

struct LoadOptions
{
    // Whitespace-only text between elements is kept when loading (always kept when built).
    bool preserveWhitespace = false;
    // Loading is always synchronous; the flag is only recorded.
    bool async = false;
    // Recorded only: nothing outside the document is ever read.
    bool resolveExternals = false;
};

class Document
{
public:
    explicit Document(const LoadOptions& options = LoadOptions());
    static std::shared_ptr<Document> create(const LoadOptions& options = LoadOptions());

    const LoadOptions& options() const { return m_options; }

    // Replaces the content with the file's; false, with the reason in lastError() and the
    // document left empty, when the file cannot be read or is not an acceptable document.
    [[nodiscard]] bool load(const QString& path);
    [[nodiscard]] bool loadXml(const QByteArray& bytes);
    const QString& lastError() const { return m_lastError; }

    // New nodes belong to no parent until appended. createElement and
    // createProcessingInstruction give null (and set lastError) for an invalid name.
    NodePtr createElement(const QString& name);
    NodePtr createTextNode(const QString& text);
    NodePtr createProcessingInstruction(const QString& target, const QString& data);

    // The nodes at the top: processing instructions and at most one element.
    const std::vector<NodePtr>& topNodes() const { return m_top; }
    // Appends a processing instruction, or the root element when there is none yet; false
    // for a text, a node that has a parent or a second root (the caller's mistake).
    bool appendChild(const NodePtr& node);
    NodePtr documentElement() const;
    // The first element in document order with that name; null when there is none.
    NodePtr firstElementByName(const QString& name) const;

    // The document as bytes in its declared encoding; top nodes are separated by CR LF
    // when lineBreakAfterTopNodes. Empty, with lastError(), when a name cannot be written
    // in that encoding.
    QByteArray toBytes(bool lineBreakAfterTopNodes = true);
    [[nodiscard]] bool save(const QString& path, bool lineBreakAfterTopNodes = true);

    // One node as XML text (empty elements as <a/>), or as HTML (every element with an
    // end tag); text and attribute values escaped.
    static QString toXml(const Node& node);
    static QString toHtml(const Node& node);

    // True for a name that may be an element or attribute name.
    [[nodiscard]] static bool isValidName(const QString& name);
    // True for a valid name that this document can write in the encoding it declares.
    [[nodiscard]] bool isWritableName(const QString& name) const;
    // The encoding the "xml" declaration names ("UTF-8" when there is none).
    QString declaredEncoding() const;

private:
    LoadOptions m_options;
    std::vector<NodePtr> m_top;
    QString m_lastError;
};
} // namespace Xml
