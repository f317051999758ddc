// The input-queue pickup over real folders: files are taken oldest first, folder by folder,
// as system TIFFs into the job folder; files another program still holds or writes wait;
// damaged files go to Errors with a line in Errors.txt while the rest go on; a file left
// in the job folder is resumed first. And crash safety: a helper process running the
// pickup is killed at each step of taking a file, and a restarted pickup ends with every
// file taken exactly once.

#include "capture/InputQueue_Pickup.h"
#include "capture/ScanImport_Code_FileLists.h"
#include "foundation/Common_Functions_Files.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PixImage.h"
#include "platform/system/FileSystem.h"
#include "support/CaptureSettingsTest.h"
#include "support/TiffTestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

// ---- The pattern lists ------------------------------------------------------------------

TEST(QueueFileListTest, MatchesWholeFileNamesWithoutRegardToCase)
{
    struct Case
    {
        const char* path;
        const char* patterns;
        bool matches;
    };
    const Case cases[] = {
        {"/in/scan.TIF", "*.tif|*.jpg", true},
        {"/in/scan.jpg", "*.tif|*.jpg", true},
        {"/in/scan.tiff", "*.tif|*.jpg", false}, // the whole name must match
        {"/in/scan.tif.bak", "*.tif", false},    // not a prefix match
        {"/in/scantif", "*.tif", false},         // "." stands for itself
        {"/in/a1.pdf", "a?.pdf", true},          // "?" one character
        {"/in/a12.pdf", "a?.pdf", false},
        {"/in/Thumbs.db", "*.tmp|thumbs.db", true}, // a plain name
        {"/in/x.tmp", " *.tmp | *.bak ", true},     // blanks around entries
        {"/in/anything.tif", "", false},            // an empty list matches nothing
        {"/in/anything.tif", "|", false},
        {"/in.tif/readme.txt", "*.tif", false}, // only the file-name part counts
        {"/in/[1].tif", "[1].tif", true},       // brackets stand for themselves
        {"/in/a+b.tif", "a+b.tif", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScanImport_Code::MatchesFileList(QString::fromUtf8(c.path), QString::fromUtf8(c.patterns)),
                  c.matches)
            << c.path << " against " << c.patterns;
}

// ---- The pickup ---------------------------------------------------------------------------

namespace {
// Hours ago as a modification time (the walker's "created" is the earlier of the file's
// times).
void setAge(const QString& path, int minutesAgo)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << path.toStdString();
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutesAgo),
                              QFileDevice::FileModificationTime));
}

int pixelWidth(const QString& path, int page = 1)
{
    PixImage image;
    return ImageFiles::readPage(path, page, &image, nullptr) ? image.width() : -1;
}
} // namespace

class QueuePickupTest : public CaptureSettingsTest
{
protected:
    void SetUp() override
    {
        CaptureSettingsTest::SetUp();
        input = tmp.file(QStringLiteral("in"));
        ASSERT_TRUE(QDir().mkpath(input));
        job.inputFolder = input;
        job.jobFolder = tmp.file(QStringLiteral("WorkFlow/Scan"));
        job.maxDepth = -1;
        job.filesToImport = QStringLiteral("*.tif|*.jpg|*.pdf|*.bmp|*.gif|*.png");
        pickup.attempts = 2;
        pickup.pauseMs = 0;
    }
    // A JPEG of the given width (identifies it after conversion), minutesAgo old.
    QString jpegAt(const QString& name, int width, int minutesAgo)
    {
        const QString path = FileSystem::BuildPath(input, name);
        QDir().mkpath(FileSystem::GetParentFolderName(path));
        QImage image(width, 120, QImage::Format_RGB32);
        image.fill(Qt::white);
        EXPECT_TRUE(image.save(path, "JPG"));
        setAge(path, minutesAgo);
        return path;
    }
    // A bilevel TIFF of pages pages, minutesAgo old.
    QString tiffAt(const QString& name, int pages, int minutesAgo)
    {
        const QString path = FileSystem::BuildPath(input, name);
        QDir().mkpath(FileSystem::GetParentFolderName(path));
        QList<int> seeds;
        for (int i = 0; i < pages; ++i)
            seeds << 20 + i;
        EXPECT_TRUE(TiffTestFiles::writeBilevel(path, seeds));
        setAge(path, minutesAgo);
        return path;
    }
    QString damagedAt(const QString& name, int minutesAgo)
    {
        const QString path = FileSystem::BuildPath(input, name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(name.endsWith(QStringLiteral(".tif")) ? QByteArray("II*\0\x08\0\0\0garbage", 16)
                                                      : QByteArray("\xff\xd8\xff\xe0 not a jpeg at all"));
        f.close();
        setAge(path, minutesAgo);
        return path;
    }
    // One pickup; what it took, as profiling would take it: read, then removed.
    QString take()
    {
        InputQueueFile file;
        const QString name = pickup.GetWork(job, hooks, &file);
        if (!name.isEmpty()) {
            EXPECT_EQ(file.InputFilePath, FileSystem::BuildPath(job.jobFolder, name));
            EXPECT_TRUE(FileSystem::FileExists(file.InputFilePath));
            lastPath = file.InputFilePath;
            lastSubFolder = file.InputSubFolder;
            lastWidth = pixelWidth(file.InputFilePath);
            lastPages = ImageFiles::pageCount(file.InputFilePath);
            QFile::remove(file.InputFilePath);
        }
        return name;
    }
    QStringList takeAll()
    {
        QStringList names;
        for (QString n = take(); !n.isEmpty(); n = take())
            names << n;
        return names;
    }
    QStringList filesOf(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    QStringList inputFilesLeft() const
    {
        QStringList left;
        QDirIterator it(input, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            left << it.next().mid(input.size() + 1);
        left.sort();
        return left;
    }

    QString input;
    InputQueueJob job;
    InputQueueHooks hooks;
    ImageControl control;
    InputQueue_Pickup pickup{control};
    QString lastPath, lastSubFolder;
    int lastWidth = 0, lastPages = 0;
};

TEST_F(QueuePickupTest, TakesFilesOldestFirstFolderByFolderWithinTheDepth)
{
    struct Case
    {
        int depth;
        QStringList taken;
        QStringList left;
    };
    const Case cases[] = {
        {-1, {"b.tif", "a.tif", "c.tif", "d.tif"}, {}},
        {0, {"b.tif", "a.tif"}, {"sub/c.jpg", "sub/deeper/d.tif"}},
        {1, {"b.tif", "a.tif", "c.tif"}, {"sub/deeper/d.tif"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        QDir(input).removeRecursively();
        QDir().mkpath(input);
        tiffAt(QStringLiteral("a.tif"), 2, 30);
        jpegAt(QStringLiteral("b.jpg"), 200, 40);
        jpegAt(QStringLiteral("sub/c.jpg"), 300, 50);
        tiffAt(QStringLiteral("sub/deeper/d.tif"), 1, 60);
        job.maxDepth = c.depth;
        EXPECT_EQ(takeAll(), c.taken);
        EXPECT_EQ(inputFilesLeft(), c.left);
        EXPECT_TRUE(filesOf(job.jobFolder).isEmpty()) << filesOf(job.jobFolder).join(u' ').toStdString();
        pickup.StopFolderWalk();
    }
}

TEST_F(QueuePickupTest, ConvertsIntoTheJobFolderAndGivesTheInputFileFields)
{
    jpegAt(QStringLiteral("sub/c.jpg"), 300, 50);
    InputQueueFile file;
    const QString name = pickup.GetWork(job, hooks, &file);
    ASSERT_EQ(name, QStringLiteral("c.tif"));
    EXPECT_EQ(file.InputFileName, QStringLiteral("c.tif"));
    EXPECT_EQ(file.InputFileBaseName, QStringLiteral("c"));
    EXPECT_EQ(file.InputSubFolder, QStringLiteral("/sub"));
    EXPECT_EQ(pixelWidth(file.InputFilePath), 300);
    EXPECT_EQ(filesOf(job.jobFolder), QStringList{QStringLiteral("c.tif")}) << "the JPEG itself is gone";
    EXPECT_TRUE(inputFilesLeft().isEmpty());
    EXPECT_EQ(job.lastImportSubFolder, FileSystem::BuildPath(input, QStringLiteral("sub")));
}

TEST_F(QueuePickupTest, IndexAndZoneExceptionFilesComeAlongIntoTheJobFolder)
{
    job.indexExtension = QStringLiteral("txt");
    job.importZoneExceptions = true;
    tiffAt(QStringLiteral("sub/form.tif"), 1, 30);
    tmp.write(QStringLiteral("in/sub/form.txt"), "index values");
    tmp.write(QStringLiteral("in/sub/form.ze"), "zone exceptions");
    InputQueueFile file;
    ASSERT_EQ(pickup.GetWork(job, hooks, &file), QStringLiteral("form.tif"));
    EXPECT_EQ(filesOf(job.jobFolder), (QStringList{QStringLiteral("form.tif"), QStringLiteral("form.txt"),
                                                   QStringLiteral("form.ze")}));
    EXPECT_EQ(TempFolder::read(FileSystem::BuildPath(job.jobFolder, "form.txt")), QByteArray("index values"));
    EXPECT_TRUE(inputFilesLeft().isEmpty());
}

TEST_F(QueuePickupTest, OperatorChoosesTheNextSubFolderOrStopsTheRun)
{
    tiffAt(QStringLiteral("top.tif"), 1, 90);
    tiffAt(QStringLiteral("A/a.tif"), 1, 80);
    tiffAt(QStringLiteral("B/b.tif"), 1, 70);
    job.promptForNextSubFolder = true;
    QStringList offered;
    QString answer = FileSystem::BuildPath(input, QStringLiteral("B"));
    hooks.chooseNextFolder = [&](const QStringList& folders, QString* chosen) {
        offered = folders;
        if (answer.isEmpty()) return false;
        *chosen = answer;
        return true;
    };
    EXPECT_EQ(take(), QStringLiteral("b.tif")) << "the chosen folder first";
    EXPECT_EQ(offered, (QStringList{FileSystem::BuildPath(input, QStringLiteral("A")),
                                    FileSystem::BuildPath(input, QStringLiteral("B"))}))
        << "the sub-folders, not the input folder itself";
    EXPECT_EQ(job.lastImportSubFolder, answer);

    answer.clear(); // Cancel
    EXPECT_EQ(take(), QString());
    EXPECT_TRUE(pickup.stopRequested());
    EXPECT_EQ(inputFilesLeft(), (QStringList{QStringLiteral("A/a.tif"), QStringLiteral("top.tif")}));
}

TEST_F(QueuePickupTest, OperatorChoosesOneFileOrSeveralCombinedIntoOne)
{
    job.promptForNextFile = true;
    const QString a = tiffAt(QStringLiteral("a.tif"), 2, 50);
    const QString b = jpegAt(QStringLiteral("b.jpg"), 260, 40);
    const QString c = tiffAt(QStringLiteral("c.tif"), 1, 30);
    const QString bad = damagedAt(QStringLiteral("bad.jpg"), 20);
    QStringList answer;
    bool combine = false;
    QStringList messages, questions;
    hooks.chooseInputFiles = [&](const QString& folder, QStringList* files) {
        EXPECT_EQ(folder, input);
        *files = answer;
        return !answer.isEmpty();
    };
    hooks.confirm = [&](const QString& text, const QString&) {
        questions << text;
        return combine;
    };
    hooks.showError = [&](const QString& text, const QString&) { messages << text; };

    answer = {b};
    EXPECT_EQ(take(), QStringLiteral("b.tif"));
    EXPECT_EQ(lastWidth, 260);

    answer = {a, c}; // Cancel to the question: nothing is taken
    EXPECT_EQ(take(), QString());
    EXPECT_EQ(questions, QStringList{QStringLiteral("Combine the 2 selected files?")});
    EXPECT_EQ(inputFilesLeft(), (QStringList{"a.tif", "bad.jpg", "c.tif"}));

    combine = true;
    EXPECT_EQ(take(), QStringLiteral("a.tif"));
    EXPECT_EQ(lastPages, 3) << "both files in one document";
    EXPECT_EQ(inputFilesLeft(), QStringList{"bad.jpg"});
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();

    const QString d = tiffAt(QStringLiteral("d.tif"), 1, 10);
    answer = {bad, d}; // a damaged file: nothing combined, both stay
    EXPECT_EQ(take(), QString());
    EXPECT_EQ(messages,
              QStringList{QStringLiteral("Failed to combine image files.  At least one of the files is "
                                         "not a supported image format or is corrupt")});
    EXPECT_EQ(inputFilesLeft(), (QStringList{"bad.jpg", "d.tif"}));

    answer.clear(); // Cancel in the file dialog
    EXPECT_EQ(take(), QString());
    EXPECT_EQ(inputFilesLeft(), (QStringList{"bad.jpg", "d.tif"}));
    EXPECT_TRUE(filesOf(job.jobFolder).isEmpty()) << filesOf(job.jobFolder).join(u' ').toStdString();
}

TEST_F(QueuePickupTest, EmptiedSubFoldersAreRemovedOnlyWhenNothingIsLeftInThem)
{
    job.removeEmptySubDirectories = true;
    tiffAt(QStringLiteral("A/a.tif"), 1, 80);
    tiffAt(QStringLiteral("B/b.tif"), 1, 70);
    tiffAt(QStringLiteral("B/C/c.tif"), 1, 60);
    job.maxDepth = 1; // B/C is not walked: its file must survive B's removal
    EXPECT_EQ(takeAll(), (QStringList{QStringLiteral("a.tif"), QStringLiteral("b.tif")}));
    EXPECT_FALSE(QDir(FileSystem::BuildPath(input, QStringLiteral("A"))).exists());
    EXPECT_EQ(inputFilesLeft(), QStringList{QStringLiteral("B/C/c.tif")});
    EXPECT_TRUE(QDir(input).exists()) << "the input folder itself stays";
}

TEST_F(QueuePickupTest, FileHeldOrStillWrittenByAnotherProgramWaitsUntilItIsComplete)
{
    tiffAt(QStringLiteral("free.tif"), 1, 10);
    const QString locked = tiffAt(QStringLiteral("locked.tif"), 2, 20);
    // A writer that holds the file locked while it writes, as a scanner's software does.
    const int fd = ::open(QFile::encodeName(locked).constData(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);

    // A writer that does not lock but is still adding to its file.
    QByteArray bytes;
    {
        const QString whole = tmp.file(QStringLiteral("whole.tif"));
        TiffTestFiles::writeBilevel(whole, {1, 2, 3});
        bytes = TempFolder::read(whole);
    }
    const QString growing = FileSystem::BuildPath(input, QStringLiteral("growing.tif"));
    std::atomic<bool> finish{false};
    // It goes on writing until the test lets it finish: once all but its last bytes are in,
    // it writes its last piece again and again, so the file keeps changing for as long as
    // the test takes, however long the pickup waits for a core.
    std::thread writer([&] {
        QFile f(growing);
        if (!f.open(QIODevice::WriteOnly)) return;
        qsizetype written = 0;
        while (!finish && written < bytes.size() - 64) {
            written += f.write(bytes.mid(written, 16));
            f.flush();
            QThread::msleep(5);
        }
        while (!finish) {
            f.seek(written - 16);
            f.write(bytes.mid(written - 16, 16));
            f.flush();
            QThread::msleep(5);
        }
        f.seek(written);
        f.write(bytes.mid(written));
    });
    while (QFileInfo(growing).size() == 0) // the writer is at work
        QThread::msleep(5);

    clearLog();
    EXPECT_EQ(take(), QStringLiteral("free.tif"));
    EXPECT_EQ(take(), QString()) << "nothing else can be taken yet";
    EXPECT_TRUE(texts().contains(QStringLiteral("Ignoring in-use file: ") + locked));
    EXPECT_TRUE(texts().contains(QStringLiteral("Ignoring in-use file: ") + growing));
    EXPECT_EQ(inputFilesLeft(), (QStringList{QStringLiteral("growing.tif"), QStringLiteral("locked.tif")}));

    finish = true;
    writer.join();
    ::flock(fd, LOCK_UN);
    ::close(fd);
    const QStringList later = takeAll();
    EXPECT_EQ(QSet<QString>(later.begin(), later.end()),
              (QSet<QString>{QStringLiteral("growing.tif"), QStringLiteral("locked.tif")}));
    EXPECT_TRUE(inputFilesLeft().isEmpty());
}

TEST_F(QueuePickupTest, DamagedFilesGoToErrorsWithTheirReasonAndTheRestGoOn)
{
    damagedAt(QStringLiteral("broken.tif"), 50);
    tiffAt(QStringLiteral("good1.tif"), 1, 40);
    damagedAt(QStringLiteral("broken.jpg"), 30);
    jpegAt(QStringLiteral("good2.jpg"), 250, 20);
    // A file of the same name already in Errors stays as it was.
    const QString errors = InputQueue_Pickup::ErrorsFolder(job.jobFolder);
    QDir().mkpath(errors);
    QFile::copy(tmp.write(QStringLiteral("earlier.tif"), "earlier"),
                FileSystem::BuildPath(errors, "broken.tif"));

    EXPECT_EQ(takeAll(), (QStringList{QStringLiteral("good1.tif"), QStringLiteral("good2.tif")}));
    EXPECT_EQ(pickup.errorCount(), 2);
    EXPECT_TRUE(inputFilesLeft().isEmpty());
    EXPECT_EQ(filesOf(errors), (QStringList{QStringLiteral("broken (2).tif"), QStringLiteral("broken.jpg"),
                                            QStringLiteral("broken.tif")}));
    EXPECT_EQ(TempFolder::read(FileSystem::BuildPath(errors, "broken.tif")), QByteArray("earlier"));
    const QStringList lines =
        Common_Functions::ReadFromFile(InputQueue_Pickup::ErrorsListPath(job.jobFolder), true)
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains(FileSystem::BuildPath(input, "broken.tif"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("could not be converted into a TIFF")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(FileSystem::BuildPath(input, "broken.jpg"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("not a JPG file"))) << lines[1].toStdString();
    EXPECT_EQ(filesOf(job.jobFolder), QStringList{QStringLiteral("Errors.txt")})
        << "the list of errors is no work: the next pickup does not resume";
}

TEST_F(QueuePickupTest, DeleteListUnmatchedFilesAndUnknownExtensions)
{
    job.filesToImport = QStringLiteral("*.tif|*.dat|*.txt");
    job.filesToDelete = QStringLiteral("*.tmp|thumbs.db");
    tmp.write(QStringLiteral("in/Thumbs.db"), "x");
    tmp.write(QStringLiteral("in/part.TMP"), "x");
    tmp.write(QStringLiteral("in/notes.doc"), "not in the import list");
    tmp.write(QStringLiteral("in/readme.txt"), "in the list, but of no image type");
    const QString dat = tiffAt(QStringLiteral("scan.dat"), 1, 5);

    job.treatUnsupportedAs = -1;
    EXPECT_TRUE(takeAll().isEmpty());
    EXPECT_EQ(inputFilesLeft(), (QStringList{QStringLiteral("notes.doc"), QStringLiteral("readme.txt"),
                                             QStringLiteral("scan.dat")}));

    job.treatUnsupportedAs = 1; // as TIFF
    pickup.StopFolderWalk();
    EXPECT_EQ(takeAll(), (QStringList{QStringLiteral("scan.tif")}));
    EXPECT_EQ(inputFilesLeft(), QStringList{QStringLiteral("notes.doc")});
    EXPECT_EQ(pickup.errorCount(), 1) << "the text file taken as a TIFF went to Errors";
    EXPECT_EQ(filesOf(InputQueue_Pickup::ErrorsFolder(job.jobFolder)),
              QStringList{QStringLiteral("readme.txt")});
}

TEST_F(QueuePickupTest, WorkLeftInTheJobFolderIsResumedFirst)
{
    tiffAt(QStringLiteral("new.tif"), 1, 1);
    QDir().mkpath(job.jobFolder);
    // A file moved in by an interrupted pickup but not converted, a half-written
    // conversion beside it, an index file of no work and the original copy.
    jpegAt(QStringLiteral("old.jpg"), 321, 90);
    QFile::rename(FileSystem::BuildPath(input, "old.jpg"), FileSystem::BuildPath(job.jobFolder, "old.jpg"));
    tmp.write(QStringLiteral("WorkFlow/Scan/.old.tif.Ab12.tmp"), "half");
    tmp.write(QStringLiteral("WorkFlow/Scan/stray.txt"), "stray");
    tmp.write(QStringLiteral("WorkFlow/Scan/~original.jpg"), "original copy");
    job.lastImportSubFolder = FileSystem::BuildPath(input, QStringLiteral("A"));

    InputQueueFile file;
    ASSERT_EQ(pickup.GetWork(job, hooks, &file), QStringLiteral("old.tif"));
    EXPECT_EQ(pixelWidth(file.InputFilePath), 321);
    EXPECT_EQ(file.InputSubFolder, QStringLiteral("/A")) << "the sub-folder it was last taken from";
    EXPECT_EQ(filesOf(job.jobFolder), (QStringList{QStringLiteral("old.tif"), QStringLiteral("stray.txt"),
                                                   QStringLiteral("~original.jpg")}));
    QFile::remove(file.InputFilePath);

    // Nothing the queue can take is left: the stray file goes to Errors, and the input
    // folder comes next in the same pickup.
    EXPECT_EQ(take(), QStringLiteral("new.tif"));
    EXPECT_EQ(filesOf(InputQueue_Pickup::ErrorsFolder(job.jobFolder)),
              QStringList{QStringLiteral("stray.txt")});
    EXPECT_EQ(pickup.errorCount(), 1);
    EXPECT_TRUE(QFile::exists(FileSystem::BuildPath(job.jobFolder, "~original.jpg")));
}

// ---- Crash safety ------------------------------------------------------------------------

class QueuePickupCrashTest : public QueuePickupTest
{
protected:
    // Runs one pickup in the helper process, killed at the step (-1: not killed). True
    // when it was killed.
    bool runHelperKilledAt(int step, const QString& mode = QString())
    {
        const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/queue_pickup_crash");
        EXPECT_TRUE(QFile::exists(helper)) << helper.toStdString();
        QProcess p;
        p.start(helper, {input, job.jobFolder, QString::number(step), mode});
        EXPECT_TRUE(p.waitForFinished(60000));
        return p.exitStatus() == QProcess::CrashExit;
    }
};

TEST_F(QueuePickupCrashTest, KilledAtAnyStepARestartTakesEveryFileExactlyOnce)
{
    using Step = InputQueue_Pickup::Step;
    const Step steps[] = {Step::JournalWritten,  Step::Moved,          Step::Converting,   Step::Converted,
                          Step::OriginalRemoved, Step::SidecarsCopied, Step::SourceDeleted};
    for (const Step step : steps) {
        SCOPED_TRACE(int(step));
        QDir(input).removeRecursively();
        QDir(tmp.file(QStringLiteral("WorkFlow"))).removeRecursively();
        QDir().mkpath(input);
        jpegAt(QStringLiteral("first.jpg"), 222, 30);
        tiffAt(QStringLiteral("second.tif"), 3, 20);

        ASSERT_TRUE(runHelperKilledAt(int(step)));
        // Killed: the file is in one of the two places, whole.
        const bool inInput = QFile::exists(FileSystem::BuildPath(input, "first.jpg"));
        const QStringList work = filesOf(job.jobFolder);
        const bool inWork =
            work.contains(QStringLiteral("first.jpg")) || work.contains(QStringLiteral("first.tif"));
        EXPECT_TRUE(inInput || inWork) << "lost: " << work.join(u' ').toStdString();

        // The restart: a new pickup, until the queue is empty.
        InputQueue_Pickup restarted(control);
        restarted.attempts = 2;
        restarted.pauseMs = 0;
        QStringList taken;
        QList<int> widths, pages;
        for (;;) {
            InputQueueFile file;
            const QString name = restarted.GetWork(job, hooks, &file);
            if (name.isEmpty()) break;
            taken << name;
            widths << pixelWidth(file.InputFilePath);
            pages << ImageFiles::pageCount(file.InputFilePath);
            QFile::remove(file.InputFilePath);
            ASSERT_LE(taken.size(), 4) << "taken again and again";
        }
        EXPECT_EQ(taken, (QStringList{QStringLiteral("first.tif"), QStringLiteral("second.tif")}));
        EXPECT_EQ(widths.value(0), 222);
        EXPECT_EQ(pages, (QList<int>{1, 3}));
        EXPECT_TRUE(inputFilesLeft().isEmpty()) << inputFilesLeft().join(u' ').toStdString();
        EXPECT_TRUE(filesOf(job.jobFolder).isEmpty()) << filesOf(job.jobFolder).join(u' ').toStdString();
        EXPECT_EQ(restarted.errorCount(), 0);
    }
}

TEST_F(QueuePickupCrashTest, CombiningChosenFilesKilledAtAnyStepLosesAndDoublesNothing)
{
    using Step = InputQueue_Pickup::Step;
    struct Case
    {
        Step step;
        QList<int> pagesTaken; // after the restart, which walks the folder itself
    };
    const Case cases[] = {
        {Step::JournalWritten, {2, 1}}, // nothing combined yet: both files are taken one by one
        {Step::Converted, {3}},         // combined, chosen files not yet deleted: they go
        {Step::SidecarsCopied, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.step));
        QDir(input).removeRecursively();
        QDir(tmp.file(QStringLiteral("WorkFlow"))).removeRecursively();
        QDir().mkpath(input);
        tiffAt(QStringLiteral("a.tif"), 2, 30);
        tiffAt(QStringLiteral("b.tif"), 1, 20);
        ASSERT_TRUE(runHelperKilledAt(int(c.step), QStringLiteral("combine")));
        QList<int> pages;
        for (QString n = take(); !n.isEmpty(); n = take()) {
            pages << lastPages;
            ASSERT_LE(pages.size(), 3) << "taken again and again";
        }
        EXPECT_EQ(pages, c.pagesTaken);
        EXPECT_TRUE(inputFilesLeft().isEmpty()) << inputFilesLeft().join(u' ').toStdString();
        EXPECT_TRUE(filesOf(job.jobFolder).isEmpty()) << filesOf(job.jobFolder).join(u' ').toStdString();
        pickup.StopFolderWalk();
    }
}

TEST_F(QueuePickupCrashTest, CopyAcrossFileSystemsKilledBeforeTheOriginalWasDeletedIsNotTakenTwice)
{
    jpegAt(QStringLiteral("first.jpg"), 222, 30);
    // Killed once the journal names the file; then the state a copy to another file
    // system leaves when it is killed after its rename but before the original's removal.
    ASSERT_TRUE(runHelperKilledAt(int(InputQueue_Pickup::Step::JournalWritten)));
    const QString original = FileSystem::BuildPath(input, "first.jpg");
    const QString copy = FileSystem::BuildPath(job.jobFolder, "first.jpg");
    ASSERT_TRUE(QFile::copy(original, copy));
    {
        QFile f(copy);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QFileInfo(original).lastModified(), QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(takeAll(), QStringList{QStringLiteral("first.tif")});
    EXPECT_TRUE(inputFilesLeft().isEmpty());

    // The same, but meanwhile a new file came under the name of the one taken: it is not
    // the copied one, so both are work.
    jpegAt(QStringLiteral("again.jpg"), 111, 30);
    ASSERT_TRUE(runHelperKilledAt(int(InputQueue_Pickup::Step::JournalWritten)));
    const QString again = FileSystem::BuildPath(input, "again.jpg");
    ASSERT_TRUE(QFile::copy(again, FileSystem::BuildPath(job.jobFolder, "again.jpg")));
    QFile::remove(again);
    jpegAt(QStringLiteral("again.jpg"), 140, 5);
    QList<int> widths;
    for (QString n = take(); !n.isEmpty(); n = take()) {
        EXPECT_EQ(n, QStringLiteral("again.tif"));
        widths << lastWidth;
    }
    EXPECT_EQ(widths, (QList<int>{111, 140}));
    EXPECT_TRUE(inputFilesLeft().isEmpty());
}

// The journal names the file being taken whatever its name holds: a line break, CR LF, or a
// leading "?" (the journal's mark of an encoded name). Killed once the journal names it, with
// the state a copy to another file system leaves before the original's removal, the restart
// still knows the original was taken: the file is taken once.
TEST_F(QueuePickupCrashTest, AJournalNamingAnyFileNameFinishesTheTakeAfterAKill)
{
    for (const QString stem :
         {QStringLiteral("line\nbreak"), QStringLiteral("cr\r\nlf"), QStringLiteral("?mark")}) {
        SCOPED_TRACE(stem.toStdString());
        QDir(input).removeRecursively();
        QDir(tmp.file(QStringLiteral("WorkFlow"))).removeRecursively();
        QDir().mkpath(input);
        const QString name = stem + QStringLiteral(".jpg");
        jpegAt(name, 222, 30);
        ASSERT_TRUE(runHelperKilledAt(int(InputQueue_Pickup::Step::JournalWritten)));
        const QString original = FileSystem::BuildPath(input, name);
        const QString copy = FileSystem::BuildPath(job.jobFolder, name);
        ASSERT_TRUE(QFile::copy(original, copy));
        {
            QFile f(copy);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(QFileInfo(original).lastModified(), QFileDevice::FileModificationTime));
        }
        EXPECT_EQ(takeAll(), QStringList{stem + QStringLiteral(".tif")});
        EXPECT_TRUE(inputFilesLeft().isEmpty()) << inputFilesLeft().join(u' ').toStdString();
        pickup.StopFolderWalk();
    }
}
