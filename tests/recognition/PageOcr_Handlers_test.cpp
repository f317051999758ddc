/*
 * Tests the page handlers and the word table without the OCR engine, by feeding in characters,
 * boxes and line or block ends by hand. PageOcrStream holds the state, the table and the handlers
 * working on both; a test sends events through it and then looks at the stored entries and
 * counters. The corrections dialog is installed globally, so a test that sets it has to remove it.
 * The last tests call the table functions directly, for growth and for the text that is stored.
 */
#include "recognition/OCRGlobals.h"
#include "recognition/OCR_Code_PageHandlers.h"
#include "recognition/OCR_Code_WordTable.h"

#include <gtest/gtest.h>

using namespace OCR_Code;

namespace {
// Feeds the page handlers an event stream as the engine gives it: each character is
// reported to the output handler, then its box to the character handler.
class PageOcrStream
{
public:
    // The handlers work on state and table themselves, not on copies: the values set in this body,
    // and those a test changes later, take effect on the next event. The members are declared in
    // the order state, table, handlers, so both exist when the handlers are built.
    explicit PageOcrStream(PageOcrHandlers::Settings settings = {}) : handlers(state, table, settings)
    {
        state.MakeSearchablePdf = true;
        state.OCRPageNumber = 1;
        state.WordConfidence = settings.confidenceThreshold; // as the PDF conversion sets it
        table.clearAndSize(1000);
        table.OCRWordCount = 1;
    }
    // Characters of text from x on, each 10 pixels wide and 20 high at top y; blanks come
    // without a box.
    PageOcrStream& text(const QString& chars, int& x, int y = 100, int confidence = 95, int height = 20)
    {
        // x is the caller's variable and moves on by 10 for blanks too, so calls in a row continue
        // the same line: after "ab " from 0 the next character starts at 30.
        for (QChar c : chars) {
            handlers.output(CharacterEvent, c.unicode());
            if (c != u' ') handlers.character(0, confidence, x, y, 10, height);
            x += 10;
        }
        return *this;
    }
    void event(int type, int value = 0) { handlers.output(type, value); }

    // Gives each entry as its text, a bar and its kind: W for a word ended by a blank, L for a
    // line end, Z for a block end.
    QStringList texts() const
    {
        QStringList out;
        for (int i = 1; i < table.OCRWordCount; ++i)
            out << table.OCRWordText[i] + u'|' + table.OCRWordKind[i];
        return out;
    }

    RecognitionGlobals state;
    OCRWordTableRecord table;
    PageOcrHandlers handlers;
};

// Settings for tests that do not let window events run. With the default threshold of 0 no word
// falls below it.
PageOcrHandlers::Settings pageOcrQuiet(int threshold = 0, bool discard = false)
{
    PageOcrHandlers::Settings s;
    s.confidenceThreshold = threshold;
    s.discardQuestionableWords = discard;
    s.letEventsRun = false;
    return s;
}
} // namespace

TEST(PageOcrHandlers, WordsLineAndBlockEndsBecomeEntriesOfTheirKinds)
{
    const struct
    {
        const char* name;
        std::function<void(PageOcrStream&)> feed;
        QStringList expected;
    } cases[] = {
        {"word then blank",
         [](PageOcrStream& s) {
             // The blank ends the word and stays as part of its text.
             int x = 0;
             s.text(QStringLiteral("ab "), x);
         },
         {QStringLiteral("ab |W")}},
        {"word ended by a line end is stored once",
         [](PageOcrStream& s) {
             // No blank has closed the word yet, so the line end stores it and marks it L in a
             // single entry.
             int x = 0;
             s.text(QStringLiteral("ab"), x);
             s.event(LineEndEvent);
         },
         {QStringLiteral("ab|L")}},
        {"line end right after a blank gives an empty L entry",
         [](PageOcrStream& s) {
             // The blank has already stored the word, so the line end has only an empty entry to
             // add.
             int x = 0;
             s.text(QStringLiteral("ab "), x);
             s.event(LineEndEvent);
         },
         {QStringLiteral("ab |W"), QStringLiteral("|L")}},
        {"block end",
         [](PageOcrStream& s) {
             int x = 0;
             s.text(QStringLiteral("cd ef"), x);
             s.event(BlockEndEvent);
         },
         {QStringLiteral("cd |W"), QStringLiteral("ef|Z")}},
        {"punctuation alone is stored as a blank",
         [](PageOcrStream& s) {
             // The lone point and the blank after it form a word of their own, whose text is cut
             // down to one blank.
             int x = 0;
             s.text(QStringLiteral("ab . "), x);
         },
         {QStringLiteral("ab |W"), QStringLiteral(" |W")}},
    };
    for (const auto& c : cases) {
        PageOcrStream stream(pageOcrQuiet());
        c.feed(stream);
        EXPECT_EQ(stream.texts(), c.expected) << c.name;
    }
}

TEST(PageOcrHandlers, BoxCoversTheWordsCharactersPlusTheAreaOffset)
{
    PageOcrStream s(pageOcrQuiet());
    s.state.AreaOffsetX = 300;
    s.state.AreaOffsetY = 50;
    // "Hp": a capital from 96 to 124, then a descender letter from 104 to 130, 2 pixels apart.
    s.handlers.output(CharacterEvent, 'H');
    // The letters span 40 to 64 across and 96 to 130 down, gap included, so the box is 24 by 34.
    // The area offset of 300 and 50 moves its corner to 340 and 146 and leaves the size alone.
    s.handlers.character(0, 90, 40, 96, 12, 28);
    s.handlers.output(CharacterEvent, 'p');
    s.handlers.character(0, 90, 54, 104, 10, 26);
    s.event(LineEndEvent);
    ASSERT_EQ(s.table.OCRWordCount, 2);
    EXPECT_EQ(s.table.OCRWordLeft[1], QStringLiteral("340"));
    EXPECT_EQ(s.table.OCRWordTop[1], QStringLiteral("146"));
    EXPECT_EQ(s.table.OCRWordWidth[1], QStringLiteral("24"));
    EXPECT_EQ(s.table.OCRWordHeight[1], QStringLiteral("34"));
    // WordConfidence starts at the threshold, here 0, and the two characters at 90 do not raise
    // it.
    EXPECT_EQ(s.table.OCRWordConfidence[1], 0);
    EXPECT_EQ(s.state.OCRCharCount, 2);
}

// A suspect character is counted; the word it is in keeps the box of all its characters
// (the mark comes after the character's box and restarts only CurrentWordWidth).
TEST(PageOcrHandlers, SuspectCharacterCountsAndTheWordKeepsItsWholeWidth)
{
    PageOcrStream s(pageOcrQuiet());
    int x = 0;
    s.text(QStringLiteral("ab"), x);
    s.event(UncertainEvent, SuspectChar);
    s.text(QStringLiteral("cd "), x);
    ASSERT_EQ(s.texts(), QStringList{QStringLiteral("abcd |W")});
    EXPECT_EQ(s.table.OCRWordWidth[1], QStringLiteral("40")); // "a" to "d"
    EXPECT_EQ(s.state.OCRRejectCount, 1);
    // The blank after "d" is not counted as a character.
    EXPECT_EQ(s.state.OCRCharCount, 4);
}

// The counters do not depend on the table: four letters and one suspect mark are counted, the
// blank is not, and the count stays at 1, the empty table.
TEST(PageOcrHandlers, WithoutSearchablePdfNothingIsStoredButCharactersAreCounted)
{
    PageOcrStream s(pageOcrQuiet());
    s.state.MakeSearchablePdf = false;
    int x = 0;
    s.text(QStringLiteral("ab cd"), x);
    s.event(UncertainEvent, SuspectChar);
    s.event(LineEndEvent);
    EXPECT_EQ(s.table.OCRWordCount, 1);
    EXPECT_EQ(s.state.OCRCharCount, 4);
    EXPECT_EQ(s.state.OCRRejectCount, 1);
}

// Only "poor", at 40, is below the threshold of 80. "fine" after it shows that the low confidence
// is not carried over to the next word.
TEST(PageOcrHandlers, LowConfidenceWordsAreDroppedOnlyWhenTheJobDiscardsThem)
{
    for (bool discard : {false, true}) {
        PageOcrStream s(pageOcrQuiet(80, discard));
        int x = 0;
        s.text(QStringLiteral("good "), x, 100, 95);
        s.text(QStringLiteral("poor "), x, 100, 40);
        s.text(QStringLiteral("fine"), x, 100, 90);
        s.event(LineEndEvent);
        const QStringList expected =
            discard
                ? QStringList{QStringLiteral("good |W"), QStringLiteral("fine|L")}
                : QStringList{QStringLiteral("good |W"), QStringLiteral("poor |W"), QStringLiteral("fine|L")};
        EXPECT_EQ(s.texts(), expected) << discard;
    }
}

// SkipPageOCR acts in two places: words that end after it is set are not stored, and the next
// progress call returns StopRun.
TEST(PageOcrHandlers, SkipStopsStoringAndTheProgressHandlerStopsTheRun)
{
    PageOcrStream s(pageOcrQuiet());
    int x = 0;
    s.text(QStringLiteral("one "), x);
    EXPECT_EQ(s.handlers.progress(50), GoOn);
    s.state.SkipPageOCR = true;
    s.text(QStringLiteral("two "), x);
    s.event(LineEndEvent);
    EXPECT_EQ(s.handlers.progress(60), StopRun);
    EXPECT_EQ(s.texts(), QStringList{QStringLiteral("one |W")});
}

TEST(PageOcrHandlers, QuestionableWordsGoToTheCorrectionsDialogWhenOneIsInstalled)
{
    int shown = 0;
    SetCorrectionsDialog([&shown](RecognitionGlobals& state, OCRWordTableRecord&) {
        ++shown;
        // The dialog answers through OCRWordToStore, and its text replaces the word read, with the
        // closing blank included.
        state.OCRWordToStore = QStringLiteral("fixed ");
    });
    PageOcrStream s(pageOcrQuiet(80));
    s.state.VerifyOCRWords = true;
    int x = 0;
    s.text(QStringLiteral("good "), x, 100, 95);
    s.text(QStringLiteral("p00r "), x, 100, 30);
    // Removed before the first ASSERT, which may leave the test early, because the dialog refers
    // to the local variable shown.
    SetCorrectionsDialog({});
    ASSERT_EQ(s.texts(), (QStringList{QStringLiteral("good |W"), QStringLiteral("fixed |W")}));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(s.table.OCRWordQuestionable[1], 0);
    // -1 marks a word that was shown in the dialog; the word above the threshold keeps 0.
    EXPECT_EQ(s.table.OCRWordQuestionable[2], -1);

    // Without the dialog the word is stored as read and not marked as shown.
    PageOcrStream t(pageOcrQuiet(80));
    t.state.VerifyOCRWords = true;
    x = 0;
    t.text(QStringLiteral("p00r "), x, 100, 30);
    ASSERT_EQ(t.texts(), QStringList{QStringLiteral("p00r |W")});
    EXPECT_EQ(t.table.OCRWordQuestionable[1], 0);
}

TEST(PageOcrWordTable, GrowsAllListsTogetherKeepingTheirEntries)
{
    OCRWordTableRecord table;
    table.clearAndSize(1000);
    table.OCRWordCount = 1;
    // Goes past the 1000 places made at the start, so the lists have to grow while they are being
    // filled.
    for (int i = 1; i <= 1500; ++i)
        PDF_Code::AddOcrWord(table, 1, QStringLiteral("w%1").arg(i), i, 2, 3, 4, QStringLiteral("W"), false,
                             7);
    // The count is the next free index, one more than the 1500 entries.
    EXPECT_EQ(table.OCRWordCount, 1501);
    EXPECT_GE(table.upperBound(), 1500);
    for (const qsizetype n : {table.OCRWordLeft.size(), table.OCRWordTop.size(), table.OCRWordWidth.size(),
                              table.OCRWordHeight.size(), table.OCRWordKind.size(),
                              table.OCRWordConfidence.size(), table.OCRWordQuestionable.size()})
        EXPECT_EQ(n, table.OCRWordText.size());
    EXPECT_EQ(table.OCRWordText[1], QStringLiteral("w1"));
    EXPECT_EQ(table.OCRWordText[1500], QStringLiteral("w1500"));
    // An entry beyond the first 1000, with its left edge kept as text.
    EXPECT_EQ(table.OCRWordLeft[1200], QStringLiteral("1200"));
}

// Letters alone do not save a text: "e.g.," with two letters and three marks becomes a blank,
// while "1.5," with two digits and two marks is kept. Control characters are taken out, and the
// closing blank of "word " stays.
TEST(PageOcrWordTable, PunctuationOnlyTextsAreStoredAsOneBlank)
{
    const std::pair<const char*, const char*> cases[] = {
        {"..", " "},        {",.", " "},    {"'", " "},
        {" '", " "},        {"a.b", "a.b"}, {"a.,.", " "},
        {"1.5,", "1.5,"},   {"e.g.,", " "}, {"\x01word\x01", "word"},
        {"word ", "word "},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(PDF_Code::StoredOcrWordText(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}
