// Text files: written as UTF-8 with CR LF, read with CR LF or LF, as UTF-8 or,
// for files made on Windows, as Windows-1252.

#include "FileTestHelpers.h"
#include "foundation/Common_Functions_Files.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QFileInfo>

using namespace Common_Functions;

class TextFileTest : public LoggedTest
{
protected:
    // GoogleTest builds a new fixture object for each test, so this member is new each time and
    // tests can reuse names such as "f.txt".
    TempFolder tmp;
};

TEST_F(TextFileTest, AppendToFileAddsLinesWithCrLf)
{
    const QString file = tmp.file("log.txt");
    // log.txt does not exist yet, so the first call also has to create it.
    EXPECT_TRUE(AppendToFile(file, "one"));
    EXPECT_TRUE(AppendToFile(file, QString::fromUtf8("zwei ä")));
    EXPECT_EQ(TempFolder::read(file), "one\r\nzwei \xc3\xa4\r\n");
}

TEST_F(TextFileTest, OverwriteFileReplacesTheContent)
{
    // The old content is longer than the new one, so a file that was not cut to length would show
    // a leftover tail.
    const QString file = tmp.write("f.txt", "a much longer old content");
    EXPECT_TRUE(OverwriteFile(file, "new", false));
    EXPECT_EQ(TempFolder::read(file), "new");
    EXPECT_TRUE(OverwriteFile(file, "new", true));
    EXPECT_EQ(TempFolder::read(file), "new\r\n");
    EXPECT_TRUE(logged().isEmpty());
}

TEST_F(TextFileTest, WritingIntoAMissingFolderFailsAndLogs)
{
    // Neither function creates the missing folders. Each failing call returns false and adds one
    // log line, in call order.
    const QString file = tmp.file("no/such/f.txt");
    EXPECT_FALSE(OverwriteFile(file, "x", true));
    EXPECT_FALSE(AppendToFile(file, "x"));
    const QStringList lines = logged();
    // Must be an ASSERT: the next lines index the list and would reach past its end if a line were
    // missing.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "1|Common_Functions.OverwriteFile: Path not found: 76");
    EXPECT_TRUE(lines[1].startsWith("1|Common_Functions.AppendToFile: "));
}

// One file content with both expected readings. The field what also becomes part of the test name,
// so it has to be unique and may hold only letters, digits and underscores.
struct ReadCase
{
    const char* what;
    // Raw bytes and not text, so that a row can hold content that is not valid UTF-8, such as a
    // lone E9.
    QByteArray bytes;
    QString whole;
    QString firstLine;
};

// Names the case in test output.
void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.what;
}

// Adds GetParam() to the text file fixture, so the parameterised cases share its folder and log.
class ReadFromFileTest : public TextFileTest, public ::testing::WithParamInterface<ReadCase>
{
};

TEST_P(ReadFromFileTest, DecodesAndGivesCrLfLines)
{
    const ReadCase& c = GetParam();
    const QString file = tmp.write("f.txt", c.bytes);
    // LF becomes CR LF, but a last line without a line end gets none: "a\nb\r\nc" is read as
    // "a\r\nb\r\nc". With false only the first line comes back, without its line end.
    EXPECT_EQ(ReadFromFile(file, true), c.whole);
    EXPECT_EQ(ReadFromFile(file, false), c.firstLine);
    EXPECT_TRUE(logged().isEmpty()) << "an empty or short file is no failure";
}

// In the windows1252 row the bytes E9, 80, 93 and 94 do not form valid UTF-8, so the text has to
// be decoded as é, € and the two curly quotes. A UTF-8 byte order mark is dropped and does not
// become part of the first line.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadFromFileTest,
    ::testing::Values(ReadCase{"crlf", "a\r\nb\r\n", "a\r\nb\r\n", "a"},
                      ReadCase{"lf", "a\nb\n", "a\r\nb\r\n", "a"},
                      ReadCase{"mixed", "a\nb\r\nc", "a\r\nb\r\nc", "a"},
                      ReadCase{"no_line_end", "only", "only", "only"}, ReadCase{"empty", "", "", ""},
                      ReadCase{"empty_first_line", "\r\nx", "\r\nx", ""},
                      ReadCase{"utf8", "caf\xc3\xa9 \xe2\x82\xac\r\n", QString::fromUtf8("café €\r\n"),
                               QString::fromUtf8("café €")},
                      ReadCase{"utf8_with_bom", "\xef\xbb\xbfx\r\n", "x\r\n", "x"},
                      ReadCase{"windows1252", "caf\xe9 \x80 \x93q\x94\r\n",
                               QString::fromUtf8("café € “q”\r\n"), QString::fromUtf8("café € “q”")}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(TextFileTest, ReadingAMissingFileLogsAndGivesNothing)
{
    // An empty result alone does not tell a missing file from an empty one; the log line does.
    // Both modes are called, hence two equal lines.
    EXPECT_EQ(ReadFromFile(tmp.file("missing"), true), "");
    EXPECT_EQ(ReadFromFile(tmp.file("missing"), false), "");
    EXPECT_EQ(logged(), QStringList({"1|Common_Functions.ReadFromFile: File not found: 53",
                                     "1|Common_Functions.ReadFromFile: File not found: 53"}));
}

TEST_F(TextFileTest, ReadFileToArraySplitsExactly)
{
    const QString file = tmp.write("f.txt", "a;b;;c;B");
    EXPECT_EQ(ReadFileToArray(file, ";"), QStringList({"a", "b", "", "c", "B"}));
    // The delimiter is matched with regard to case: "b" splits once, and the final "B" stays in
    // the second piece.
    EXPECT_EQ(ReadFileToArray(file, "b"), QStringList({"a;", ";;c;B"}));
    // The file holds bare LF, yet "\r\n" splits it, because line ends are converted before the
    // split. The final line end leaves an empty last piece.
    EXPECT_EQ(ReadFileToArray(tmp.write("lf.txt", "x\ny\n"), "\r\n"), QStringList({"x", "y", ""}));
    // An empty file gives an empty list, not a list with one empty string.
    EXPECT_TRUE(ReadFileToArray(tmp.write("empty.txt", ""), ";").isEmpty());
    EXPECT_TRUE(ReadFileToArray(tmp.file("missing"), ";").isEmpty());
}

TEST_F(TextFileTest, CountFileLinesCountsThePiecesBetweenLineEnds)
{
    struct Case
    {
        QByteArray bytes;
        int32_t all;
        int32_t nonEmpty;
    };
    // A final line end opens one more, empty piece: "a\r\nb\r\n" has the pieces "a", "b" and "",
    // so 3 in all and 2 that are not empty. An empty file counts 0, not 1.
    const Case cases[] = {{"a\r\nb\r\n", 3, 2}, {"a\nb\n", 3, 2},   {"a", 1, 1},
                          {"", 0, 0},           {"\r\n\r\n", 3, 0}, {"a\r\n\r\nb", 3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        const QString file = tmp.write("f.txt", c.bytes);
        EXPECT_EQ(CountFileLines(file, false), c.all);
        EXPECT_EQ(CountFileLines(file, true), c.nonEmpty);
    }
    EXPECT_EQ(CountFileLines(tmp.file("missing"), false), 0);
}

TEST_F(TextFileTest, RemoveLastLineOfFileRewritesWithAFinalLineEnd)
{
    struct Case
    {
        QByteArray before;
        bool dropTrailingEmpty;
        QByteArray after;
    };
    // With true, one empty last piece is set aside before the last line is removed: "a\r\nb\r\n"
    // loses "" and then "b". With false only the "" goes, so the rewritten file looks the same.
    // Even when no line remains, one line end is written.
    const Case cases[] = {
        {"a\r\nb\r\n", true, "a\r\n"},
        {"a\r\nb\r\n", false, "a\r\nb\r\n"},
        {"a\r\nb", false, "a\r\n"},
        {"a\r\nb", true, "a\r\n"},
        {"a", true, "\r\n"},
        {"a", false, "\r\n"},
        {"", true, "\r\n"},
        {"a\nb\n", true, "a\r\n"},
        {"a\r\n\r\n", true, "a\r\n"},
        {"\r\n", true, "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before.toStdString() + (c.dropTrailingEmpty ? " drop" : " keep"));
        const QString file = tmp.write("f.txt", c.before);
        EXPECT_TRUE(RemoveLastLineOfFile(file, c.dropTrailingEmpty));
        EXPECT_EQ(TempFolder::read(file), c.after);
    }
}

TEST_F(TextFileTest, FileIsMissingOrEmpty)
{
    EXPECT_TRUE(FileIsMissingOrEmpty(tmp.file("missing")));
    EXPECT_TRUE(FileIsMissingOrEmpty(tmp.write("empty", "")));
    EXPECT_FALSE(FileIsMissingOrEmpty(tmp.write("one", "x")));
    EXPECT_TRUE(FileIsMissingOrEmpty(tmp.path())) << "a folder is no file";
    // Unlike ReadFromFile, this question about a missing file logs nothing.
    EXPECT_TRUE(logged().isEmpty());
}

// A file from outside is read only up to the limit: a larger one, or a device that reports
// no size and never ends, is refused with a message that names it; a missing one fails.
TEST_F(TextFileTest, ReadFromFileWithinReadsNothingBeyondTheLimit)
{
    // Exactly 10 bytes, the limit used below; the next file has one more. The limit applies to the
    // bytes in the file, as the text read here grows to 12 characters once its LF become CR LF.
    const QString atLimit = tmp.write("ten.txt", "abcd\nefgh\n");
    const QString over = tmp.write("eleven.txt", "abcd\nefgh\ni");
    const QString missing = tmp.file("missing.txt");
    const struct
    {
        QString path;
        ReadWithinResult result;
        QString text;
        QString error;
    } cases[] = {
        {atLimit, ReadWithinResult::Read, "abcd\r\nefgh\r\n", ""},
        {over, ReadWithinResult::TooLarge, "", over + " is larger than 10 bytes and is not read"},
        {"/dev/zero", ReadWithinResult::TooLarge, "", "/dev/zero is larger than 10 bytes and is not read"},
        {missing, ReadWithinResult::Failed, "", missing + " cannot be read: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Starts with old content, so the rows that expect "" prove that a refused or failed read
        // clears the caller's text.
        QString text = QStringLiteral("old");
        QString error;
        EXPECT_EQ(ReadFromFileWithin(c.path, 10, &text, &error), c.result);
        EXPECT_EQ(text, c.text);
        // Only the start is compared, which leaves the system's reason after "cannot be read: "
        // open. The empty case needs its own check, since any text starts with "".
        EXPECT_TRUE(c.error.isEmpty() ? error.isEmpty() : error.startsWith(c.error)) << error.toStdString();
    }
}
