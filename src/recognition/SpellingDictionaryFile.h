#pragma once
// The spelling dictionary's node file (extension "wdc"): a letter tree stored as 6-byte node
// records, numbered from 1, the root last. Each record holds the letter (one Windows-1252
// byte), a flag byte (bit 0 end of word, bits 1-3 and 4-6 bits 16-18 of the first-child and
// next-sibling links) and the low 16 bits of both links, low byte first; a link of 0 is none.
//
// The records are coded and decoded here; SpellingDict_Class (which loads and saves the
// file) and the build's maker of the standard dictionaries (WriteFromWordList) use them.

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

// The records of a node file, node k at index k (index 0 unused): as many nodes as whole
// records, a shorter remainder ignored. False, with the reason, when it holds no record.
// The links are not checked here: SpellingDict_Class checks them as it expands the file.
[[nodiscard]] bool ParseRecords(const QByteArray& bytes, std::vector<Node>* nodes, QString* error);

// The file's bytes: the records in node order (nodes[0] is node 1).
QByteArray FileBytes(const std::vector<Node>& nodes);

// Makes dictionaryPath from a word list, one word a line (UTF-8, or Windows-1252 when the
// bytes are not UTF-8; LF or CR LF), as SpellingDict_Class saves it. The file is replaced
// only when the new one is written whole. Words with a letter Windows-1252 cannot hold, or
// longer than SpellingDict_Class::kMaxWordLength, are left out and appended to *leftOut.
// False, with the reason, when the words need more nodes than the links can number or the
// dictionary can take no more words (nothing is written then).
[[nodiscard]] bool WriteFromWordList(const QString& wordListPath, const QString& dictionaryPath,
                                     QStringList* leftOut, QString* error);

} // namespace SpellingDictionaryFile
