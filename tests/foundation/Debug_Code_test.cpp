/*
 * Checks the debug log along the path of a message: it must pass the debug mode switch and the
 * level threshold, and then reaches the cache of lines, the log file if one is set, and the debug
 * window if it is open. The log is state shared by the whole program, so the tests that write to
 * it reset it before and after. The window works in both directions: it shows lines, counters and
 * settings, and its menu items change the threshold, hide the window or stop debugging.
 */
#include "forms/Debug_Form.h"
#include "foundation/AppError.h"
#include "foundation/Debug_Code.h"
#include "support/MsgBoxRecorder.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMetaObject>
#include <QThread>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {
class DebugLog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Debug_Code::Reset();
        Debug_Code::setIsDebugMode(true);
        // Takes an index and not a level: index 3 gives threshold 8, index 4 gives 16.
        Debug_Code::SetLogLevel(3); // threshold 8
    }
    // The log outlives the fixture object, so its settings would otherwise carry over into the
    // next test. This also runs before tmp is destroyed, while a log file set by the test still
    // has its folder.
    void TearDown() override { Debug_Code::Reset(); }

    static QStringList texts()
    {
        QStringList out;
        for (const auto& l : Debug_Code::lines())
            out << l.text;
        return out;
    }
    TempFolder tmp;
};
} // namespace

TEST(DebugLogOff, NothingIsKeptOrWrittenWithoutDebugMode)
{
    Debug_Code::Reset();
    TempFolder tmp;
    // The highest index lets all five levels below through, so only the missing debug mode can be
    // what drops them.
    Debug_Code::SetLogLevel(4);
    Debug_Code::SetDebugLogFile(tmp.file(QStringLiteral("Debug.log")));
    for (int level : {1, 2, 4, 8, 16})
        Debug_Code::LogMessage(QStringLiteral("x"), level);
    EXPECT_TRUE(Debug_Code::lines().empty());
    EXPECT_FALSE(QFile::exists(tmp.file(QStringLiteral("Debug.log"))));
    Debug_Code::Reset();
}

TEST_F(DebugLog, ThresholdDropsLevelsAboveIt)
{
    const struct
    {
        int levelIndex;
        int level;
        bool kept;
    } cases[] = {{3, 8, true},  {3, 16, false}, {4, 16, true}, {0, 1, true},
                 {0, 2, false}, {1, 2, true},   {1, 4, false}};
    for (const auto& c : cases) {
        // Starts each case with no lines, so that the size is 1 or 0 for this message alone.
        Debug_Code::Reset();
        Debug_Code::setIsDebugMode(true);
        Debug_Code::SetLogLevel(c.levelIndex);
        Debug_Code::LogMessage(QStringLiteral("m"), c.level);
        EXPECT_EQ(Debug_Code::lines().size(), c.kept ? 1u : 0u)
            << "index " << c.levelIndex << " level " << c.level;
    }
}

TEST(DebugLogFileLine, FormatsTypeTimeAndQuotedText)
{
    const QDateTime when(QDate(2007, 12, 7), QTime(14, 3, 59));
    EXPECT_EQ(Debug_Code::FileLine(8, QStringLiteral("Starting settings load"), when),
              QStringLiteral("INFO,#2007/12/07 14:03:59#,\"Starting settings load\""));
    // A line break inside the text becomes one space, which keeps a message on one line of the
    // file, and quotes are doubled as in delimited text.
    EXPECT_EQ(Debug_Code::FileLine(1, QStringLiteral("say \"hi\"\r\nnext"), when),
              QStringLiteral("ERROR,#2007/12/07 14:03:59#,\"say \"\"hi\"\" next\""));
    EXPECT_EQ(Debug_Code::FileLine(2, QString(), when), QStringLiteral("WARN,#2007/12/07 14:03:59#,\"\""));
    // Two levels share each of these words: 2 and 4 are written as WARN, 8 and 16 as INFO.
    EXPECT_EQ(Debug_Code::FileLine(4, QStringLiteral("w"), when).left(5), QStringLiteral("WARN,"));
    EXPECT_EQ(Debug_Code::FileLine(16, QStringLiteral("d"), when).left(5), QStringLiteral("INFO,"));
}

TEST_F(DebugLog, FileStartsEmptyAndGetsOneLinePerMessage)
{
    const QString path = tmp.write(QStringLiteral("Debug.log"), "old contents\r\n");
    Debug_Code::SetDebugLogFile(path);
    EXPECT_TRUE(Debug_Code::fileLoggingOn());
    EXPECT_FALSE(QFile::exists(path)) << "an existing log is emptied at start";

    Debug_Code::LogMessage(QStringLiteral("first \"quoted\""), 8);
    // Above the threshold of 8, so it must be missing from the file as well as from the cache.
    Debug_Code::LogMessage(QStringLiteral("dropped"), 16);
    Debug_Code::LogMessage(QStringLiteral("second\r\nline"), 1);
    const QList<QByteArray> fileLines = TempFolder::read(path).split('\n');
    ASSERT_EQ(fileLines.size(), 3); // two lines and the empty piece after the last CR LF
    EXPECT_TRUE(fileLines[0].startsWith("INFO,#"));
    // Splitting at LF leaves the CR on each piece. The three quotes before it are the doubled
    // quote after the word and the one that closes the text.
    EXPECT_TRUE(fileLines[0].endsWith("#,\"first \"\"quoted\"\"\"\r"));
    EXPECT_TRUE(fileLines[1].startsWith("ERROR,#"));
    EXPECT_TRUE(fileLines[1].endsWith("#,\"second line\"\r"));
}

TEST_F(DebugLog, UnwritableLogFileSwitchesFileLoggingOffOnce)
{
    const QString path = tmp.file(QStringLiteral("Debug.log"));
    // Set while the path is still free, so that file logging starts normally and fails only at the
    // first append.
    Debug_Code::SetDebugLogFile(path);
    ASSERT_TRUE(Debug_Code::fileLoggingOn());
    // The log file's place is taken by a folder: every append now fails.
    ASSERT_TRUE(QDir().mkpath(path));

    Debug_Code::LogMessage(QStringLiteral("one"), 8);
    EXPECT_FALSE(Debug_Code::fileLoggingOn());
    Debug_Code::LogMessage(QStringLiteral("two"), 8);

    const QStringList t = texts();
    // Counts of one show that the report of the failure, itself a logged line, does not set off
    // another failure, and that the second message does not try the file again. That message still
    // reaches the cache.
    EXPECT_EQ(t.filter(QStringLiteral("switched off")).size(), 1) << t.join(u'\n').toStdString();
    EXPECT_EQ(t.filter(QStringLiteral("Common_Functions.AppendToFile")).size(), 1);
    EXPECT_TRUE(t.contains(QStringLiteral("two")));
}

TEST_F(DebugLog, LogErrorUsesTextOrTheCurrentError)
{
    // Without a text of its own, LogError takes the current error and writes its description
    // followed by its number. The error is still set at the second call, where the given text
    // takes its place.
    Err::setCurrent(ErrorInfo{53, QStringLiteral("x"), QStringLiteral("File not found")});
    Debug_Code::LogError(QStringLiteral("Mod"), QStringLiteral("Proc"));
    Debug_Code::LogError(QStringLiteral("Mod"), QStringLiteral("Proc"), QStringLiteral("own text"));
    ASSERT_EQ(Debug_Code::lines().size(), 2u);
    EXPECT_EQ(Debug_Code::lines()[0].text, QStringLiteral("Mod.Proc: File not found: 53"));
    EXPECT_EQ(Debug_Code::lines()[0].typeWord, QStringLiteral("ERROR"));
    EXPECT_EQ(Debug_Code::lines()[1].text, QStringLiteral("Mod.Proc: own text"));
}

TEST_F(DebugLog, NulCharactersAreRemoved)
{
    Debug_Code::LogMessage(QStringLiteral("a") + QChar(0) + QStringLiteral("b"), 8);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("ab")});
}

TEST_F(DebugLog, LineCacheKeepsTheNewestLines)
{
    // Opening the window logs a line of its own. With the 51 messages that makes 52, and the limit
    // of 50 drops that line and message 1, so message 2 is the oldest left, in the cache and in
    // the window's list alike.
    Debug_Code::StartDebugWindow();
    Debug_Code::SetLineCountMax(50);
    for (int i = 1; i <= 51; ++i)
        Debug_Code::LogMessage(QString::number(i), 8);
    EXPECT_EQ(Debug_Code::lines().size(), 50u);
    EXPECT_EQ(Debug_Code::lines().front().text, QStringLiteral("2"));
    auto* w = dynamic_cast<Debug_Form*>(Debug_Code::window());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->lstDebug->topLevelItemCount(), 50);
    EXPECT_EQ(w->lstDebug->topLevelItem(0)->text(1), QStringLiteral("2"));

    Debug_Code::SetLineCountMax(-5); // negative means no limit
    EXPECT_EQ(Debug_Code::lineCountMax(), 0);
    EXPECT_TRUE(w->mnuLineCache[4]->isChecked());
}

TEST_F(DebugLog, LineCacheMenuFollowsTheLimit)
{
    Debug_Code::StartDebugWindow();
    auto* w = dynamic_cast<Debug_Form*>(Debug_Code::window());
    // Each item stands for a range of limits: 1 to 50 checks item 0, up to 100 item 1, up to 200
    // item 2, and anything larger item 3. The limit 0, meaning none, checks item 4.
    const struct
    {
        int count;
        int item;
    } cases[] = {{0, 4}, {1, 0}, {50, 0}, {51, 1}, {100, 1}, {101, 2}, {200, 2}, {201, 3}, {5000, 3}};
    for (const auto& c : cases) {
        Debug_Code::SetLineCountMax(c.count);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(w->mnuLineCache[i]->isChecked(), i == c.item) << c.count;
    }
}

TEST_F(DebugLog, WindowShowsCountersLevelsAndStops)
{
    Debug_Code::StartDebugWindow();
    auto* w = dynamic_cast<Debug_Form*>(Debug_Code::window());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Velmora  - Debug Mode"));
    EXPECT_TRUE(w->mnuLogLevel[3]->isChecked());
    EXPECT_FALSE(w->mnuClose->isVisible()) << "Close is only offered with a log file";
    EXPECT_TRUE(w->StatusPanels[0]->text().startsWith(QStringLiteral("Velmora - ")));
    EXPECT_EQ(w->StatusPanels[3]->text(), QStringLiteral("0,0,0"));
    EXPECT_EQ(texts().back().left(26), QStringLiteral("Starting Debug Window for "));

    Debug_Code::LogMessage(QStringLiteral("e"), 1);
    Debug_Code::LogMessage(QStringLiteral("w"), 4);
    Debug_Code::LogMessage(QStringLiteral("w"), 4);
    // The first number counts level 1 and the third level 4. The line logged on opening the window
    // is of neither kind and left the counters at zero.
    EXPECT_EQ(w->StatusPanels[3]->text(), QStringLiteral("1, 0, 2"));
    // The last three rows are the messages just logged, so the third from the end is the error.
    const QTreeWidgetItem* err = w->lstDebug->topLevelItem(w->lstDebug->topLevelItemCount() - 3);
    EXPECT_EQ(err->text(0), QStringLiteral("ERROR"));
    EXPECT_TRUE(err->font(1).bold());
    EXPECT_EQ(err->foreground(1).color(), QColor(255, 0, 0));

    w->mnuLogLevel[4]->trigger();
    EXPECT_EQ(Debug_Code::threshold(), 16);
    EXPECT_TRUE(w->mnuLogLevel[4]->isChecked());
    EXPECT_FALSE(w->mnuLogLevel[3]->isChecked());

    // Stopping also gives up the window, so w must not be used after this.
    w->mnuStopDebugging->trigger();
    EXPECT_FALSE(Debug_Code::IsDebugMode());
    EXPECT_EQ(Debug_Code::window(), nullptr);
    const auto before = Debug_Code::lines().size();
    // Level 1 passes any threshold, so an unchanged count shows that the debug mode alone now
    // holds it back.
    Debug_Code::LogMessage(QStringLiteral("after stop"), 1);
    EXPECT_EQ(Debug_Code::lines().size(), before);
}

TEST_F(DebugLog, CloseItemWithLogFileHidesWindowButKeepsLogging)
{
    // Set before the window opens, because the Close item is offered only when there is a log
    // file.
    Debug_Code::SetDebugLogFile(tmp.file(QStringLiteral("Debug.log")));
    Debug_Code::StartDebugWindow();
    auto* w = dynamic_cast<Debug_Form*>(Debug_Code::window());
    EXPECT_TRUE(w->mnuClose->isVisible());
    // Close hides the window without destroying it, so w can still be asked on the next line.
    w->mnuClose->trigger();
    EXPECT_FALSE(w->isVisible());
    Debug_Code::LogMessage(QStringLiteral("still"), 8);
    EXPECT_TRUE(TempFolder::read(tmp.file(QStringLiteral("Debug.log"))).contains("\"still\""));
}

TEST_F(DebugLog, LoggedMessageBoxesLogThePromptAtTheirLevel)
{
    // Answers each box with Yes and records the request, so that no real box waits for a user.
    MsgBoxRecorder boxes(MsgBoxResult::Yes);
    EXPECT_EQ(Debug_Code::LoggedMsgBox(QStringLiteral("Continue?"), 4, QStringLiteral("T")),
              MsgBoxResult::Yes);
    Debug_Code::LoggedErrorMsgBox(QStringLiteral("Broken"), 16, QStringLiteral("T"));
    ASSERT_EQ(boxes.requests().size(), 2);
    EXPECT_EQ(boxes.requests()[0].prompt, QStringLiteral("Continue?"));
    EXPECT_EQ(boxes.requests()[1].style, 16);
    ASSERT_EQ(Debug_Code::lines().size(), 2u);
    // The 4 and 16 passed above are box styles and not log levels: the question is logged at 8 and
    // the error at 1.
    EXPECT_EQ(Debug_Code::lines()[0].level, 8);
    EXPECT_EQ(Debug_Code::lines()[1].level, 1);
}

// A long task that logs keeps the program's windows alive: a logged line lets pending window
// events run (a Cancel button's click, a repaint), at most every few tens of milliseconds so
// that a burst of lines does not spend its time in the event loop.
TEST_F(DebugLog, ALoggedLineLetsPendingWindowEventsRun)
{
    int ran = 0;
    // A queued call runs only when the event loop is given a turn, so ran rises here only if
    // LogMessage lets events run.
    const auto post = [&ran] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&ran] { ++ran; }, Qt::QueuedConnection);
    };
    // Earlier tests may have logged just before; the pause outlasts the minimum gap between two
    // turns of the event loop.
    QThread::msleep(60);
    post();
    Debug_Code::LogMessage(QStringLiteral("first"), 1);
    EXPECT_EQ(ran, 1) << "the first line of a while lets events run";

    for (int i = 0; i < 3; ++i) {
        QThread::msleep(60);
        post();
        Debug_Code::LogMessage(QStringLiteral("later"), 1);
        EXPECT_EQ(ran, 2 + i) << "a line after a pause lets events run again";
    }
    // Runs calls that are still queued if a check above failed. They hold a reference to the local
    // ran, which is gone once the test returns.
    QCoreApplication::processEvents();
}
