/*
 * Turns bytes into a tree of nodes, lets callers build or change that tree, and writes it back as
 * XML or HTML text. Loading runs a pull reader over the bytes and hangs each node under the
 * innermost open element, or at the top when none is open. Writing walks the tree through Writer,
 * which escapes values and notes names the target encoding cannot hold. Parents own their children
 * through shared pointers, while the link back to the parent is a raw pointer. Top nodes have no
 * parent, and failures leave their reason in m_lastError.
 */
#include "platform/xml/XmlDocument.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>

namespace Xml {
namespace {
// Characters XML 1.0 can hold (as text or as a character reference).
[[nodiscard]] bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Counts just the four blanks of XML, so a no-break space is content. Empty text counts as
// whitespace.
[[nodiscard]] bool isWhitespaceOnly(const QString& s)
{
    for (const QChar c : s)
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') return false;
    return true;
}

// Whether a name can be written as it is in ISO-8859-1 (a name cannot be a character reference).
[[nodiscard]] bool fitsLatin1(const QString& name)
{
    return std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}

// Holds the output of one writing run. The flags must be set before the first node() call. A name
// that does not fit sets error but does not stop the run, so a caller that sets latin1 has to
// check error before using out.
struct Writer
{
    bool latin1 = false;
    bool html = false;
    QString out;
    QString error;

    // Appends s escaped: <, > and & always; in attribute values also the double quote and
    // the whitespace that attribute-value normalisation would otherwise turn into blanks;
    // CR in text unless the text is layout whitespace, so it survives line-end handling.
    // Layout whitespace is written with CR LF line breaks.
    void escaped(const QString& s, bool attribute)
    {
        // In layout between elements a CR is part of a line break and goes out raw; in real text
        // or an attribute it becomes a reference, because a parser would turn a raw CR into LF.
        const bool rawCr = !attribute && isWhitespaceOnly(s);
        for (qsizetype i = 0; i < s.size(); ++i) {
            char32_t c = s[i].unicode();
            // Joins a surrogate pair into one code point, so that the range check and a numeric
            // reference see the real character: D83D DE00 becomes U+1F600, written as "&#128512;"
            // in Latin-1. A lone half stays in the surrogate range and is dropped by the next
            // check.
            if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(s[i], s[i + 1]);
                ++i;
            }
            if (!isXmlChar(c)) continue;
            switch (c) {
            case U'&':
                out += u"&amp;";
                continue;
            case U'<':
                out += u"&lt;";
                continue;
            case U'>':
                out += u"&gt;";
                continue;
            case U'"':
                if (attribute) {
                    out += u"&quot;";
                    continue;
                }
                break;
            case U'\r':
                if (!rawCr) {
                    out += u"&#13;";
                    continue;
                }
                break;
            case U'\n':
                // Layout read back from a file has lost its CRs (XML reads CR LF as LF):
                // the program's documents keep CR LF throughout.
                if (rawCr && (i == 0 || s[i - 1] != u'\r')) {
                    out += u"\r\n";
                    continue;
                }
                // A line feed in ordinary text goes out as it is; in an attribute it becomes
                // "&#10;", and a tab "&#9;".
                [[fallthrough]];
            case U'\t':
                if (attribute) {
                    out += QStringLiteral("&#%1;").arg(uint(c));
                    continue;
                }
                break;
            default:
                break;
            }
            // The euro sign, U+20AC, is written as "&#8364;" here, so escaped text in Latin-1 mode
            // never holds a character above 0xFF.
            if (latin1 && c > 0xFF) {
                out += QStringLiteral("&#%1;").arg(uint(c));
            } else if (QChar::requiresSurrogates(c)) {
                out += QChar(QChar::highSurrogate(c));
                out += QChar(QChar::lowSurrogate(c));
            } else {
                out += QChar(char16_t(c));
            }
        }
    }

    // Writes text in which a character reference would not be recognised: tag and attribute names,
    // and also the target and data of processing instructions. What does not fit Latin-1 can
    // therefore only be reported, not escaped.
    void name(const QString& n)
    {
        if (latin1 && !fitsLatin1(n))
            error = QStringLiteral("the name \"%1\" cannot be written in ISO-8859-1").arg(n);
        out += n;
    }

    // Writes a node and everything below it, calling itself once per level. For loaded trees
    // kMaxDepth bounds that recursion.
    void node(const Node& n)
    {
        switch (n.kind()) {
        case NodeKind::Text:
            escaped(n.value(), false);
            return;
        case NodeKind::ProcessingInstruction:
            out += u"<?";
            name(n.name());
            if (!n.value().isEmpty()) {
                out += u' ';
                name(n.value());
            }
            out += u"?>";
            return;
        case NodeKind::Element:
            break;
        }
        out += u'<';
        name(n.name());
        for (const auto& [key, value] : n.attributes()) {
            out += u' ';
            name(key);
            out += u"=\"";
            escaped(value, true);
            out += u'"';
        }
        // The test is on child nodes, not on text: an element holding one empty text node is
        // written as <a></a> even in XML mode.
        if (n.children().empty() && !html) {
            out += u"/>";
            return;
        }
        out += u'>';
        for (const NodePtr& child : n.children())
            node(*child);
        out += u"</";
        name(n.name());
        out += u'>';
    }
};

// Ignores case and surrounding blanks. Every encoding name not in this list makes toBytes() write
// UTF-8.
[[nodiscard]] bool isLatin1Name(const QString& encoding)
{
    static const QStringList names{QStringLiteral("ISO-8859-1"), QStringLiteral("ISO8859-1"),
                                   QStringLiteral("LATIN1"),     QStringLiteral("LATIN-1"),
                                   QStringLiteral("L1"),         QStringLiteral("ISO_8859-1")};
    return names.contains(encoding.trimmed().toUpper());
}
} // namespace

// ---- Node

Node::Node(NodeKind kind, QString name, QString value)
    : m_kind(kind), m_name(std::move(name)), m_value(std::move(value))
{
}

bool Node::appendChild(const NodePtr& child)
{
    if (!isElement() || !child) return false;
    // Walks up from this node to the root. Accepting an ancestor would close a ring in which the
    // nodes own each other, and text() and Writer::node() would never come to an end.
    for (const Node* n = this; n; n = n->m_parent)
        if (n == child.get()) return false;
    NodePtr keep = child;
    // A node sits in one child list at a time. Appending a node that is already a child here moves
    // it to the end: a, b, c becomes b, c, a.
    if (child->m_parent) child->m_parent->removeChild(child);
    child->m_parent = this;
    m_children.push_back(std::move(keep));
    return true;
}

// Looks for the same node object, not for one with equal content. The cleared parent link marks
// the node as detached, which Document::appendChild requires; without another owner the node is
// destroyed by the erase.
bool Node::removeChild(const NodePtr& child)
{
    const auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) return false;
    (*it)->m_parent = nullptr;
    m_children.erase(it);
    return true;
}

// A name that is already present keeps its place in the order and only its value changes, so names
// stay unique in the list.
bool Node::setAttribute(const QString& name, const QString& value)
{
    if (!isElement() || !Document::isValidName(name)) return false;
    for (auto& a : m_attributes)
        if (a.first == name) {
            a.second = value;
            return true;
        }
    m_attributes.append({name, value});
    return true;
}

// A missing attribute and one with an empty value both read as empty text; hasAttribute() tells
// them apart.
QString Node::attribute(const QString& name) const
{
    for (const auto& a : m_attributes)
        if (a.first == name) return a.second;
    return QString();
}

bool Node::hasAttribute(const QString& name) const
{
    return std::any_of(m_attributes.begin(), m_attributes.end(),
                       [&](const auto& a) { return a.first == name; });
}

// Joins the text of all levels: <a>x<b>y</b>z</a> gives "xyz". Data of processing instructions is
// left out, also when this node is one itself, since it has no children to collect from.
QString Node::text() const
{
    if (m_kind == NodeKind::Text) return m_value;
    QString out;
    for (const NodePtr& c : m_children)
        if (c->kind() != NodeKind::ProcessingInstruction) out += c->text();
    return out;
}

std::vector<NodePtr> Node::childElements() const
{
    std::vector<NodePtr> out;
    for (const NodePtr& c : m_children)
        if (c->isElement()) out.push_back(c);
    return out;
}

// Looks at direct children only; Document::firstElementByName() searches the whole tree.
NodePtr Node::firstChildElement(const QString& name) const
{
    for (const NodePtr& c : m_children)
        if (c->isElement() && c->name() == name) return c;
    return nullptr;
}

int Node::depth() const
{
    int d = 0;
    for (const Node* n = m_parent; n; n = n->m_parent)
        ++d;
    return d;
}

// ---- Document

Document::Document(const LoadOptions& options) : m_options(options) {}

std::shared_ptr<Document> Document::create(const LoadOptions& options)
{
    return std::make_shared<Document>(options);
}

// Accepts "a-1" and "_x" but not "1a", "-a" or an empty name. The check goes by single UTF-16
// units, so a name with a character that needs a surrogate pair is refused.
bool Document::isValidName(const QString& name)
{
    if (name.isEmpty()) return false;
    const QChar first = name[0];
    if (!(first.isLetter() || first == u'_' || first == u':')) return false;
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() || c.isMark() || c == u'_' || c == u':' || c == u'-' || c == u'.'))
            return false;
    return true;
}

bool Document::isWritableName(const QString& name) const
{
    return isValidName(name) && (!isLatin1Name(declaredEncoding()) || fitsLatin1(name));
}

NodePtr Document::createElement(const QString& name)
{
    if (!isValidName(name)) {
        m_lastError = QStringLiteral("\"%1\" is not a valid element name").arg(name);
        return nullptr;
    }
    // The constructor of Node is private and open to Document as a friend, so std::make_shared
    // cannot be used here.
    return NodePtr(new Node(NodeKind::Element, name, QString()));
}

NodePtr Document::createTextNode(const QString& text)
{
    return NodePtr(new Node(NodeKind::Text, QString(), text));
}

NodePtr Document::createProcessingInstruction(const QString& target, const QString& data)
{
    // "?>" inside the data would end the instruction early and turn the remainder into document
    // content.
    if (!isValidName(target) || data.contains(QStringLiteral("?>"))) {
        m_lastError = QStringLiteral("\"%1\" is not a valid processing instruction").arg(target);
        return nullptr;
    }
    return NodePtr(new Node(NodeKind::ProcessingInstruction, target, data));
}

// Leaves the node's parent null, so the root element has depth 0 and parent() does not lead to the
// document.
bool Document::appendChild(const NodePtr& node)
{
    if (!node || node->parent() || node->isText()) return false;
    if (node->isElement() && documentElement()) return false;
    m_top.push_back(node);
    return true;
}

NodePtr Document::documentElement() const
{
    for (const NodePtr& n : m_top)
        if (n->isElement()) return n;
    return nullptr;
}

NodePtr Document::firstElementByName(const QString& name) const
{
    // Depth first, in document order, without recursion (loaded trees may be deep).
    std::vector<const Node*> stack;
    if (const NodePtr root = documentElement()) stack.push_back(root.get());
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        if (n->name() == name) return std::const_pointer_cast<Node>(n->shared_from_this());
        const auto& kids = n->children();
        // Children are pushed last to first so that the first one is popped next. With children b
        // and c, b and everything below it is visited before c.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            if ((*it)->isElement()) stack.push_back(it->get());
    }
    return nullptr;
}

// A declaration without an encoding falls through to "UTF-8". An empty one, encoding="", is
// returned as empty text and also leads to UTF-8 output.
QString Document::declaredEncoding() const
{
    for (const NodePtr& n : m_top) {
        if (n->kind() != NodeKind::ProcessingInstruction || n->name() != QLatin1String("xml")) continue;
        static const QRegularExpression re(QStringLiteral("encoding\\s*=\\s*[\"']([^\"']*)[\"']"));
        const auto m = re.match(n->value());
        if (m.hasMatch()) return m.captured(1);
    }
    return QStringLiteral("UTF-8");
}

QByteArray Document::toBytes(bool lineBreakAfterTopNodes)
{
    Writer w;
    w.latin1 = isLatin1Name(declaredEncoding());
    for (size_t i = 0; i < m_top.size(); ++i) {
        const Node& top = *m_top[i];
        if (!w.latin1 && top.kind() == NodeKind::ProcessingInstruction &&
            top.name() == QLatin1String("xml")) {
            // Written as UTF-8 whatever other encoding the declaration named: it says so.
            static const QRegularExpression re(QStringLiteral("encoding\\s*=\\s*[\"'][^\"']*[\"']"));
            QString data = top.value();
            data.replace(re, QStringLiteral("encoding=\"UTF-8\""));
            w.out += QStringLiteral("<?xml ") + data + QStringLiteral("?>");
        } else {
            w.node(top);
        }
        if (lineBreakAfterTopNodes && i + 1 < m_top.size()) w.out += u"\r\n";
    }
    if (!w.error.isEmpty()) {
        m_lastError = w.error;
        return QByteArray();
    }
    // Nothing is lost in toLatin1(): higher characters in values are already references, and a
    // name that holds one has returned above through w.error.
    return w.latin1 ? w.out.toLatin1() : w.out.toUtf8();
}

bool Document::save(const QString& path, bool lineBreakAfterTopNodes)
{
    // toBytes() sets the message on failure but does not clear an older one, so without this line
    // an earlier error would make the save fail.
    m_lastError.clear();
    // The bytes are made before the file is opened, because opening truncates it: a name that
    // cannot be written leaves the existing file as it was.
    const QByteArray bytes = toBytes(lineBreakAfterTopNodes);
    if (!m_lastError.isEmpty()) return false;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_lastError = f.errorString();
        return false;
    }
    // QFile buffers what it writes, so a full disk may show up only at the flush.
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        m_lastError = f.errorString();
        return false;
    }
    return true;
}

QString Document::toXml(const Node& node)
{
    Writer w;
    w.node(node);
    // With latin1 off, name() cannot set an error, so there is none to look at.
    return w.out;
}

QString Document::toHtml(const Node& node)
{
    Writer w;
    w.html = true;
    w.node(node);
    return w.out;
}

bool Document::load(const QString& path)
{
    m_top.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        m_lastError = QStringLiteral("cannot open %1: %2").arg(path, f.errorString());
        return false;
    }
    // Refuses an oversized file before reading it. The loop below counts again, since the reported
    // size need not match what the reads deliver.
    if (f.size() > kMaxFileBytes) {
        m_lastError = QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(kMaxFileBytes);
        return false;
    }
    // Read in pieces: a buffer of the largest size allowed is never set aside up front.
    QByteArray bytes;
    char piece[65536];
    qint64 got = 0;
    while ((got = f.read(piece, sizeof piece)) > 0) {
        bytes.append(piece, got);
        if (bytes.size() > kMaxFileBytes) {
            m_lastError = QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(kMaxFileBytes);
            return false;
        }
    }
    if (got < 0) {
        m_lastError = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return false;
    }
    return loadXml(bytes);
}

bool Document::loadXml(const QByteArray& bytes)
{
    m_top.clear();
    m_lastError.clear();
    // Drops the part of the tree built so far, so a refused document is left empty rather than
    // half loaded.
    auto fail = [this](const QString& why) {
        m_top.clear();
        m_lastError = why;
        return false;
    };
    if (bytes.size() > kMaxFileBytes) return fail(QStringLiteral("the document is too large"));

    QXmlStreamReader r(bytes);
    // Prefixes stay part of the names and xmlns declarations stay ordinary attributes, so both are
    // written back as they were read.
    r.setNamespaceProcessing(false);
    // The chain of elements not yet closed, innermost last. Raw pointers are enough, since m_top
    // or a parent owns each of them for the whole loop.
    std::vector<Node*> open;
    int nodes = 0;
    NodePtr root;
    auto add = [&](const NodePtr& n) {
        if (open.empty())
            m_top.push_back(n);
        else
            open.back()->appendChild(n);
    };
    while (!r.atEnd()) {
        const auto token = r.readNext();
        // Counts reader tokens, not just nodes kept: end tags, comments and dropped whitespace use
        // up the limit too.
        if (++nodes > kMaxNodes) return fail(QStringLiteral("the document has too many nodes"));
        switch (token) {
        case QXmlStreamReader::StartDocument:
            // The reader reports the declaration apart from other instructions. It is rebuilt as a
            // top node named "xml", where declaredEncoding() and toBytes() look for it.
            if (!r.documentVersion().isEmpty()) {
                QString data = QStringLiteral("version=\"%1\"").arg(r.documentVersion());
                if (!r.documentEncoding().isEmpty())
                    data += QStringLiteral(" encoding=\"%1\"").arg(r.documentEncoding());
                if (r.isStandaloneDocument()) data += QStringLiteral(" standalone=\"yes\"");
                m_top.push_back(
                    NodePtr(new Node(NodeKind::ProcessingInstruction, QStringLiteral("xml"), data)));
            }
            break;
        case QXmlStreamReader::DTD:
            return fail(
                QStringLiteral("document type declarations are not accepted (line %1)").arg(r.lineNumber()));
        case QXmlStreamReader::EntityReference:
            return fail(QStringLiteral("entity references are not accepted (line %1)").arg(r.lineNumber()));
        case QXmlStreamReader::StartElement: {
            // Tested before the element is opened: 256 open elements are allowed, and a start tag
            // inside the 256th is refused.
            if (int(open.size()) >= kMaxDepth)
                return fail(QStringLiteral("elements are nested deeper than %1 (line %2)")
                                .arg(kMaxDepth)
                                .arg(r.lineNumber()));
            NodePtr e(new Node(NodeKind::Element, r.qualifiedName().toString(), QString()));
            for (const QXmlStreamAttribute& a : r.attributes())
                e->m_attributes.append({a.qualifiedName().toString(), a.value().toString()});
            if (open.empty()) root = e;
            // Must come before the push: add() hangs the node under open.back(), which would
            // otherwise be the element itself.
            add(e);
            open.push_back(e.get());
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.empty()) open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            if (open.empty()) break; // whitespace around the root element
            // Blanks in a CDATA section are kept whatever the option says. CDATA becomes an
            // ordinary text node and is written back escaped.
            if (r.isWhitespace() && !r.isCDATA() && !m_options.preserveWhitespace) break;
            add(createTextNode(r.text().toString()));
            break;
        case QXmlStreamReader::ProcessingInstruction:
            add(NodePtr(new Node(NodeKind::ProcessingInstruction, r.processingInstructionTarget().toString(),
                                 r.processingInstructionData().toString())));
            break;
        default:
            break; // comments
        }
    }
    // Input that ends before any element, such as empty bytes, gets this plain message. Other
    // reader errors end the loop as well and are reported below with their position.
    if (!root && (!r.hasError() || r.error() == QXmlStreamReader::PrematureEndOfDocumentError))
        return fail(QStringLiteral("the document has no root element"));
    if (r.hasError())
        return fail(QStringLiteral("%1 (line %2, column %3)")
                        .arg(r.errorString())
                        .arg(r.lineNumber())
                        .arg(r.columnNumber()));
    return true;
}
} // namespace Xml
