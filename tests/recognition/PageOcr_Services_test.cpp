/*
 * Checks the small decisions around page OCR: which dictionary a language name stands for, how the
 * text read is tidied, when a page is tried turned, and how a failure is reported. Table tests
 * feed plain values to the functions and compare the results, with the failing row named in the
 * output. Reject counts pass through RejectPercentage first, and its result drives the two turning
 * decisions. The failure tests watch message boxes, the log and a running count, which together
 * show where ReportOcrFailure sent its message.
 */
#include "recognition/OCR_Code_Failures.h"
#include "recognition/OCR_Code_Services.h"
#include "support/LoggedTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/TempFolder.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace OCR_Code;

// Case does not matter in the name. "english aus" shares number 4 and its file with "ENGLISH UK",
// and an unknown or empty name falls back to English, so just NONE switches the language off.
TEST(PageOcrLanguage, EachDictionaryNameSelectsItsLanguageAndFile)
{
    const struct
    {
        const char* name;
        bool none;
        int number;
        const char* file;
        bool filePath;
    } cases[] = {
        {"NONE", true, 0, "", false},
        {"none", true, 0, "", false},
        {"English", false, 1, "ENGLISH.WDC", false},
        {"ENGLISH UK", false, 4, "EngUK.wdc", false},
        {"english aus", false, 4, "EngUK.wdc", false},
        {"French", false, 2, "french.wdc", false},
        {"DUTCH", false, 3, "DUTCH.wdc", false},
        {"Custom", false, 5, "custom.wdc", true},
        {"Klingon", false, 1, "ENGLISH.WDC", false},
        {"", false, 1, "ENGLISH.WDC", false},
    };
    for (const auto& c : cases) {
        const OCRLanguage language = OCRLanguageFor(QString::fromLatin1(c.name));
        EXPECT_EQ(language.none, c.none) << c.name;
        EXPECT_EQ(language.number, c.number) << c.name;
        EXPECT_EQ(language.fileName, QString::fromLatin1(c.file)) << c.name;
        EXPECT_EQ(language.passFilePath, c.filePath) << c.name;
    }
}

TEST(PageOcrLanguage, DictionaryFileIsFoundWhateverTheCaseOfItsName)
{
    TempFolder folder;
    folder.write(QStringLiteral("english.wdc"), "x");
    bool exists = false;
    // The file on disk is in small letters while the language gives ENGLISH.WDC, so an exact name
    // would miss it where file names are case-sensitive.
    const QString path = OCRDictionaryPath(OCRLanguageFor(QStringLiteral("English")), folder.path(), &exists);
    EXPECT_TRUE(exists);
    // The path must carry the spelling found on disk, or opening it could fail.
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("english.wdc"));

    // exists is still true from the first call, so this also proves that a miss writes false.
    OCRDictionaryPath(OCRLanguageFor(QStringLiteral("French")), folder.path(), &exists);
    EXPECT_FALSE(exists);
}

TEST(PageOcrLanguage, MissingDictionaryMessageKeepsTheCallersSpelling)
{
    EXPECT_EQ(MissingDictionaryMessage(QStringLiteral("Custom"), QStringLiteral("/opt/v/custom.wdc")),
              QStringLiteral("Missing OCR Custom Dictionary /opt/v/custom.wdc\r\n"
                             "Please make sure Velmora is properly installed"));
}

TEST(PageOcrEngineName, NamesEachEngineNumber)
{
    const std::pair<int, const char*> cases[] = {{0, "Velmora OCR"},     {1, "Omnipage Pro 12"},
                                                 {2, "Omnipage Pro 14"}, {3, "Omnipage Pro 15"},
                                                 {4, "Unknown"},         {-1, "Unknown"}};
    for (const auto& [number, name] : cases)
        EXPECT_EQ(OCREngineName(number), QString::fromLatin1(name)) << number;
}

TEST(PageOcrCleanText, TidiesEachLineAndDropsEmptyOnes)
{
    // Five dots shrink to two, while runs of spaces, commas and semicolons shrink to one. A
    // doubled @ at the start becomes "*@", but a single one inside a word stays. Input made of
    // nothing but line breaks comes back unchanged, and a lone \n is kept as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"\r\n\r\n", "\r\n\r\n"},
        {"a.....b", "a..b"},
        {"a   b", "a b"},
        {"a,,,,b;;;;c", "a,b;c"},
        {"@@mail", "*@mail"},
        {"x@y", "x@y"},
        {"one\r\n\r\ntwo\r\n", "one\r\ntwo"},
        {"one\ntwo", "one\ntwo"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(CleanOCRText(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

TEST(PageOcrRejects, PercentageIsHundredWhenNothingWasRead)
{
    // Zero characters would mean dividing by zero. The answer of 100 makes a blank reading count
    // as the worst one.
    EXPECT_DOUBLE_EQ(RejectPercentage(0, 0), 100.0);
    EXPECT_DOUBLE_EQ(RejectPercentage(200, 10), 5.0);
    EXPECT_DOUBLE_EQ(RejectPercentage(1000, 49), 4.9);
}

TEST(PageOcrOrientation, TurnsOnlyWhenTheTurnedCopyReadsStrictlyBetter)
{
    const struct
    {
        int uprightChars, uprightRejects, turnedChars, turnedRejects;
        bool trial, turn;
    } cases[] = {
        {1000, 49, 1000, 0, false, false}, // 4.9 %: left alone, no trial turn
        {1000, 50, 1000, 10, true, true},  // 5 %: trial turn, turned copy better
        {1000, 50, 1000, 50, true, false}, // equal: left as it was
        {1000, 50, 1000, 80, true, false},
        {0, 0, 0, 0, true, false},     // blank page: 100 % both ways, left as it was
        {0, 0, 800, 4, true, true},    // nothing read upright, text turned
        {500, 400, 0, 0, true, false}, // nothing read turned
    };
    for (const auto& c : cases) {
        const double upright = RejectPercentage(c.uprightChars, c.uprightRejects);
        const double turned = RejectPercentage(c.turnedChars, c.turnedRejects);
        EXPECT_EQ(NeedsTrialTurn(upright), c.trial) << c.uprightChars << "/" << c.uprightRejects;
        // The comparison counts only after a trial turn. In the first row 0 % would beat 4.9 %,
        // yet the page stays. With 800 characters and 4 rejects the turned copy has 0.5 % against
        // 100 %, so it wins.
        EXPECT_EQ(c.trial && TurnedCopyIsBetter(upright, turned, c.turnedChars), c.turn)
            << c.uprightChars << "/" << c.uprightRejects << " " << c.turnedChars << "/" << c.turnedRejects;
    }
}

class PageOcrFailures : public LoggedTest
{
};

TEST_F(PageOcrFailures, OperatorRunsShowTheMessage)
{
    MsgBoxRecorder boxes;
    ReportOcrFailure(QStringLiteral("Unable to start"), 16, QStringLiteral("Error during OCR"));
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].prompt, QStringLiteral("Unable to start"));
    EXPECT_EQ(boxes.requests()[0].title, QStringLiteral("Error during OCR"));
}

TEST_F(PageOcrFailures, UnattendedRunsLogAndCountWithoutAMessageBox)
{
    MsgBoxRecorder boxes;
    // The count may already hold earlier failures, so the test measures its growth.
    const int32_t before = UnattendedOcrFailureCount();
    {
        // While this object lives, reports are unattended without the argument saying so; the
        // closing brace ends that.
        UnattendedOcrRun run;
        ReportOcrFailure(QStringLiteral("Loading failed"), 16, QString());
        ReportOcrFailure(QStringLiteral("Unable to start"), 16, QStringLiteral("Error during OCR"));
        EXPECT_EQ(run.failures(), 2);
    }
    // The run is over, so the argument alone keeps this one silent. It brings the growth to 2 + 1
    // = 3.
    ReportOcrFailure(QStringLiteral("Page failed"), 16, QString(), /*unattended=*/true);
    EXPECT_TRUE(boxes.requests().isEmpty());
    EXPECT_EQ(UnattendedOcrFailureCount() - before, 3);
    // A title goes before the message with a colon; without one the message stands alone.
    EXPECT_TRUE(loggedLine(1, QStringLiteral("Error during OCR: Unable to start")));
    EXPECT_TRUE(loggedLine(1, QStringLiteral("Loading failed")));
    // Once the run ends, messages are shown again.
    ReportOcrFailure(QStringLiteral("Shown"), 16, QString());
    EXPECT_EQ(boxes.requests().size(), 1);
}
