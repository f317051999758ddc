// The OCR window's handlers on event streams as the engine gives them: what reaches the
// results text on the plain and on the questionable path, and what reaches the word table.
#include "recognition/OCRGlobals.h"
#include "recognition/OCR_Code_AdHoc.h"
#include "recognition/OCR_Code_PageHandlers.h"

#include <gtest/gtest.h>

using namespace OCR_Code;

namespace {
class AdHocOcrStream
{
public:
    explicit AdHocOcrStream(AdHocOcrHandlers::Settings settings)
        : handlers(state, table, settings, AdHocSink{[this](const QString& t) { results += t; }, {}})
    {
        state.OCRPageNumber = 1;
        table.clearAndSize(100);
        table.OCRWordCount = 1;
    }
    // A line of words: characters with their boxes (10 pixels wide), blanks between words,
    // then the line end; confidence per character.
    void line(const QString& text, int confidence = 95)
    {
        int x = 0;
        for (QChar c : text) {
            handlers.output(CharacterEvent, c.unicode());
            if (c != u' ') handlers.character(0, confidence, x, 100, 10, 20);
            x += 10;
        }
        handlers.output(LineEndEvent, 1);
    }
    void blockEnd() { handlers.output(BlockEndEvent, 1); }

    RecognitionGlobals state;
    OCRWordTableRecord table;
    QString results;
    AdHocOcrHandlers handlers;
};

AdHocOcrHandlers::Settings adHocSettings(int threshold, bool storeWords = false)
{
    AdHocOcrHandlers::Settings s;
    s.confidenceThreshold = threshold;
    s.storeWords = storeWords;
    return s;
}
} // namespace

TEST(AdHocOcrHandlers, ResultsTextOnBothPaths)
{
    const struct
    {
        const char* name;
        int threshold;
        int confidence;
        bool acceptAll;
        QString expected;
    } cases[] = {
        // Plain: each character as it comes, a blank at a line end, CR LF at a block end.
        {"plain", 50, 95, false, QStringLiteral("ab cd ef \r\n")},
        // Questionable: the word with its blank, the last word of a line and " ", and " "
        // + CR LF at the block end (its word is empty).
        {"questionable", 100, 95, false, QStringLiteral("ab cd ef  \r\n")},
        // Accept All turns every word to the plain path.
        {"accept all", 100, 95, true, QStringLiteral("ab cd ef \r\n")},
        // An unreadable threshold makes every word questionable.
        {"unreadable threshold", -1, 95, false, QStringLiteral("ab cd ef  \r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AdHocOcrStream s(adHocSettings(c.threshold));
        s.state.AcceptAllOCRWords = c.acceptAll;
        // A confidence already known, as after a word of the plain path: the character
        // comes before its box.
        s.state.WordConfidence = c.confidence;
        s.line(QStringLiteral("ab cd"), c.confidence);
        s.line(QStringLiteral("ef"), c.confidence);
        s.blockEnd();
        EXPECT_EQ(s.results, c.expected);
        // The line end's mark (Chr(1)) never reaches the text.
        EXPECT_FALSE(s.results.contains(QChar(1)));
    }
}

TEST(AdHocOcrHandlers, OnlyBlockEndsReachTheWordTableAndOnlyForSearchablePdf)
{
    for (const bool store : {false, true}) {
        SCOPED_TRACE(store);
        AdHocOcrStream s(adHocSettings(50, store));
        s.line(QStringLiteral("ab cd"));
        s.blockEnd();
        EXPECT_EQ(s.table.OCRWordCount, store ? 2 : 1);
        if (store) {
            EXPECT_EQ(s.table.OCRWordKind[1], QStringLiteral("Z"));
        }
    }
}

TEST(AdHocOcrHandlers, TheCorrectionsDialogAnswersReachTheText)
{
    // Discard drops the first word from the text; Skip Page stops the rest of the page.
    int shown = 0;
    SetCorrectionsDialog([&shown](RecognitionGlobals& state, OCRWordTableRecord&) {
        ++shown;
        if (shown == 1) state.OCRWordToStore.clear();
        if (shown == 2) state.OCRWordToStore = QStringLiteral("CD ");
        if (shown == 3) state.SkipPageOCR = true;
    });
    AdHocOcrStream s(adHocSettings(100));
    s.state.VerifyOCRWords = true;
    s.line(QStringLiteral("ab cd ef gh"));
    s.blockEnd();
    SetCorrectionsDialog({});
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(s.results, QStringLiteral("CD "));
    EXPECT_TRUE(s.state.SkipPageOCR);
    EXPECT_EQ(s.handlers.progress(50), StopRun);
}
