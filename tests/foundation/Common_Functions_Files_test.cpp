// Deleting, copying and moving files, with real files in real folders.

#include "FileTestHelpers.h"
#include "foundation/AppError.h"
#include "foundation/Common_Functions_Files.h"
#include "support/MsgBoxRecorder.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace Common_Functions;

namespace {
// The files (hidden ones too) directly in a folder, sorted.
QStringList filesIn(const QString& folder)
{
    // entryList gives bare names, not paths, and sorts capitals before small letters, so
    // "Page.TIF" comes before "link.tif" in the expected lists. A folder that does not exist gives
    // an empty list as well, so an empty result alone does not prove that the folder is there.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Builds the log line expected for a handled error, level first and error number last:
// errorLine("CopyFileOver", "File not found", 53) gives "1|Common_Functions.CopyFileOver: File not
// found: 53".
QString errorLine(const QString& procedure, const QString& description, int number)
{
    return QStringLiteral("1|Common_Functions.") + procedure + QStringLiteral(": ") + description +
           QStringLiteral(": ") + QString::number(number);
}

// A folder on another file system than the test folder, for moves that cannot rename.
struct OtherFileSystem
{
    // Qt replaces the XXXXXX with random characters and removes the folder with its contents when
    // this object is destroyed, so the object must outlive the checks on the moved file.
    QTemporaryDir dir{QStringLiteral("/dev/shm/velmora-files-XXXXXX")};
    // Compares the device numbers of the two folders, because a rename works only within one file
    // system. The order matters: both stat calls must succeed before a and b hold numbers worth
    // comparing. False makes the calling test skip itself, since a plain rename would then do and
    // the copying path would go untested.
    bool usable(const QString& besides) const
    {
        struct stat a
        {
        }, b{};
        return dir.isValid() && ::stat(QFile::encodeName(dir.path()).constData(), &a) == 0 &&
               ::stat(QFile::encodeName(besides).constData(), &b) == 0 && a.st_dev != b.st_dev;
    }
};

constexpr qint64 kNoTargetWaitMs = 2000; // well below the five seconds a move may wait for its target
} // namespace

// ---- Deleting

class DeleteTest : public LoggedTest
{
protected:
    TempFolder tmp;
};

// Covers the three things a path can be: a file, a folder and nothing at all. The last two must
// pass without an error and without a log line.
TEST_F(DeleteTest, DeleteFileIfExistsRemovesReadOnlyFilesAndLeavesFoldersAlone)
{
    const QString file = tmp.write("ro.txt", "x");
    // On Linux the right to remove a file comes from its folder, not from the file's own mode, but
    // the mode must not make the function hold back.
    QFile::setPermissions(file, QFileDevice::ReadOwner);
    QDir().mkdir(tmp.file("folder"));

    DeleteFileIfExists(file);
    DeleteFileIfExists(tmp.file("folder"));
    DeleteFileIfExists(tmp.file("missing.txt"));

    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(QFileInfo(tmp.file("folder")).isDir());
    EXPECT_TRUE(logged().isEmpty());
}

TEST_F(DeleteTest, DeleteFilesQuietlyTakesEveryMatchOfAWildcardWhateverItsCase)
{
    // Each name tests one rule: "B.TMP" that case is ignored, ".hidden.tmp" that hidden files
    // count, and "a.tmpx" that the pattern has to match up to the end of the name.
    for (const char* name : {"a.tmp", "B.TMP", ".hidden.tmp", "keep.txt", "a.tmpx"})
        tmp.write(name, "x");
    // A folder whose name fits the pattern must survive, and the search must not go down into it,
    // so inner.tmp stays although it would match too.
    QDir().mkdir(tmp.file("sub.tmp"));
    tmp.write("sub.tmp/inner.tmp", "x");

    // The backslash before the wildcard has to be taken as a folder separator, although on Linux
    // it is an ordinary character in a file name.
    DeleteFilesQuietly(tmp.path() + QStringLiteral("\\*.tmp"));

    EXPECT_EQ(filesIn(tmp.path()), QStringList({"a.tmpx", "keep.txt"}));
    EXPECT_TRUE(QFileInfo::exists(tmp.file("sub.tmp/inner.tmp")));
    EXPECT_TRUE(logged().isEmpty());
}

TEST_F(DeleteTest, DeleteFilesQuietlyTakesAPlainPathLiterallyAndIgnoresMisses)
{
    // Read as a regular expression, "a(1).tif" would match "a1.tif", because the brackets would
    // only form a group. The second file is there to show that the name is compared as it stands.
    tmp.write("a(1).tif", "x");
    tmp.write("a1.tif", "x");

    DeleteFilesQuietly(tmp.file("a(1).tif"));
    DeleteFilesQuietly(tmp.file("nothing*.xyz"));
    // Neither a pattern without matches nor a folder that does not exist counts as an error, so
    // the log stays empty.
    DeleteFilesQuietly(tmp.file("no-such-folder/*.tif"));

    EXPECT_EQ(filesIn(tmp.path()), QStringList({"a1.tif"}));
    EXPECT_TRUE(logged().isEmpty());
}

TEST_F(DeleteTest, DeleteFileListDeletesEachExistingFile)
{
    const QString a = tmp.write("a", "x");
    const QString b = tmp.write("b", "x");
    tmp.write("c", "x");

    // The missing file stands between the two real ones, so b goes only if the run carries on
    // after a miss.
    DeleteFileList({a, tmp.file("missing"), b});

    EXPECT_EQ(filesIn(tmp.path()), QStringList({"c"}));
}

TEST_F(DeleteTest, DeleteUntilGoneOfAMissingFileLogsOneLine)
{
    const QString missing = tmp.file("gone.txt");
    // Three attempts are allowed, but the file is already gone after the first, so the loop ends
    // there. The "Forcing Delete" line is written even though there was nothing to delete; the
    // rename test for MoveFile_Extended relies on the same line.
    EXPECT_TRUE(DeleteUntilGone(missing, 3, 1));
    EXPECT_EQ(logged(), QStringList({"8|Forcing Delete of " + missing}));
}

TEST_F(DeleteTest, DeleteUntilGoneDeletesAtTheFirstTryEvenWithNoAttempts)
{
    const QString file = tmp.write("f.txt", "x");
    // An attempt count of 0 still means one try, so the file goes and the result is true.
    EXPECT_TRUE(DeleteUntilGone(file, 0, 1));
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(DeleteTest, DeleteUntilGoneOfAFileThatStaysLogsEveryRound)
{
    const QString file = tmp.write("stuck.txt", "x");
    UndeletableFile stuck(file);
    // Where the file can be deleted after all, the expectations below would fail for a reason that
    // has nothing to do with the function, so the test is skipped there.
    SKIP_UNLESS_UNDELETABLE(stuck);

    EXPECT_FALSE(DeleteUntilGone(file, 3, 1));

    QStringList expected;
    // Every failed round writes two lines, first the delete at level 8 and then the retry notice
    // at level 4 with its number counted from 1. Three rounds give six lines, and the closing
    // level 2 line makes seven.
    for (int n = 1; n <= 3; ++n)
        expected << "8|Forcing Delete of " + file
                 << QStringLiteral("4|Trying to Delete again '%1' %2").arg(file).arg(n);
    expected << "2|Failed to delete file '" + file + "' after 3 attempts.";
    EXPECT_EQ(logged(), expected);
    EXPECT_TRUE(QFileInfo::exists(file));
}

TEST_F(DeleteTest, DeleteUntilGoneWithNoAttemptsStillTriesOnce)
{
    const QString file = tmp.write("stuck.txt", "x");
    UndeletableFile stuck(file);
    SKIP_UNLESS_UNDELETABLE(stuck);

    // The count of 0 is raised to 1, and the log shows the raised value: one round numbered 1 and
    // then "after 1 attempts".
    EXPECT_FALSE(DeleteUntilGone(file, 0, 1));
    EXPECT_EQ(logged(),
              QStringList({"8|Forcing Delete of " + file, "4|Trying to Delete again '" + file + "' 1",
                           "2|Failed to delete file '" + file + "' after 1 attempts."}));
}

// ---- Copying

class CopyTest : public LoggedTest
{
protected:
    TempFolder tmp;
};

TEST_F(CopyTest, CopyFileOverReplacesTheTargetAndKeepsTheSourceTimeAndMode)
{
    const QString source = tmp.write("src.tif", "new content");
    // The old content is longer than the new one, so a copy that overwrote the start without
    // cutting off the rest would leave a tail and fail the content check.
    const QString target = tmp.write("dst.tif", "old, longer content");
    setModificationTime(source, localDate(2005, 6, 1, 12, 0, 0));
    // The source is read-only, so the copy must take over a mode without write permission and
    // still manage to set the time of the target.
    QFile::setPermissions(source, QFileDevice::ReadOwner | QFileDevice::ReadGroup);

    ASSERT_TRUE(CopyFileOver(source, target));

    EXPECT_EQ(TempFolder::read(target), "new content");
    EXPECT_EQ(TempFolder::read(source), "new content");
    EXPECT_EQ(modificationTime(target), localDate(2005, 6, 1, 12, 0, 0));
    // Qt reports the rights of the current user in bits of their own (0x0700), next to those of
    // owner, group and others. The mask 0x7077 drops them: a file readable by owner and group may
    // come back as 0x4440, and 0x4440 & 0x7077 leaves 0x4040, which is ReadOwner | ReadGroup.
    EXPECT_EQ(QFile::permissions(target) & 0x7077, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    EXPECT_EQ(filesIn(tmp.path()), QStringList({"dst.tif", "src.tif"})) << "no temporary file stays behind";
}

TEST_F(CopyTest, CopyFileOverSwapsInTheWholeCopyRatherThanWritingIntoTheTarget)
{
    // A reader that has the old target open keeps reading the old file: the copy was
    // written elsewhere and renamed into place, never written into the target itself.
    const QString source = tmp.write("src", QByteArray(256 * 1024, 'n'));
    const QString target = tmp.write("dst", "old");
    // Must be opened before the copy: an open handle stays tied to the old file even after another
    // file has been renamed over its name.
    QFile reader(target);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));

    ASSERT_TRUE(CopyFileOver(source, target));

    // Reading happens after the copy on purpose. Had the copy gone into the target itself, the
    // reader would now see the letters n instead of "old".
    EXPECT_EQ(reader.readAll(), "old");
    EXPECT_EQ(TempFolder::read(target).size(), 256 * 1024);
}

TEST_F(CopyTest, CopyFileOverOfOneFileUnderAnotherNameDoesNothing)
{
    const QString file = tmp.write("Page.TIF", "content");
    setModificationTime(file, localDate(2005, 6, 1));
    ASSERT_TRUE(QFile::link(file, tmp.file("link.tif")));

    // Three other spellings of the one file: through a parent step, through the current folder and
    // through a symbolic link. Comparing the path texts would miss them, and copying a file onto
    // itself could destroy it.
    for (const QString& other : {tmp.file("sub/../Page.TIF"), tmp.file("./Page.TIF"), tmp.file("link.tif")}) {
        SCOPED_TRACE(other.toStdString());
        EXPECT_TRUE(CopyFileOver(file, other));
        EXPECT_EQ(filesIn(tmp.path()), QStringList({"Page.TIF", "link.tif"}));
        EXPECT_EQ(modificationTime(file), localDate(2005, 6, 1));
        // A copy renamed into place would have replaced the link with an ordinary file, so a link
        // that is still a link shows that nothing was written.
        EXPECT_TRUE(QFileInfo(tmp.file("link.tif")).isSymLink());
    }
}

TEST_F(CopyTest, CopyFileOverTellsNamesApartByLetterCase)
{
    // Linux keeps "Page.TIF" and "page.tif" as two files: the copy is made.
    const QString file = tmp.write("Page.TIF", "new");
    const QString other = tmp.write("page.tif", "old");

    EXPECT_TRUE(CopyFileOver(file, other));

    EXPECT_EQ(TempFolder::read(other), "new");
    EXPECT_EQ(filesIn(tmp.path()), QStringList({"Page.TIF", "page.tif"}));
    // The third spelling does not exist yet, so this also shows that an existing file with a
    // similar name is not taken for the target.
    EXPECT_TRUE(CopyFileOver(file, tmp.file("PAGE.tif")));
    EXPECT_EQ(TempFolder::read(tmp.file("PAGE.tif")), "new");
}

TEST_F(CopyTest, CopyFileOverOfAMissingSourceLeavesTheTargetAlone)
{
    const QString target = tmp.write("dst", "keep");
    // A missing source gives false and no log line here, whereas a missing target folder is logged
    // as error 53.
    EXPECT_FALSE(CopyFileOver(tmp.file("missing"), target));
    EXPECT_EQ(TempFolder::read(target), "keep");
    EXPECT_TRUE(logged().isEmpty());
}

TEST_F(CopyTest, AFailedCopyLeavesTheFolderAsItWas)
{
    // The target name is taken by a folder: the copy is made and then cannot be
    // renamed into place; it must not stay behind.
    const QString source = tmp.write("src", "x");
    // A file cannot be renamed over a folder, so the failure comes at the last step, when the
    // temporary copy already exists and has to be cleared away.
    QDir().mkpath(tmp.file("dst/inner"));

    EXPECT_FALSE(CopyFileOver(source, tmp.file("dst")));

    EXPECT_EQ(filesIn(tmp.path()), QStringList({"src"}));
    EXPECT_TRUE(QFileInfo(tmp.file("dst/inner")).isDir());
    EXPECT_EQ(logged(), QStringList({errorLine("CopyFileOver", "Path/File access error", 75)}));
}

TEST_F(CopyTest, CopyFileOverIntoAMissingFolderFailsAndLogs)
{
    const QString source = tmp.write("src", "x");
    EXPECT_FALSE(CopyFileOver(source, tmp.file("no/such/dst")));
    EXPECT_EQ(logged(), QStringList({errorLine("CopyFileOver", "File not found", 53)}));
}

TEST_F(CopyTest, CopyExistingFileOfAMissingSourceIsASuccessWithoutMessage)
{
    MsgBoxRecorder boxes;
    // Success here means that there was nothing to copy. The last argument asks for a message box
    // on failure, and since this is no failure, none may appear.
    EXPECT_TRUE(CopyExistingFile(tmp.file("missing"), tmp.file("dst"), true));
    EXPECT_TRUE(boxes.requests().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(tmp.file("dst")));
}

TEST_F(CopyTest, CopyExistingFileCopies)
{
    const QString source = tmp.write("src", "abc");
    EXPECT_TRUE(CopyExistingFile(source, tmp.file("dst"), true));
    EXPECT_EQ(TempFolder::read(tmp.file("dst")), "abc");
}

TEST_F(CopyTest, CopyExistingFileFailureShowsTheMessageOnlyWhenAsked)
{
    const QString source = tmp.write("src", "x");
    const QString target = tmp.file("dst");
    QDir().mkpath(target + "/inner"); // a folder holds the target name

    for (const bool show : {true, false}) {
        SCOPED_TRACE(show);
        // The log carries over from one round to the next, so it is emptied to let the exact
        // comparisons below see the lines of this round alone.
        clearLog();
        MsgBoxRecorder boxes;

        EXPECT_FALSE(CopyExistingFile(source, target, show));

        const QString text =
            "File copy of '" + source + "' to '" + target + "' failed.\r\n\r\n75: Path/File access error";
        if (show) {
            // An assertion that ends the test, because the next lines read element 0 of the list.
            ASSERT_EQ(boxes.requests().size(), 1);
            EXPECT_EQ(boxes.requests()[0].prompt, text);
            EXPECT_EQ(boxes.requests()[0].title, "File Copy Failed");
            EXPECT_EQ(boxes.requests()[0].style, 16);
            // When the box is shown, its text is also logged at level 8, ahead of the error line.
            // Without the box the error line stands alone, so a silent failure can still be found
            // in the log.
            EXPECT_EQ(logged(), QStringList({"8|" + text,
                                             errorLine("CopyExistingFile", "Path/File access error", 75)}));
        } else {
            EXPECT_TRUE(boxes.requests().isEmpty());
            EXPECT_EQ(logged(), QStringList({errorLine("CopyExistingFile", "Path/File access error", 75)}));
        }
    }
}

TEST_F(CopyTest, CopyFileClearAttributesMakesTheCopyWritable)
{
    const QString source = tmp.write("src", "x");
    QFile::setPermissions(source, QFileDevice::ReadOwner);
    const QString target = tmp.write("dst", "old");

    // The source is read-only and a plain copy would pass that mode on; here the target must end
    // up writable while the source keeps its mode.
    CopyFileClearAttributes(source, target);

    EXPECT_EQ(TempFolder::read(target), "x");
    EXPECT_TRUE(QFile::permissions(target) & QFileDevice::WriteOwner);
    EXPECT_FALSE(QFile::permissions(source) & QFileDevice::WriteOwner);
}

TEST_F(CopyTest, CopyFileClearAttributesRaisesItsErrors)
{
    try {
        CopyFileClearAttributes(tmp.file("missing"), tmp.file("dst"));
        // FAIL records the failure and returns from the test; it is not an AppError, so the
        // handler below does not swallow it.
        FAIL() << "no error raised";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), Err::FileNotFound);
    }
    // The error goes to the caller as an exception and is not logged as well, which leaves the
    // reporting to the caller.
    EXPECT_TRUE(logged().isEmpty());
}

TEST_F(CopyTest, ClearFileAttributesMakesAReadOnlyFileWritable)
{
    const QString file = tmp.write("ro", "x");
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    ClearFileAttributes(file);
    // Write permission is added for the owner alone and the rest of the mode stays: masked, 0x4040
    // becomes 0x6040.
    EXPECT_EQ(QFile::permissions(file) & 0x7077,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    ClearFileAttributes(tmp.file("missing")); // silent
    EXPECT_TRUE(logged().isEmpty());
}

TEST_F(CopyTest, SendCopyOfDocumentToMakesTheFolderAndLogs)
{
    const QString file = tmp.write("doc.pdf", "pdf");
    const QString folder = tmp.file("out/2024/copies");

    // None of the three folder levels exists yet, so the call has to create them before it can
    // copy. The file keeps its own name in there.
    EXPECT_TRUE(SendCopyOfDocumentTo(file, folder));

    EXPECT_EQ(TempFolder::read(folder + "/doc.pdf"), "pdf");
    EXPECT_EQ(logged(), QStringList({"8|Creating Copy Of " + file + " in " + folder}));
}

TEST_F(CopyTest, SendCopyOfDocumentToLogsAFailure)
{
    EXPECT_FALSE(SendCopyOfDocumentTo(tmp.file("missing.pdf"), tmp.file("out")));
    // The error line is the whole log, so the "Creating Copy Of" line is not written when the
    // source is missing.
    EXPECT_EQ(logged(), QStringList({errorLine("SendCopyOfDocumentTo", "File not found", 53)}));
}

// ---- Moving

class MoveTest : public LoggedTest
{
protected:
    TempFolder tmp;
    QElapsedTimer clock;
    void SetUp() override
    {
        // The base class prepares first and the clock starts last, so that its setup does not
        // count towards the time limits in the tests.
        LoggedTest::SetUp();
        clock.start();
    }
};

TEST_F(MoveTest, MoveFileOverIntoAFolderKeepsTheNameAndRemovesTheSource)
{
    const QString source = tmp.write("in/a.tif", "page");
    QDir().mkdir(tmp.file("out"));

    // The target is an existing folder, so the file name is added to it: "out" becomes
    // "out/a.tif".
    EXPECT_TRUE(MoveFileOver(source, tmp.file("out")));

    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_EQ(TempFolder::read(tmp.file("out/a.tif")), "page");
    // The move may wait for its target to appear; finishing below the limit shows that it looked
    // for out/a.tif and found it, instead of running through the whole wait.
    EXPECT_LT(clock.elapsed(), kNoTargetWaitMs);
}

TEST_F(MoveTest, MoveFileOverReplacesAnExistingTarget)
{
    const QString source = tmp.write("a", "new");
    const QString target = tmp.write("b", "old");
    EXPECT_TRUE(MoveFileOver(source, target));
    EXPECT_EQ(TempFolder::read(target), "new");
    EXPECT_FALSE(QFileInfo::exists(source));
}

TEST_F(MoveTest, MovingAFileIntoItsOwnFolderLeavesIt)
{
    const QString source = tmp.write("a.tif", "page");
    ASSERT_TRUE(QFile::link(source, tmp.file("link.tif")));
    // Both moves go through the same checks. The list compiles only while the two functions have
    // the same signature and no overloads.
    for (auto move : {&MoveFileOver, &MoveFile_Extended}) {
        for (const QString& target :
             {tmp.path(), tmp.file("."), tmp.file("sub/../a.tif"), tmp.file("link.tif")}) {
            SCOPED_TRACE(target.toStdString());
            EXPECT_TRUE(move(source, target));
            // The danger here is losing the file: a move that copied it onto itself and then
            // deleted the source would leave nothing behind.
            EXPECT_EQ(TempFolder::read(source), "page");
            EXPECT_TRUE(QFileInfo(tmp.file("link.tif")).isSymLink());
        }
    }
}

TEST_F(MoveTest, MovesTellNamesApartByLetterCase)
{
    for (auto move : {&MoveFileOver, &MoveFile_Extended}) {
        const QString source = tmp.write("Scan.TIF", "page");
        const QString target = tmp.file("scan.tif");

        EXPECT_TRUE(move(source, target));

        EXPECT_EQ(filesIn(tmp.path()), QStringList({"scan.tif"}));
        EXPECT_EQ(TempFolder::read(target), "page");
        // Without this, the target left by the first move function could make the second one look
        // successful.
        QFile::remove(target);
    }
}

TEST_F(MoveTest, MoveFileOverOfAMissingSourceFailsAtOnce)
{
    // Unlike CopyFileOver, the move logs its missing source, and it gives up before any waiting
    // for a target begins.
    EXPECT_FALSE(MoveFileOver(tmp.file("missing"), tmp.file("dst")));
    EXPECT_EQ(logged(), QStringList({errorLine("MoveFileOver", "File not found", 53)}));
    EXPECT_LT(clock.elapsed(), kNoTargetWaitMs);
}

TEST_F(MoveTest, MoveFileOverFailsWhenTheSourceCannotBeDeleted)
{
    const QString source = tmp.write("in/a.tif", "page");
    const QString target = tmp.file("a-copy.tif");
    UndeletableFile stuck(source);
    SKIP_UNLESS_UNDELETABLE(stuck);

    // The copy succeeds and only the delete fails. The result is still false, and the finished
    // copy stays at the target, so after this failure both files exist.
    EXPECT_FALSE(MoveFileOver(source, target)) << "a source left behind would be taken up again";

    EXPECT_TRUE(QFileInfo::exists(source));
    EXPECT_EQ(TempFolder::read(target), "page");
    // One such line is written per round, so 20 lines mean that all 20 attempts were used before
    // giving up.
    EXPECT_EQ(logged().filter("Forcing Delete of").size(), 20);
    EXPECT_TRUE(loggedLine(2, "Failed to delete file '" + source + "' after 20 attempts."));
    EXPECT_TRUE(loggedLine(1, "Common_Functions.MoveFileOver: '" + source + "' was copied to '" + target +
                                  "' but could not be deleted"));
}

TEST_F(MoveTest, MoveFileExtendedRenamesAndLogsTheFormalDelete)
{
    const QString source = tmp.write("a.tif", "page");
    const QString target = tmp.write("b.tif", "old");

    EXPECT_TRUE(MoveFile_Extended(source, target));

    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_EQ(TempFolder::read(target), "page");
    // The rename has already taken the source away, yet the delete step still runs and writes its
    // one line, as it does for any missing file. A second line would mean that it had to try
    // again.
    EXPECT_EQ(logged(), QStringList({"8|Forcing Delete of " + source}));
    EXPECT_LT(clock.elapsed(), kNoTargetWaitMs);
}

TEST_F(MoveTest, MoveFileExtendedRefusesASourceInUseAndKeepsTheTarget)
{
    const QString source = tmp.write("a.tif", "page");
    const QString target = tmp.write("b.tif", "old");
    LockingProcess scanner(source, LockingProcess::FlockExclusive);
    // Without a lock that is really held, the move would go through and the test would blame the
    // wrong code.
    ASSERT_TRUE(scanner.holding());

    EXPECT_FALSE(MoveFile_Extended(source, target));

    EXPECT_EQ(TempFolder::read(source), "page");
    // The refusal must come before the target is touched, or the old content would be lost without
    // a new one to replace it.
    EXPECT_EQ(TempFolder::read(target), "old");
}

TEST_F(MoveTest, MoveFileExtendedCopiesAcrossFileSystems)
{
    OtherFileSystem other;
    if (!other.usable(tmp.path())) GTEST_SKIP() << "no second file system at /dev/shm";
    const QString source = tmp.write("a.tif", "page");
    setModificationTime(source, localDate(2005, 6, 1));

    EXPECT_TRUE(MoveFile_Extended(source, other.dir.path()));

    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_EQ(TempFolder::read(other.dir.filePath("a.tif")), "page");
    // A rename keeps the time by itself, but across file systems the content is copied and the
    // time has to be carried over separately.
    EXPECT_EQ(modificationTime(other.dir.filePath("a.tif")), localDate(2005, 6, 1));
}

TEST_F(MoveTest, MoveFileExtendedFailsWhenTheCopiedSourceCannotBeDeleted)
{
    OtherFileSystem other;
    if (!other.usable(tmp.path())) GTEST_SKIP() << "no second file system at /dev/shm";
    const QString source = tmp.write("in/a.tif", "page");
    UndeletableFile stuck(source);
    SKIP_UNLESS_UNDELETABLE(stuck);

    // Across file systems the move is a copy followed by a delete, so it can fail halfway just
    // like MoveFileOver, and it reports that the same way, with false after 20 attempts.
    EXPECT_FALSE(MoveFile_Extended(source, other.dir.path()));

    EXPECT_TRUE(QFileInfo::exists(source));
    EXPECT_TRUE(loggedLine(2, "Failed to delete file '" + source + "' after 20 attempts."));
}

TEST_F(MoveTest, MoveFileExtendedOfAMissingSourceFailsAtOnce)
{
    EXPECT_FALSE(MoveFile_Extended(tmp.file("missing"), tmp.file("dst")));
    EXPECT_EQ(logged(), QStringList({errorLine("MoveFile_Extended", "File not found", 53)}));
    EXPECT_LT(clock.elapsed(), kNoTargetWaitMs);
}

TEST_F(MoveTest, MoveFilesOverTakesTheMatchingFilesOnly)
{
    tmp.write("in/a.tif", "a");
    tmp.write("in/b.pdf", "b");
    tmp.write("in/c.tif/inner.tif", "folder named like a match");
    QDir().mkdir(tmp.file("out"));

    // The pattern is written with a backslash and capitals and must still find "a.tif". The folder
    // "c.tif" fits it too but is passed over, since files alone are moved.
    EXPECT_TRUE(MoveFilesOver(tmp.file("in") + "\\*.TIF", tmp.file("out")));

    EXPECT_EQ(filesIn(tmp.file("out")), QStringList({"a.tif"}));
    EXPECT_EQ(filesIn(tmp.file("in")), QStringList({"b.pdf"}));
    EXPECT_TRUE(QFileInfo::exists(tmp.file("in/c.tif/inner.tif")));
}

TEST_F(MoveTest, MoveFilesOverOfAFolderTakesAllItsFiles)
{
    tmp.write("in/a.tif", "a");
    tmp.write("in/.b", "b");
    QDir().mkdir(tmp.file("out"));

    // A folder given without a pattern stands for all files directly in it, hidden ones included,
    // which is why ".b" arrives as well.
    EXPECT_TRUE(MoveFilesOver(tmp.file("in"), tmp.file("out")));

    EXPECT_EQ(filesIn(tmp.file("out")), QStringList({".b", "a.tif"}));
    EXPECT_TRUE(filesIn(tmp.file("in")).isEmpty());
}

TEST_F(MoveTest, MoveFilesOverIntoTheSameFolderMovesNothing)
{
    tmp.write("in/a.tif", "a");
    ASSERT_TRUE(QFile::link(tmp.file("in"), tmp.file("linked")));
    // The same folder with a trailing slash, by way of its parent and through a symbolic link.
    // Each must be recognised, and the call succeeds with nothing moved and nothing logged.
    for (const QString& target : {tmp.file("in/"), tmp.file("out/../in"), tmp.file("linked")}) {
        SCOPED_TRACE(target.toStdString());
        EXPECT_TRUE(MoveFilesOver(tmp.file("in") + "/*.tif", target));
        EXPECT_EQ(filesIn(tmp.file("in")), QStringList({"a.tif"}));
    }
    EXPECT_TRUE(logged().isEmpty());
}

TEST_F(MoveTest, MoveFilesOverIntoAFolderNamedInAnotherCaseMovesTheFiles)
{
    tmp.write("in/a.tif", "a");
    QDir().mkdir(tmp.file("IN"));

    // "in" and "IN" are two folders on Linux; a comparison that ignored case would take them for
    // one and leave the file where it is.
    EXPECT_TRUE(MoveFilesOver(tmp.file("in") + "/*.tif", tmp.file("IN")));

    EXPECT_TRUE(filesIn(tmp.file("in")).isEmpty());
    EXPECT_EQ(filesIn(tmp.file("IN")), QStringList({"a.tif"}));
}

TEST_F(MoveTest, MoveFilesOverGoesOnAfterAFailedMove)
{
    tmp.write("in/a.tif", "a");
    tmp.write("in/b.tif", "b");
    tmp.write("in/c.tif", "c");
    QDir().mkpath(tmp.file("out/b.tif/inner")); // b.tif cannot land there

    // One failed file makes the whole result false but does not stop the run: a.tif and c.tif
    // arrive, and b.tif stays in the source folder, where it can be tried again.
    EXPECT_FALSE(MoveFilesOver(tmp.file("in/*.tif"), tmp.file("out")));

    EXPECT_EQ(filesIn(tmp.file("out")), QStringList({"a.tif", "c.tif"}));
    EXPECT_EQ(filesIn(tmp.file("in")), QStringList({"b.tif"}));
}

TEST_F(MoveTest, MoveFilesOverWithoutMatchesSucceeds)
{
    tmp.write("in/a.pdf", "a");
    // The target folder does not exist here, and with no file to move that is no error. True means
    // that no move failed, not that something was moved.
    EXPECT_TRUE(MoveFilesOver(tmp.file("in/*.tif"), tmp.file("out")));
    EXPECT_EQ(filesIn(tmp.file("in")), QStringList({"a.pdf"}));
}
