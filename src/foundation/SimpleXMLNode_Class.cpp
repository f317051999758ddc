/*
 * Builds and edits an XML tree in which line breaks and tabs are real text nodes. Each object
 * pairs one element with the shared document and an indent level, and child containers get the
 * parent's level plus one. CreateDocumentNode or LoadDocumentNode must come first, then elements
 * are added, then Save writes the document. Closing tags are placed by the destructor for inner
 * elements and by Save for the root.
 */
#include "foundation/SimpleXMLNode_Class.h"

#include "foundation/AppError.h"
#include "foundation/Debug_Code.h"
#include "platform/system/FileSystem.h"

namespace {
const QString kSimpleXMLNodeClassModule = QStringLiteral("SimpleXMLNode_Class");

// Empty text passes as layout too, since the loop finds nothing against it.
[[nodiscard]] bool isLayoutWhitespace(const QString& text)
{
    for (const QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') return false;
    return true;
}
} // namespace

const QString SimpleXMLNode_Class::kDeclaration = QStringLiteral("version=\"1.0\" encoding=\"ISO-8859-1\"");

// The root is left out because Save adds its closing break, and an object that wraps nothing adds
// nothing.
SimpleXMLNode_Class::~SimpleXMLNode_Class()
{
    // The closing tag of a container starts a line of its own at the container's depth.
    if (m_node && m_document && m_node != m_document->documentElement()) AddNewLine(0);
}

// Only spaces are replaced: Job name becomes Job_name. Other characters not allowed in a name are
// left for createElement to reject, which the callers check.
QString SimpleXMLNode_Class::CleanNodeName(const QString& name)
{
    QString out = name;
    out.replace(u' ', u'_');
    return out;
}

void SimpleXMLNode_Class::appendFormatting(int32_t tabs)
{
    if (!m_formatting || !m_node || !m_document) return;
    m_node->appendChild(
        m_document->createTextNode(QStringLiteral("\r\n") + QString(std::max(tabs, 0), u'\t')));
}

// An extraIndent of 0 lines up with this element's own tags and 1 with its children.
void SimpleXMLNode_Class::AddNewLine(int32_t extraIndent)
{
    appendFormatting(m_indent + extraIndent);
}

void SimpleXMLNode_Class::RemoveLastNewLine()
{
    if (!m_formatting || !m_node) return;
    const Xml::NodePtr last = m_node->lastChild();
    // Removes one node at most. A text with other characters is content and stays.
    if (last && last->isText() && isLayoutWhitespace(last->value())) m_node->removeChild(last);
}

Xml::NodePtr SimpleXMLNode_Class::CreateDocumentNode(const QString& rootName,
                                                     const QString& processingInstruction,
                                                     bool preserveWhitespace, bool async,
                                                     bool resolveExternals)
{
    m_document = Xml::Document::create({preserveWhitespace, async, resolveExternals});
    m_formatting = preserveWhitespace;
    m_indent = 0;
    // Lets go of the old document's element, so if a step below raises, this object wraps nothing
    // rather than a node of another document.
    m_node.reset();
    // Appended before the root because an XML declaration must come first in the document.
    if (!processingInstruction.trimmed().isEmpty()) {
        const Xml::NodePtr pi =
            m_document->createProcessingInstruction(QStringLiteral("xml"), processingInstruction);
        if (!pi)
            Err::raise(Err::InvalidProcedureCall, QStringLiteral("CreateDocumentNode"),
                       m_document->lastError());
        m_document->appendChild(pi);
    }
    const Xml::NodePtr root = m_document->createElement(CleanNodeName(rootName));
    if (!root)
        Err::raise(Err::InvalidProcedureCall, QStringLiteral("CreateDocumentNode"), m_document->lastError());
    m_document->appendChild(root);
    m_node = root;
    return root;
}

Xml::NodePtr SimpleXMLNode_Class::LoadDocumentNode(const QString& path, bool preserveWhitespace, bool async,
                                                   bool resolveExternals)
{
    m_document = Xml::Document::create({preserveWhitespace, async, resolveExternals});
    m_formatting = preserveWhitespace;
    m_indent = 0;
    m_node.reset();
    if (!m_document->load(FileSystem::toNative(path))) {
        Debug_Code::LogError(kSimpleXMLNodeClassModule, QStringLiteral("LoadDocumentNode"),
                             path + QStringLiteral(": ") + m_document->lastError());
        // m_node stays null after a failed load, so CreateTextNode then returns false and
        // CreateContainerNode raises.
        return nullptr;
    }
    m_node = m_document->documentElement();
    // Takes off the break before the root's closing tag; each added child brings its own break,
    // and keeping the old one would leave a blank line.
    RemoveLastNewLine();
    return m_node;
}

std::shared_ptr<SimpleXMLNode_Class> SimpleXMLNode_Class::childObject(const Xml::NodePtr& element,
                                                                      int32_t indent) const
{
    auto child = std::make_shared<SimpleXMLNode_Class>();
    child->m_document = m_document;
    child->m_formatting = m_formatting;
    child->m_indent = indent;
    child->m_node = element;
    return child;
}

// The returned object is never null, even without a document; test its Node() instead. The
// element's depth becomes the indent level, so additions line up with the loaded text.
std::shared_ptr<SimpleXMLNode_Class> SimpleXMLNode_Class::LoadFirstNodeByName(const QString& tagName) const
{
    const Xml::NodePtr found = m_document ? m_document->firstElementByName(CleanNodeName(tagName)) : nullptr;
    auto child = childObject(found, found ? found->depth() : 0);
    // The break removed here is put back by the destructor when the object is released, with the
    // element's own indent.
    child->RemoveLastNewLine();
    return child;
}

std::shared_ptr<SimpleXMLNode_Class> SimpleXMLNode_Class::CreateContainerNode(const QString& name)
{
    if (!m_node || !m_document)
        Err::raise(Err::InvalidProcedureCall, QStringLiteral("CreateContainerNode"),
                   QStringLiteral("No element"));
    const Xml::NodePtr element = m_document->createElement(CleanNodeName(name));
    if (!element)
        Err::raise(Err::InvalidProcedureCall, QStringLiteral("CreateContainerNode"), m_document->lastError());
    // Added only once the element exists, so a rejected name leaves no stray break. Under a root
    // at level 0 this writes one tab and the child gets level 1; its own children get two tabs,
    // and its closing tag gets one again.
    appendFormatting(m_indent + 1);
    m_node->appendChild(element);
    return childObject(element, m_indent + 1);
}

bool SimpleXMLNode_Class::CreateTextNode(const QString& name, const QString& value)
{
    if (!m_node || !m_document) return false;
    const Xml::NodePtr element = m_document->createElement(CleanNodeName(name));
    if (!element) return false;
    appendFormatting(m_indent + 1);
    // An empty value leaves the element without a text child.
    if (!value.isEmpty()) element->appendChild(m_document->createTextNode(value));
    return m_node->appendChild(element);
}

bool SimpleXMLNode_Class::AddAttribute(const QString& name, const QString& value)
{
    if (m_node && m_node->setAttribute(name, value)) return true;
    Debug_Code::LogError(kSimpleXMLNodeClassModule, QStringLiteral("AddAttribute"),
                         m_node ? QStringLiteral("\"%1\" is not a valid attribute name").arg(name)
                                : QStringLiteral("No element"));
    return false;
}

bool SimpleXMLNode_Class::AddAttributeToLastTextNode(const QString& name, const QString& value)
{
    // Call this straight after CreateTextNode, which leaves its element as the last child.
    // AddNewLine with formatting on would put a text node there instead.
    const Xml::NodePtr last = m_node ? m_node->lastChild() : nullptr;
    if (last && last->setAttribute(name, value)) return true;
    Debug_Code::LogError(kSimpleXMLNodeClassModule, QStringLiteral("AddAttributeToLastTextNode"),
                         last ? QStringLiteral("\"%1\" is not a valid attribute name").arg(name)
                              : QStringLiteral("No element"));
    return false;
}

bool SimpleXMLNode_Class::Save(const QString& path)
{
    if (!m_node || !m_document) {
        Debug_Code::LogError(kSimpleXMLNodeClassModule, QStringLiteral("Save"), QStringLiteral("No document"));
        return false;
    }
    // No tabs, so the root's closing tag starts at the left margin.
    appendFormatting(0);
    if (m_document->save(FileSystem::toNative(path), m_formatting)) return true;
    Debug_Code::LogError(kSimpleXMLNodeClassModule, QStringLiteral("Save"),
                         path + QStringLiteral(": ") + m_document->lastError());
    return false;
}

bool SimpleXMLNode_Class::isDocumentNode() const
{
    return m_node && m_document && m_node == m_document->documentElement();
}
