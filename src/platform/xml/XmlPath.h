#pragma once
// XPath addressing of a loaded XML document (Xml::Document): the nodes an expression
// selects, in document order. The expressions taken are location paths: absolute
// ("/a/b"), from anywhere ("//b"), relative to the document ("a/b"), with the steps name,
// prefix:name, "*", "@name", "@*", "text()", "node()", "comment()", "." and "..", and
// predicates of one of the forms [n], [last()], [@a], [name], [@a='v'], [name='v'],
// [text()='v'] (either quote, "!=" too). Any other expression is refused with a reason.
// Comments are not kept by the document, so "comment()" selects nothing.

#include "platform/xml/XmlDocument.h"

#include <QList>
#include <QString>

namespace Xml {

// Expressions longer than this, or with more than 128 steps, are refused.
constexpr qsizetype kMaxXPathLength = 4096;

// One selected node: the document itself, a node, or an attribute of an element.
struct PathNode
{
    const Node* node = nullptr; // nullptr: the document
    int attribute = -1;         // with node: the index of one of its attributes

    [[nodiscard]] bool isDocument() const { return node == nullptr; }
    [[nodiscard]] bool isAttribute() const { return node && attribute >= 0; }
    // The text of the node (an attribute's value, the document's element's text).
    QString text(const Document& document) const;
    // The text of its first child: an attribute's value, the first child node's text;
    // empty when there is no child.
    QString firstChildText(const Document& document) const;
};

// Every node the expression selects from the document, in document order, each once.
// False, with the reason, for an expression that cannot be read.
[[nodiscard]] bool SelectNodes(const Document& document, const QString& xpath, QList<PathNode>* nodes,
                               QString* error);
// The first of them; *found is false when nothing is selected.
[[nodiscard]] bool SelectSingleNode(const Document& document, const QString& xpath, PathNode* node,
                                    bool* found, QString* error);

} // namespace Xml
