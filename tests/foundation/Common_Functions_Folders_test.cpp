// Folder trees, the inside test, temporary names and the search path.

#include "FileTestHelpers.h"
#include "foundation/AppError.h"
#include "foundation/Common_Functions_Files.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <atomic>
#include <barrier>
#include <thread>

using namespace Common_Functions;

// ---- MakeDirectoryTree

class MakeDirectoryTreeTest : public LoggedTest
{
protected:
    TempFolder tmp;
};

TEST_F(MakeDirectoryTreeTest, CreatesEveryMissingLevel)
{
    QDir().mkdir(tmp.file("a"));
    // The second argument chooses how errors are reported: false raises an AppError, true logs the
    // error and returns normally. Here level "a" exists already, so the call has to pass over it
    // and create "b" and "c".
    MakeDirectoryTree(tmp.file("a/b/c"), false);
    EXPECT_TRUE(QFileInfo(tmp.file("a/b/c")).isDir());
    // The path mixes both kinds of separator, and the backslashes must produce nested folders, not
    // one folder with backslashes in its name.
    MakeDirectoryTree(tmp.path() + "\\x\\y", false);
    EXPECT_TRUE(QFileInfo(tmp.file("x/y")).isDir());
    EXPECT_TRUE(logged().isEmpty());
}

TEST_F(MakeDirectoryTreeTest, AnExistingFolderIsLeftAsItIs)
{
    const QString file = tmp.write("a/keep.txt", "x");
    MakeDirectoryTree(tmp.file("a"), false);
    MakeDirectoryTree(tmp.file("a/"), true);
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(logged().isEmpty());
}

// Two routing copies on one set of folders make the same target folder at the same moment:
// the one that comes second finds the folder made and takes it, it does not fail.
TEST_F(MakeDirectoryTreeTest, AFolderMadeMeanwhileByAnotherIsTaken)
{
    // Atomic because both threads may count a failure at the same moment. The value is compared
    // after the last join, when no thread is left to change it.
    std::atomic<int> failures{0};
    for (int round = 0; round < 300; ++round) {
        // A new name for each round, such as "r0/a/b", so that the threads compete again for three
        // missing levels instead of finding the folders of the round before.
        const QString folder = tmp.file(QStringLiteral("r%1/a/b").arg(round));
        // Holds both threads until the second has arrived, which brings their calls as close
        // together as possible. Otherwise the thread created first could often be done before the
        // other starts.
        std::barrier start(2);
        const auto make = [&] {
            start.arrive_and_wait();
            try {
                MakeDirectoryTree(folder, false);
            } catch (const AppError&) {
                // The error has to be caught inside the thread: an exception that leaves a
                // thread's function ends the whole program.
                ++failures;
            }
        };
        std::thread other(make);
        make();
        // Must come before the assertion, because returning from the test with a thread not yet
        // joined would end the program. The lambda also uses the barrier and the folder name by
        // reference, so both must live until the thread is done.
        other.join();
        ASSERT_TRUE(QFileInfo(folder).isDir());
    }
    EXPECT_EQ(failures, 0);
}

TEST_F(MakeDirectoryTreeTest, AMissingNetworkShareRaisesItsOwnError)
{
    try {
        // The path has a part below the share, yet the expected message names just the server and
        // share, as these are what is missing.
        MakeDirectoryTree("\\\\nosuchserver\\noshare\\batch", false);
        FAIL() << "no error raised";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), Err::ShareMissing);
        EXPECT_EQ(e.source(), "MakeDirectoryTree");
        EXPECT_EQ(e.description(),
                  "MakeDirectoryTree:  drive or network share does not exist - '\\\\nosuchserver\\noshare'");
    }
}

TEST_F(MakeDirectoryTreeTest, HandledErrorsAreLoggedStepByStepAndNotRaised)
{
    // The share is missing (logged), then creating the folder in it fails (logged too).
    EXPECT_NO_THROW(MakeDirectoryTree("\\\\nosuchserver\\noshare\\batch", true));
    const QStringList lines = logged();
    // Ends the test when the count is wrong, since the next lines read both elements.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0],
              "1|Common_Functions.MakeDirectoryTree: MakeDirectoryTree:  drive or network share does "
              "not exist - '\\\\nosuchserver\\noshare': -100000");
    // With errors handled, the function goes on after the missing share and tries to create the
    // folder, which gives this second line. In the raising mode the first error already ends the
    // call.
    EXPECT_EQ(lines[1], "1|Common_Functions.MakeDirectoryTree: Path not found: 76");
    EXPECT_FALSE(QFileInfo::exists("/nosuchserver")) << "a share is never made as a local folder";
}

TEST_F(MakeDirectoryTreeTest, AFolderThatCannotBeMadeRaisesOrLogs)
{
    struct Case
    {
        const char* what;
        QString folder;
        int32_t number;
    };
    const QString file = tmp.write("plain.txt", "x");
    // A file in the way gives 58, whether it stands at the end of the path or higher up, while a
    // drive letter gives PathNotFound. Each case runs twice, once raising and once logging.
    const Case cases[] = {
        {"below a file", file + "/sub/deeper", 58},
        {"on a drive letter", "C:\\velmora-test\\sub", Err::PathNotFound},
        {"where a file is", file, 58},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            MakeDirectoryTree(c.folder, false);
            ADD_FAILURE() << "no error raised";
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), c.number);
        }
        // Empties the log so that the lines checked next come from the logging call alone.
        clearLog();
        EXPECT_NO_THROW(MakeDirectoryTree(c.folder, true));
        EXPECT_FALSE(logged().isEmpty());
        for (const QString& line : logged())
            EXPECT_TRUE(line.startsWith("1|Common_Functions.MakeDirectoryTree: ")) << line.toStdString();
    }
    // Two names are checked because the mistake could take two forms: with the backslashes left as
    // they are, one folder with the whole text as its name; with them converted, a folder "C:"
    // holding the rest.
    EXPECT_FALSE(QFileInfo::exists("C:\\velmora-test")) << "no folder named after a drive";
    EXPECT_FALSE(QFileInfo::exists("C:")) << "no folder named after a drive";
}

// ---- FolderIsChildOf

struct ChildCase
{
    const char* parent;
    const char* folder;
    CompareMode mode;
    // 0 when both name the same folder, 1 when the folder lies at any depth inside the parent, and
    // -1 when it does not.
    int32_t expected;
};

// Names the case in test output.
void PrintTo(const ChildCase& c, std::ostream* os)
{
    *os << c.parent << " in " << c.folder;
}

class FolderIsChildOfTest : public ::testing::TestWithParam<ChildCase>
{
};

TEST_P(FolderIsChildOfTest, WalksUpByWholeFolderNames)
{
    const ChildCase& c = GetParam();
    EXPECT_EQ(FolderIsChildOf(c.parent, c.folder, c.mode), c.expected) << c.parent << " / " << c.folder;
}

// "C:\ab" begins with the text "C:\a" but is a different folder, so comparing beginnings would
// wrongly give 1 where -1 is expected. Other rows cover trailing separators, ".." steps, mixed
// separators, the root as parent and the effect of the compare mode.
INSTANTIATE_TEST_SUITE_P(Cases, FolderIsChildOfTest,
                         ::testing::Values(ChildCase{"C:\\a", "C:\\a", TextCompare, 0},
                                           ChildCase{"C:\\a", "C:\\a\\b\\c", TextCompare, 1},
                                           ChildCase{"C:\\a", "C:\\ab", TextCompare, -1},
                                           ChildCase{"C:\\a", "C:\\", TextCompare, -1},
                                           ChildCase{"C:\\a", "C:\\ab\\c", TextCompare, -1},
                                           ChildCase{"C:\\a\\", "C:\\a", TextCompare, 0},
                                           ChildCase{"C:\\A", "c:\\a\\b", TextCompare, 1},
                                           ChildCase{"C:\\A", "C:\\a\\b", BinaryCompare, -1},
                                           ChildCase{"/srv/scan", "/srv/scan/in/x", BinaryCompare, 1},
                                           ChildCase{"/srv/scan", "/srv/scan/../scan/in", BinaryCompare, 1},
                                           ChildCase{"/srv/scan", "/srv/scanned", BinaryCompare, -1},
                                           ChildCase{"/srv/scan/in", "/srv/scan", BinaryCompare, -1},
                                           ChildCase{"/", "/srv", BinaryCompare, 1},
                                           ChildCase{"/srv/", "/srv", BinaryCompare, 0},
                                           ChildCase{"\\srv\\scan", "/srv/scan/in", BinaryCompare, 1}));

// ---- temporary names

class TempNameTest : public LoggedTest
{
protected:
    TempFolder tmp;
};

TEST_F(TempNameTest, GetTempFilePathCreatesANewEmptyFileEachTime)
{
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        // The files are left in place during the loop, so every new name has to avoid all earlier
        // ones. The set then proves 50 different names and the folder listing 50 real files.
        const QString path = GetTempFilePath(tmp.path());
        ASSERT_FALSE(path.isEmpty());
        EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(tmp.path()).absoluteFilePath());
        EXPECT_TRUE(QFileInfo(path).isFile());
        EXPECT_EQ(QFileInfo(path).size(), 0);
        seen.insert(path);
    }
    EXPECT_EQ(seen.size(), 50);
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files).size(), 50);
}

TEST_F(TempNameTest, GetTempFilePathNamesAreNotGuessable)
{
    // Two names never share their random part; a guesser would need the next one.
    const QString a = QFileInfo(GetTempFilePath(tmp.path())).completeBaseName();
    // The base name leaves out folder and extension, so the comparison and the length check see
    // just the part that varies.
    const QString b = QFileInfo(GetTempFilePath(tmp.path())).completeBaseName();
    EXPECT_GE(a.size(), 10);
    EXPECT_NE(a, b);
}

TEST_F(TempNameTest, GetTempFilePathInAMissingFolderLogsAndGivesNothing)
{
    // An empty path is the sign of failure, and the error is logged, not raised, so a caller has
    // to test the result before using it.
    EXPECT_TRUE(GetTempFilePath(tmp.file("missing")).isEmpty());
    EXPECT_EQ(logged(), QStringList({"1|Common_Functions.GetTempFilePath: File not found: 53"}));
}

TEST_F(TempNameTest, GetTempFileNameWithExtensionCreatesTheFileInTheTemporaryFolder)
{
    // The extension may come with or without its dot; both must end in one ".pdf", and the second
    // check rules out "..pdf".
    for (const QString ext : {"pdf", ".pdf"}) {
        const QString path = GetTempFileNameWithExtension(ext);
        EXPECT_TRUE(path.endsWith(".pdf") && !path.endsWith("..pdf")) << path.toStdString();
        EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
        EXPECT_TRUE(QFileInfo(path).isFile());
        // These files lie in the system's temporary folder, not in the folder of the test, so they
        // have to be removed by hand.
        QFile::remove(path);
    }
    const QString bare = GetTempFileNameWithExtension("");
    // An empty extension must not leave a lone dot at the end of the name.
    EXPECT_FALSE(QFileInfo(bare).fileName().contains('.'));
    QFile::remove(bare);
}

// ---- FindFileInPath

class FindFileInPathTest : public LoggedTest
{
protected:
    TempFolder tmp;
    // Read while the fixture is being built, before a test can change the variable.
    QByteArray savedPath = qgetenv("PATH");
    void TearDown() override
    {
        // The environment belongs to the whole process, so a changed PATH would reach later tests.
        // TearDown also runs after a failed assertion, which a restore at the end of the test body
        // would not.
        qputenv("PATH", savedPath);
        LoggedTest::TearDown();
    }
    void setPath(const QStringList& folders) { qputenv("PATH", folders.join(':').toLocal8Bit()); }
    // The test program itself lies in the program's folder.
    QString programFile() const { return QFileInfo(QCoreApplication::applicationFilePath()).fileName(); }
};

TEST_F(FindFileInPathTest, TheProgramFolderIsTheThirdPlaceToLook)
{
    const QString appDir = QCoreApplication::applicationDirPath();
    for (const char* f : {"a", "b", "c"})
        QDir().mkdir(tmp.file(f));
    tmp.write("c/" + programFile(), "x");

    setPath({tmp.file("a"), tmp.file("b"), tmp.file("c")});
    // The places searched are a, b, the program's folder and then c. The copy in c is real, but
    // the program's folder comes before it and wins. The result is the folder, not the path of the
    // file.
    EXPECT_EQ(FindFileInPath(programFile()), appDir);

    tmp.write("b/" + programFile(), "x");
    // b is the second place, ahead of the program's folder, so the same search now ends there.
    EXPECT_EQ(FindFileInPath(programFile()), tmp.file("b"));
}

TEST_F(FindFileInPathTest, AShortPathHasTheProgramFolderLast)
{
    QDir().mkdir(tmp.file("a"));
    tmp.write("a/tool.dll", "x");
    setPath({tmp.file("a")});
    EXPECT_EQ(FindFileInPath("tool.dll"), tmp.file("a"));
    // With one folder in PATH there is no second entry to go before the program's folder, so it
    // simply follows as the last place.
    EXPECT_EQ(FindFileInPath(programFile()), QCoreApplication::applicationDirPath());
    // Not finding the file gives an empty string and no log line, unlike GetTempFilePath, which
    // logs when it gives nothing.
    EXPECT_TRUE(FindFileInPath("no-such-tool.dll").isEmpty());
    EXPECT_TRUE(logged().isEmpty());
}
