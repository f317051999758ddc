/*
 * Turns a location path into a list of steps and walks an XML document with them to find the
 * selected nodes. PathParser reads the whole expression first, so nothing is evaluated when it is
 * refused. SelectNodes then starts with the document as the only context node and lets each step
 * replace the context by what it reaches: candidates are gathered per context node, filtered by
 * the step's predicates, then merged, sorted and freed of duplicates. Numbering supplies the
 * document order on which both the sorting and the "//" expansion rely. SelectSingleNode runs the
 * same evaluation and keeps the first node.
 */
#include "platform/xml/XmlPath.h"

#include <QHash>

#include <algorithm>

namespace Xml {

namespace {
// Checked before a step is read, so 128 steps pass and the start of a 129th is refused.
constexpr int kMaxSteps = 128;

// What a predicate looks at on a node. The name is filled for Attribute and Child only.
struct Operand
{
    enum Kind { Attribute, Child, Text, Self };
    Kind kind = Self;
    QString name;
};

// The kind decides which fields count: position for Position, operand for Exists, and operand,
// literal and negate for Equals. Last uses none of them.
struct Predicate
{
    enum Kind { Position, Last, Exists, Equals };
    Kind kind = Position;
    int position = 0;
    Operand operand;
    QString literal;
    bool negate = false;
};

// The name counts only with the test Name. The predicates are applied in the order written,
// because each one renumbers what the one before it left.
struct Step
{
    enum Axis { Child, Attribute, Self, Parent };
    enum Test { Name, AnyName, TextNode, AnyNode, CommentNode };
    bool fromAnywhere = false; // preceded by "//"
    // parseStep relies on this default: it sets the axis only for "@", "." and "..", and takes
    // Child as the sign that a "()" test may follow.
    Axis axis = Child;
    Test test = AnyName;
    QString name;
    QList<Predicate> predicates;
};

// Reads from left to right with a single position, m_pos. take() moves on only when the text
// matches, so of two tokens with the same beginning the longer has to be tried first.
class PathParser
{
public:
    explicit PathParser(const QString& text) : m_s(text) {}

    // The caller passes an empty list, since the step limit counts what is in it. A single leading
    // slash leaves no trace: "/a" and "a" give the same steps. On failure the steps read so far
    // stay in the list, so only the result tells whether they may be used.
    [[nodiscard]] bool parse(QList<Step>* steps, QString* error)
    {
        skipBlanks();
        if (atEnd()) return fail(error, QStringLiteral("the expression is empty"));
        bool descend = false;
        if (take(QStringLiteral("//")))
            descend = true;
        else if (take(u'/')) {
            skipBlanks();
            if (atEnd()) return true; // "/" alone: the document
        }
        for (;;) {
            if (steps->size() >= kMaxSteps)
                return fail(error, QStringLiteral("the expression has too many steps"));
            Step step;
            step.fromAnywhere = descend;
            if (!parseStep(&step, error)) return false;
            steps->append(step);
            skipBlanks();
            if (atEnd()) return true;
            // A slash at the very end is refused by the next parseStep, which finds no name: "a/"
            // fails.
            if (take(QStringLiteral("//")))
                descend = true;
            else if (take(u'/'))
                descend = false;
            else
                return fail(
                    error,
                    QStringLiteral("unexpected \"%1\" at position %2").arg(m_s.at(m_pos)).arg(m_pos + 1));
        }
    }

private:
    [[nodiscard]] bool parseStep(Step* step, QString* error)
    {
        skipBlanks();
        // Tried before the single dot, which would otherwise take the first half of ".." and leave
        // the second to be refused.
        if (take(QStringLiteral(".."))) {
            step->axis = Step::Parent;
            step->test = Step::AnyNode;
        } else if (take(u'.')) {
            step->axis = Step::Self;
            step->test = Step::AnyNode;
        } else {
            if (take(u'@')) step->axis = Step::Attribute;
            if (take(u'*')) {
                step->test = Step::AnyName;
            } else {
                const QString name = takeName();
                if (name.isEmpty())
                    return fail(error, QStringLiteral("a step has no name at position %1").arg(m_pos + 1));
                // Only on the child axis: in "@text()" the name is taken as an attribute's, and
                // the brackets left over make parse() refuse the expression.
                if (step->axis == Step::Child && take(QStringLiteral("()"))) {
                    if (name == QLatin1String("text"))
                        step->test = Step::TextNode;
                    else if (name == QLatin1String("node"))
                        step->test = Step::AnyNode;
                    else if (name == QLatin1String("comment"))
                        step->test = Step::CommentNode;
                    else
                        return fail(error, QStringLiteral("the function %1() is not supported").arg(name));
                } else {
                    step->test = Step::Name;
                    step->name = name;
                }
            }
        }
        skipBlanks();
        while (take(u'[')) {
            Predicate p;
            if (!parsePredicate(&p, error)) return false;
            skipBlanks();
            if (!take(u']')) return fail(error, QStringLiteral("a predicate is not closed by \"]\""));
            step->predicates.append(p);
            skipBlanks();
        }
        return true;
    }

    [[nodiscard]] bool parsePredicate(Predicate* p, QString* error)
    {
        skipBlanks();
        // A leading digit makes this a position and nothing else; whatever follows the number
        // other than "]" fails in parseStep. Position 0 is accepted here and selects nothing in
        // applyPredicate.
        if (!atEnd() && m_s.at(m_pos).isDigit()) {
            qsizetype start = m_pos;
            while (!atEnd() && m_s.at(m_pos).isDigit())
                ++m_pos;
            bool ok = false;
            p->kind = Predicate::Position;
            p->position = m_s.mid(start, m_pos - start).toInt(&ok);
            if (!ok) return fail(error, QStringLiteral("a position is too large"));
            return true;
        }
        // This and "text()" are tried with their brackets before a name is read, so child elements
        // named "last" or "text" can still serve as operands.
        if (take(QStringLiteral("last()"))) {
            p->kind = Predicate::Last;
            return true;
        }
        if (take(u'@')) {
            p->operand.kind = Operand::Attribute;
            p->operand.name = takeName();
        } else if (take(QStringLiteral("text()"))) {
            p->operand.kind = Operand::Text;
        } else if (take(u'.')) {
            p->operand.kind = Operand::Self;
        } else {
            p->operand.kind = Operand::Child;
            p->operand.name = takeName();
        }
        if ((p->operand.kind == Operand::Attribute || p->operand.kind == Operand::Child) &&
            p->operand.name.isEmpty())
            return fail(error, QStringLiteral("a predicate is not supported at position %1").arg(m_pos + 1));
        skipBlanks();
        if (take(QStringLiteral("!=")))
            p->negate = true;
        else if (!take(u'=')) {
            p->kind = Predicate::Exists;
            return true;
        }
        p->kind = Predicate::Equals;
        skipBlanks();
        if (atEnd() || (m_s.at(m_pos) != u'\'' && m_s.at(m_pos) != u'"'))
            return fail(error, QStringLiteral("a comparison needs a quoted text"));
        // The literal runs to the next quote of the same kind and knows no escapes: "it's" can be
        // written in double quotes, but a text holding both kinds of quote cannot be written.
        const QChar quote = m_s.at(m_pos++);
        const qsizetype end = m_s.indexOf(quote, m_pos);
        if (end < 0) return fail(error, QStringLiteral("a quoted text is not closed"));
        p->literal = m_s.mid(m_pos, end - m_pos);
        m_pos = end + 1;
        return true;
    }

    // Returns an empty text, without moving, when no name starts here. A prefix stays part of the
    // name, so "p:a" is later compared as a whole. A double colon ends the name: "child::a" yields
    // "child", and parse() then refuses the ":".
    QString takeName()
    {
        const qsizetype start = m_pos;
        while (!atEnd()) {
            const QChar c = m_s.at(m_pos);
            const bool first = m_pos == start;
            const bool axisMark = c == u':' && m_pos + 1 < m_s.size() && m_s.at(m_pos + 1) == u':';
            if (c.isLetter() || c == u'_' ||
                (!first && !axisMark && (c.isDigit() || c == u'-' || c == u'.' || c == u':')))
                ++m_pos;
            else
                break;
        }
        return m_s.mid(start, m_pos - start);
    }
    [[nodiscard]] bool take(QChar c)
    {
        if (atEnd() || m_s.at(m_pos) != c) return false;
        ++m_pos;
        return true;
    }
    [[nodiscard]] bool take(const QString& text)
    {
        if (!QStringView(m_s).mid(m_pos).startsWith(text)) return false;
        m_pos += text.size();
        return true;
    }
    void skipBlanks()
    {
        while (!atEnd() && m_s.at(m_pos).isSpace())
            ++m_pos;
    }
    [[nodiscard]] bool atEnd() const { return m_pos >= m_s.size(); }
    [[nodiscard]] static bool fail(QString* error, const QString& why)
    {
        if (error) *error = why;
        return false;
    }

    // A reference, not a copy: the expression must outlive the parser.
    const QString& m_s;
    qsizetype m_pos = 0;
};

// The document's nodes numbered in document order, with the number of the last node of
// each sub-tree.
struct Numbering
{
    // A node's number is also its index in all, which lets descendantsOrSelf copy a sub-tree as
    // one run of indexes.
    QHash<const Node*, int> order;
    QHash<const Node*, int> last;
    QList<const Node*> all; // in document order

    explicit Numbering(const Document& doc)
    {
        // An explicit stack instead of recursion, so the nesting depth of the document does not
        // use up the call stack. Nodes are pushed last to first, so the first is taken off first
        // and its children come before its siblings.
        QList<const Node*> pending;
        for (auto it = doc.topNodes().rbegin(); it != doc.topNodes().rend(); ++it)
            pending.append(it->get());
        while (!pending.isEmpty()) {
            const Node* n = pending.takeLast();
            order.insert(n, int(all.size()));
            all.append(n);
            for (auto it = n->children().rbegin(); it != n->children().rend(); ++it)
                pending.append(it->get());
        }
        // Backwards, so each child has its last number before its parent asks for it. For a(b(c),
        // d) the order is a 0, b 1, c 2, d 3, and the last numbers are 2 for b and 3 for a.
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            const Node* n = *it;
            int end = order.value(n);
            for (const NodePtr& c : n->children())
                end = std::max(end, last.value(c.get()));
            last.insert(n, end);
        }
    }
    // Sort key: the document first, an attribute after its element and before its children.
    std::pair<int, int> key(const PathNode& p) const
    {
        // A node itself has attribute -1 and so gets 0 as second part, its attributes 1, 2 and so
        // on. Its children follow because their first part is higher.
        return p.isDocument() ? std::pair(-1, 0) : std::pair(order.value(p.node), p.attribute + 1);
    }
};

// Asked for the child and attribute axes only; "." and ".." take their node without a test.
[[nodiscard]] bool passesTest(const PathNode& p, const Step& step)
{
    if (p.isAttribute()) {
        if (step.test == Step::AnyName || step.test == Step::AnyNode) return true;
        return step.test == Step::Name && p.node->attributes().at(p.attribute).first == step.name;
    }
    if (p.isDocument()) return step.test == Step::AnyNode;
    switch (step.test) {
    case Step::Name:
        return p.node->isElement() && p.node->name() == step.name;
    case Step::AnyName:
        return p.node->isElement();
    case Step::TextNode:
        return p.node->isText();
    case Step::CommentNode:
        return false;
    case Step::AnyNode:
        return true;
    }
    return false;
}

QList<PathNode> childrenOf(const Document& doc, const PathNode& p)
{
    QList<PathNode> out;
    // An attribute's node pointer is the owning element, so without this line it would be given
    // that element's children.
    if (p.isAttribute()) return out;
    const std::vector<NodePtr>& children = p.isDocument() ? doc.topNodes() : p.node->children();
    for (const NodePtr& c : children)
        out.append(PathNode{c.get(), -1});
    return out;
}

// The texts an operand of a predicate stands for on node p.
QStringList operandTexts(const Document& doc, const PathNode& p, const Operand& op)
{
    QStringList out;
    if (op.kind == Operand::Self) {
        out.append(p.text(doc));
        return out;
    }
    // An attribute offers only its own value, through ".". The document has no attributes or text
    // nodes to offer, only its root element by name.
    if (p.isDocument() || p.isAttribute()) {
        if (op.kind == Operand::Child && p.isDocument() && doc.documentElement() &&
            doc.documentElement()->name() == op.name)
            out.append(doc.documentElement()->text());
        return out;
    }
    if (op.kind == Operand::Attribute) {
        for (const auto& a : p.node->attributes())
            if (a.first == op.name) out.append(a.second);
    } else {
        // Each matching child adds its own text, so [name='v'] holds if one of several children of
        // that name equals v. Text nodes are compared singly too, not joined.
        for (const NodePtr& c : p.node->children()) {
            if (op.kind == Operand::Child && c->isElement() && c->name() == op.name) out.append(c->text());
            if (op.kind == Operand::Text && c->isText()) out.append(c->value());
        }
    }
    return out;
}

// Gets the candidates of a single context node and counts positions among these, from 1.
// Predicates in a row see the reduced list: [@a][2] takes the second of the nodes that have an a,
// [2][@a] the second node if it has one.
QList<PathNode> applyPredicate(const Document& doc, const QList<PathNode>& nodes, const Predicate& p)
{
    QList<PathNode> out;
    switch (p.kind) {
    case Predicate::Position:
        if (p.position >= 1 && p.position <= nodes.size()) out.append(nodes.at(p.position - 1));
        break;
    case Predicate::Last:
        if (!nodes.isEmpty()) out.append(nodes.back());
        break;
    case Predicate::Exists:
        // An attribute with an empty value still exists: the list then holds one empty text and is
        // not itself empty.
        for (const PathNode& n : nodes)
            if (!operandTexts(doc, n, p.operand).isEmpty()) out.append(n);
        break;
    case Predicate::Equals:
        for (const PathNode& n : nodes) {
            const QStringList values = operandTexts(doc, n, p.operand);
            // "!=" asks for a value that differs, not for the absence of an equal one. A node
            // without the attribute fails both [@a='v'] and [@a!='v'], while two children with "v"
            // and "w" satisfy both comparisons.
            const bool match = std::any_of(values.begin(), values.end(), [&](const QString& v) {
                return p.negate ? v != p.literal : v == p.literal;
            });
            if (match) out.append(n);
        }
        break;
    }
    return out;
}

// Several context nodes can reach the same node, as two siblings do with "..". Equal nodes have
// equal keys, so sorting puts them side by side, which std::unique needs.
void sortUnique(const Numbering& numbers, QList<PathNode>* nodes)
{
    std::sort(nodes->begin(), nodes->end(),
              [&](const PathNode& a, const PathNode& b) { return numbers.key(a) < numbers.key(b); });
    nodes->erase(std::unique(nodes->begin(), nodes->end(),
                             [](const PathNode& a, const PathNode& b) {
                                 return a.node == b.node && a.attribute == b.attribute;
                             }),
                 nodes->end());
}

// Every node of the sub-trees of the context nodes (in document order), each once.
QList<PathNode> descendantsOrSelf(const Numbering& numbers, const QList<PathNode>& context)
{
    QList<PathNode> out;
    // The highest number already output. As the context is sorted, a node numbered at or below it
    // lies in an earlier sub-tree: after a with numbers 0 to 3, its descendant with number 1 is
    // passed over.
    int coveredUpTo = -1;
    for (const PathNode& c : context) {
        if (c.isAttribute()) {
            out.append(c);
            continue;
        }
        if (c.isDocument()) {
            out.append(c);
            for (const Node* n : numbers.all)
                out.append(PathNode{n, -1});
            // Above the highest number in use, so nodes that follow the document in the context
            // add nothing.
            coveredUpTo = int(numbers.all.size());
            continue;
        }
        const int first = numbers.order.value(c.node);
        if (first <= coveredUpTo) continue; // inside a sub-tree already taken
        const int last = numbers.last.value(c.node);
        for (int i = first; i <= last; ++i)
            out.append(PathNode{numbers.all.at(i), -1});
        coveredUpTo = last;
    }
    return out;
}
} // namespace

QString PathNode::text(const Document& document) const
{
    // Asked first, because an attribute's node pointer is set as well and would give the text of
    // the whole element.
    if (isAttribute()) return node->attributes().at(attribute).second;
    if (node) return node->text();
    const NodePtr root = document.documentElement();
    return root ? root->text() : QString();
}

QString PathNode::firstChildText(const Document& document) const
{
    if (isAttribute()) return node->attributes().at(attribute).second;
    // For the document this takes the first top node, not the root element that text() uses.
    const std::vector<NodePtr>& children = node ? node->children() : document.topNodes();
    return children.empty() ? QString() : children.front()->text();
}

// The nodes returned point into the document and must not be used after it is gone. The list is
// cleared first, so a refused expression leaves it empty. The error pointer may be null, the list
// may not.
bool SelectNodes(const Document& document, const QString& xpath, QList<PathNode>* nodes, QString* error)
{
    nodes->clear();
    if (xpath.size() > kMaxXPathLength) {
        if (error)
            *error = QStringLiteral("the expression is longer than %1 characters").arg(kMaxXPathLength);
        return false;
    }
    QList<Step> steps;
    PathParser parser(xpath);
    QString why;
    if (!parser.parse(&steps, &why)) {
        // Both texts go in through one arg() call, so a "%2" within the expression is not mistaken
        // for the place of the reason.
        if (error) *error = QStringLiteral("the XPath expression \"%1\" cannot be read: %2").arg(xpath, why);
        return false;
    }
    const Numbering numbers(document);
    QList<PathNode> context{PathNode{}};
    for (const Step& step : steps) {
        const QList<PathNode> from = step.fromAnywhere ? descendantsOrSelf(numbers, context) : context;
        QList<PathNode> next;
        // Each context node gets its own candidate list, so "//b[1]" yields the first b under each
        // parent rather than the first in the document.
        for (const PathNode& c : from) {
            QList<PathNode> candidates;
            switch (step.axis) {
            case Step::Child:
                for (const PathNode& n : childrenOf(document, c))
                    if (passesTest(n, step)) candidates.append(n);
                break;
            case Step::Attribute:
                if (c.node && !c.isAttribute())
                    for (int i = 0; i < c.node->attributes().size(); ++i)
                        if (passesTest(PathNode{c.node, i}, step)) candidates.append(PathNode{c.node, i});
                break;
            case Step::Self:
                candidates.append(c);
                break;
            case Step::Parent:
                if (c.isAttribute())
                    candidates.append(PathNode{c.node, -1});
                else if (c.node)
                    candidates.append(PathNode{c.node->parent(), -1}); // a top node's parent: the document
                break;
            }
            for (const Predicate& p : step.predicates)
                candidates = applyPredicate(document, candidates, p);
            next += candidates;
        }
        // Has to happen before the next step, because descendantsOrSelf needs its context in
        // document order.
        sortUnique(numbers, &next);
        context = next;
        if (context.isEmpty()) break;
    }
    *nodes = context;
    return true;
}

// A default PathNode also stands for the document, so only *found tells a selected document from
// nothing selected. Both outputs are reset before the evaluation and keep those values when it
// fails.
bool SelectSingleNode(const Document& document, const QString& xpath, PathNode* node, bool* found,
                      QString* error)
{
    QList<PathNode> nodes;
    *found = false;
    *node = PathNode{};
    if (!SelectNodes(document, xpath, &nodes, error)) return false;
    if (!nodes.isEmpty()) {
        *node = nodes.front();
        *found = true;
    }
    return true;
}

} // namespace Xml
