/*
 * Keeps a spelling dictionary as a tree of letters in one array of nodes and answers lookups, word
 * lists and suggestions from it. Node 0 stands for "none" and the root is the last node; a node
 * links to its first child and next sibling, and siblings stand in letter order. Load expands the
 * file's records into a plain tree that AddWord can change, and Save compresses a copy for the
 * file. A root of 0 means nothing is loaded, so Load or StartNew must come before AddWord. The
 * word list is built on demand and dropped on change.
 */
#include "recognition/SpellingDict_Class.h"

#include "foundation/Common_Functions_Text.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/Trap.h"
#include "platform/system/FileOps.h"
#include "platform/text/TextCodec.h"
#include "recognition/SpellingDictionaryTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {
const QString kSpellingDictClassModule = QStringLiteral("SpellingDict_Class");

// A two-character spelling for an accented letter in plain text, such as e` for è. The table holds
// lower-case letters and the replacing respects case, so capitals pass through unchanged.
struct Accent
{
    const char16_t* escape;
    char16_t letter;
};
// In the order both conversions apply them.
constexpr Accent kAccents[] = {
    {u"e\\", u'é'}, {u"e`", u'è'},  {u"e^", u'ê'}, {u"e\"", u'ë'}, {u"a`", u'à'},
    {u"a^", u'â'},  {u"a\"", u'ä'}, {u"u`", u'ù'}, {u"u^", u'û'},  {u"u\"", u'ü'},
    {u"o^", u'ô'},  {u"o\"", u'ö'}, {u"i^", u'î'}, {u"i\"", u'ï'}, {u"c,", u'ç'},
};

// The exact comparison comes first, so case folding is paid for only when the letters differ and
// case is to be ignored.
[[nodiscard]] bool sameLetter(QChar a, QChar b, Qt::CaseSensitivity cs)
{
    return a == b || (cs == Qt::CaseInsensitive && a.toCaseFolded() == b.toCaseFolded());
}

} // namespace

SpellingDict_Class::SpellingDict_Class(QObject* parent) : QObject(parent)
{
    Clear();
}

// A path without a file is stored but loads nothing and reports no error, and a tree already held
// stays. The name is taken from the file only when none is set, so the name
// LoadFromStandardDictionary gives survives.
void SpellingDict_Class::setFilePath(const QString& path)
{
    m_filePath = path;
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        if (m_name.isEmpty()) m_name = QFileInfo(path).completeBaseName();
        DropResult(Load(), "a failed load is kept in LoadFailed(), which callers ask");
    }
}

// Letter case does not matter. "NONE" gives an empty name, meaning no dictionary; a name not
// listed gets the English file and not an error.
QString SpellingDict_Class::StandardFileName(const QString& standardName)
{
    const QString name = standardName.toUpper();
    if (name == QStringLiteral("NONE")) return QString();
    if (name == QStringLiteral("ENGLISH UK") || name == QStringLiteral("ENGLISH AUS"))
        return QStringLiteral("EngUK.wdc");
    if (name == QStringLiteral("FRENCH")) return QStringLiteral("French.wdc");
    if (name == QStringLiteral("DUTCH")) return QStringLiteral("Dutch.wdc");
    if (name == QStringLiteral("CUSTOM")) return QStringLiteral("Custom.wdc");
    return QStringLiteral("English.wdc");
}

void SpellingDict_Class::LoadFromStandardDictionary(const QString& standardName, const QString& folder)
{
    m_name = standardName;
    const QString file = StandardFileName(standardName);
    if (file.isEmpty()) return;
    // Other parts of the program spell the same files with other letter case.
    const QDir dir(folder);
    QString path = dir.filePath(file);
    // On a file system that respects letter case the exact name may be missing though the file is
    // there, so the folder is searched without regard to case. If nothing fits, path keeps the
    // expected name.
    if (!QFileInfo(path).isFile()) {
        const QStringList all = dir.entryList(QDir::Files);
        for (const QString& name : all) {
            if (name.compare(file, Qt::CaseInsensitive) == 0) {
                path = dir.filePath(name);
                break;
            }
        }
    }
    setFilePath(path);
    // A custom dictionary may not exist yet and then starts empty. A file that exists but failed
    // to load is not replaced by a new tree, as that would clear the failure mark and let Save
    // write over it.
    if (m_root == 0 && standardName.toUpper() == QStringLiteral("CUSTOM") && !QFileInfo(path).exists())
        StartNew();
}

void SpellingDict_Class::fail(const QString& procedure, const QString& reason)
{
    m_lastError = reason;
    Debug_Code::LogError(kSpellingDictClassModule, procedure, reason);
}

// Drops the old tree first and installs the new one only when parsing and expanding both succeed.
// After a failure the root is 0, so lookups in the tree find nothing, rather than words of a
// half-read file.
bool SpellingDict_Class::Load()
{
    Q_EMIT Loading(m_name);
    m_lastError.clear();
    m_nodes.assign(0, Node{});
    m_root = 0;
    m_wordList.clear();
    m_added.clear();
    QFile file(m_filePath);
    bool ok = false;
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("Load"),
             QStringLiteral("The dictionary %1 cannot be read: %2").arg(m_filePath, file.errorString()));
    } else {
        const QByteArray bytes = file.readAll();
        // Both arrays begin with one unused node, because link 0 means "no node" and real nodes
        // count from 1.
        std::vector<Node> records(1);
        QString reason;
        ok = SpellingDictionaryFile::ParseRecords(bytes, &records, &reason);
        std::vector<Node> tree(1);
        if (ok) {
            ok = SpellingDictionaryTree::Expand(records, &tree, &reason);
        }
        if (ok) {
            m_nodes = std::move(tree);
            // Expand has to leave the root as the last node; NewNode and the compression passes
            // rely on the same place.
            m_root = uint32_t(m_nodes.size() - 1);
        } else {
            fail(QStringLiteral("Load"),
                 QStringLiteral("The dictionary %1 is damaged: %2").arg(m_filePath, reason));
        }
    }
    // Cleared after a failure too, so a later Save without a target finds nothing to write and
    // leaves the file alone.
    m_hasChanged = false;
    m_loadFailed = !ok;
    // Sent after a failure as well, so a listener must ask LoadFailed() before it takes the
    // dictionary as usable.
    Q_EMIT Loaded(m_name);
    if (!ok && !m_quiet)
        MsgBox(QStringLiteral("The ") + m_name +
                   QStringLiteral(" spelling dictionary could not be loaded: ") + m_lastError +
                   QStringLiteral(".\r\nIt is not used, and the file is left as it is."),
               MsgBoxStyle::Exclamation, QStringLiteral("Spelling Dictionary Not Loaded"));
    return ok;
}

// Works on a copy, so the tree in memory stays expanded and can still take words after a save.
// Passes are repeated until one no longer changes the number of nodes.
std::vector<SpellingDict_Class::Node> SpellingDict_Class::CompressedNodes()
{
    std::vector<Node> current = m_nodes;
    uint32_t root = m_root;
    int pass = 0;
    for (;;) {
        // The pass number is held at 19, so a progress display sees 0 to 19 however many passes
        // are needed.
        Q_EMIT Compressing(m_name, std::min(pass, 19));
        std::vector<Node> next = SpellingDictionaryTree::CompressPass(current, root);
        const bool stable = next.size() == current.size();
        current = std::move(next);
        // A pass can change the number of nodes, so the root has to be found again at the end of
        // the new array before the next pass.
        root = uint32_t(current.size() - 1);
        ++pass;
        if (stable) break;
    }
    return current;
}

bool SpellingDict_Class::writeFile(const QString& path, const QByteArray& bytes)
{
    // A full disk fails the write (never an empty file committed in its place).
    QString error;
    if (FileOps::writeWhole(path, bytes, &error)) return true;
    fail(QStringLiteral("Save"), QStringLiteral("The dictionary %1 cannot be written: %2").arg(path, error));
    return false;
}

bool SpellingDict_Class::Save(const QString& targetPath)
{
    m_lastError.clear();
    // An unchanged dictionary needs no compression: without a target there is nothing to do, and
    // with one the file's bytes are copied as they are. If that copy fails, the dictionary is
    // marked as changed and written from the tree instead.
    if (!m_hasChanged) {
        if (targetPath.isEmpty()) return true;
        QFile source(m_filePath);
        if (!m_filePath.isEmpty() && source.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = source.readAll();
            if (source.error() == QFileDevice::NoError && writeFile(targetPath, bytes)) return true;
        }
        m_hasChanged = true;
    }
    const QString path = targetPath.isEmpty() ? m_filePath : targetPath;
    // Keeps a file that could not be read from being overwritten. QFileInfo compares the places
    // meant and not the strings, so another spelling of the same path is caught too. Saving to a
    // different path is still allowed.
    if (m_loadFailed && QFileInfo(path) == QFileInfo(m_filePath)) {
        fail(QStringLiteral("Save"),
             QStringLiteral("The dictionary %1 is not saved over %2, which did not load").arg(m_name, path));
        return false;
    }
    if (m_root == 0) {
        fail(QStringLiteral("Save"), QStringLiteral("The dictionary %1 holds no nodes to save").arg(m_name));
        return false;
    }
    Q_EMIT Saving(m_name);
    std::vector<Node> compressed = CompressedNodes();
    Q_EMIT Compressed(m_name);
    // The unused node 0 is not stored in the file, so it is left out of the count.
    const auto count = uint32_t(compressed.size() - 1);
    // Checked after compression, since only the compressed size matters to the file, and before
    // writing, so the old file is untouched.
    if (count > SpellingDictionaryFile::kMaxNodes) {
        fail(QStringLiteral("Save"),
             QStringLiteral(
                 "The dictionary %1 needs %2 nodes, more than the %3 nodes a dictionary file can hold")
                 .arg(m_name)
                 .arg(count)
                 .arg(SpellingDictionaryFile::kMaxNodes));
        if (!m_quiet)
            MsgBox(QStringLiteral("The ") + m_name +
                       QStringLiteral(" spelling dictionary holds too many words to be saved (") +
                       QString::number(count) + QStringLiteral(" nodes, at most ") +
                       QString::number(SpellingDictionaryFile::kMaxNodes) +
                       QStringLiteral(").\r\nThe file ") + QDir::toNativeSeparators(path) +
                       QStringLiteral(" is left as it was."),
                   MsgBoxStyle::Exclamation, QStringLiteral("Spelling Dictionary Not Saved"));
        return false;
    }
    // The links inside the nodes are not renumbered: node 5 now stands at index 4, but is still
    // called 5 by the nodes that point to it.
    compressed.erase(compressed.begin());
    if (!writeFile(path, SpellingDictionaryFile::FileBytes(compressed))) return false;
    Q_EMIT Saved(m_name);
    return true;
}

// Writes UTF-8 with CRLF between the words and none after the last. Accents are turned into their
// escapes on the joined text, in one go.
bool SpellingDict_Class::SaveToTextFile(const QString& textPath, bool convertAccents)
{
    QString text = WordList().join(QStringLiteral("\r\n"));
    if (convertAccents) text = ConvertFromAccents(text);
    QString error;
    if (FileOps::writeWhole(textPath, text.toUtf8(), &error)) return true;
    fail(QStringLiteral("SaveToTextFile"),
         QStringLiteral("The word list %1 cannot be written: %2").arg(textPath, error));
    return false;
}

// Adds to the tree already held and does not empty it first. With nothing loaded each line is
// refused, so StartNew or Load has to come before.
bool SpellingDict_Class::LoadFromTextFile(const QString& textPath, bool convertAccents)
{
    QFile file(textPath);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("LoadFromTextFile"),
             QStringLiteral("The word list %1 cannot be read: %2").arg(textPath, file.errorString()));
        return false;
    }
    QString text = TextCodec::decode(file.readAll());
    if (convertAccents) text = ConvertToAccents(text);
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool all = true;
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        // AddWord stands left of the && so that it runs for each line. The other way round, the
        // first refused word would keep all later ones from being added.
        if (!line.isEmpty()) all = AddWord(line) && all;
    }
    return all;
}

// Built at the first request and kept until the words change. The result is a reference to the
// kept list, so a caller that goes on to add words should copy it first.
const QStringList& SpellingDict_Class::WordList()
{
    if (!m_wordList.isEmpty() || m_root == 0 || m_nodes[m_root].FirstChild == 0) return m_wordList;
    QStringList words;
    words.reserve(100000);
    // Depth first: a node's word before the words below it, chains in order.
    std::vector<std::pair<uint32_t, int>> stack; // node, length of its prefix
    QString prefix;
    stack.emplace_back(m_nodes[m_root].FirstChild, 0);
    while (!stack.empty()) {
        auto [n, depth] = stack.back();
        stack.pop_back();
        const Node& node = m_nodes[n];
        // Cuts the prefix back to the letters above this node. For "an", "and" and "at", the walk
        // returns from "and" to t at depth 1, cuts to "a" and appends, giving "at".
        prefix.truncate(depth);
        prefix.append(node.Letter);
        if (node.EndOfWord) words.append(prefix);
        // The sibling goes on the stack before the child, so the child comes off first. This puts
        // "and" right behind "an" and before "at", and the list comes out in tree order.
        if (node.NextSibling != 0) stack.emplace_back(node.NextSibling, depth);
        if (node.FirstChild != 0) stack.emplace_back(node.FirstChild, depth + 1);
    }
    m_wordList = std::move(words);
    return m_wordList;
}

// Position counts from 1, and a compareMode of 1 ignores case. The result is the number of the
// node where the word ends, or -1. A beginning of a stored word is not enough: with only "and"
// stored, "an" is not found.
int64_t SpellingDict_Class::SearchNode(const QString& word, int position, uint32_t firstNode,
                                       int compareMode) const
{
    if (position < 1 || position > word.size()) return -1;
    const Qt::CaseSensitivity cs = compareMode == 1 ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const QChar letter = word.at(position - 1);
    for (uint32_t n = firstNode; n != 0 && n < m_nodes.size(); n = m_nodes[n].NextSibling) {
        const Node& node = m_nodes[n];
        if (!sameLetter(node.Letter, letter, cs)) continue;
        if (position < word.size()) {
            // A miss below this node does not end the search. When case is ignored, both P and p
            // may stand in the chain, and the word may hang below the second.
            const int64_t found = SearchNode(word, position + 1, node.FirstChild, compareMode);
            if (found >= 0) return found;
        } else if (node.EndOfWord) {
            return n;
        }
    }
    return -1;
}

// Numbers and ignored words are accepted before the tree is consulted, so they pass even when no
// dictionary is loaded.
bool SpellingDict_Class::Contains(const QString& word, bool ignoreCase, bool includeIgnoreWords,
                                  bool ignoreNumbers) const
{
    if (ignoreNumbers && Common_Functions::IsPlainNumber(word)) return true;
    if (includeIgnoreWords && Ignore(word, ignoreCase)) return true;
    if (m_root == 0 || word.isEmpty()) return false;
    return SearchNode(word, 1, m_nodes[m_root].FirstChild, ignoreCase ? 1 : 0) >= 0;
}

// Makes the smallest valid tree: the unused node 0 and a root without children. The root's letter
// is part of no word, as the walks begin at its first child. Clearing the failure mark makes the
// path free to save to.
void SpellingDict_Class::StartNew()
{
    m_added.clear();
    m_loadFailed = false;
    m_nodes.assign(1, Node{});
    m_nodes.push_back(Node{QLatin1Char('?'), false, 0, 0});
    m_root = 1;
    m_wordList.clear();
}

// Keeps the root last. With the root at 4, its copy goes to 5, the new node takes 4 and the root
// becomes 5. No node links to the root, so no link needs mending, but a caller holding the root's
// old number must correct it. The array may move in memory, so references to nodes do not survive
// the call.
uint32_t SpellingDict_Class::NewNode(QChar letter)
{
    // The new node takes the root's number and the root moves up one.
    const uint32_t added = m_root;
    const Node root = m_nodes[m_root];
    m_nodes.push_back(root);
    m_nodes[added] = Node{letter, false, 0, 0};
    ++m_root;
    return added;
}

// Every check comes before the first change, so a refused word leaves the tree as it was. The word
// is then followed from the root letter by letter, and nodes are added where the path is missing.
bool SpellingDict_Class::AddWord(const QString& word, bool convertAccents)
{
    const QString text = convertAccents ? ConvertToAccents(word) : word;
    if (text.size() > kMaxWordLength) {
        fail(QStringLiteral("AddWord"),
             QStringLiteral("A word of %1 letters is too long for a dictionary").arg(text.size()));
        return false;
    }
    for (const QChar c : text) {
        // The file stores a letter as one Windows-1252 byte, so a letter without such a byte is
        // refused now and not lost at saving.
        if (TextCodec::windows1252Byte(c) < 0) {
            fail(QStringLiteral("AddWord"),
                 QStringLiteral("The word \"%1\" has a letter a dictionary file cannot hold").arg(text));
            return false;
        }
    }
    if (m_root == 0) {
        fail(QStringLiteral("AddWord"), QStringLiteral("The dictionary %1 has no words loaded").arg(m_name));
        return false;
    }
    // Counts as if each letter needed a new node. A word that shares its beginning with others
    // needs fewer, so the limit can strike slightly early but is not overrun.
    if (m_nodes.size() + size_t(text.size()) > kMaxExpandedNodes) {
        fail(QStringLiteral("AddWord"), QStringLiteral("The dictionary %1 is full").arg(m_name));
        return false;
    }
    m_hasChanged = true;
    uint32_t at = m_root;
    for (const QChar c : text) {
        const uint32_t first = m_nodes[at].FirstChild;
        // With no child yet, or with all children behind c in order, the new node becomes the head
        // of the chain.
        if (first == 0 || m_nodes[first].Letter > c) {
            const uint32_t added = NewNode(c);
            // When at was the root, its old number now belongs to the new node. Without this step
            // the new node would be made its own child and the root would not reach it.
            if (at == m_root - 1) at = m_root; // the root moved
            m_nodes[added].NextSibling = first;
            m_nodes[at].FirstChild = added;
            at = added;
            continue;
        }
        uint32_t n = first;
        // Stops at the last node not greater than c. For the chain a, c, e and the letter d it
        // stops at c, and the new node goes between c and e, which keeps the order that the early
        // test on the first child depends on.
        while (m_nodes[n].NextSibling != 0 && !(m_nodes[m_nodes[n].NextSibling].Letter > c))
            n = m_nodes[n].NextSibling;
        if (m_nodes[n].Letter != c) {
            const uint32_t added = NewNode(c);
            m_nodes[added].NextSibling = m_nodes[n].NextSibling;
            m_nodes[n].NextSibling = added;
            n = added;
        }
        at = n;
    }
    m_nodes[at].EndOfWord = true;
    m_wordList.clear();
    // Records the word as stored, after accent conversion, and also when the tree held it already.
    m_added.append(text);
    return true;
}

QString SpellingDict_Class::ConvertFromAccents(const QString& text)
{
    QString out = text;
    for (const Accent& a : kAccents)
        out.replace(QChar(a.letter), QString::fromUtf16(a.escape));
    return out;
}

QString SpellingDict_Class::ConvertToAccents(const QString& text)
{
    QString out = text;
    for (const Accent& a : kAccents)
        out.replace(QString::fromUtf16(a.escape), QChar(a.letter));
    return out;
}

// The name, the path and the change pairs stay; only the words and the ignore list go.
void SpellingDict_Class::Clear()
{
    m_nodes.clear();
    m_root = 0;
    m_wordList.clear();
    m_ignore.clear();
}

// Walks the word and the tree side by side and collects words within tolerance errors. A matching
// letter is free; a changed, inserted or dropped one costs 1. For "cot" with tolerance 1, c
// matches, a in place of o uses up the 1, and t matches, so "cat" is offered. The list can hold
// repeats, which the caller removes.
void SpellingDict_Class::SuggestWords(const QString& word, int position, const QString& prefix,
                                      uint32_t chain, int tolerance, Qt::CaseSensitivity cs,
                                      QStringList& list, SuggestionStates& explored) const
{
    const int length = int(word.size());
    if (position > length + 1 || chain == 0) return;
    // The chain lies below one node only, so chain and position decide what the walk offers
    // from here: a state explored before, with as much tolerance, offered it already.
    const auto [state, added] = explored.try_emplace(uint64_t(chain) << 32 | uint32_t(position), tolerance);
    if (!added) {
        if (state->second >= tolerance) return;
        state->second = tolerance;
    }
    // One position past the end is allowed and costs nothing, so a word one letter longer than the
    // input can be offered. The next step down would be at length + 2 and returns at once.
    const bool pastEnd = position > length;
    const QChar c = pastEnd ? QChar() : word.at(position - 1);
    const auto offer = [&](const Node& node, const QString& candidate) {
        // A word that ends too far from the end of the input is no candidate. With 8 letters and
        // tolerance 2, an end at position 6 is accepted and one at 5 is not.
        if (!node.EndOfWord || std::abs(length - position) > tolerance) return;
        // Short words have many near neighbours, so the rules are stricter for 3 and 4 letters.
        // The candidate must reach the last letter, so "cat" does not bring up "ca", and it needs
        // a vowel if the input has one.
        if (length == 3 || length == 4) {
            if (position < length) return;
            static const QString vowels = QStringLiteral("aeiouy");
            const auto hasVowel = [](const QString& s) {
                return std::any_of(s.cbegin(), s.cend(),
                                   [](QChar ch) { return vowels.contains(ch, Qt::CaseInsensitive); });
            };
            if (hasVowel(word) && !hasVowel(candidate)) return;
        }
        list.append(candidate);
    };
    for (uint32_t n = chain; n != 0; n = m_nodes[n].NextSibling) {
        const Node& node = m_nodes[n];
        const QString next = prefix + node.Letter;
        if (pastEnd || sameLetter(node.Letter, c, cs)) {
            offer(node, next);
            SuggestWords(word, position + 1, next, node.FirstChild, tolerance, cs, list, explored);
        } else if (tolerance > 0) {
            offer(node, next);
            // a changed letter, then an inserted letter
            SuggestWords(word, position + 1, next, node.FirstChild, tolerance - 1, cs, list, explored);
            SuggestWords(word, position, next, node.FirstChild, tolerance - 1, cs, list, explored);
        }
    }
    if (tolerance > 0) // a dropped letter
        SuggestWords(word, position + 1, prefix, chain, tolerance - 1, cs, list, explored);
}

// Searches with a tolerance that grows with the word, and once more with a wider one if fewer than
// two words turn up. The list comes back sorted, without repeats.
QStringList SpellingDict_Class::SuggestSimilarWords(const QString& word, bool ignoreCase) const
{
    QStringList list;
    if (m_root == 0 || word.isEmpty() || word.size() > kMaxWordLength) return list;
    const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const auto tidy = [&list] {
        QStringList kept;
        QSet<QString> seen;
        // Words that differ only in case count as one, and the first found is kept. The sort
        // ignores case too.
        for (const QString& w : std::as_const(list))
            if (const QString folded = w.toCaseFolded(); !seen.contains(folded)) {
                seen.insert(folded);
                kept.append(w);
            }
        std::stable_sort(kept.begin(), kept.end(), [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
        list = std::move(kept);
    };
    // One error is allowed up to 6 letters, two from 7 to 13, three from 14.
    const int tolerance = int(word.size()) / 7 + 1;
    // A candidate of n letters is offered at most 2 x tolerance letters short of the word:
    // a word longer than that past the longest word has no candidates.
    if (word.size() > LongestWord() + 2 * (tolerance + 1)) return list;
    SuggestionStates explored;
    SuggestWords(word, 1, QString(), m_nodes[m_root].FirstChild, tolerance, cs, list, explored);
    tidy();
    if (list.size() < 2) {
        // The second round starts with no explored states. Finds of the first round stay in the
        // list, and the tidy that follows removes those offered again.
        explored.clear();
        SuggestWords(word, 1, QString(), m_nodes[m_root].FirstChild, tolerance + 1, cs, list, explored);
        tidy();
    }
    return list;
}

// Visits the whole tree at each call, with a stack of its own in place of recursion. Depth counts
// letters, so the root's children are at 1; the result is 0 when there are no words.
int SpellingDict_Class::LongestWord() const
{
    if (m_root == 0) return 0;
    int longest = 0;
    std::vector<std::pair<uint32_t, int>> stack{{m_nodes[m_root].FirstChild, 1}};
    while (!stack.empty()) {
        const auto [n, depth] = stack.back();
        stack.pop_back();
        if (n == 0) continue;
        if (m_nodes[n].EndOfWord) longest = std::max(longest, depth);
        stack.emplace_back(m_nodes[n].NextSibling, depth);
        stack.emplace_back(m_nodes[n].FirstChild, depth + 1);
    }
    return longest;
}

bool SpellingDict_Class::Ignore(const QString& word, bool ignoreCase) const
{
    return m_ignore.contains(word, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

namespace {
// The place of the first match, or -1. It serves both change lists, since a pair shares one index.
qsizetype indexIn(const QStringList& list, const QString& word, bool ignoreCase)
{
    const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].compare(word, cs) == 0) return i;
    return -1;
}
} // namespace

// The two lists run in parallel and must grow together. A known word has its pair overwritten,
// including its own spelling: when case is ignored, adding "Teh" after "teh" leaves a single pair
// under "Teh".
void SpellingDict_Class::AddChangeWord(const QString& from, const QString& to, bool ignoreCase)
{
    const qsizetype at = indexIn(m_changeFrom, from, ignoreCase);
    if (at >= 0) {
        m_changeFrom[at] = from;
        m_changeTo[at] = to;
    } else {
        m_changeFrom.append(from);
        m_changeTo.append(to);
    }
}

// The result is empty when there is no pair, and also when the pair's replacement is itself empty,
// so isEmpty() does not tell the two apart.
QString SpellingDict_Class::ChangeWord(const QString& from, bool ignoreCase) const
{
    const qsizetype at = indexIn(m_changeFrom, from, ignoreCase);
    return at >= 0 ? m_changeTo[at] : QString();
}
