#pragma once
// The spelling dictionary's node file (extension "wdc"): a letter tree stored as 6-byte node
// records, numbered from 1, the root last. Each record holds the letter (one Windows-1252
// byte), a flag byte (bit 0 end of word, bits 1-3 and 4-6 bits 16-18 of the first-child and
// next-sibling links) and the low 16 bits of both links, low byte first; a link of 0 is none.
//
// Here the file is made from a list of words, as the build makes the standard dictionaries
// beside the program (their names are also what the OCR language step looks for): the
// tree's chains in ascending order of character code, and every chain that ends alike
// written once and shared, as a saved dictionary shares them.

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace SpellingDictionaryFile {

inline constexpr int kRecordSize = 6;
// Links are 19-bit node numbers.
inline constexpr uint32_t kMaxNodes = 524287;

struct Node
{
    QChar Letter;
    bool EndOfWord = false;
    uint32_t FirstChild = 0;  // 0 = none
    uint32_t NextSibling = 0; // 0 = none
};

// The 6-byte record of a node; the letter must be one Windows-1252 can hold ("?" otherwise).
QByteArray NodeRecord(const Node& node);

// The nodes (node k at index k - 1, the root last with the letter "?") of a dictionary that
// holds these words. Duplicates and empty words count once or not at all; a word with a
// character Windows-1252 cannot hold is left out and appended to *leftOut. False, with the
// reason in *error, when the words need more nodes than the links can number.
bool NodesOfWords(const QStringList& words, std::vector<Node>* nodes, QStringList* leftOut, QString* error);

// The file's bytes: the records in node order.
QByteArray FileBytes(const std::vector<Node>& nodes);

// Makes dictionaryPath from a word list, one word a line (UTF-8, or Windows-1252 when the
// bytes are not UTF-8; LF or CR LF). The file is replaced only when the new one is
// written whole. Words left out are appended to *leftOut.
bool WriteFromWordList(const QString& wordListPath, const QString& dictionaryPath, QStringList* leftOut,
                       QString* error);

} // namespace SpellingDictionaryFile
