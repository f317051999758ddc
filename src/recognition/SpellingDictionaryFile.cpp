/*
 * Turns nodes into 6-byte records and back, and builds a dictionary file from a plain word list.
 * ParseRecords puts node k at index k, while FileBytes expects node 1 at index 0, so a parsed
 * vector passed on unchanged would shift each node's number by one against the links.
 * WriteFromWordList touches no records itself: it fills a SpellingDict_Class and lets its Save
 * write the file.
 */
#include "recognition/SpellingDictionaryFile.h"

#include "platform/text/TextCodec.h"
#include "recognition/SpellingDict_Class.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace SpellingDictionaryFile {

QByteArray NodeRecord(const Node& node)
{
    const int letter = TextCodec::windows1252Byte(node.Letter);
    // Keeps 19 bits, so a child number cannot spill into the sibling's flag bits; 524288 would
    // become 0, which means no link.
    const uint32_t child = node.FirstChild & kMaxNodes;
    const uint32_t sibling = node.NextSibling & kMaxNodes;
    QByteArray record(kRecordSize, '\0');
    record[0] = char(letter < 0 ? '?' : letter);
    // With EndOfWord set, child 70000 (0x11170) and sibling 131077 (0x20005), this byte is 1 | 1
    // << 1 | 2 << 4 = 0x23.
    record[1] = char((node.EndOfWord ? 1 : 0) | ((child >> 16) << 1) | ((sibling >> 16) << 4));
    record[2] = char(child & 0xFF);
    record[3] = char((child >> 8) & 0xFF);
    record[4] = char(sibling & 0xFF);
    record[5] = char((sibling >> 8) & 0xFF);
    return record;
}

bool ParseRecords(const QByteArray& bytes, std::vector<Node>* nodes, QString* error)
{
    const qsizetype count = bytes.size() / kRecordSize;
    // The placeholder at index 0 lets a link serve directly as an index; earlier contents are
    // dropped even when the parse fails.
    nodes->assign(1, Node{});
    if (count == 0) {
        if (error) *error = QStringLiteral("it holds no node");
        return false;
    }
    nodes->reserve(size_t(count) + 1);
    // Unsigned bytes keep values above 0x7F from turning negative in the shifts below.
    const auto* b = reinterpret_cast<const uchar*>(bytes.constData());
    for (qsizetype k = 0; k < count; ++k, b += kRecordSize) {
        const uint32_t flags = b[1];
        nodes->push_back(Node{TextCodec::windows1252Char(b[0]), (flags & 1) != 0,
                              uint32_t(b[2]) | uint32_t(b[3]) << 8 | ((flags >> 1) & 7) << 16,
                              uint32_t(b[4]) | uint32_t(b[5]) << 8 | ((flags >> 4) & 7) << 16});
    }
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

    SpellingDict_Class dictionary;
    // Failures reach the caller through error, so no message is shown.
    dictionary.setQuiet(true);
    dictionary.StartNew();
    // Words come in any order; the tree keeps its chains in order.
    for (const QString& word : std::as_const(words)) {
        // Blank lines, and the empty piece after a final line feed, are not words.
        if (word.isEmpty()) continue;
        const bool fits = word.size() <= SpellingDict_Class::kMaxWordLength &&
                          std::all_of(word.cbegin(), word.cend(),
                                      [](QChar c) { return TextCodec::windows1252Byte(c) >= 0; });
        if (!fits) {
            // Leaving a word out does not fail the call, even when leftOut is null.
            if (leftOut) leftOut->append(word);
            continue;
        }
        // A word that fits and is still refused (the dictionary is full): the file would
        // lack it and every word after it, so none is written.
        if (!dictionary.AddWord(word)) {
            if (error) *error = wordListPath + QStringLiteral(": ") + dictionary.lastError();
            return false;
        }
    }
    dictionary.setHasChanged(true);
    // Only the last suffix is removed: "a.b.wdc" gives "a.b".
    dictionary.setDictionaryName(QFileInfo(dictionaryPath).completeBaseName());
    if (!dictionary.Save(dictionaryPath)) {
        if (error) *error = wordListPath + QStringLiteral(": ") + dictionary.lastError();
        return false;
    }
    return true;
}

} // namespace SpellingDictionaryFile
