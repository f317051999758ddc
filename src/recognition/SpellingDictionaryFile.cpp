#include "recognition/SpellingDictionaryFile.h"

#include "platform/text/TextCodec.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <unordered_map>

namespace SpellingDictionaryFile {

namespace {
// The letter tree as the words build it: each node's children are a chain, first child
// to last, in ascending order of character code (the words come sorted, so a new letter
// always goes at the end of its chain).
struct TreeNode
{
    QChar letter;
    bool endOfWord = false;
    uint32_t firstChild = 0; // index in the tree; 0 = none (index 0 is the root)
    uint32_t lastChild = 0;
    uint32_t nextSibling = 0;
};

// Writes the chains of the tree bottom up, each distinct chain end once: a node equal to
// one written already (same letter, end mark, child chain and rest of its chain) is that node.
class SharedWriter
{
public:
    SharedWriter(const std::vector<TreeNode>& tree, std::vector<Node>& out) : m_tree(tree), m_out(out) {}

    // The number of the written first node of the chain that starts at tree index first
    // (0 for none); false when the links cannot number the nodes.
    bool writeChain(uint32_t first, uint32_t* number)
    {
        *number = 0;
        std::vector<uint32_t> chain;
        for (uint32_t i = first; i != 0; i = m_tree[i].nextSibling)
            chain.push_back(i);
        uint32_t next = 0;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const TreeNode& t = m_tree[*it];
            uint32_t child = 0;
            if (!writeChain(t.firstChild, &child)) return false;
            const uint64_t key = (uint64_t(t.letter.unicode()) << 47) | (uint64_t(t.endOfWord) << 46) |
                                 (uint64_t(child) << 23) | uint64_t(next);
            const auto found = m_written.find(key);
            if (found != m_written.end()) {
                next = found->second;
                continue;
            }
            if (m_out.size() >= kMaxNodes - 1) return false; // one number stays for the root
            m_out.push_back(Node{t.letter, t.endOfWord, child, next});
            next = uint32_t(m_out.size());
            m_written.emplace(key, next);
        }
        *number = next;
        return true;
    }

private:
    const std::vector<TreeNode>& m_tree;
    std::vector<Node>& m_out;
    std::unordered_map<uint64_t, uint32_t> m_written;
};
} // namespace

QByteArray NodeRecord(const Node& node)
{
    const int letter = TextCodec::windows1252Byte(node.Letter);
    const uint32_t child = node.FirstChild & kMaxNodes;
    const uint32_t sibling = node.NextSibling & kMaxNodes;
    QByteArray record(kRecordSize, '\0');
    record[0] = char(letter < 0 ? '?' : letter);
    record[1] = char((node.EndOfWord ? 1 : 0) | ((child >> 16) << 1) | ((sibling >> 16) << 4));
    record[2] = char(child & 0xFF);
    record[3] = char((child >> 8) & 0xFF);
    record[4] = char(sibling & 0xFF);
    record[5] = char((sibling >> 8) & 0xFF);
    return record;
}

bool NodesOfWords(const QStringList& words, std::vector<Node>* nodes, QStringList* leftOut, QString* error)
{
    nodes->clear();
    QStringList kept;
    kept.reserve(words.size());
    for (const QString& word : words) {
        if (word.isEmpty()) continue;
        const bool fits = std::all_of(word.cbegin(), word.cend(),
                                      [](QChar c) { return TextCodec::windows1252Byte(c) >= 0; });
        if (fits)
            kept.append(word);
        else if (leftOut)
            leftOut->append(word);
    }
    // Binary order of the character codes: the order of every chain.
    std::sort(kept.begin(), kept.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseSensitive) < 0; });
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());

    std::vector<TreeNode> tree(1); // the root
    for (const QString& word : std::as_const(kept)) {
        uint32_t at = 0;
        for (const QChar c : word) {
            const uint32_t last = tree[at].lastChild;
            if (last != 0 && tree[last].letter == c) {
                at = last;
                continue;
            }
            const auto added = uint32_t(tree.size());
            tree.push_back(TreeNode{c});
            if (last == 0)
                tree[at].firstChild = added;
            else
                tree[last].nextSibling = added;
            tree[at].lastChild = added;
            at = added;
        }
        tree[at].endOfWord = true;
    }

    SharedWriter writer(tree, *nodes);
    uint32_t rootChain = 0;
    if (!writer.writeChain(tree[0].firstChild, &rootChain)) {
        nodes->clear();
        if (error)
            *error = QStringLiteral("The %1 words need more than the %2 nodes a dictionary file can hold.")
                         .arg(kept.size())
                         .arg(kMaxNodes);
        return false;
    }
    nodes->push_back(Node{QLatin1Char('?'), false, rootChain, 0});
    return true;
}

QByteArray FileBytes(const std::vector<Node>& nodes)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(nodes.size()) * kRecordSize);
    for (const Node& node : nodes)
        bytes.append(NodeRecord(node));
    return bytes;
}

bool WriteFromWordList(const QString& wordListPath, const QString& dictionaryPath, QStringList* leftOut,
                       QString* error)
{
    QFile list(wordListPath);
    if (!list.open(QIODevice::ReadOnly)) {
        if (error)
            *error =
                QStringLiteral("The word list %1 cannot be read: %2").arg(wordListPath, list.errorString());
        return false;
    }
    const QString text = TextCodec::decode(list.readAll());
    QStringList words = text.split(QLatin1Char('\n'));
    for (QString& word : words)
        if (word.endsWith(QLatin1Char('\r'))) word.chop(1);

    std::vector<Node> nodes;
    QString reason;
    if (!NodesOfWords(words, &nodes, leftOut, &reason)) {
        if (error) *error = wordListPath + QStringLiteral(": ") + reason;
        return false;
    }
    QSaveFile file(dictionaryPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(FileBytes(nodes)) < 0 || !file.commit()) {
        if (error)
            *error = QStringLiteral("The dictionary %1 cannot be written: %2")
                         .arg(dictionaryPath, file.errorString());
        return false;
    }
    return true;
}

} // namespace SpellingDictionaryFile
