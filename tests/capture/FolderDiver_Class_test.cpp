// The folder walker over real folder trees: the folder order and depth, the oldest-first
// file queue, files and folders that go away during a walk, links that lead back up the
// tree, and resuming at a folder.

#include "capture/FolderDiver_Class.h"
#include "foundation/Debug_Code.h"
#include "support/LoggedTest.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {
// Each test gets its own temporary tree in tmp, and the helpers give paths relative to it so that
// expected lists stay short.
class FolderDiverTest : public LoggedTest
{
protected:
    // Writes a file whose "created" date is the given time today.
    QString fileAt(const QString& name, int hour, int minute = 0)
    {
        const QString path = tmp.write(name, name.toUtf8());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        // The walk takes a file's modification time as its created time, so setting this one
        // decides the queue order. The date is yesterday's, which keeps any hour in the past
        // whatever time the tests run.
        EXPECT_TRUE(f.setFileTime(QDateTime(QDate::currentDate().addDays(-1), QTime(hour, minute)),
                                  QFileDevice::FileModificationTime));
        return path;
    }
    // ASSERT_TRUE needs a function that returns void, and a failure leaves only this helper: the
    // calling test goes on.
    void folder(const QString& name) { ASSERT_TRUE(QDir().mkpath(tmp.file(name))); }
    // The walk's folders relative to the root ("" for the root itself).
    QStringList walkedFolders(const FolderDiver_Class& diver) const
    {
        QStringList out;
        // Cutting off the root's length turns root + "/A" into "/A" and the root itself into "".
        // This holds only while the walk's paths begin with tmp.path().
        for (const QString& f : diver.FolderCollection())
            out << f.mid(tmp.path().size());
        return out;
    }
    // Every file the walk gives, taking each in turn, relative to the root.
    QStringList takeAll(FolderDiver_Class& diver) const
    {
        QStringList out;
        for (;;) {
            // The check is needed for a first folder without files, where there is no current file
            // to take yet. PopNextFile passes over empty folders, so when EndOfFiles still holds
            // after it, the whole walk is done and not just one folder.
            if (!diver.EndOfFiles()) out << diver.CurrentFile().mid(tmp.path().size());
            diver.PopNextFile();
            if (diver.EndOfFiles()) return out;
        }
    }
    FolderDiver_Class walk(int32_t depth) const
    {
        FolderDiver_Class diver;
        // Root and depth are set before Refresh, which reads the folder list and the first
        // folder's files from them. The diver comes back standing on folder 1.
        diver.setRootFolder(tmp.path());
        diver.setMaxDepth(depth);
        diver.Refresh();
        return diver;
    }
    static int errorLines()
    {
        int n = 0;
        // Logged lines begin with their level, and "1|" marks an error. Warnings are not counted,
        // so a test can expect a warning and still require zero errors.
        for (const QString& line : logged())
            if (line.startsWith(QStringLiteral("1|"))) ++n;
        return n;
    }

    TempFolder tmp;
};
} // namespace

TEST_F(FolderDiverTest, FilesComeOldestFirstFolderByFolderAndStayOnDisk)
{
    const QString nine = fileAt(QStringLiteral("a.tif"), 9);
    fileAt(QStringLiteral("b.tif"), 8);
    fileAt(QStringLiteral("c.tif"), 10);
    fileAt(QStringLiteral("Sub/z.tif"), 7); // older than every root file, yet after them
    fileAt(QStringLiteral("Sub/y.tif"), 11);

    // Age is compared only within one folder: the root gives 8, 9 and 10 o'clock first, and only
    // then does Sub give 7 and 11.
    FolderDiver_Class diver = walk(-1);
    EXPECT_EQ(diver.FolderIndex(), 1);
    EXPECT_EQ(diver.CurrentFileCreated().time(), QTime(8, 0));
    EXPECT_EQ(takeAll(diver), (QStringList{"/b.tif", "/a.tif", "/c.tif", "/Sub/z.tif", "/Sub/y.tif"}));
    EXPECT_TRUE(diver.EndOfFolders());
    EXPECT_EQ(diver.CurrentFile(), QString());
    EXPECT_EQ(diver.CurrentFolder(), QString());
    EXPECT_FALSE(diver.PopNextFile()) << "nothing left";
    EXPECT_TRUE(QFile::exists(nine)) << "taking a file from the walk never touches it";
}

TEST_F(FolderDiverTest, NextFileStaysInItsFolderAndPopNextFileCrossesEmptyFolders)
{
    fileAt(QStringLiteral("r.tif"), 9);
    folder(QStringLiteral("Empty"));
    fileAt(QStringLiteral("Full/f.tif"), 9);

    FolderDiver_Class diver = walk(-1);
    // NextFile leaves r.tif and finds nothing more in the root. It returns false although Full
    // still holds a file, so false here does not mean that the walk is over.
    EXPECT_FALSE(diver.NextFile()) << "the root had one file";
    EXPECT_TRUE(diver.EndOfFiles());
    EXPECT_EQ(diver.FolderIndex(), 1) << "NextFile does not leave the folder";

    // Refresh starts the walk again, and r.tif is back in the queue because it was never removed
    // from disk. PopNextFile then leaves it, passes Empty and stops in Full.
    diver.Refresh();
    EXPECT_TRUE(diver.PopNextFile()) << "a folder with a file remains";
    EXPECT_EQ(diver.CurrentFile(), tmp.file(QStringLiteral("Full/f.tif")));
    EXPECT_EQ(diver.PathDifference(), QStringLiteral("/Full"));
}

TEST_F(FolderDiverTest, MaxDepthChoosesTheLevelsWalkedInPreOrder)
{
    for (const char* name : {"A/B/C", "A/B2", "D"})
        folder(QString::fromLatin1(name));
    struct Case
    {
        // 0 is the root alone, 1 adds its direct sub-folders, and -1 sets no limit. Other negative
        // numbers act like 0, as the rows for -2 and -100 show.
        int32_t depth;
        QStringList folders;
    } const cases[] = {
        {0, {""}},
        {1, {"", "/A", "/D"}},
        {2, {"", "/A", "/A/B", "/A/B2", "/D"}},
        {-1, {"", "/A", "/A/B", "/A/B/C", "/A/B2", "/D"}},
        {-2, {""}},
        {-100, {""}},
    };
    for (const Case& c : cases) {
        const FolderDiver_Class diver = walk(c.depth);
        EXPECT_EQ(walkedFolders(diver), c.folders) << "MaxDepth " << c.depth;
    }
}

TEST_F(FolderDiverTest, PathDifferenceIsTheFolderBelowTheRoot)
{
    folder(QStringLiteral("A/B"));
    // A root given with a closing slash must yield the same differences as one without, with no
    // slash lost or doubled.
    for (const QString& root : {tmp.path(), tmp.path() + u'/'}) {
        FolderDiver_Class diver;
        diver.setRootFolder(root);
        diver.Refresh();
        QStringList differences;
        // After Refresh the diver already stands on the root, so the root is noted before the
        // first NextFolder. Past the end the difference is empty, just as it is at the root, so an
        // empty string alone does not tell the two apart.
        do
            differences << diver.PathDifference();
        while (diver.NextFolder());
        EXPECT_EQ(differences, (QStringList{"", "/A", "/A/B"})) << qPrintable(root);
        EXPECT_EQ(diver.PathDifference(), QString()) << "past the end";
    }
}

TEST_F(FolderDiverTest, HiddenAndOpenFilesAreListedButNotFilesOfSubFolders)
{
    fileAt(QStringLiteral(".hidden.tif"), 8);
    const QString open = fileAt(QStringLiteral("open.tif"), 9);
    // This is the oldest file, so it would head the list if files of sub-folders were mixed in
    // with the root's.
    fileAt(QStringLiteral(".Dot/inner.tif"), 7);
    QFile writer(open);
    ASSERT_TRUE(writer.open(QIODevice::Append)); // still being written by another program

    FolderDiver_Class diver = walk(0);
    EXPECT_EQ(takeAll(diver), (QStringList{"/.hidden.tif", "/open.tif"}));
    EXPECT_EQ(walkedFolders(walk(-1)), (QStringList{"", "/.Dot"})) << "hidden folders are walked";
}

TEST_F(FolderDiverTest, FilesDeletedAfterTheFolderWasReadAreSkippedWithoutError)
{
    fileAt(QStringLiteral("1.tif"), 7);
    const QString second = fileAt(QStringLiteral("2.tif"), 8);
    const QString third = fileAt(QStringLiteral("3.tif"), 9);
    fileAt(QStringLiteral("4.tif"), 10);

    // The queue is read here, before the two files are removed, so their names are still in it.
    // One NextFile call leaves 1.tif, passes 2.tif and 3.tif and stops at 4.tif.
    FolderDiver_Class diver = walk(0);
    ASSERT_TRUE(QFile::remove(second));
    ASSERT_TRUE(QFile::remove(third));
    EXPECT_TRUE(diver.NextFile());
    EXPECT_EQ(diver.CurrentFile(), tmp.file(QStringLiteral("4.tif")));
    EXPECT_EQ(errorLines(), 0);

    // The first row gone too: SkipMissingFiles moves to the first file that exists.
    diver.Refresh();
    ASSERT_TRUE(QFile::remove(tmp.file(QStringLiteral("1.tif"))));
    diver.SkipMissingFiles();
    EXPECT_EQ(diver.CurrentFile(), tmp.file(QStringLiteral("4.tif")));
}

TEST_F(FolderDiverTest, AFolderThatVanishesDuringTheWalkIsPassedOverAndLogged)
{
    fileAt(QStringLiteral("r.tif"), 9);
    fileAt(QStringLiteral("A/a.tif"), 9);
    fileAt(QStringLiteral("A/Deep/d.tif"), 9);
    fileAt(QStringLiteral("B/b.tif"), 9);

    // The folder list is fixed at this point as the root, A, A/Deep and B. Removing A afterwards
    // leaves two entries that no longer exist, and the walk must get past both to reach B.
    FolderDiver_Class diver = walk(-1);
    ASSERT_TRUE(QDir(tmp.file(QStringLiteral("A"))).removeRecursively());
    EXPECT_EQ(takeAll(diver), (QStringList{"/r.tif", "/B/b.tif"}));
    EXPECT_EQ(errorLines(), 0);
    EXPECT_TRUE(loggedLine(Debug_Code::Warning, QStringLiteral("FolderDiver_Class.NextFolder: the folder ") +
                                                    tmp.file(QStringLiteral("A/Deep")) +
                                                    QStringLiteral(" no longer exists")));
}

TEST_F(FolderDiverTest, LinkedFoldersAreWalkedOnceAndLinksBackUpTheTreeEnd)
{
    fileAt(QStringLiteral("A/a.tif"), 9);
    folder(QStringLiteral("A/B"));
    // QFile::link takes the target first and the new link's name second. With no depth limit,
    // following this link as a new folder would lead from the root to A/B/up again and again.
    ASSERT_TRUE(QFile::link(tmp.path(), tmp.file(QStringLiteral("A/B/up")))); // back to the root
    ASSERT_TRUE(QFile::link(tmp.file(QStringLiteral("A")), tmp.file(QStringLiteral("Z")))); // A again

    FolderDiver_Class diver = walk(-1);
    // Z does not appear because it is A under another name, and A was reached first.
    EXPECT_EQ(walkedFolders(diver), (QStringList{"", "/A", "/A/B"}));
    EXPECT_EQ(takeAll(diver), QStringList{"/A/a.tif"}) << "a file reached twice is queued once";
}

TEST_F(FolderDiverTest, SetLastFolderMovesAFolderOfTheWalkToTheFront)
{
    for (const char* name : {"A", "B", "C", "scan", "Scan"})
        folder(QString::fromLatin1(name));
    fileAt(QStringLiteral("B/b.tif"), 9);
    fileAt(QStringLiteral("r.tif"), 9);
    folder(QStringLiteral("Elsewhere"));
    // Names sort with capitals before small letters, so Scan comes before scan. The two are
    // separate folders only where the file system tells letter case apart.
    const QStringList before{"", "/A", "/B", "/C", "/Elsewhere", "/Scan", "/scan"};

    struct Case
    {
        const char* folder; // relative to the root
        bool result;
        QStringList after;
    } const cases[] = {
        {"/B", true, {"/B", "", "/A", "/C", "/Elsewhere", "/Scan", "/scan"}},
        {"/Missing", false, before},
        {"/scan", true, {"/scan", "", "/A", "/B", "/C", "/Elsewhere", "/Scan"}},
        {"/SCAN", false, before}, // a path that does not exist on disk
    };
    for (const Case& c : cases) {
        // Each case needs a new walk, because a successful SetLastFolder changes the order of the
        // list.
        FolderDiver_Class diver = walk(-1);
        diver.NextFolder(); // standing somewhere else
        EXPECT_EQ(diver.SetLastFolder(tmp.path() + QString::fromLatin1(c.folder)), c.result) << c.folder;
        EXPECT_EQ(walkedFolders(diver), c.after) << c.folder;
        // The diver stood on folder 2. Success puts the wanted folder in front and stands on it,
        // at 1; failure leaves both the order and the position as they were.
        EXPECT_EQ(diver.FolderIndex(), c.result ? 1 : 2) << c.folder;
    }

    FolderDiver_Class diver = walk(1);
    // Being on disk is not enough: SetLastFolder accepts only folders that are in the walk's list.
    ASSERT_TRUE(QDir().mkpath(tmp.file(QStringLiteral("A/Below")))); // exists, not in a depth-1 walk
    EXPECT_FALSE(diver.SetLastFolder(tmp.file(QStringLiteral("A/Below"))));
    EXPECT_TRUE(diver.SetLastFolder(tmp.file(QStringLiteral("B"))));
    EXPECT_EQ(diver.CurrentFile(), tmp.file(QStringLiteral("B/b.tif"))) << "its files are read";
    // B had one file, so the walk moves to the next folder in the new order, which is the root
    // with r.tif.
    EXPECT_TRUE(diver.PopNextFile()) << "the walk goes on with the root and the rest";
    EXPECT_EQ(diver.CurrentFolder(), tmp.path());
}

TEST_F(FolderDiverTest, FolderIndexOutsideTheWalkBecomesTheFirstFolder)
{
    fileAt(QStringLiteral("r.tif"), 9);
    fileAt(QStringLiteral("A/a.tif"), 9);
    FolderDiver_Class diver = walk(-1);
    // The walk has two folders, numbered from 1, so 0, 3 and -1 all fall outside it. Starting each
    // round from folder 2 shows that the index really goes back to 1 and that the root's files are
    // read again.
    for (const int32_t index : {0, 3, -1}) {
        diver.setFolderIndex(2);
        EXPECT_EQ(diver.CurrentFile(), tmp.file(QStringLiteral("A/a.tif")));
        diver.setFolderIndex(index);
        EXPECT_EQ(diver.FolderIndex(), 1) << index;
        EXPECT_EQ(diver.CurrentFile(), tmp.file(QStringLiteral("r.tif"))) << index;
    }

    FolderDiver_Class empty;
    empty.setRootFolder(tmp.file(QStringLiteral("Missing")));
    empty.Refresh();
    // A missing root still counts as one folder in the list, so the list's size does not tell
    // whether the root exists. EndOfFiles does show that there is nothing to take.
    EXPECT_EQ(empty.FolderCollection().size(), 1);
    EXPECT_TRUE(empty.EndOfFiles());
    EXPECT_FALSE(empty.PopNextFile());
}
