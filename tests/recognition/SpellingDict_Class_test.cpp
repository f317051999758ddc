// The spelling dictionary: words added to the letter tree, looked up and suggested as an
// operator's spell check asks; saved to its node file with equal sub-trees shared and
// loaded back unchanged; damaged files refused with their reason; the standard files
// found by any spelling of their names; and the cache that hands dictionaries out and
// saves the changed ones at exit.

#include "foundation/Debug_Code.h"
#include "recognition/Dictionary_Code.h"
#include "recognition/SpellingDict_Class.h"
#include "recognition/SpellingDictionaryFile.h"
#include "support/BuildProgramFolder.h"
#include "support/InstalledSettings.h"
#include "support/MsgBoxRecorder.h"
#include "support/SmallFileSystem.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// A dictionary of these words, started new.
std::unique_ptr<SpellingDict_Class> dictionaryOf(const QStringList& words)
{
    auto d = std::make_unique<SpellingDict_Class>();
    d->StartNew();
    for (const QString& w : words)
        EXPECT_TRUE(d->AddWord(w)) << w.toStdString();
    return d;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Records by hand: letter, flags, child, sibling (links below 65536).
QByteArray record(char letter, bool end, uint16_t child, uint16_t sibling)
{
    const char bytes[6] = {letter,           char(end ? 1 : 0),    char(child & 0xFF),
                           char(child >> 8), char(sibling & 0xFF), char(sibling >> 8)};
    return QByteArray(bytes, 6);
}

const QStringList kWords = {
    QStringLiteral("cat"),   QStringLiteral("car"),    QStringLiteral("cats"), QStringLiteral("hats"),
    QStringLiteral("hello"), QStringLiteral("help"),   QStringLiteral("Zoo"),  QStringLiteral("élève"),
    QStringLiteral("reçu"),  QStringLiteral("façade"), QStringLiteral("a"),    QStringLiteral("année"),
};

} // namespace

// Adding "car" to a dictionary of "cat" puts one new node r at the head of the chain below
// "ca"; adding a word again changes no node but marks the dictionary changed and empties
// the word list.
TEST(SpellingDictClassTest, AddedWordsGoIntoTheirChainsInOrder)
{
    auto d = dictionaryOf({QStringLiteral("cat")});
    EXPECT_EQ(d->WordList(), QStringList{QStringLiteral("cat")});
    const size_t before = d->nodes().size();
    ASSERT_TRUE(d->AddWord(QStringLiteral("car")));
    EXPECT_EQ(d->nodes().size(), before + 1);
    const auto& n = d->nodes();
    const uint32_t c = n[d->RootIndex()].FirstChild;
    const uint32_t a = n[c].FirstChild;
    const uint32_t r = n[a].FirstChild;
    EXPECT_EQ(n[r].Letter, QLatin1Char('r'));
    EXPECT_EQ(n[n[r].NextSibling].Letter, QLatin1Char('t'));
    EXPECT_EQ(d->WordList(), (QStringList{QStringLiteral("car"), QStringLiteral("cat")}));
    EXPECT_EQ(d->WordCount(), 2);

    d->setHasChanged(false);
    const std::vector<SpellingDict_Class::Node> same = d->nodes();
    ASSERT_TRUE(d->AddWord(QStringLiteral("cat")));
    EXPECT_TRUE(d->HasChanged());
    EXPECT_EQ(d->WordCount(), 0) << "the word list is built again on demand";
    ASSERT_EQ(d->nodes().size(), same.size());
    for (size_t i = 1; i < same.size(); ++i) {
        EXPECT_EQ(d->nodes()[i].Letter, same[i].Letter);
        EXPECT_EQ(d->nodes()[i].FirstChild, same[i].FirstChild);
        EXPECT_EQ(d->nodes()[i].NextSibling, same[i].NextSibling);
    }
}

TEST(SpellingDictClassTest, WordListIsInTreeOrderWhateverTheOrderOfAdding)
{
    auto d = dictionaryOf(kWords);
    EXPECT_EQ(d->WordList(),
              (QStringList{QStringLiteral("Zoo"), QStringLiteral("a"), QStringLiteral("année"),
                           QStringLiteral("car"), QStringLiteral("cat"), QStringLiteral("cats"),
                           QStringLiteral("façade"), QStringLiteral("hats"), QStringLiteral("hello"),
                           QStringLiteral("help"), QStringLiteral("reçu"), QStringLiteral("élève")}));
}

TEST(SpellingDictClassTest, ContainsAnswersAsAsked)
{
    auto d = dictionaryOf(kWords);
    d->AddIgnoreWord(QStringLiteral("Velmora"));
    struct Case
    {
        const char* word;
        bool ignoreCase, ignoreWords, ignoreNumbers;
        bool known;
    };
    const Case cases[] = {
        {"cat", false, false, false, true},
        {"CAT", true, false, false, true},
        {"CAT", false, false, false, false},
        {"ca", true, false, false, false}, // a prefix is no word
        {"catss", true, false, false, false},
        {"ÉLÈVE", true, false, false, true},
        {"eleve", true, false, false, false}, // accents count
        {"zoo", true, false, false, true},
        {"zoo", false, false, false, false},
        {"velmora", true, true, false, true},
        {"velmora", false, true, false, false},
        {"Velmora", true, false, false, false},
        {"1,234.50", true, true, true, true},
        {"-12", true, true, true, true},
        {"1E5", true, true, true, false}, // an exponent is not a plain number
        {"1234", true, true, false, false},
        {"", true, true, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(d->Contains(QString::fromUtf8(c.word), c.ignoreCase, c.ignoreWords, c.ignoreNumbers),
                  c.known)
            << c.word << " ignoreCase=" << c.ignoreCase << " ignoreWords=" << c.ignoreWords;
}

TEST(SpellingDictClassTest, SuggestionsFollowTheToleranceAndTheShortWordRules)
{
    auto d = dictionaryOf({QStringLiteral("hello"), QStringLiteral("help"), QStringLiteral("cat"),
                           QStringLiteral("cart"), QStringLiteral("ct"), QStringLiteral("Cot"),
                           QStringLiteral("receive"), QStringLiteral("recipe"), QStringLiteral("élève"),
                           QStringLiteral("elves")});
    struct Case
    {
        const char* word;
        QStringList expected;
    };
    const Case cases[] = {
        {"helo", {"hello", "help"}},
        // three letters: only candidates reached at or past the last letter, and none
        // without a vowel for a word with one ("ct")
        {"cat", {"cart", "cat", "Cot"}},
        {"recieve", {"receive", "recipe"}},
        {"eleve", {"elves", "élève"}},
        {"CAT", {"cart", "cat", "Cot"}},
        {"xyzzy", {}},
    };
    for (const Case& c : cases) {
        const QStringList got = d->SuggestSimilarWords(QString::fromUtf8(c.word), true);
        EXPECT_EQ(got, c.expected) << c.word << ": " << got.join(QLatin1Char(',')).toStdString();
    }
}

TEST(SpellingDictClassTest, AccentEscapesConvertBothWaysAndCapitalsStay)
{
    EXPECT_EQ(SpellingDict_Class::ConvertToAccents(QStringLiteral("e\\le`ve fa,cade c,a o\"l i^le E\\")),
              QStringLiteral("élève fa,cade ça öl île E\\"));
    EXPECT_EQ(SpellingDict_Class::ConvertFromAccents(QStringLiteral("élève reçu naïve Été")),
              QStringLiteral("e\\le`ve rec,u nai\"ve Éte\\"));

    TempFolder folder;
    const QString text =
        folder.write(QStringLiteral("words.txt"), QByteArray("e\\le`ve\r\n\r\nrec,u\r\ncat"));
    SpellingDict_Class d;
    d.StartNew();
    ASSERT_TRUE(d.LoadFromTextFile(text, true));
    EXPECT_EQ(d.WordList(),
              (QStringList{QStringLiteral("cat"), QStringLiteral("reçu"), QStringLiteral("élève")}));
    const QString out = folder.file(QStringLiteral("out.txt"));
    ASSERT_TRUE(d.SaveToTextFile(out, true));
    EXPECT_EQ(readAll(out), QByteArray("cat\r\nrec,u\r\ne\\le`ve"));
    ASSERT_TRUE(d.SaveToTextFile(out, false));
    EXPECT_EQ(QString::fromUtf8(readAll(out)), QStringLiteral("cat\r\nreçu\r\nélève"));
}

TEST(SpellingDictClassTest, IgnoreAndChangeListsAnswerAsAsked)
{
    SpellingDict_Class d;
    EXPECT_EQ(d.ChangeWord(QStringLiteral("teh"), true), QString());
    d.AddChangeWord(QStringLiteral("teh"), QStringLiteral("the"), true);
    d.AddChangeWord(QStringLiteral("TEH"), QStringLiteral("THE"), true); // overwrites
    d.AddChangeWord(QStringLiteral("Recieve"), QStringLiteral("Receive"), false);
    EXPECT_EQ(d.ChangeWord(QStringLiteral("teh"), true), QStringLiteral("THE"));
    EXPECT_EQ(d.ChangeWord(QStringLiteral("teh"), false), QString());
    EXPECT_EQ(d.ChangeWord(QStringLiteral("recieve"), true), QStringLiteral("Receive"));
    d.AddIgnoreWord(QStringLiteral("Qt"));
    EXPECT_TRUE(d.Ignore(QStringLiteral("qt"), true));
    EXPECT_FALSE(d.Ignore(QStringLiteral("qt"), false));
    d.ClearIgnoreWords();
    EXPECT_FALSE(d.Ignore(QStringLiteral("Qt"), false));
}

// Saving "cats" and "hats" writes one shared chain a, t, s below c and h; the file loads
// back into a tree that holds both words again and edits like the original.
TEST(SpellingDictClassTest, SaveSharesEqualSubTreesAndLoadExpandsThem)
{
    TempFolder folder;
    auto d = dictionaryOf({QStringLiteral("cats"), QStringLiteral("hats")});
    const QString path = folder.file(QStringLiteral("Animals.wdc"));
    ASSERT_TRUE(d->Save(path)) << d->lastError().toStdString();
    const QByteArray bytes = readAll(path);
    EXPECT_EQ(bytes.size(), 6 * 6) << "s, t, a, c, h and the root";

    SpellingDict_Class back;
    back.setFilePath(path);
    EXPECT_EQ(back.DictionaryName(), QStringLiteral("Animals"));
    EXPECT_FALSE(back.HasChanged());
    EXPECT_EQ(back.nodes().size() - 1, 9u) << "the shared chain copied once per parent";
    ASSERT_TRUE(back.AddWord(QStringLiteral("hat")));
    EXPECT_EQ(back.WordList(),
              (QStringList{QStringLiteral("cats"), QStringLiteral("hat"), QStringLiteral("hats")}));
    EXPECT_FALSE(back.Contains(QStringLiteral("cat"), false, false, false)) << "the edit stays below h";
}

// Built from a word list, saved, loaded and saved again: the same bytes. A file of 6 x N + 2
// bytes holds N nodes; an unchanged dictionary saved to another path is the file's copy.
TEST(SpellingDictClassTest, SaveLoadSaveGivesTheSameBytes)
{
    TempFolder folder;
    QStringList words = kWords;
    for (int i = 0; i < 3000; ++i)
        words << QStringLiteral("w%1x%2").arg(i * 7919 % 100000).arg(QChar(u'à' + i % 20));
    auto d = dictionaryOf(words);
    const QString first = folder.file(QStringLiteral("first.wdc"));
    ASSERT_TRUE(d->Save(first));

    QFile::resize(first, QFileInfo(first).size()); // whole records
    QByteArray withRemainder = readAll(first) + QByteArray("\x01\x02", 2);
    const QString padded = folder.write(QStringLiteral("padded.wdc"), withRemainder);
    SpellingDict_Class back;
    back.setFilePath(padded);
    EXPECT_EQ(back.WordList(), d->WordList());

    ASSERT_TRUE(back.AddWord(QStringLiteral("cat"))); // a change that adds no node
    const QString second = folder.file(QStringLiteral("second.wdc"));
    ASSERT_TRUE(back.Save(second));
    EXPECT_EQ(readAll(second), readAll(first));

    SpellingDict_Class unchanged;
    unchanged.setFilePath(padded);
    const QString copy = folder.write(QStringLiteral("copy.wdc"), "old");
    ASSERT_TRUE(unchanged.Save(copy));
    EXPECT_EQ(readAll(copy), withRemainder);
    EXPECT_TRUE(unchanged.Save()) << "nothing to write";
}

// The build's English dictionary loads, answers and saves back byte for byte.
TEST(SpellingDictClassTest, TheBuildsEnglishDictionaryRoundTrips)
{
    TempFolder folder;
    SpellingDict_Class english;
    english.LoadFromStandardDictionary(QStringLiteral("English"), BuildProgramFolder());
    ASSERT_GT(english.RootIndex(), 0u) << english.lastError().toStdString();
    EXPECT_TRUE(english.Contains(QStringLiteral("Invoice"), true, false, false));
    EXPECT_FALSE(english.Contains(QStringLiteral("invoise"), true, false, false));
    EXPECT_TRUE(english.SuggestSimilarWords(QStringLiteral("invoise")).contains(QStringLiteral("invoice")));
    // A long typed word: the walk explores each place in the tree once, and a word far
    // longer than any of the dictionary's has no candidates (the walk used to take hours).
    EXPECT_TRUE(english.SuggestSimilarWords(QString(94, QLatin1Char('a'))).isEmpty());
    EXPECT_TRUE(english.SuggestSimilarWords(QStringLiteral("qwertyuiopasdfghjklzxcvbnm")).isEmpty());
    ASSERT_TRUE(english.AddWord(QStringLiteral("invoice")));
    const QString saved = folder.file(QStringLiteral("English.wdc"));
    ASSERT_TRUE(english.Save(saved));
    EXPECT_EQ(readAll(saved), readAll(english.FilePath()));
}

// More nodes than 19-bit links can number: the save is refused with a message and the
// file in place stays as it was.
TEST(SpellingDictClassTest, ADictionaryTooLargeForItsLinksIsNotSaved)
{
    TempFolder folder;
    const QString path = folder.write(QStringLiteral("Custom.wdc"), QByteArray("?\0\0\0\0\0", 6));
    SpellingDict_Class d;
    d.setFilePath(path);
    unsigned state = 12345;
    for (int w = 0; w < 120000; ++w) {
        QString word;
        for (int i = 0; i < 12; ++i) {
            state = state * 1103515245u + 12345u;
            word.append(QChar(u'a' + (state >> 16) % 26));
        }
        ASSERT_TRUE(d.AddWord(word));
    }
    MsgBoxRecorder boxes;
    EXPECT_FALSE(d.Save());
    ASSERT_EQ(boxes.prompts().size(), 1);
    EXPECT_TRUE(boxes.prompts().front().contains(QStringLiteral("at most 524287")))
        << boxes.prompts().front().toStdString();
    EXPECT_TRUE(boxes.prompts().front().contains(QDir::toNativeSeparators(path)));
    EXPECT_TRUE(d.lastError().contains(QStringLiteral("524287 nodes")));
    EXPECT_EQ(readAll(path), QByteArray("?\0\0\0\0\0", 6));
    EXPECT_TRUE(d.HasChanged()) << "the words are still to be saved";
}

// Damaged files load as an error with the reason, shown and logged, leaving an empty
// dictionary that answers nothing, and are never overwritten by a save of nothing.
TEST(SpellingDictClassTest, DamagedFilesAreRefusedWithTheirReason)
{
    // A good file for "at": t (1), a (2) with child 1, root (3) with child 2.
    const QByteArray good = record('t', true, 0, 0) + record('a', false, 1, 0) + record('?', false, 2, 0);
    QByteArray deep;
    for (int i = 0; i < 1200; ++i)
        deep += record('x', i == 0, uint16_t(i), 0);
    deep += record('?', false, 1200, 0);
    struct Case
    {
        const char* name;
        QByteArray bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", QByteArray(), "no node"},
        {"shorter than a record", QByteArray("?\0\0", 3), "no node"},
        {"truncated", (record('t', true, 0, 3) + record('a', false, 1, 0) + record('s', true, 0, 0)).left(15),
         "node 3, past its last node 2"},
        {"child past the end", record('a', true, 9, 0) + record('?', false, 1, 0),
         "node 9, past its last node 2"},
        {"sibling past the end", record('a', true, 0, 70) + record('?', false, 1, 0), "node 70"},
        {"child loop", record('a', false, 1, 0) + record('?', false, 1, 0), "loop through node 1"},
        {"sibling loop", record('a', true, 0, 2) + record('b', true, 0, 1) + record('?', false, 1, 0),
         "loop"},
        {"back to the root", record('a', true, 2, 0) + record('?', false, 1, 0), "loop through node 2"},
        {"too deep", deep, "longer than 1000 letters"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const QString path = folder.write(QStringLiteral("Damaged.wdc"), c.bytes);
        MsgBoxRecorder boxes;
        SpellingDict_Class d;
        d.setDictionaryName(QStringLiteral("Custom"));
        d.setFilePath(path);
        EXPECT_FALSE(d.Load()) << c.name;
        // Each load names the dictionary and its file to the operator.
        ASSERT_EQ(boxes.prompts().size(), 2) << c.name;
        EXPECT_TRUE(boxes.prompts().front().startsWith(
            QStringLiteral("The Custom spelling dictionary could not be loaded: The dictionary ") + path))
            << c.name << ": " << boxes.prompts().front().toStdString();
        EXPECT_TRUE(d.LoadFailed()) << c.name;
        EXPECT_TRUE(d.lastError().contains(QString::fromUtf8(c.reason)))
            << c.name << ": " << d.lastError().toStdString();
        EXPECT_EQ(d.RootIndex(), 0u) << c.name;
        EXPECT_FALSE(d.Contains(QStringLiteral("a"), true, false, false)) << c.name;
        EXPECT_TRUE(d.WordList().isEmpty()) << c.name;
        EXPECT_TRUE(d.SuggestSimilarWords(QStringLiteral("a")).isEmpty()) << c.name;
        EXPECT_FALSE(d.AddWord(QStringLiteral("a"))) << c.name;
        EXPECT_TRUE(d.Save()) << c.name;
        EXPECT_EQ(readAll(path), c.bytes) << c.name;
    }
    TempFolder folder;
    SpellingDict_Class d;
    d.setFilePath(folder.write(QStringLiteral("Good.wdc"), good));
    EXPECT_EQ(d.WordList(), QStringList{QStringLiteral("at")});
}

// A shared file can describe a tree far larger than itself: expansion stops at its limit.
TEST(SpellingDictClassTest, AFileThatExpandsBeyondTheLimitIsRefused)
{
    // Node k (k >= 2) has two children in a chain, both node k - 1's copies: 2^40 paths.
    QByteArray bytes = record('a', true, 0, 0);
    for (uint16_t k = 2; k <= 80; k += 2) {
        bytes += record('b', true, uint16_t(k - 1), 0);           // k: child k - 1
        bytes += record('a', true, uint16_t(k - 1), uint16_t(k)); // k + 1: child k - 1, sibling k
    }
    bytes += record('?', false, 81, 0);
    TempFolder folder;
    MsgBoxRecorder boxes;
    SpellingDict_Class d;
    d.setFilePath(folder.write(QStringLiteral("Bomb.wdc"), bytes));
    EXPECT_TRUE(d.lastError().contains(QStringLiteral("more than"))) << d.lastError().toStdString();
    EXPECT_EQ(boxes.prompts().size(), 1);
    EXPECT_EQ(d.RootIndex(), 0u);
}

TEST(SpellingDictClassTest, StandardNamesFindTheirFileInAnyLetterCase)
{
    TempFolder folder;
    auto words = dictionaryOf({QStringLiteral("word")});
    for (const char* file : {"ENGLISH.WDC", "engUK.wdc", "french.wdc", "DUTCH.wdc"})
        ASSERT_TRUE(words->Save(folder.file(QString::fromLatin1(file))));
    struct Case
    {
        const char* name;
        const char* file;
    };
    const Case cases[] = {{"English", "ENGLISH.WDC"},  {"anything else", "ENGLISH.WDC"},
                          {"English UK", "engUK.wdc"}, {"ENGLISH AUS", "engUK.wdc"},
                          {"French", "french.wdc"},    {"dutch", "DUTCH.wdc"}};
    for (const Case& c : cases) {
        SpellingDict_Class d;
        d.LoadFromStandardDictionary(QString::fromUtf8(c.name), folder.path());
        EXPECT_EQ(d.DictionaryName(), QString::fromUtf8(c.name));
        EXPECT_EQ(QFileInfo(d.FilePath()).fileName(), QString::fromLatin1(c.file)) << c.name;
        EXPECT_TRUE(d.Contains(QStringLiteral("word"), false, false, false)) << c.name;
    }
    SpellingDict_Class none;
    none.LoadFromStandardDictionary(QStringLiteral("None"), folder.path());
    EXPECT_TRUE(none.FilePath().isEmpty());
    EXPECT_EQ(none.RootIndex(), 0u);

    // The custom dictionary starts empty and is written once it holds a word.
    SpellingDict_Class custom;
    custom.LoadFromStandardDictionary(QStringLiteral("Custom"), folder.path());
    EXPECT_TRUE(custom.WordList().isEmpty());
    EXPECT_TRUE(custom.Save());
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("Custom.wdc"))));
    ASSERT_TRUE(custom.AddWord(QStringLiteral("Velmora")));
    ASSERT_TRUE(custom.Save());
    SpellingDict_Class again;
    again.LoadFromStandardDictionary(QStringLiteral("CUSTOM"), folder.path());
    EXPECT_EQ(again.WordList(), QStringList{QStringLiteral("Velmora")});
}

TEST(SpellingDictClassTest, LoadAndSaveRaiseTheirEventsInOrder)
{
    TempFolder folder;
    auto d = dictionaryOf(kWords);
    d->setDictionaryName(QStringLiteral("Mine"));
    QStringList events;
    QObject::connect(d.get(), &SpellingDict_Class::Loading,
                     [&](const QString& n) { events << "Loading " + n; });
    QObject::connect(d.get(), &SpellingDict_Class::Loaded,
                     [&](const QString& n) { events << "Loaded " + n; });
    QObject::connect(d.get(), &SpellingDict_Class::Saving,
                     [&](const QString& n) { events << "Saving " + n; });
    QObject::connect(d.get(), &SpellingDict_Class::Compressing, [&](const QString& n, int pass) {
        events << QStringLiteral("Compressing %1 %2").arg(n).arg(pass);
    });
    QObject::connect(d.get(), &SpellingDict_Class::Compressed,
                     [&](const QString& n) { events << "Compressed " + n; });
    QObject::connect(d.get(), &SpellingDict_Class::Saved, [&](const QString& n) { events << "Saved " + n; });
    const QString path = folder.file(QStringLiteral("Mine.wdc"));
    ASSERT_TRUE(d->Save(path));
    ASSERT_GE(events.size(), 4);
    EXPECT_EQ(events.front(), QStringLiteral("Saving Mine"));
    EXPECT_EQ(events[1], QStringLiteral("Compressing Mine 0"));
    EXPECT_EQ(events[events.size() - 2], QStringLiteral("Compressed Mine"));
    EXPECT_EQ(events.back(), QStringLiteral("Saved Mine"));
    events.clear();
    d->setFilePath(path);
    EXPECT_EQ(events, (QStringList{QStringLiteral("Loading Mine"), QStringLiteral("Loaded Mine")}));
}

// The cache: one instance per name whatever its case, loaded from the program folder with
// the events member pointed at it; at exit the words added to a changed dictionary are
// written to its file of added words in the data folder, read over the shipped one the next
// time, and the program folder is never written.
TEST(DictionaryCodeTest, TheCacheHandsOutOneDictionaryPerNameAndSavesTheChangedOnes)
{
    TempFolder folder;
    InstalledSettings settings(folder.file(QStringLiteral("data")));
    settings.root.setApplicationPath(folder.path());
    auto words = dictionaryOf({QStringLiteral("word")});
    ASSERT_TRUE(words->Save(folder.file(QStringLiteral("English.wdc"))));
    ASSERT_TRUE(words->Save(folder.file(QStringLiteral("French.wdc"))));
    const QByteArray original = readAll(folder.file(QStringLiteral("English.wdc")));

    QList<SpellingDict_Class*> pointedAt;
    Dictionary_Code::setSpellingDictionaryEvents([&](SpellingDict_Class* d) { pointedAt << d; });
    SpellingDict_Class* english = Dictionary_Code::SpellingDictionary(QStringLiteral("english"));
    EXPECT_EQ(Dictionary_Code::SpellingDictionary(QStringLiteral("English")), english);
    SpellingDict_Class* french = Dictionary_Code::SpellingDictionary(QStringLiteral("FRENCH"));
    EXPECT_NE(french, english);
    ASSERT_EQ(pointedAt.size(), 4) << "the dictionary while it loads, then none; twice";
    EXPECT_EQ(pointedAt[0], english);
    EXPECT_EQ(pointedAt[1], nullptr);
    EXPECT_EQ(english->DictionaryName(), QStringLiteral("english"));
    EXPECT_TRUE(french->Contains(QStringLiteral("word")));

    // One only read, one changed.
    ASSERT_TRUE(french->AddWord(QStringLiteral("mot")));
    pointedAt.clear();
    EXPECT_TRUE(Dictionary_Code::SaveSpellingDictionaries());
    EXPECT_EQ(pointedAt.size(), 3) << "each dictionary in turn, then none";
    EXPECT_EQ(pointedAt.back(), nullptr);
    EXPECT_EQ(readAll(folder.file(QStringLiteral("English.wdc"))), original);
    EXPECT_EQ(readAll(folder.file(QStringLiteral("French.wdc"))), original);
    const QDir kept(Dictionary_Code::UserDictionaryFolder());
    EXPECT_FALSE(QFileInfo::exists(kept.filePath(QStringLiteral("English.wdc"))));
    SpellingDict_Class saved;
    saved.setFilePath(kept.filePath(QStringLiteral("French.wdc")));
    EXPECT_EQ(saved.WordList(), QStringList{QStringLiteral("mot")}) << "the added words only";

    // The next run reads them over the shipped words, and keeps them with the new ones.
    french = Dictionary_Code::SpellingDictionary(QStringLiteral("French"));
    EXPECT_TRUE(french->Contains(QStringLiteral("mot")));
    EXPECT_TRUE(french->Contains(QStringLiteral("word")));
    EXPECT_FALSE(french->HasChanged());
    ASSERT_TRUE(french->AddWord(QStringLiteral("livre")));
    EXPECT_TRUE(Dictionary_Code::SaveSpellingDictionaries());
    Dictionary_Code::setSpellingDictionaryEvents(nullptr);
    saved.setFilePath(kept.filePath(QStringLiteral("French.wdc")));
    EXPECT_EQ(saved.WordList(), (QStringList{QStringLiteral("livre"), QStringLiteral("mot")}));
}

// Words added that cannot be written (the data folder's disk is full) are not lost with the
// cache: the save says so, and the next save, with room again, writes them.
TEST(DictionaryCodeTest, WordsASaveCouldNotWriteAreKeptForTheNextSave)
{
    TempFolder folder;
    InstalledSettings settings(folder.file(QStringLiteral("data")));
    settings.root.setApplicationPath(folder.path());
    ASSERT_TRUE(dictionaryOf({QStringLiteral("word")})->Save(folder.file(QStringLiteral("French.wdc"))));
    SmallFileSystem disk(Dictionary_Code::UserDictionaryFolder(), 256);
    if (!disk.mounted()) GTEST_SKIP() << disk.failure().toStdString();
    const QString added =
        QDir(Dictionary_Code::UserDictionaryFolder()).filePath(QStringLiteral("French.wdc"));
    MsgBoxRecorder boxes;

    ASSERT_TRUE(
        Dictionary_Code::SpellingDictionary(QStringLiteral("French"))->AddWord(QStringLiteral("mot")));
    ASSERT_TRUE(disk.fill());
    EXPECT_FALSE(Dictionary_Code::SaveSpellingDictionaries());
    EXPECT_FALSE(QFileInfo::exists(added));

    ASSERT_TRUE(disk.makeRoom());
    EXPECT_TRUE(Dictionary_Code::SaveSpellingDictionaries());
    SpellingDict_Class saved;
    saved.setFilePath(added);
    EXPECT_EQ(saved.WordList(), QStringList{QStringLiteral("mot")});
    EXPECT_TRUE(Dictionary_Code::SaveSpellingDictionaries()) << "nothing left to save";
}
