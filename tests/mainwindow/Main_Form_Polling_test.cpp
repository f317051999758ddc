// Input-queue polling through the main window on a real folder tree: a folder-import job
// profiles every file dropped into its input folder (TIFF, JPEG, PDF, sub-folders) in
// creation order while it polls, waits for a file another program holds, sends a damaged
// file to Errors and names the count in the stop message, and reports an empty queue once
// when it does not keep polling. The waiting window is answered by the test (it drops
// files, lets the interval pass, or presses Stop), so nothing waits on a clock.

#include "foundation/Trap.h"
#include "audit/Audit_Code_Database.h"
#include "capture/CaptureGlobals.h"
#include "capture/CleanUp_Code.h"
#include "capture/InputQueue_Pickup.h"
#include "forms/CustomMsgBox2_Dialog.h"
#include "forms/Polling_Form.h"
#include "forms/SelectPages_Form.h"
#include "foundation/Common_Functions_Files.h"
#include "mainwindow/Main_FormMenus.h"
#include "output/OutputGlobals.h"
#include "output/ProfileGlobals.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/ImageOps.h"
#include "platform/imaging/PixImage.h"
#include "platform/system/EventWait.h"
#include "platform/system/FileSystem.h"
#include "platform/text/TextCodec.h"
#include "recognition/OCR_Code_CaptureOrientation.h"
#include "recognition/PageOcrTestPages.h"
#include "support/CoveredLetter.h"
#include "support/FileDialogAnswers.h"
#include "support/FtpTestServer.h"
#include "support/MainFormTestBase.h"
#include "support/OcrProgramFolder.h"
#include "support/PdfTestFiles.h"
#include "support/Pop3TestServer.h"
#include "support/ProfileWindowTestBase.h"
#include "support/SmallFileSystem.h"
#include "support/StateWait.h"
#include "support/TestPages.h"
#include "support/TiffTestFiles.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

// ---- The waiting window -----------------------------------------------------------------

class PollingFormTest : public MainFormTestBase
{
};

TEST_F(PollingFormTest, ShowsTheJobCountsDownAndStoresAnIntervalAboveSixtyAsSixty)
{
    EXPECT_EQ(Polling_Form::IntervalFor(120), 60);
    EXPECT_EQ(Polling_Form::IntervalFor(60), 60);
    EXPECT_EQ(Polling_Form::IntervalFor(5), 5);

    useJob("DefInputDirectory=\"" + tmp.path().toUtf8() + "\"\r\nPollingInterval=120");
    Profiling().StopPolling = true;
    Polling_Form wait(form.get());
    EXPECT_FALSE(Profiling().StopPolling) << "the window's load clears the stop request";
    EXPECT_EQ(wait.txtJobType->text(), QStringLiteral("Scan"));
    EXPECT_EQ(wait.txtInputDirectory->text(), tmp.path());
    EXPECT_EQ(wait.txtCountdown->text(), QStringLiteral("60"));
    EXPECT_EQ(root->CurrentJob()->PollingInterval(), 60);
    EXPECT_EQ(wait.Timer1->interval(), 60000);
    EXPECT_TRUE(wait.Timer1->isActive());
    EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral(" - Viewer - Scan")));

    wait.Timer2_Timer();
    wait.Timer2_Timer();
    EXPECT_EQ(wait.txtCountdown->text(), QStringLiteral("58"));
    wait.show();
    wait.Timer1_Timer();
    EXPECT_FALSE(wait.isVisible()) << "the interval has passed: polling looks again";
    EXPECT_FALSE(Profiling().StopPolling);
}

TEST_F(PollingFormTest, StopEndsPollingAndNamesTheErrorsListWhenFilesFailed)
{
    for (const int errors : {0, 3}) {
        const qsizetype before = boxes.requests().size();
        Capture().ImportErrorCount = errors;
        Polling_Form wait(form.get());
        wait.show();
        wait.cmdStop->click();
        EXPECT_TRUE(Profiling().StopPolling);
        EXPECT_FALSE(wait.isVisible());
        EXPECT_FALSE(wait.Timer1->isActive());
        const QList<MsgBoxRequest> shown = boxes.requests().mid(before);
        if (errors == 0) {
            EXPECT_TRUE(shown.isEmpty());
        } else {
            ASSERT_EQ(shown.size(), 1);
            EXPECT_EQ(shown[0].prompt, QStringLiteral("3 Import errors were detected! Please check the ") +
                                           RequireUserSettings().WorkFlowFolder() +
                                           QStringLiteral("/Scan/Errors.txt file for details"));
        }
    }
    Capture().ImportErrorCount = 0;
}

// ---- Polling through the window ----------------------------------------------------------

class PollingWindowTest : public ProfileWindowTestBase
{
protected:
    void SetUp() override
    {
        ProfileWindowTestBase::SetUp();
        if (HasFatalFailure()) return;
        Capture().ImportErrorCount = 0;
        in = tmp.file(QStringLiteral("in"));
        QDir().mkpath(in);
    }
    void TearDown() override
    {
        ProfileWindowTestBase::TearDown();
        Capture().ImportErrorCount = 0;
    }
    // A folder-import job that profiles every polled file automatically as one
    // multi-page TIFF (Image_1.tif, Image_2.tif, ...).
    void usePollingJob(const QByteArray& keys, bool polling = true,
                       const QByteArray& settingsKeys = QByteArray())
    {
        useSettings(settingsKeys, "DefOutputDirectory=\"" + out.toUtf8() + "\"\r\nDefInputDirectory=\"" +
                                      in.toUtf8() +
                                      "\"\r\nEnableInputQueuePolling=" + (polling ? "True" : "False") +
                                      "\r\nUseAutoProfiling=True\r\nAutoStartJob=True\r\n"
                                      "IncludeSubDirectories=True\r\nIncludeMultiLevelSubDirectories=True\r\n"
                                      "PollingInterval=1\r\nPDFImportResolution=100\r\n" +
                                      keys);
        ASSERT_TRUE(Audit_Code::PrepareAuditDatabase());
        form->queuePickup().attempts = 2;
        form->queuePickup().pauseMs = 0;
    }
    int answerModal(QWidget& window) override
    {
        if (auto* wait = qobject_cast<Polling_Form*>(&window)) {
            ++waits;
            if (onWait) onWait(waits, *wait);
            return 0;
        }
        return MainFormTestBase::answerModal(window);
    }
    // Runs the job's folder import until the queue run ends.
    void runFolderImport()
    {
        DropResult(form->FolderImport(), "the tests check what the queue run left, not whether a document stays loaded");
        QDeadlineTimer guard(kStateWaitMs); // against a hang only; nothing is timed
        EventWait::until([&] {
            return guard.hasExpired() || (!(Profiling().QueueRunning && Profiling().QueueKeepPolling) &&
                                          !form->isDocumentLoaded() && !form->Profile_Timer->isActive());
        });
        ASSERT_FALSE(guard.hasExpired()) << "the queue run did not end";
    }
    QString inFile(const QString& name) const { return FileSystem::BuildPath(in, name); }
    void age(const QString& path, int minutesAgo)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutesAgo),
                                  QFileDevice::FileModificationTime));
    }
    void dropTiff(const QString& name, int pages, int minutesAgo)
    {
        QDir().mkpath(FileSystem::GetParentFolderName(inFile(name)));
        QList<int> seeds;
        for (int i = 0; i < pages; ++i)
            seeds << 30 + i;
        ASSERT_TRUE(TiffTestFiles::writeBilevel(inFile(name), seeds));
        age(inFile(name), minutesAgo);
    }
    void dropJpeg(const QString& name, int width, int minutesAgo)
    {
        QImage image(width, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        ASSERT_TRUE(image.save(inFile(name), "JPG"));
        age(inFile(name), minutesAgo);
    }
    void dropPdf(const QString& name, int pages, int minutesAgo)
    {
        QList<PdfTestFiles::Page> list;
        for (int i = 0; i < pages; ++i) {
            PdfTestFiles::Page page;
            page.background = Qt::white;
            list << page;
        }
        QFile f(inFile(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(PdfTestFiles::document(list));
        f.close();
        age(inFile(name), minutesAgo);
    }
    QStringList outputs() const { return QDir(out).entryList(QDir::Files, QDir::Name); }
    int pagesOfOutput(const QString& name) const
    {
        return ImageFiles::pageCount(FileSystem::BuildPath(out, name));
    }
    int widthOfOutput(const QString& name) const
    {
        PixImage image;
        return ImageFiles::readPage(FileSystem::BuildPath(out, name), 1, &image, nullptr) ? image.width()
                                                                                          : -1;
    }
    QString jobFolder() const
    {
        return FileSystem::BuildPath(RequireUserSettings().WorkFlowFolder(), "Scan");
    }
    QStringList workFiles() const
    {
        QStringList files;
        for (const QString& n : QDir(jobFolder()).entryList(QDir::Files | QDir::Hidden))
            if (!InputQueue_Pickup::IsHousekeepingFile(n)) files << n;
        return files;
    }

    QString in;
    int waits = 0;
    std::function<void(int, Polling_Form&)> onWait;
};

TEST_F(PollingWindowTest, FilesDroppedWhileTheJobPollsAreAllProfiledInCreationOrder)
{
    usePollingJob("KeepPolling=True\r\nInputSource=2");
    dropTiff(QStringLiteral("first.tif"), 2, 90);
    // Its index file comes along and goes once the document is profiled.
    tmp.write(QStringLiteral("in/first.txt"), "index");
    int lockFd = -1;
    onWait = [&](int wait, Polling_Form& window) {
        if (wait == 1) {
            // Arriving while the job polls: the oldest is still held by its writer.
            dropTiff(QStringLiteral("held.tif"), 5, 50);
            lockFd = ::open(QFile::encodeName(inFile(QStringLiteral("held.tif"))).constData(), O_RDWR);
            ASSERT_EQ(::flock(lockFd, LOCK_EX), 0);
            QDir().mkpath(inFile(QStringLiteral("sub")));
            dropTiff(QStringLiteral("sub/deep.tif"), 4, 40);
            dropJpeg(QStringLiteral("photo.jpg"), 333, 30);
            dropPdf(QStringLiteral("letter.pdf"), 3, 20);
        } else if (wait == 2) {
            ::flock(lockFd, LOCK_UN);
            ::close(lockFd);
        } else {
            window.cmdStop->click();
        }
    };
    runFolderImport();

    ASSERT_EQ(outputs(),
              (QStringList{"Image_1.tif", "Image_2.tif", "Image_3.tif", "Image_4.tif", "Image_5.tif"}))
        << prompts().join(u'|').toStdString();
    // first, then the top folder oldest first (the held file waits), the sub-folder, and
    // the held file once it was released.
    EXPECT_EQ(pagesOfOutput("Image_1.tif"), 2);
    EXPECT_EQ(pagesOfOutput("Image_2.tif"), 1);
    EXPECT_EQ(widthOfOutput("Image_2.tif"), 333);
    EXPECT_EQ(pagesOfOutput("Image_3.tif"), 3);
    EXPECT_EQ(pagesOfOutput("Image_4.tif"), 4);
    EXPECT_EQ(pagesOfOutput("Image_5.tif"), 5);
    EXPECT_EQ(waits, 3);
    EXPECT_TRUE(
        texts().contains(QStringLiteral("Ignoring in-use file: ") + inFile(QStringLiteral("held.tif"))));
    EXPECT_TRUE(QDir(in).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(inFile(QStringLiteral("sub"))).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(workFiles().isEmpty()) << workFiles().join(u' ').toStdString();
    EXPECT_EQ(Capture().ImportErrorCount, 0);
    EXPECT_FALSE(Profiling().QueueRunning);
    EXPECT_FALSE(form->isDocumentLoaded());
    EXPECT_EQ(form->IsProcessingLocked, 0);
    EXPECT_FALSE(prompts().contains(QStringLiteral("There is no more work queued for processing in the input "
                                                   "directory!")));
}

TEST_F(PollingWindowTest, FilesOnTheJobsFtpServerAreFetchedPolledAndProfiled)
{
    FtpTestServer ftp;
    ASSERT_TRUE(ftp.start()) << ftp.failure().toStdString();
    ASSERT_TRUE(TiffTestFiles::writeBilevel(FileSystem::BuildPath(ftp.root(), "remote.tif"), {1, 2}));
    QImage photo(444, 200, QImage::Format_RGB32);
    photo.fill(Qt::white);
    ASSERT_TRUE(photo.save(FileSystem::BuildPath(ftp.root(), "remote.jpg"), "JPG"));
    usePollingJob("KeepPolling=True\r\nImportFTPFiles=True\r\nFTPImportAllowPlain=True");
    JobSettings_Class& job = *root->CurrentJob();
    job.setFTPImportServer(QStringLiteral("127.0.0.1"));
    job.setFTPImportPort(QString::number(ftp.port()));
    job.setFTPImportUser(ftp.user());
    job.setFTPImportPassword(ftp.password());
    onWait = [&](int, Polling_Form& window) { window.cmdStop->click(); };
    runFolderImport();

    ASSERT_EQ(outputs(), (QStringList{"Image_1.tif", "Image_2.tif"})) << prompts().join(u'|').toStdString();
    const QList<int> pages{pagesOfOutput("Image_1.tif"), pagesOfOutput("Image_2.tif")};
    EXPECT_TRUE(pages == (QList<int>{2, 1}) || pages == (QList<int>{1, 2})) << pages[0] << " " << pages[1];
    EXPECT_TRUE(QDir(ftp.root()).entryList(QDir::Files).isEmpty()) << "fetched files leave the server";
    EXPECT_TRUE(QDir(in).entryList(QDir::Files).isEmpty());
}

TEST_F(PollingWindowTest, AttachmentsOfTheJobsMailboxAreFetchedPolledAndProfiled)
{
    Pop3TestServer pop3;
    ASSERT_TRUE(pop3.start()) << pop3.failure().toStdString();
    const QString scan = tmp.file(QStringLiteral("mailed.tif"));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(scan, {5, 6, 7}));
    QByteArray encoded = TempFolder::read(scan).toBase64();
    QByteArray lines;
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        lines += encoded.mid(i, 76) + "\r\n";
    pop3.addMessage("From: scanner@example.org\r\nTo: queue@example.org\r\nSubject: scan\r\n"
                    "Date: Mon, 14 Dec 2026 02:00:00 +0000\r\nMessage-ID: <1@example.org>\r\n"
                    "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n"
                    "--b1\r\nContent-Type: text/plain\r\n\r\nA scan.\r\n"
                    "--b1\r\nContent-Type: image/tiff; name=\"mailed.tif\"\r\n"
                    "Content-Disposition: attachment; filename=\"mailed.tif\"\r\n"
                    "Content-Transfer-Encoding: base64\r\n\r\n" +
                    lines + "--b1--\r\n");
    usePollingJob("KeepPolling=True\r\nDownloadEmails=True", true, "MailAllowPlainText=True");
    JobSettings_Class& job = *root->CurrentJob();
    job.setPOP3Server(pop3.host());
    job.setPOP3User(pop3.user());
    job.setPOP3Password(pop3.password());
    onWait = [&](int, Polling_Form& window) { window.cmdStop->click(); };
    runFolderImport();

    ASSERT_EQ(outputs(), QStringList{"Image_1.tif"}) << prompts().join(u'|').toStdString();
    EXPECT_EQ(pagesOfOutput("Image_1.tif"), 3);
    EXPECT_EQ(pop3.messageCount(), 0);
    EXPECT_TRUE(QDir(in).entryList(QDir::Files).isEmpty());
}

TEST_F(PollingWindowTest, DamagedFileGoesToErrorsTheRestGoOnAndStopCountsIt)
{
    usePollingJob("KeepPolling=True");
    QFile bad(inFile(QStringLiteral("bad.jpg")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("\xff\xd8\xff\xe0 truncated");
    bad.close();
    age(inFile(QStringLiteral("bad.jpg")), 20);
    dropTiff(QStringLiteral("good.tif"), 2, 10);
    onWait = [&](int, Polling_Form& window) { window.cmdStop->click(); };
    runFolderImport();

    EXPECT_EQ(outputs(), QStringList{"Image_1.tif"});
    EXPECT_EQ(Capture().ImportErrorCount, 1);
    const QString errorsList = FileSystem::BuildPath(jobFolder(), "Errors.txt");
    EXPECT_TRUE(Common_Functions::ReadFromFile(errorsList, true).contains(inFile(QStringLiteral("bad.jpg"))));
    EXPECT_TRUE(QFile::exists(FileSystem::BuildPath(jobFolder(), "Errors/bad.jpg")));
    EXPECT_TRUE(prompts().contains(QStringLiteral("1 Import errors were detected! Please check the ") +
                                   errorsList + QStringLiteral(" file for details")))
        << prompts().join(u'|').toStdString();
    EXPECT_TRUE(QDir(in).entryList(QDir::Files).isEmpty());
}

// ---- Names a file system allows -----------------------------------------------------------

// Every name Linux allows is taken: a line break, CR LF, a byte that is not UTF-8 (renamed
// where it lies to the name its bytes spell in Windows-1252, and logged), the longest name
// (one byte and two-byte characters), quotes, a leading dash or point. Each file is profiled
// once and leaves the input folder, with nothing in Errors.
struct PolledName
{
    const char* label;
    QByteArray stem;  // the name's bytes before the extension
    const char* kind; // tif, jpg or pdf
};

// The names of folder as the file system holds them (bytes), hidden ones too.
QList<QByteArray> rawNamesIn(const QString& folder)
{
    QList<QByteArray> names;
    if (DIR* dir = ::opendir(QFile::encodeName(folder).constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..") names << name;
        }
        ::closedir(dir);
    }
    return names;
}

// A file of the kind under the raw name: made under a plain name, then renamed.
class PolledNamesTest : public PollingWindowTest, public testing::WithParamInterface<PolledName>
{
protected:
    // Returns the pages the file holds.
    int dropNamed(const QByteArray& stem, const QString& kind, int minutesAgo)
    {
        const QString plain = QStringLiteral("plain.") + kind;
        int pages = 0;
        if (kind == QLatin1String("tif")) {
            dropTiff(plain, 2, minutesAgo);
            pages = 2;
        } else if (kind == QLatin1String("jpg")) {
            dropJpeg(plain, 300, minutesAgo);
            pages = 1;
        } else {
            dropPdf(plain, 3, minutesAgo);
            pages = 3;
        }
        const QByteArray raw = QFile::encodeName(in) + '/' + stem + '.' + kind.toLatin1();
        EXPECT_EQ(::rename(QFile::encodeName(inFile(plain)).constData(), raw.constData()), 0)
            << std::strerror(errno);
        return pages;
    }
    QString errorsList() const { return FileSystem::BuildPath(jobFolder(), "Errors.txt"); }
};

TEST_P(PolledNamesTest, TheFileIsProfiledOnceAndLeavesTheInputFolder)
{
    const PolledName& c = GetParam();
    usePollingJob("KeepPolling=True");
    const int pages = dropNamed(c.stem, QLatin1String(c.kind), 10);
    ASSERT_EQ(rawNamesIn(in).size(), 1);
    onWait = [&](int wait, Polling_Form& window) {
        if (wait >= 2) window.cmdStop->click();
    };
    runFolderImport();

    ASSERT_EQ(outputs(), QStringList{"Image_1.tif"}) << prompts().join(u'|').toStdString();
    EXPECT_EQ(pagesOfOutput("Image_1.tif"), pages);
    EXPECT_TRUE(rawNamesIn(in).isEmpty()) << "the source is consumed";
    EXPECT_TRUE(workFiles().isEmpty()) << workFiles().join(u' ').toStdString();
    EXPECT_TRUE(QDir(FileSystem::BuildPath(jobFolder(), "Errors")).isEmpty());
    EXPECT_FALSE(QFile::exists(errorsList()))
        << Common_Functions::ReadFromFile(errorsList(), true).toStdString();
    EXPECT_EQ(Capture().ImportErrorCount, 0);
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join(u'|').toStdString();
    if (QFile::encodeName(QFile::decodeName(c.stem)) != c.stem) {
        const QString renamed = inFile(TextCodec::decode(c.stem) + u'.' + QLatin1String(c.kind));
        EXPECT_TRUE(texts().filter(QStringLiteral("renamed ")).filter(renamed).size() == 1)
            << texts().join(u'\n').toStdString();
    }
}

const QByteArray kLongStem = QByteArray(251, 'n');
// 251 bytes: one byte, then 125 two-byte characters.
const QByteArray kLongWideStem = "w" + QString(125, QChar(0xE9)).toUtf8();

std::vector<PolledName> polledNames()
{
    const QList<QPair<const char*, QByteArray>> stems = {
        {"LineBreak", "first\nsecond"}, {"CrLf", "first\r\nsecond"},    {"NotUtf8", "caf\xE9 note"},
        {"Longest", kLongStem},         {"LongestWide", kLongWideStem}, {"Quotes", "say \"yes\" 'now'"},
        {"LeadingDash", "-n scan"},     {"LeadingPoint", ".scan"},
    };
    std::vector<PolledName> cases;
    for (const auto& [label, stem] : stems)
        for (const char* kind : {"tif", "jpg", "pdf"})
            cases.push_back({label, stem, kind});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Names, PolledNamesTest, testing::ValuesIn(polledNames()),
                         [](const testing::TestParamInfo<PolledName>& info) {
                             return std::string(info.param.label) + "_" + info.param.kind;
                         });

// A file that cannot be taken stays where it is, named once in Errors.txt however often the
// queue is polled: a name that is not UTF-8 on a read-only share cannot be renamed (nor the
// file moved). A damaged file with such a name still goes to Errors, its line one line.
TEST_F(PolledNamesTest, AFileThatCannotBeTakenIsNamedOnceInErrorsTxt)
{
    SmallFileSystem share(in, 4096);
    if (!share.mounted()) GTEST_SKIP() << share.failure().toStdString();
    usePollingJob("KeepPolling=True");
    dropNamed("caf\xE9", QStringLiteral("tif"), 10);
    ASSERT_EQ(::mount("tmpfs", QFile::encodeName(in).constData(), "tmpfs",
                      MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, "size=4096k"),
              0)
        << std::strerror(errno);
    onWait = [&](int wait, Polling_Form& window) {
        if (wait >= 4) window.cmdStop->click();
    };
    runFolderImport();

    EXPECT_EQ(waits, 4);
    EXPECT_TRUE(outputs().isEmpty());
    EXPECT_EQ(rawNamesIn(in), QList<QByteArray>{"caf\xE9.tif"}) << "it stays where it is";
    const QStringList lines =
        Common_Functions::ReadFromFile(errorsList(), true).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].contains(inFile(QStringLiteral("caf<E9>.tif")) +
                                  QStringLiteral(": its name is not UTF-8 and it cannot be renamed: ")))
        << lines[0].toStdString();
    EXPECT_EQ(Capture().ImportErrorCount, 1);
}

TEST_F(PolledNamesTest, ADamagedFileWithALineBreakInItsNameGoesToErrorsWithOneLine)
{
    usePollingJob("KeepPolling=True");
    const QString name = QStringLiteral("bad\nscan.jpg");
    tmp.write(QStringLiteral("in/") + name, "\xff\xd8\xff\xe0 truncated");
    age(inFile(name), 20);
    dropNamed("good\r\nscan", QStringLiteral("tif"), 10);
    onWait = [&](int wait, Polling_Form& window) {
        if (wait >= 2) window.cmdStop->click();
    };
    runFolderImport();

    EXPECT_EQ(outputs(), QStringList{"Image_1.tif"});
    EXPECT_TRUE(QFile::exists(FileSystem::BuildPath(jobFolder(), QStringLiteral("Errors/") + name)));
    const QStringList lines =
        Common_Functions::ReadFromFile(errorsList(), true).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].contains(inFile(QStringLiteral("bad<0A>scan.jpg")))) << lines[0].toStdString();
    EXPECT_TRUE(rawNamesIn(in).isEmpty());
    EXPECT_EQ(Capture().ImportErrorCount, 1);
}

TEST_F(PollingWindowTest, WithoutKeepPollingAnEmptyQueueIsReportedOnce)
{
    usePollingJob("KeepPolling=False");
    runFolderImport();
    EXPECT_EQ(prompts(), QStringList{"There is no more work queued for processing in the input directory!"});
    EXPECT_EQ(waits, 0) << "no waiting window";
    EXPECT_FALSE(Profiling().QueueRunning);
    EXPECT_FALSE(form->isDocumentLoaded());

    // Without keep-polling a run takes one file; the next Open Queue takes the next.
    dropTiff(QStringLiteral("one.tif"), 3, 20);
    dropTiff(QStringLiteral("two.tif"), 1, 10);
    runFolderImport();
    EXPECT_EQ(outputs(), QStringList{"Image_1.tif"});
    form->menus->mnuOpenQueue->trigger();
    EventWait::until([&] { return !form->isDocumentLoaded() && !form->Profile_Timer->isActive(); });
    EXPECT_EQ(outputs(), (QStringList{"Image_1.tif", "Image_2.tif"}));
    EXPECT_EQ(pagesOfOutput("Image_2.tif"), 1);
    EXPECT_EQ(prompts().size(), 1) << prompts().join(u'|').toStdString();
}

TEST_F(PollingWindowTest, FolderImportRefusesWithoutPollingOrWithADocumentLoaded)
{
    usePollingJob("", false);
    dropTiff(QStringLiteral("waiting.tif"), 1, 10);
    EXPECT_FALSE(form->FolderImport());
    EXPECT_TRUE(
        prompts().contains(QStringLiteral("This option is not currently enabled on the Profiling tab")));

    usePollingJob("KeepPolling=False");
    loadBilevel(QStringLiteral("open.tif"), seeds(2));
    EXPECT_FALSE(form->FolderImport());
    EXPECT_TRUE(
        prompts().contains(QStringLiteral("This option is inactive when images are displayed!\r\nPlease "
                                          "process the current documents and then try again")));
    EXPECT_TRUE(QFile::exists(inFile(QStringLiteral("waiting.tif")))) << "nothing was taken";
    EXPECT_FALSE(Profiling().QueueRunning);
}

// A job that turns pages by reading them: a polled page with nothing to read (a rule drawn
// near one corner) reads alike both ways, so nothing tells its way up and it goes out as it
// came; the letter after it, fed upside down, goes out upright.
TEST_F(PollingWindowTest, APageWithNothingToReadKeepsItsWayUpAndAnUpsideDownLetterIsTurned)
{
    usePollingJob("KeepPolling=False\r\nIERotateAuto=True\r\nOCRDictionary=English\r\nIEDeskew=False");
    OcrProgramFolder programFolder;
    programFolder.useFor(*root);
    OCR_Code::InstallCaptureOrientation();
    PixImage drawn = PageOcrTestPages::blankPage(1);
    ASSERT_TRUE(ImageOps::fill(drawn, QRect(120, 140, 600, 24), QColor(Qt::black)));
    const PixImage letter = PageOcrTestPages::textPage(QStringLiteral("DejaVu Sans"), 12, 1).image;
    PixImage upsideDown = letter;
    ASSERT_TRUE(ImageOps::rotate(upsideDown, 180));
    ASSERT_TRUE(PageOcrTestPages::writeTiff(inFile(QStringLiteral("drawn.tif")), {drawn}));
    age(inFile(QStringLiteral("drawn.tif")), 20);
    ASSERT_TRUE(PageOcrTestPages::writeTiff(inFile(QStringLiteral("letter.tif")), {upsideDown}));
    age(inFile(QStringLiteral("letter.tif")), 10);

    const auto outputPage = [&](const char* name) {
        PixImage page;
        EXPECT_TRUE(ImageFiles::readPage(FileSystem::BuildPath(out, QLatin1String(name)), 1, &page, nullptr));
        return TestPages::pixels(page);
    };
    runFolderImport();
    ASSERT_EQ(outputs(), QStringList{"Image_1.tif"}) << prompts().join(u'|').toStdString();
    EXPECT_EQ(outputPage("Image_1.tif"), TestPages::pixels(drawn)) << "the drawn page was turned";
    runFolderImport();
    ASSERT_EQ(outputs(), (QStringList{"Image_1.tif", "Image_2.tif"})) << prompts().join(u'|').toStdString();
    EXPECT_EQ(outputPage("Image_2.tif"), TestPages::pixels(letter)) << "the letter is upright";
    EXPECT_TRUE(boxes.requests().isEmpty()) << prompts().join(u'|').toStdString();
    CleanUp_Code::SetRejectShareReader({});
}

// The job turns pages by reading them as the operator sees them. A letter fed upside down
// whose every word lies under a saved black-out shows only a rule and a black box: nothing
// tells its way up, and it goes out as it came, its black-out over the words. Uncovered,
// the same letter is turned; with the box in its pixels (the page as the operator saw the
// covered one) it is not. File > Import runs the same clean-up (Main_Form_Import_test).
struct PolledTurnRow
{
    const char* name;
    CoveredLetter::Words words;
    bool turnExpected;
};

class PolledOrientationAsSeen : public PollingWindowTest, public testing::WithParamInterface<PolledTurnRow>
{
};

TEST_P(PolledOrientationAsSeen, ThePageIsTurnedOnlyByWordsTheOperatorSees)
{
    const PolledTurnRow row = GetParam();
    usePollingJob("KeepPolling=False\r\nIERotateAuto=True\r\nOCRDictionary=English\r\nIEDeskew=False");
    OcrProgramFolder programFolder;
    programFolder.useFor(*root);
    OCR_Code::InstallCaptureOrientation();
    const QString letter = inFile(QStringLiteral("letter.tif"));
    ASSERT_TRUE(CoveredLetter::write(letter, row.words));
    age(letter, 10);

    runFolderImport();
    ASSERT_EQ(outputs(), QStringList{"Image_1.tif"}) << prompts().join(u'|').toStdString();
    CoveredLetter::expectTurned(FileSystem::BuildPath(out, QStringLiteral("Image_1.tif")), row.turnExpected,
                                row.words);
    EXPECT_TRUE(boxes.requests().isEmpty()) << prompts().join(u'|').toStdString();
    CleanUp_Code::SetRejectShareReader({});
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PolledOrientationAsSeen,
    testing::Values(PolledTurnRow{"UncoveredUpsideDownIsTurned", CoveredLetter::Words::Seen, true},
                    PolledTurnRow{"CoveredWordsDoNotTurnThePage", CoveredLetter::Words::UnderABlackOut,
                                  false},
                    PolledTurnRow{"ThePageAsSeenIsNotTurned", CoveredLetter::Words::BlackInThePixels, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The operator ends a queue run ------------------------------------------------------

// A queue run that keeps polling and leaves each document to the operator: Open Queue shows
// the oldest of two queued files. Opening another file for viewing, or deleting a page of
// the queued document, ends the run: profiling that document then takes no further file
// from the queue, which waits for the next Open Queue.
struct QueueEndingAction
{
    const char* name;
    bool open; // File > Open of another file, else Image > Delete Pages of page 1
};

class PollingEndedByTheOperator : public PollingWindowTest,
                                  public testing::WithParamInterface<QueueEndingAction>
{
protected:
    void useOperatorQueueJob()
    {
        useSettings(QByteArray(), "DefOutputDirectory=\"" + out.toUtf8() + "\"\r\nDefInputDirectory=\"" +
                                      in.toUtf8() +
                                      "\"\r\nEnableInputQueuePolling=True\r\nKeepPolling=True\r\n"
                                      "UseAutoProfiling=False\r\nAutoStartJob=False\r\nPollingInterval=1");
        ASSERT_TRUE(Audit_Code::PrepareAuditDatabase());
        form->queuePickup().attempts = 2;
        form->queuePickup().pauseMs = 0;
    }
    int answerModal(QWidget& window) override
    {
        if (auto* dialog = qobject_cast<QFileDialog*>(&window)) {
            FileDialogAnswers::selectFiles(*dialog, {viewed});
            return int(QDialog::Accepted);
        }
        if (auto* pages = qobject_cast<SelectPages_Form*>(&window)) {
            pages->OK_Button->click();
            return int(QDialog::Accepted);
        }
        if (auto* batch = qobject_cast<CustomMsgBox2_Dialog*>(&window)) {
            batch->cmdButton[0]->click(); // "&Keep"
            return 0;
        }
        return PollingWindowTest::answerModal(window);
    }
    QString viewed;
};

TEST_P(PollingEndedByTheOperator, TheQueueRunEndsAndTheNextFileWaits)
{
    useOperatorQueueJob();
    dropTiff(QStringLiteral("first.tif"), 2, 20);
    dropTiff(QStringLiteral("second.tif"), 1, 10);
    viewed = bilevelTiff(QStringLiteral("viewed.tif"), seeds(3, 50));
    form->menus->mnuOpenQueue->trigger();
    ASSERT_TRUE(form->isDocumentLoaded());
    ASSERT_EQ(ImageFiles::pageCount(workingFile()), 2);
    ASSERT_TRUE(Profiling().QueueRunning && Profiling().QueueKeepPolling);

    if (GetParam().open) {
        boxes.queueAnswer(MsgBoxResult::Yes); // discard the shown pages
        form->menus->mnuOpenImage->trigger();
        ASSERT_EQ(ImageFiles::pageCount(workingFile()), 3) << prompts().join(u'|').toStdString();
    } else {
        form->menus->mnuDeletePages->trigger();
        ASSERT_EQ(ImageFiles::pageCount(workingFile()), 1) << prompts().join(u'|').toStdString();
        pressProfile();
        EventWait::until([&] { return !form->Profile_Timer->isActive(); });
        EXPECT_EQ(outputs(), QStringList{"Image_1.tif"}) << prompts().join(u'|').toStdString();
        EXPECT_FALSE(form->isDocumentLoaded()) << "the next queued file was taken";
    }
    EXPECT_FALSE(Profiling().QueueRunning);
    EXPECT_FALSE(Profiling().QueueKeepPolling);
    EXPECT_TRUE(QFile::exists(inFile(QStringLiteral("second.tif"))));
    EXPECT_EQ(waits, 0) << "no waiting window";
}

INSTANTIATE_TEST_SUITE_P(Actions, PollingEndedByTheOperator,
                         testing::Values(QueueEndingAction{"OpenAnotherFile", true},
                                         QueueEndingAction{"DeleteAPage", false}),
                         [](const testing::TestParamInfo<QueueEndingAction>& info) {
                             return info.param.name;
                         });

// ---- A document the queue cannot deliver ------------------------------------------------

// The queue works by itself (each file profiled as it comes); the oldest file cannot be
// delivered: its profiling refuses it (one page where the job discards the first page) or
// the output folder's disk is full for it. That document goes to the job's Errors folder
// once, with one line in Errors.txt naming it and the reason; nobody is asked anything; the
// files after it are profiled. Only the operator's Stop at the end says errors were logged.
struct QueueFailure
{
    const char* name;
    int firstPages;     // pages of the oldest file
    bool fullDisk;      // the output folder is on a disk too small for it
    const char* reason; // what its line in Errors.txt says
};

class QueueDocumentFailureTest : public PollingWindowTest, public testing::WithParamInterface<QueueFailure>
{
protected:
    QStringList errorsFolder() const
    {
        return QDir(FileSystem::BuildPath(jobFolder(), "Errors")).entryList(QDir::Files | QDir::Hidden);
    }
    QStringList errorLines() const
    {
        const QString list = InputQueue_Pickup::ErrorsListPath(jobFolder());
        return QFile::exists(list)
                   ? Common_Functions::ReadFromFile(list, true).split("\r\n", Qt::SkipEmptyParts)
                   : QStringList();
    }
};

TEST_P(QueueDocumentFailureTest, TheDocumentIsSetAsideOnceAndTheQueueGoesOn)
{
    const QueueFailure c = GetParam();
    usePollingJob("KeepPolling=True\r\nSuppressProfileMessages=True\r\nDiscardFirstPage=True\r\n"
                  "DiscardNumberOfPages=1\r\n");
    dropTiff(QStringLiteral("a-first.tif"), c.firstPages, 30);
    dropTiff(QStringLiteral("b-second.tif"), 2, 20);
    dropTiff(QStringLiteral("c-third.tif"), 3, 10);
    std::unique_ptr<SmallFileSystem> disk;
    if (c.fullDisk) {
        const qint64 first = QFileInfo(inFile("a-first.tif")).size();
        const qint64 others =
            QFileInfo(inFile("b-second.tif")).size() + QFileInfo(inFile("c-third.tif")).size();
        ASSERT_GT(first, 4 * others + 16384) << first << " " << others;
        disk = std::make_unique<SmallFileSystem>(out, int((first / 2) / 1024));
        if (!disk->mounted()) GTEST_SKIP() << disk->failure().toStdString();
    }
    onWait = [&](int, Polling_Form& window) { window.cmdStop->click(); };
    runFolderImport();

    // Each document once: the two after it delivered (without their first page), the
    // refused one in Errors whole, nothing left in the input or work folder to be offered.
    QList<int> pages;
    for (const QString& name : outputs())
        pages << pagesOfOutput(name);
    std::sort(pages.begin(), pages.end());
    EXPECT_EQ(pages, (QList<int>{1, 2}))
        << outputs().join(u',').toStdString() << " | " << prompts().join(u'|').toStdString();
    EXPECT_EQ(errorsFolder(), QStringList{"a-first.tif"});
    EXPECT_EQ(ImageFiles::pageCount(FileSystem::BuildPath(jobFolder(), "Errors/a-first.tif")), c.firstPages);
    const QStringList lines = errorLines();
    ASSERT_EQ(lines.size(), 1) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines[0].contains("a-first.tif")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QLatin1String(c.reason))) << lines[0].toStdString();
    EXPECT_TRUE(QDir(in).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(workFiles(), QStringList());
    EXPECT_FALSE(form->isDocumentLoaded());
    EXPECT_EQ(waits, 1) << "the queue ran on until it was empty";
    // No box while the queue worked; the operator's Stop names the error logged.
    ASSERT_EQ(prompts().size(), 1) << prompts().join(u'|').toStdString();
    EXPECT_TRUE(prompts()[0].startsWith("1 Import errors were detected!")) << prompts()[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Failures, QueueDocumentFailureTest,
                         testing::Values(QueueFailure{"OnePageWhereThePageIsDiscarded", 1, false,
                                                      "Unable to discard the first page"},
                                         QueueFailure{"OutputDiskFullForIt", 120, true,
                                                      "No space left on device"}),
                         [](const testing::TestParamInfo<QueueFailure>& info) { return info.param.name; });

// The operator's own F4 on a queued document it cannot deliver keeps its box and the
// document: nothing goes aside behind the operator's back.
TEST_F(QueueDocumentFailureTest, TheOperatorsOwnProfileKeepsItsBoxAndTheDocument)
{
    useSettings(QByteArray(), "DefOutputDirectory=\"" + out.toUtf8() + "\"\r\nDefInputDirectory=\"" +
                                  in.toUtf8() +
                                  "\"\r\nEnableInputQueuePolling=True\r\nKeepPolling=True\r\n"
                                  "UseAutoProfiling=False\r\nAutoStartJob=False\r\nPollingInterval=1\r\n"
                                  "DiscardFirstPage=True\r\nDiscardNumberOfPages=1\r\n");
    ASSERT_TRUE(Audit_Code::PrepareAuditDatabase());
    form->queuePickup().attempts = 2;
    form->queuePickup().pauseMs = 0;
    dropTiff(QStringLiteral("a-first.tif"), 1, 20);
    form->menus->mnuOpenQueue->trigger();
    ASSERT_TRUE(form->isDocumentLoaded());
    pressProfile();
    EventWait::until([&] { return !form->Profile_Timer->isActive(); });

    ASSERT_EQ(prompts().size(), 1) << prompts().join(u'|').toStdString();
    EXPECT_TRUE(prompts()[0].startsWith("Unable to discard the first page")) << prompts()[0].toStdString();
    EXPECT_TRUE(form->isDocumentLoaded());
    EXPECT_EQ(workFiles(), QStringList{"a-first.tif"});
    EXPECT_EQ(errorsFolder(), QStringList());
    EXPECT_EQ(errorLines(), QStringList());
    EXPECT_EQ(outputs(), QStringList());
}

// ---- What the delivery leaves behind -------------------------------------------------------

// The operator profiles a queued document whose index file came along with it, and that
// index file cannot be removed from the work folder once the document is delivered: the
// document is delivered once, and the index file that stays is named in the log.
TEST_F(PollingWindowTest, AnIndexFileThatCannotBeRemovedAfterTheDeliveryIsNamed)
{
    useSettings(QByteArray(), "DefOutputDirectory=\"" + out.toUtf8() + "\"\r\nDefInputDirectory=\"" +
                                  in.toUtf8() +
                                  "\"\r\nEnableInputQueuePolling=True\r\nKeepPolling=False\r\n"
                                  "UseAutoProfiling=False\r\nAutoStartJob=False\r\nPollingInterval=1\r\n"
                                  "InputSource=2\r\n");
    ASSERT_TRUE(Audit_Code::PrepareAuditDatabase());
    form->queuePickup().attempts = 2;
    form->queuePickup().pauseMs = 0;
    dropTiff(QStringLiteral("letter.tif"), 2, 20);
    tmp.write(QStringLiteral("in/letter.txt"), "index");
    form->menus->mnuOpenQueue->trigger();
    ASSERT_TRUE(form->isDocumentLoaded()) << prompts().join(u'|').toStdString();
    QString companion;
    for (const QString& name : workFiles())
        if (name.endsWith(QLatin1String(".txt"))) companion = FileSystem::BuildPath(jobFolder(), name);
    ASSERT_FALSE(companion.isEmpty()) << workFiles().join(u' ').toStdString();
    const ImmutableFile held(companion);
    if (!held.active()) GTEST_SKIP() << "the immutable attribute cannot be set here";
    clearLog();
    pressProfile();
    EventWait::until([&] { return !form->isDocumentLoaded(); });

    EXPECT_EQ(outputs(), QStringList{"Image_1.tif"}) << prompts().join(u'|').toStdString();
    EXPECT_EQ(pagesOfOutput("Image_1.tif"), 2);
    EXPECT_TRUE(QFile::exists(companion));
    bool named = false;
    for (const QString& line : texts())
        named = named || (line.contains(companion) && line.contains(QLatin1String("could not be removed")));
    EXPECT_TRUE(named) << texts().join(u'\n').toStdString();
}
