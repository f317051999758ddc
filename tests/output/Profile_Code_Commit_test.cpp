// The commit action: move mode (conflicts asked about, index files versioned, only what
// moved counted, failures named) and command mode (the configured program started
// without a shell, the operator's file name arriving as one argument).

#include "foundation/Debug_Code.h"
#include "output/Profile_Code_Commit.h"
#include "output/ZdxOutputFixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The tests run CommitFiles on real folders and compare what is left on disk, in the result and in
// the recorded message boxes. SetUp switches the commit action on for the job and points the hooks
// at the fixture's prompts; a test then fills the output folder or sets a command line, queues its
// answers and makes the call. Folder listings include hidden files and are sorted by name, so a
// stray leftover breaks the comparison. The split of the command line is tested directly, without
// the fixture.
QStringList commitFilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

class CommitTest : public ZdxOutputTest
{
protected:
    void SetUp() override
    {
        ZdxOutputTest::SetUp();
        // Nothing is placed in this folder here; a test that needs a file in it calls put(), which
        // makes the folder as well.
        commit = tmp.file(QStringLiteral("commit"));
        job->setOutputCommitDocument(true);
        job->setOutputCommitFolder(commit);
        // The hooks hold the address of the member, so an answer that a test sets later is still
        // the one CommitFiles gets.
        hooks.prompts = &prompts;
        // The tests read the script's record right after CommitFiles returns, so the call has to
        // wait until the script is done.
        hooks.commandWaitMs = 30000;
    }
    // An existing file is emptied first. A failed ASSERT leaves only this helper, not the test
    // that called it. The file is closed on return, so its bytes are on disk before CommitFiles
    // looks.
    void put(const QString& folder, const QString& name, const QByteArray& bytes = "x")
    {
        QDir().mkpath(folder);
        QFile f(folder + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A program that writes each argument it gets on a line of its own into file.
    QString recorder(const QString& file)
    {
        // The blank in the script's name is deliberate: the command line works only if the quoted
        // program path stays in one piece.
        const QString script = tmp.file(QStringLiteral("record args.sh"));
        // The quoted "$@" keeps an argument with blanks on a single line. The redirection creates
        // the file even when there are no arguments, so its absence shows that the script never
        // ran.
        put(tmp.path(), QStringLiteral("record args.sh"),
            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + file.toUtf8() + "\"\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return script;
    }

    QString commit;
    ZdxTestPrompts prompts;
    Profile_Code::CommitHooks hooks;
    Profile_Code::CommitResult result;
};

// A.txt exists on both sides, so the new one lands as A(2).txt and no question is asked; the
// single box is the closing message. The tif counts as a document and the two txt files as other
// files.
TEST_F(CommitTest, MoveModeVersionsIndexFilesAndCountsWhatMoved)
{
    put(out, QStringLiteral("A.txt"), "new A");
    put(out, QStringLiteral("B.txt"));
    put(out, QStringLiteral("1.tif"));
    put(commit, QStringLiteral("A.txt"), "old A");
    QList<QPair<int, int>> progress;
    hooks.progress = [&](int v, int m) { progress << qMakePair(v, m); };
    // The progress window shows outside debug mode only.
    Debug_Code::setIsDebugMode(false);
    EXPECT_TRUE(Profile_Code::CommitFiles(*job, hooks, &result));
    // Debug mode is shared by the whole process, so it is put back before the ASSERT below can end
    // the test early.
    Debug_Code::setIsDebugMode(true);
    EXPECT_EQ(commitFilesIn(out), QStringList());
    EXPECT_EQ(commitFilesIn(commit), (QStringList{"1.tif", "A(2).txt", "A.txt", "B.txt"}));
    EXPECT_EQ(read(commit + "/A.txt"), "old A");
    EXPECT_EQ(read(commit + "/A(2).txt"), "new A");
    EXPECT_EQ(boxes.prompts(), QStringList{"1 document(s) were committed, 2 other file(s) were committed."});
    // Checked with ASSERT because front() and back() need a list that is not empty. The reports
    // open with 0 of 3 and close with the pair -1, -1.
    ASSERT_EQ(progress.size(), 6);
    EXPECT_EQ(progress.front(), qMakePair(0, 3));
    EXPECT_EQ(progress.back(), qMakePair(-1, -1));
    EXPECT_TRUE(Profiling().StopPolling);
}

// Only 1.tif clashes, yet 2.tif stays behind too: a No holds for the whole batch. The call still
// returns true, since the operator's refusal is not an error.
TEST_F(CommitTest, ConflictIsAskedAboutAndNoMovesNothing)
{
    put(out, QStringLiteral("1.tif"), "new");
    put(out, QStringLiteral("2.tif"));
    put(commit, QStringLiteral("1.tif"), "old");
    boxes.queueAnswer(MsgBoxResult::No);
    EXPECT_TRUE(Profile_Code::CommitFiles(*job, hooks, &result));
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].title, QStringLiteral("Overwrite Existing Files?"));
    EXPECT_EQ(
        boxes.requests()[0].prompt,
        QStringLiteral("Overwrite the following file(s) already in the commit directory?\r\n\"1.tif\""));
    EXPECT_EQ(commitFilesIn(out), (QStringList{"1.tif", "2.tif"}));
    EXPECT_EQ(read(commit + "/1.tif"), "old");
}

TEST_F(CommitTest, FailedMovesAreNotCountedAndAreNamed)
{
    put(out, QStringLiteral("1.tif"));
    put(out, QStringLiteral("2.tif"));
    // A folder where 2.tif would go, holding a folder of that name: the move cannot land.
    QDir().mkpath(commit + "/2.tif/2.tif");
    boxes.queueAnswer(MsgBoxResult::Yes);
    EXPECT_FALSE(Profile_Code::CommitFiles(*job, hooks, &result));
    EXPECT_EQ(result.documents, 1);
    EXPECT_EQ(result.failed, QStringList{"2.tif"});
    EXPECT_EQ(commitFilesIn(out), QStringList{"2.tif"});
    // The first box takes the queued Yes; the second is the summary, read at index 1.
    ASSERT_EQ(boxes.prompts().size(), 2);
    EXPECT_TRUE(
        boxes.prompts()[1].startsWith(QStringLiteral("1 document(s) were committed, 0 other file(s) were "
                                                     "committed.\r\n\r\n1 file(s) could not be committed")));
}

// The line yields four arguments after the program. The typed name keeps its quotes, blanks and
// semicolon because it goes in after the split, and $HOME;x arrives unexpanded because no shell
// reads it.
TEST_F(CommitTest, CommandGetsTheTypedNameAsOneArgumentWithoutAShell)
{
    const QString record = tmp.file(QStringLiteral("args.txt"));
    job->setOutputCommitCommandLine(u'"' + recorder(record) +
                                    QStringLiteral("\" --name <<cfn>> \"a b\" $HOME;x"));
    job->setOutputCommitPromptForFilename(true);
    prompts.answer = QStringLiteral("my \"big\" file; rm -rf x");
    EXPECT_TRUE(Profile_Code::CommitFiles(*job, hooks, &result));
    EXPECT_EQ(prompts.asked, QStringList{"Prompt For filename|Enter the filename"});
    EXPECT_TRUE(result.commandStarted);
    EXPECT_EQ(QString::fromUtf8(read(record)),
              QStringLiteral("--name\nmy \"big\" file; rm -rf x\na b\n$HOME;x\n"));
    EXPECT_TRUE(QFileInfo(out).isDir());
}

// Three blanks count as no name at all. The missing record file shows that the script was not
// started.
TEST_F(CommitTest, EmptyTypedNameAbortsBeforeAnythingRuns)
{
    const QString record = tmp.file(QStringLiteral("args.txt"));
    job->setOutputCommitCommandLine(u'"' + recorder(record) + QStringLiteral("\" <<CFN>>"));
    job->setOutputCommitPromptForFilename(true);
    prompts.answer = QStringLiteral("   ");
    EXPECT_TRUE(Profile_Code::CommitFiles(*job, hooks, &result)) << "an abort the operator is told of is no failure";
    EXPECT_EQ(boxes.prompts(), QStringList{"Commit Aborted!, requires a valid filename"});
    EXPECT_FALSE(QFileInfo::exists(record));
}

// The test sets no command line: the switch against creating images is enough to select command
// mode, which then has nothing to start.
TEST_F(CommitTest, CommandThatCannotStartIsReportedAndMovesNothing)
{
    put(out, QStringLiteral("1.tif"));
    job->setOutputCommitDontCreateImages(true);
    EXPECT_FALSE(Profile_Code::CommitFiles(*job, hooks, &result));
    EXPECT_TRUE(result.commandMode);
    EXPECT_FALSE(result.commandStarted);
    EXPECT_EQ(commitFilesIn(out), QStringList{"1.tif"});
    ASSERT_EQ(boxes.prompts().size(), 1);
    EXPECT_TRUE(boxes.prompts()[0].startsWith(QStringLiteral("The commit command could not be started")));
}

// With the action off, the call succeeds silently and result.ran stays false, which tells it apart
// from a commit that took place.
TEST_F(CommitTest, JobWithoutCommitActionDoesNothing)
{
    job->setOutputCommitDocument(false);
    put(out, QStringLiteral("1.tif"));
    EXPECT_TRUE(Profile_Code::CommitFiles(*job, hooks, &result));
    EXPECT_FALSE(result.ran);
    EXPECT_EQ(commitFilesIn(out), QStringList{"1.tif"});
    EXPECT_TRUE(boxes.prompts().isEmpty());
}

// The line is split first and the name inserted afterwards, so its own quotes and blank cannot
// divide an argument: <<CFN>>.pdf becomes a "b".pdf. The placeholder is found in either case and
// in the middle of a word.
TEST(CommitCommandSplit, QuotesGroupAndTheNameIsPutIntoArguments)
{
    QString program;
    QStringList args;
    Profile_Code::SplitCommitCommand(QStringLiteral("\"/opt/my tool/run\" -f <<CFN>>.pdf x<<cfn>>y"),
                                     QStringLiteral("a \"b\""), &program, &args);
    EXPECT_EQ(program, QStringLiteral("/opt/my tool/run"));
    EXPECT_EQ(args, (QStringList{"-f", "a \"b\".pdf", "xa \"b\"y"}));
}

} // namespace
