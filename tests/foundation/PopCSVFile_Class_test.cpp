// The work-queue reader over real queue files: rows read one at a time, rows taken off
// the file as they are handled, and a run that is interrupted and picked up again.

#include "foundation/PopCSVFile_Class.h"
#include "support/LoggedTest.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {
// Every row Read gives until it returns false.
QStringList queueRowsLeft(PopCSVFile_Class& queue)
{
    QStringList rows;
    // ReadBuffer holds the row of the last successful Read, so it is fetched before the next one.
    while (queue.Read())
        rows << queue.ReadBuffer();
    return rows;
}
} // namespace

// Base of all the queue tests. The test framework builds a new fixture for each test, so each one
// starts with its own folder and may use the name "q.csv" again.
class PopCSVFileTest : public LoggedTest
{
protected:
    TempFolder tmp;
};

// One file content and the rows expected from it. The bytes are what lies on disk, the rows are
// the decoded text.
struct QueueReadCase
{
    const char* what;
    QByteArray bytes;
    bool ignoreBlankLines;
    QStringList rows;
};

// The test framework finds this function by the argument's type and prints the case's title on a
// failure instead of a dump of its bytes.
void PrintTo(const QueueReadCase& c, std::ostream* os)
{
    *os << c.what;
}

class PopCSVFileReadTest : public PopCSVFileTest, public ::testing::WithParamInterface<QueueReadCase>
{
};

TEST_P(PopCSVFileReadTest, ReadsTheRows)
{
    const QueueReadCase& c = GetParam();
    PopCSVFile_Class queue;
    queue.setIgnoreBlankLines(c.ignoreBlankLines);
    // The blank-line rule is set before the file is opened, so it holds from the first row on.
    ASSERT_TRUE(queue.OpenFile(tmp.write("q.csv", c.bytes)));
    EXPECT_EQ(queueRowsLeft(queue), c.rows);
    EXPECT_TRUE(queue.EndOfFile());
    EXPECT_TRUE(logged().isEmpty());
}

// A final line break ends the last row and starts no further one: with blank lines kept, the first
// content gives four rows, not five. A row of blanks counts as blank, a tab does not. The bytes E9
// and 80 are single Windows-1252 characters, expected here as é and the euro sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, PopCSVFileReadTest,
    ::testing::Values(QueueReadCase{"blank lines skipped", "a\r\n\r\n  \r\nb\r\n", true, {"a", "b"}},
                      QueueReadCase{"blank lines kept", "a\r\n\r\n  \r\nb\r\n", false, {"a", "", "  ", "b"}},
                      QueueReadCase{"LF line ends", "a\n\nb", true, {"a", "b"}},
                      QueueReadCase{"a tab is not blank", "\t\r\n", true, {"\t"}},
                      QueueReadCase{"Windows-1252 row",
                                    "caf\xe9,\x80\r\n",
                                    true,
                                    {QString::fromUtf8("caf\xc3\xa9,\xe2\x82\xac")}},
                      QueueReadCase{"empty file", "", true, {}}));

TEST_F(PopCSVFileTest, DataSplitsTheRowAtTheDelimiterOutsideQuotes)
{
    PopCSVFile_Class queue;
    ASSERT_TRUE(queue.OpenFile(tmp.write("q.csv", "a,\"b,c\",d\r\nx;\"y;z\"\r\n")));
    ASSERT_TRUE(queue.Read());
    EXPECT_EQ(queue.Data(), (QStringList{"a", "b,c", "d"}));
    // The delimiter may change while the file is open and holds for the row read next. In both
    // rows the quoted field keeps its delimiter and loses its quotes.
    queue.setFileDelimiter(";");
    ASSERT_TRUE(queue.Read());
    EXPECT_EQ(queue.Data(), (QStringList{"x", "y;z"}));
    EXPECT_EQ(queue.Directory(), tmp.path());
    EXPECT_EQ(queue.name(), "q.csv");
}

// A file, the number of rows read from it, and the bytes that one Pop must leave.
struct QueuePopCase
{
    const char* what;
    QByteArray bytes;
    int rowsRead;
    QByteArray after; // the file after Pop; empty: the file is gone
};

void PrintTo(const QueuePopCase& c, std::ostream* os)
{
    *os << c.what;
}

class PopCSVFilePopTest : public PopCSVFileTest, public ::testing::WithParamInterface<QueuePopCase>
{
};

TEST_P(PopCSVFilePopTest, LeavesOnlyTheRowsNotYetRead)
{
    const QueuePopCase& c = GetParam();
    const QString path = tmp.write("q.csv", c.bytes);
    PopCSVFile_Class queue;
    ASSERT_TRUE(queue.OpenFile(path));
    // Pop is called once after all the reads, so it has to take off every row read so far and not
    // just the last.
    for (int i = 0; i < c.rowsRead; ++i)
        ASSERT_TRUE(queue.Read());
    EXPECT_TRUE(queue.Pop());
    EXPECT_TRUE(queue.EndOfFile()) << "Pop closes the file";
    if (c.after.isEmpty()) {
        EXPECT_FALSE(QFile::exists(path));
        // With the file gone, a further Read reports the end instead of failing in some other way.
        EXPECT_FALSE(queue.Read());
    } else {
        EXPECT_EQ(TempFolder::read(path), c.after);
    }
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files).size(), c.after.isEmpty() ? 0 : 1)
        << "no temporary file stays";
    // Lines that begin with "1|" are the kind a failed open writes; other log lines are accepted
    // here.
    EXPECT_TRUE(logged().filter(QRegularExpression("^1\\|")).isEmpty()) << logged().join('\n').toStdString();
}

// A rewrite copies the unread bytes as they are and adds one CR LF: after one read of a, b, c the
// file holds b, c and an extra line break. If the last row read had a line break, that extra one
// is all that stays; if it had none, the file is deleted. Bytes are not decoded on the way, so
// UTF-8 and Windows-1252 rows both survive.
INSTANTIATE_TEST_SUITE_P(
    Cases, PopCSVFilePopTest,
    ::testing::Values(QueuePopCase{"first of three", "a\r\nb\r\nc\r\n", 1, "b\r\nc\r\n\r\n"},
                      QueuePopCase{"last row, no final line break", "a\r\nb", 2, ""},
                      QueuePopCase{"last row with a final line break", "a\r\nb\r\n", 2, "\r\n"},
                      QueuePopCase{"blank lines after the row stay", "a\r\n\r\n\r\nb", 1, "\r\n\r\nb\r\n"},
                      QueuePopCase{"nothing read yet", "a\nb", 0, "a\nb\r\n"},
                      QueuePopCase{"rows keep their bytes", "x\r\ncaf\xc3\xa9\r\n\xe9\r\n", 1,
                                   "caf\xc3\xa9\r\n\xe9\r\n\r\n"}));

// With blank lines counted as rows, a rewrite adds no blank row of its own: the run
// gives exactly the file's rows and ends.
TEST_F(PopCSVFileTest, WithBlankLinesCountedTheRunGivesTheRowsAndEnds)
{
    // With or without a final line break, the run must give the same three rows.
    for (const QByteArray& bytes : {QByteArray("a\r\n\r\nb\r\n"), QByteArray("a\r\n\r\nb")}) {
        const QString path = tmp.write("q.csv", bytes);
        PopCSVFile_Class queue;
        queue.setIgnoreBlankLines(false);
        ASSERT_TRUE(queue.OpenFile(path));
        QStringList rows;
        // Pop closes the file, and the next Read goes on with the rewritten one. The bound of 10
        // ends the loop should each rewrite add a blank row that is then read as a row.
        while (queue.Read() && rows.size() < 10) {
            rows << queue.ReadBuffer();
            EXPECT_TRUE(queue.Pop());
        }
        EXPECT_EQ(rows, (QStringList{"a", "", "b"})) << bytes.constData();
        EXPECT_FALSE(QFile::exists(path));
    }
}

// Pop gives false both before a file was ever opened and after CloseFile, and the second case must
// leave the rows on disk.
TEST_F(PopCSVFileTest, PopWithoutAnOpenFileChangesNothing)
{
    const QString path = tmp.write("q.csv", "a\r\n");
    PopCSVFile_Class queue;
    EXPECT_FALSE(queue.Pop());
    ASSERT_TRUE(queue.OpenFile(path));
    queue.CloseFile();
    EXPECT_FALSE(queue.Pop());
    EXPECT_EQ(TempFolder::read(path), "a\r\n");
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files).size(), 1);
}

// The upload run: Read, Data, send, Pop for every row. Interrupted after two rows, a new
// run over the same file sends exactly the rows not yet sent.
TEST_F(PopCSVFileTest, AnInterruptedRunGoesOnWithTheRowsNotYetHandled)
{
    const QString path = tmp.write("index.csv", "1,one\r\n2,\"two, too\"\r\n\r\n3,three\r\n4,four\r\n");
    QStringList sent;
    {
        PopCSVFile_Class queue;
        ASSERT_TRUE(queue.OpenFile(path));
        // The count is tested before Read, so no third row is taken from the queue.
        for (int i = 0; i < 2 && queue.Read(); ++i) {
            // Joined with a bar, the quoted field "two, too" shows as one field although it holds
            // a comma.
            sent << queue.Data().join('|');
            ASSERT_TRUE(queue.Pop());
        }
    }                                                                       // interrupted
    EXPECT_EQ(TempFolder::read(path), "\r\n3,three\r\n4,four\r\n\r\n\r\n"); // each rewrite adds a line break
    {
        PopCSVFile_Class queue;
        ASSERT_TRUE(queue.OpenFile(path));
        // The blank line left at the top is skipped, since blank lines are ignored unless the
        // caller asks for them.
        while (queue.Read()) {
            sent << queue.Data().join('|');
            ASSERT_TRUE(queue.Pop());
        }
    }
    EXPECT_EQ(sent, (QStringList{"1|one", "2|two, too", "3|three", "4|four"}));
    EXPECT_EQ(TempFolder::read(path).trimmed(), "") << "only blank lines are left for the run to delete";
}

TEST_F(PopCSVFileTest, AFileThatCannotBeOpenedIsLogged)
{
    PopCSVFile_Class queue;
    EXPECT_FALSE(queue.OpenFile(tmp.file("missing.csv")));
    EXPECT_FALSE(queue.OpenFile(tmp.path())); // a folder
    // A failed open leaves no path behind, and reading from such a queue just gives false.
    EXPECT_TRUE(queue.Path().isEmpty());
    EXPECT_FALSE(queue.Read());
    const QStringList lines = logged();
    // One line for each failed open; the Read after them adds none.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("1|PopCSVFile_Class.OpenFile: cannot open " + tmp.file("missing.csv")));
}
