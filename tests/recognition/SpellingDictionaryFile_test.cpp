// The spelling dictionary's node file as the build writes it, read back by a reader of the
// file layout of this test's own: the words come back, chains ascend, equal chain ends are
// shared, links above 16 bits go into the flag byte, and what the file cannot hold is
// refused. Then the standard dictionaries the build put beside the program: each dictionary
// name of a job finds its own file there, and the OCR language step accepts it.

#include "platform/text/TextCodec.h"
#include "recognition/OCR_Code_Page.h"
#include "recognition/OCR_Code_Services.h"
#include "recognition/SpellingDict_Class.h"
#include "recognition/SpellingDictionaryFile.h"
#include "support/BuildProgramFolder.h"
#include "support/TempFolder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

using namespace SpellingDictionaryFile;

namespace {

struct ReadNode
{
    unsigned char letter = 0;
    bool end = false;
    uint32_t child = 0;
    uint32_t sibling = 0;
};

// The records of a node file: 6 bytes each, a shorter remainder ignored.
std::vector<ReadNode> readRecords(const QByteArray& bytes)
{
    std::vector<ReadNode> nodes;
    for (qsizetype at = 0; at + 6 <= bytes.size(); at += 6) {
        const auto b = [&](int i) { return uint32_t(uchar(bytes[at + i])); };
        nodes.push_back(ReadNode{uchar(b(0)), (b(1) & 1) != 0, b(2) | (b(3) << 8) | (((b(1) >> 1) & 7) << 16),
                                 b(4) | (b(5) << 8) | (((b(1) >> 4) & 7) << 16)});
    }
    return nodes;
}

struct ReadDictionary
{
    QStringList words;        // in tree order
    bool chainsAscend = true; // every chain in ascending order of character code
    bool linksInRange = true; // every link names a node of the file
    QChar rootLetter;
};

// The words on the paths from the root (the last record) down to the nodes that end a word.
ReadDictionary readDictionary(const QByteArray& bytes)
{
    const std::vector<ReadNode> nodes = readRecords(bytes);
    ReadDictionary read;
    if (nodes.empty()) return read;
    read.rootLetter = TextCodec::windows1252Char(nodes.back().letter);
    std::function<void(uint32_t, const QString&, int)> walk = [&](uint32_t first, const QString& prefix,
                                                                  int depth) {
        int previous = -1;
        for (uint32_t n = first; n != 0;) {
            if (n > nodes.size() || depth > 200) {
                read.linksInRange = false;
                return;
            }
            const ReadNode& node = nodes[n - 1];
            const QChar letter = TextCodec::windows1252Char(node.letter);
            if (int(letter.unicode()) <= previous) read.chainsAscend = false;
            previous = letter.unicode();
            if (node.end) read.words << prefix + letter;
            walk(node.child, prefix + letter, depth + 1);
            n = node.sibling;
        }
    };
    walk(nodes.back().child, QString(), 0);
    return read;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file the build's maker writes for these words.
QByteArray bytesOfWords(const QStringList& words, QStringList* leftOut = nullptr)
{
    TempFolder folder;
    const QString list = folder.write(QStringLiteral("words.txt"), words.join(QLatin1Char('\n')).toUtf8());
    const QString dictionary = folder.file(QStringLiteral("Words.wdc"));
    QString error;
    EXPECT_TRUE(WriteFromWordList(list, dictionary, leftOut, &error)) << error.toStdString();
    return fileBytes(dictionary);
}

} // namespace

// A word list with CR LF line ends, a repeated word, an empty line and accented words
// comes back from the file as the set of its words in tree order.
TEST(SpellingDictionaryFileTest, WordsOfTheListComeBackFromTheFileInTreeOrder)
{
    TempFolder folder;
    const QString list = folder.write(QStringLiteral("words.txt"),
                                      QStringLiteral("cats\r\ncat\r\nélève\r\n\r\nZoo\r\ncar\r\na\r\n"
                                                     "cat\r\nœuvre\r\nhats\r\n")
                                          .toUtf8());
    const QString dictionary = folder.file(QStringLiteral("Words.wdc"));
    QStringList leftOut;
    QString error;
    ASSERT_TRUE(WriteFromWordList(list, dictionary, &leftOut, &error)) << error.toStdString();
    EXPECT_TRUE(leftOut.isEmpty());

    const QByteArray bytes = fileBytes(dictionary);
    EXPECT_EQ(bytes.size() % kRecordSize, 0);
    const ReadDictionary read = readDictionary(bytes);
    EXPECT_EQ(read.words, (QStringList{QStringLiteral("Zoo"), QStringLiteral("a"), QStringLiteral("car"),
                                       QStringLiteral("cat"), QStringLiteral("cats"), QStringLiteral("hats"),
                                       QStringLiteral("élève"), QStringLiteral("œuvre")}));
    EXPECT_TRUE(read.chainsAscend);
    EXPECT_TRUE(read.linksInRange);
    EXPECT_EQ(read.rootLetter, QChar(u'?'));
}

// "cats" and "hats" end alike: the nodes a, t, s are written once, below both c and h.
TEST(SpellingDictionaryFileTest, EqualChainEndsAreWrittenOnce)
{
    const QByteArray bytes = bytesOfWords({QStringLiteral("cats"), QStringLiteral("hats")});
    const std::vector<ReadNode> read = readRecords(bytes);
    ASSERT_EQ(read.size(), 6u) << "s, t, a, h, c and the root";
    const ReadNode& c = read[read.back().child - 1];
    ASSERT_EQ(c.letter, 'c');
    ASSERT_NE(c.sibling, 0u);
    const ReadNode& h = read[c.sibling - 1];
    EXPECT_EQ(h.letter, 'h');
    EXPECT_EQ(c.child, h.child);
    EXPECT_EQ(readDictionary(bytes).words, (QStringList{QStringLiteral("cats"), QStringLiteral("hats")}));
}

// An empty list is a dictionary of the root alone: a usable, empty dictionary.
TEST(SpellingDictionaryFileTest, NoWordsGiveTheRootAlone)
{
    EXPECT_EQ(bytesOfWords({}), QByteArray("?\0\0\0\0\0", 6));
}

TEST(SpellingDictionaryFileTest, RecordsCarryLinksAbove16BitsInTheFlagByte)
{
    struct Case
    {
        Node node;
        QByteArray record;
    };
    const Case cases[] = {
        {{QLatin1Char('x'), false, 70000, 0}, QByteArray("x\x02\x70\x11\x00\x00", 6)},
        {{QLatin1Char('x'), true, 70000, 0}, QByteArray("x\x03\x70\x11\x00\x00", 6)},
        {{QLatin1Char('x'), false, 0, 70000}, QByteArray("x\x10\x00\x00\x70\x11", 6)},
        {{QLatin1Char('x'), false, 65535, 258}, QByteArray("x\x00\xff\xff\x02\x01", 6)},
        {{QChar(0xE9), true, kMaxNodes, kMaxNodes}, QByteArray("\xe9\x7f\xff\xff\xff\xff", 6)},
        {{QChar(0x20AC), false, 1, 2}, QByteArray("\x80\x00\x01\x00\x02\x00", 6)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NodeRecord(c.node).toHex(' '), c.record.toHex(' ')) << c.record.toHex().constData();
        std::vector<Node> parsed;
        ASSERT_TRUE(ParseRecords(c.record, &parsed, nullptr));
        ASSERT_EQ(parsed.size(), 2u) << "index 0 unused, then the one node";
        EXPECT_EQ(parsed[1].Letter, c.node.Letter);
        EXPECT_EQ(parsed[1].FirstChild, c.node.FirstChild);
        EXPECT_EQ(parsed[1].NextSibling, c.node.NextSibling);
        EXPECT_EQ(parsed[1].EndOfWord, c.node.EndOfWord);
    }
}

// A word with a letter the file's one-byte code page lacks is left out and named; the
// rest of the list is written.
TEST(SpellingDictionaryFileTest, WordsTheCodePageCannotHoldAreLeftOutAndNamed)
{
    QStringList leftOut;
    const QByteArray bytes =
        bytesOfWords({QStringLiteral("CO₂"), QStringLiteral("fiets"), QStringLiteral("€5-biljet")}, &leftOut);
    EXPECT_EQ(leftOut, QStringList{QStringLiteral("CO₂")});
    EXPECT_EQ(readDictionary(bytes).words,
              (QStringList{QStringLiteral("fiets"), QStringLiteral("€5-biljet")}));
}

// A word longer than a dictionary takes is left out and named as one the code page cannot
// hold is: never dropped without a word while the rest is written as the whole list.
TEST(SpellingDictionaryFileTest, AWordTooLongForADictionaryIsLeftOutAndNamed)
{
    const QString tooLong = QString(SpellingDict_Class::kMaxWordLength + 1, QLatin1Char('a'));
    QStringList leftOut;
    const QByteArray bytes =
        bytesOfWords({QStringLiteral("fiets"), tooLong, QStringLiteral("boek")}, &leftOut);
    EXPECT_EQ(leftOut, QStringList{tooLong});
    EXPECT_EQ(readDictionary(bytes).words, (QStringList{QStringLiteral("boek"), QStringLiteral("fiets")}));
}

// Words that need more nodes than the links can number are refused, and the dictionary
// already in place stays as it was.
TEST(SpellingDictionaryFileTest, AListTooLargeForTheLinksIsRefusedAndTheOldFileKept)
{
    QByteArray words;
    unsigned state = 12345;
    for (int w = 0; w < 120000; ++w) {
        for (int i = 0; i < 12; ++i) {
            state = state * 1103515245u + 12345u;
            words.append(char('a' + (state >> 16) % 26));
        }
        words.append('\n');
    }
    TempFolder folder;
    const QString list = folder.write(QStringLiteral("random.txt"), words);
    const QString dictionary = folder.write(QStringLiteral("English.wdc"), QByteArray("?\0\0\0\0\0", 6));
    QString error;
    EXPECT_FALSE(WriteFromWordList(list, dictionary, nullptr, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("524287 nodes"))) << error.toStdString();
    EXPECT_EQ(fileBytes(dictionary), QByteArray("?\0\0\0\0\0", 6));
}

namespace {
struct StandardCase
{
    const char* name;    // a job's OCRDictionary
    const char* file;    // made by the build beside the program
    QStringList known;   // words of its list
    QStringList unknown; // words of another language's list
};
} // namespace

// The build's standard dictionaries: each dictionary name of a job finds its own file beside
// the built program, made from its language's word list, and the OCR language step takes it.
TEST(SpellingDictionaryFileTest, TheBuildPutsAStandardDictionaryBesideTheProgramForEveryLanguage)
{
    const StandardCase cases[] = {
        {"English", "English.wdc", {"invoice", "payment", "color"}, {"colour", "facture"}},
        {"ENGLISH UK", "EngUK.wdc", {"invoice", "colour"}, {"color"}},
        {"english aus", "EngUK.wdc", {"colour"}, {"color"}},
        {"French", "French.wdc", {"facture", "élève", "reçu"}, {"invoice"}},
        {"Dutch", "Dutch.wdc", {"factuur", "fiets", "één"}, {"facture"}},
    };
    const QString program = BuildProgramFolder();
    for (const StandardCase& c : cases) {
        bool exists = false;
        const QString path = OCR_Code::OCRDictionaryPath(OCR_Code::OCRLanguageFor(QString::fromUtf8(c.name)),
                                                         program, &exists);
        ASSERT_TRUE(exists) << c.name << ": " << path.toStdString();
        EXPECT_EQ(QFileInfo(path).fileName(), QString::fromLatin1(c.file)) << c.name;
        EXPECT_TRUE(OCR_Code::SetOCRLanguage(QString::fromUtf8(c.name), program, true)) << c.name;

        const ReadDictionary read = readDictionary(fileBytes(path));
        EXPECT_TRUE(read.chainsAscend) << c.file;
        EXPECT_TRUE(read.linksInRange) << c.file;
        EXPECT_GT(read.words.size(), 90000) << c.file;
        for (const QString& word : c.known)
            EXPECT_TRUE(read.words.contains(word)) << c.file << ": " << word.toStdString();
        for (const QString& word : c.unknown)
            EXPECT_FALSE(read.words.contains(word)) << c.file << ": " << word.toStdString();
    }
    // A job's custom dictionary is the user's own: the build makes none.
    bool exists = true;
    OCR_Code::OCRDictionaryPath(OCR_Code::OCRLanguageFor(QStringLiteral("Custom")), program, &exists);
    EXPECT_FALSE(exists);
}
