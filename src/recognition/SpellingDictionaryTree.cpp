#include "recognition/SpellingDictionaryTree.h"

#include "recognition/SpellingDict_Class.h"

#include <algorithm>
#include <unordered_map>

namespace SpellingDictionaryTree {

namespace {
// Expands a node file (node k at index k, the root last) into a tree: every node reached
// from several parents is copied once per parent, each chain's nodes numbered after what
// lies below them, the root last.
class Expander
{
public:
    Expander(const std::vector<Node>& in, std::vector<Node>& out)
        : m_in(in), m_out(out), m_active(in.size(), false), m_reached(in.size(), false)
    {
    }

    [[nodiscard]] bool expand(QString* error)
    {
        const auto root = uint32_t(m_in.size() - 1);
        m_active[root] = true;
        uint32_t chain = 0;
        if (!expandChain(m_in[root].FirstChild, 0, &chain)) {
            *error = m_error;
            return false;
        }
        m_out.push_back(Node{m_in[root].Letter, m_in[root].EndOfWord, chain, 0});
        // A saved file holds only nodes its root reaches: one cut short has lost its root
        // (its last node is then an inner one), and junk links nodes at random.
        const auto unreached = std::count(m_reached.begin() + 1, m_reached.end() - 1, false);
        if (unreached > 0) {
            *error = QStringLiteral("%1 of its %2 nodes belong to no word (the file is cut short or "
                                    "overwritten)")
                         .arg(unreached)
                         .arg(m_in.size() - 1);
            return false;
        }
        return true;
    }

private:
    [[nodiscard]] bool expandChain(uint32_t first, int depth, uint32_t* outFirst)
    {
        *outFirst = 0;
        if (first == 0) return true;
        if (depth >= SpellingDict_Class::kMaxWordLength)
            return failWith(QStringLiteral("it holds words longer than %1 letters, or its links form a loop")
                                .arg(SpellingDict_Class::kMaxWordLength));
        std::vector<uint32_t> visited;
        std::vector<uint32_t> written;
        bool ok = true;
        for (uint32_t n = first; n != 0 && ok; n = m_in[n].NextSibling) {
            if (n >= m_in.size()) {
                ok = failWith(QStringLiteral("a link names node %1, past its last node %2")
                                  .arg(n)
                                  .arg(m_in.size() - 1));
                break;
            }
            if (m_active[n]) {
                ok = failWith(QStringLiteral("its links form a loop through node %1").arg(n));
                break;
            }
            m_active[n] = true;
            m_reached[n] = true;
            visited.push_back(n);
            uint32_t child = 0;
            ok = expandChain(m_in[n].FirstChild, depth + 1, &child);
            if (!ok) break;
            if (m_out.size() > SpellingDict_Class::kMaxExpandedNodes) {
                ok = failWith(QStringLiteral("it expands to more than %1 nodes")
                                  .arg(SpellingDict_Class::kMaxExpandedNodes));
                break;
            }
            m_out.push_back(Node{m_in[n].Letter, m_in[n].EndOfWord, child, 0});
            written.push_back(uint32_t(m_out.size() - 1));
        }
        for (const uint32_t v : visited)
            m_active[v] = false;
        if (!ok) return false;
        for (size_t i = 0; i + 1 < written.size(); ++i)
            m_out[written[i]].NextSibling = written[i + 1];
        *outFirst = written.empty() ? 0 : written.front();
        return true;
    }
    [[nodiscard]] bool failWith(const QString& reason)
    {
        if (m_error.isEmpty()) m_error = reason;
        return false;
    }

    const std::vector<Node>& m_in;
    std::vector<Node>& m_out;
    std::vector<bool> m_active;  // on the path being expanded: reaching one again is a loop
    std::vector<bool> m_reached; // reached from the root
    QString m_error;
};

// One compression pass: the nodes reached from the root rebuilt into a new array, a node
// equal to one written already in this pass (letter, end mark and both links as they stand
// in the input) taking that node's place, and the rest of its chain with it.
class Compressor
{
public:
    Compressor(const std::vector<Node>& in, std::vector<Node>& out)
        : m_in(in), m_out(out), m_map(in.size(), 0)
    {
        m_out.assign(1, Node{});
    }

    void run(uint32_t root)
    {
        const uint32_t chain = m_in[root].FirstChild != 0 ? compressChain(m_in[root].FirstChild) : 0;
        m_out.push_back(Node{m_in[root].Letter, m_in[root].EndOfWord, chain, 0});
    }

private:
    struct Key
    {
        char16_t letter;
        bool end;
        uint32_t child;
        uint32_t sibling;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash
    {
        size_t operator()(const Key& k) const
        {
            return std::hash<uint64_t>()((uint64_t(k.child) << 32 | k.sibling) ^ (uint64_t(k.letter) << 17) ^
                                         uint64_t(k.end));
        }
    };

    uint32_t compressChain(uint32_t first)
    {
        uint32_t firstOut = 0;
        uint32_t previous = 0;
        const auto link = [&](uint32_t to) {
            if (previous == 0)
                firstOut = to;
            else
                m_out[previous].NextSibling = to;
        };
        for (uint32_t n = first; n != 0;) {
            const Node& node = m_in[n];
            const Key key{node.Letter.unicode(), node.EndOfWord, node.FirstChild, node.NextSibling};
            const auto equal = m_written.find(key);
            if (equal != m_written.end()) {
                m_map[n] = equal->second;
                link(equal->second);
                break;
            }
            uint32_t child = 0;
            if (node.FirstChild != 0)
                child = m_map[node.FirstChild] != 0 ? m_map[node.FirstChild] : compressChain(node.FirstChild);
            m_out.push_back(Node{node.Letter, node.EndOfWord, child, 0});
            const auto written = uint32_t(m_out.size() - 1);
            m_written.emplace(key, written);
            m_map[n] = written;
            link(written);
            previous = written;
            const uint32_t next = node.NextSibling;
            if (next != 0 && m_map[next] != 0) {
                m_out[written].NextSibling = m_map[next];
                break;
            }
            n = next;
        }
        return firstOut;
    }

    const std::vector<Node>& m_in;
    std::vector<Node>& m_out;
    std::vector<uint32_t> m_map; // input node -> written node, 0 = not yet
    std::unordered_map<Key, uint32_t, KeyHash> m_written;
};
} // namespace

bool Expand(const std::vector<Node>& file, std::vector<Node>* tree, QString* error)
{
    tree->assign(1, Node{});
    Expander expander(file, *tree);
    return expander.expand(error);
}

std::vector<Node> CompressPass(const std::vector<Node>& in, uint32_t root)
{
    std::vector<Node> out;
    Compressor(in, out).run(root);
    return out;
}

} // namespace SpellingDictionaryTree
