// The inbound pickup of routing: the route work folder, the walk of the source folder, the
// splits, the mailbox and FTP sources, and claims between routing copies sharing a source
// folder. Documents are told apart by their page widths: page p of a test file is 400 + 10p
// pixels wide.

#include "routing/RouteTest.h"

#include "forms/FTP_Form.h"
#include "foundation/DateTime_Code.h"
#include "foundation/StartupGlobals.h"
#include "platform/imaging/TiffFile.h"
#include "platform/system/FileLocks.h"
#include "routing/engine/RoutingLogs.h"
#include "routing/engine/RoutingPickup.h"
#include "settings/Route_Class.h"
#include "support/BarcodeTestPages.h"
#include "support/FtpTestServer.h"
#include "support/PdfTestFiles.h"
#include "support/Pop3TestServer.h"
#include "support/SmallFileSystem.h"
#include "support/TestPages.h"
#include "support/TiffTestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>

using F = ZXing::BarcodeFormat;

namespace {
int pageWidth(int page)
{
    return 400 + 10 * page;
}

// Page p: half black (a content page) or all white (a separator sheet).
QImage plainPage(int page, bool separator)
{
    QImage image = TestPages::canvas(pageWidth(page), 300);
    if (!separator) QPainter(&image).fillRect(0, 0, image.width() / 2, image.height(), Qt::black);
    return image;
}

// Page p with a Code 39 barcode (value non-empty) or text only, 1700 + 10p pixels wide.
QImage barcodePageImage(int page, const char* value)
{
    std::vector<BarcodePlaced> placed;
    if (*value) placed.push_back({barcodeSymbol(F::Code39, value, 3), {200, 150}});
    QImage text = TestPages::canvas(1400, 700);
    TestPages::paintText(text, text.rect());
    placed.push_back({text, {150, 1000}});
    return barcodeSheet({1700 + 10 * page, 2200}, placed).image;
}

// The page numbers of a file from its page widths.
QList<int> pagesOf(const QString& path, int base = 400)
{
    QList<int> pages;
    for (int w : TiffTestFiles::pageWidths(path))
        pages << (w - base) / 10;
    return pages;
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}
} // namespace

class RoutingPickupTest : public RouteTest
{
protected:
    // A TIFF of `count` pages in folder; the pages listed in separators are white sheets.
    QString plainFile(const QString& path, int count, const QList<int>& separators = {})
    {
        std::vector<PixImage> pages;
        for (int p = 1; p <= count; ++p)
            pages.push_back(barcodeScannedPage(plainPage(p, separators.contains(p)), scratch.path()));
        EXPECT_TRUE(barcodeAppendPages(path, pages));
        return path;
    }
    QString work() const { return Routing_Code::RouteWorkFolder(); }

    // Picks up until nothing is left; each document's pages, and the document is routed
    // (removed from the work folder) as the pass would.
    QList<QList<int>> pickAll(int base = 400)
    {
        QList<QList<int>> documents;
        for (int i = 0; i < 50; ++i) {
            const QString name = Routing_Code::GetRouteWork();
            if (name.isEmpty()) break;
            const QString path = QDir(work()).filePath(name);
            documents << pagesOf(path, base);
            QFile::remove(path);
        }
        return documents;
    }

    TempFolder scratch;
};

TEST_F(RoutingPickupTest, SplitsByFixedCountAndSeparatorsGivePagesOnceEach)
{
    struct Case
    {
        const char* name;
        QByteArray keys;
        int pages;
        QList<int> separators;
        QList<QList<int>> documents;
    };
    const QList<Case> cases = {
        {"fixed count 3 of 7 pages",
         "SeparatorType=0\r\nFixedPageCount=3",
         7,
         {},
         {{1, 2, 3}, {4, 5, 6}, {7}}},
        {"fixed count 0: no split", "SeparatorType=0\r\nFixedPageCount=0", 4, {}, {{1, 2, 3, 4}}},
        {"fixed count -2: no split", "SeparatorType=0\r\nFixedPageCount=-2", 3, {}, {{1, 2, 3}}},
        {"separators 4 and 8 of 10", "SeparatorType=1", 10, {4, 8}, {{1, 2, 3}, {5, 6, 7}, {9, 10}}},
        {"the last page the only separator", "SeparatorType=1", 6, {6}, {{1, 2, 3, 4, 5}}},
        {"separators on pages 1 and 3", "SeparatorType=1", 5, {1, 3}, {{2}, {4, 5}}},
        {"no split", "SeparatorType=3", 3, {2}, {{1, 2, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useRoute(c.keys);
        plainFile(source.file(QStringLiteral("doc.tif")), c.pages, c.separators);
        EXPECT_EQ(pickAll(), c.documents);
        EXPECT_TRUE(filesIn(work()).isEmpty()) << filesIn(work()).join(u' ').toStdString();
        EXPECT_TRUE(filesIn(source.path()).isEmpty());
    }
    EXPECT_TRUE(logged().filter(QStringLiteral("fixed page count 0 is below 1")).size() == 1)
        << logged().join(u'\n').toStdString();
}

TEST_F(RoutingPickupTest, SplitPartsCarryTheirPagesUnchanged)
{
    useRoute("SeparatorType=0\r\nFixedPageCount=2");
    QDir().mkpath(work());
    const QString tiff = QDir(work()).filePath(QStringLiteral("doc.tif"));
    ASSERT_TRUE(TiffTestFiles::write(tiff, {{TiffTestFiles::Kind::Bilevel, 1},
                                            {TiffTestFiles::Kind::Colour, 2},
                                            {TiffTestFiles::Kind::Jpeg, 3}}));
    const QList<QByteArray> pages = TiffTestFiles::fingerprints(tiff);
    ASSERT_EQ(pages.size(), 3);
    EXPECT_TRUE(Routing_Code::SplitRoutingDocumentsByFixedPageCount(tiff));
    EXPECT_EQ(TiffTestFiles::fingerprints(tiff), pages.mid(0, 2));
    EXPECT_EQ(TiffTestFiles::fingerprints(QDir(work()).filePath(QStringLiteral("doc_1.tif"))), pages.mid(2));
}

TEST_F(RoutingPickupTest, SplitsByBarcodesStartADocumentAtEachBarcodePage)
{
    struct Case
    {
        const char* name;
        QList<const char*> values; // per page
        QList<QList<int>> documents;
    };
    const QList<Case> cases = {
        {"barcodes on pages 3 and 5 of 6", {"", "", "DOC-3", "", "DOC-5", ""}, {{1, 2}, {3, 4}, {5, 6}}},
        {"a barcode on page 1 only", {"DOC-1", "", ""}, {{1, 2, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useRoute("SeparatorType=2\r\nBarcodeType=\"CODE 39\"\r\nFixedPageCount=-1");
        std::vector<PixImage> pages;
        for (int p = 1; p <= c.values.size(); ++p)
            pages.push_back(barcodeScannedPage(barcodePageImage(p, c.values[p - 1]), scratch.path()));
        ASSERT_TRUE(barcodeAppendPages(source.file(QStringLiteral("batch.tif")), pages));
        EXPECT_EQ(pickAll(1700), c.documents);
    }
}

TEST_F(RoutingPickupTest, TheWalkTakesSubFoldersOnlyWhenAskedAndSetsTheCurrentInput)
{
    for (bool subDirs : {true, false}) {
        SCOPED_TRACE(subDirs ? "ProcessSubDirs on" : "ProcessSubDirs off");
        useRoute(subDirs ? "ProcessSubDirs=True" : "ProcessSubDirs=False");
        QDir().mkpath(source.file(QStringLiteral("A")));
        plainFile(source.file(QStringLiteral("A/scan.TIF")), 1);
        Startup().OpenedFilePath = QStringLiteral("left over");
        const QString name = Routing_Code::GetRouteWork();
        EXPECT_TRUE(Startup().OpenedFilePath.isEmpty());
        if (subDirs) {
            EXPECT_EQ(name, QStringLiteral("scan.tif"));
            EXPECT_EQ(Startup().InputFileName, QStringLiteral("scan.tif"));
            EXPECT_EQ(Startup().InputFileBaseName, QStringLiteral("scan"));
            EXPECT_EQ(Startup().InputSubFolder, QStringLiteral("/A"));
            EXPECT_EQ(filesIn(work()), QStringList{"scan.tif"});
            EXPECT_FALSE(QFile::exists(source.file(QStringLiteral("A/scan.TIF"))));
            QFile::remove(QDir(work()).filePath(name));
        } else {
            EXPECT_EQ(name, QString());
            EXPECT_TRUE(Startup().InputFileName.isEmpty());
            EXPECT_TRUE(QFile::exists(source.file(QStringLiteral("A/scan.TIF"))));
        }
    }
}

TEST_F(RoutingPickupTest, UnwantedDeletedAndInUseFilesAreNotTaken)
{
    useRoute("FilesToDelete=\"*.tmp\"");
    source.write(QStringLiteral("x.tmp"), "temporary");
    source.write(QStringLiteral("notes.doc"), "not an image");
    const QString busy = plainFile(source.file(QStringLiteral("busy.tif")), 1);
    QProcess holder;
    // -o: the lock is flock's own, so it ends with flock.
    holder.start(QStringLiteral("flock"), {QStringLiteral("-o"), QStringLiteral("-x"), busy,
                                           QStringLiteral("sleep"), QStringLiteral("30")});
    ASSERT_TRUE(holder.waitForStarted());
    while (!DateTime_Code::isFileInUse(busy))
        ASSERT_EQ(holder.state(), QProcess::Running);

    EXPECT_EQ(Routing_Code::GetRouteWork(), QString());
    EXPECT_FALSE(QFile::exists(source.file(QStringLiteral("x.tmp"))));
    EXPECT_TRUE(QFile::exists(source.file(QStringLiteral("notes.doc"))));
    EXPECT_TRUE(QFile::exists(busy));
    holder.kill();
    holder.waitForFinished();
    Routing_Code::ResetFolderScan();
    EXPECT_EQ(Routing_Code::GetRouteWork(), QStringLiteral("busy.tif"));
}

// A document a scanner or a copy is still writing stays in the source folder until it is
// still: while a writer holds it open (in this process or another, however long ago it last
// wrote) and while it was changed in the last seconds. A later pass takes it up whole.
TEST_F(RoutingPickupTest, AFileStillBeingWrittenWaitsUntilItIsStill)
{
    DateTime_Code::setStillWindowForTests(std::chrono::milliseconds(-1));
    enum class Writer { ThisProcess, OtherProcess, None };
    const struct
    {
        const char* name;
        Writer writer;
        int ageSeconds; // how long ago it was last written
    } cases[] = {
        {"held open here, last written long ago", Writer::ThisProcess, 3600},
        {"held open by another process, last written long ago", Writer::OtherProcess, 3600},
        {"held open here, written a moment ago", Writer::ThisProcess, 0},
        {"written a moment ago, closed", Writer::None, 0},
    };
    const auto setAge = [](const QString& path, int seconds) {
        timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - seconds, 0}};
        return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = plainFile(source.file(QStringLiteral("scan.tif")), 2);
        if (c.ageSeconds > 0) {
            ASSERT_TRUE(setAge(path, c.ageSeconds));
        }
        QFile here(path);
        QProcess other;
        if (c.writer == Writer::ThisProcess) {
            ASSERT_TRUE(here.open(QIODevice::ReadWrite));
        }
        if (c.writer == Writer::OtherProcess) {
            // Opened for appending, nothing written: the file keeps its time.
            other.start(QStringLiteral("sh"),
                        {QStringLiteral("-c"), QStringLiteral("exec 3>>\"$1\"; exec sleep 60"),
                         QStringLiteral("sh"), path});
            ASSERT_TRUE(other.waitForStarted());
            while (!FileLocks::openForWriting(path))
                ASSERT_EQ(other.state(), QProcess::Running);
        }

        Routing_Code::ResetFolderScan();
        EXPECT_EQ(Routing_Code::GetRouteWork(), QString());
        EXPECT_TRUE(QFile::exists(path)) << "left in the source folder";
        EXPECT_TRUE(filesIn(work()).isEmpty());

        // The writer is done and the file has been still for a while: the next pass takes it.
        here.close();
        if (other.state() != QProcess::NotRunning) {
            other.kill();
            other.waitForFinished();
        }
        ASSERT_TRUE(setAge(path, 60));
        Routing_Code::ResetFolderScan();
        const QString name = Routing_Code::GetRouteWork();
        EXPECT_EQ(name, QStringLiteral("scan.tif"));
        EXPECT_EQ(pagesOf(QDir(work()).filePath(name)), (QList<int>{1, 2}));
        EXPECT_FALSE(QFile::exists(path));
        QFile::remove(QDir(work()).filePath(name));
    }
}

// A file whose time is ahead of this computer's clock (a file server's clock, a copy that kept
// its time) and that nobody writes is taken at once, not held back until the clock gets there.
TEST_F(RoutingPickupTest, AFileStampedInTheFutureIsTakenWhenNobodyWritesIt)
{
    DateTime_Code::setStillWindowForTests(std::chrono::milliseconds(-1));
    const QString path = plainFile(source.file(QStringLiteral("ahead.tif")), 1);
    const timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) + 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    Routing_Code::ResetFolderScan();
    EXPECT_EQ(Routing_Code::GetRouteWork(), QStringLiteral("ahead.tif"));
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(RoutingPickupTest, WaitingPartsComeBeforeNewFilesAndTheWalkResumesInItsLastFolder)
{
    useRoute("SeparatorType=0\r\nFixedPageCount=1\r\nProcessSubDirs=True\r\nLastSubDirectory=\"" +
             source.file(QStringLiteral("B")).toUtf8() + "\"");
    QDir().mkpath(source.file(QStringLiteral("A")));
    QDir().mkpath(source.file(QStringLiteral("B")));
    plainFile(source.file(QStringLiteral("A/a.tif")), 1);
    plainFile(source.file(QStringLiteral("B/b.tif")), 2);

    EXPECT_EQ(Routing_Code::GetRouteWork(), QStringLiteral("b.tif")) << "the walk resumes in B";
    EXPECT_EQ(Startup().InputSubFolder, QStringLiteral("/B"));
    QFile::remove(QDir(work()).filePath(QStringLiteral("b.tif")));
    plainFile(source.file(QStringLiteral("B/c.tif")), 1);
    EXPECT_EQ(Routing_Code::GetRouteWork(), QStringLiteral("b_1.tif")) << "the waiting part first";
    EXPECT_EQ(Startup().InputSubFolder, QStringLiteral("/B"));
    QFile::remove(QDir(work()).filePath(QStringLiteral("b_1.tif")));
    Route_Class* route = SettingsIfLoaded()->CurrentRoute();
    EXPECT_EQ(QDir::cleanPath(route->LastSubDirectory()), QDir::cleanPath(source.file(QStringLiteral("B"))));
    // The walk moves on to A and writes it to the settings file at once.
    EXPECT_EQ(Routing_Code::GetRouteWork(), QStringLiteral("c.tif"));
    QFile::remove(QDir(work()).filePath(QStringLiteral("c.tif")));
    EXPECT_EQ(Routing_Code::GetRouteWork(), QStringLiteral("a.tif"));
    EXPECT_EQ(Startup().InputSubFolder, QStringLiteral("/A"));
    EXPECT_TRUE(TempFolder::read(tmp.file(QStringLiteral("Velmora.cfg")))
                    .contains("LastSubDirectory=\"" + source.file(QStringLiteral("A")).toUtf8() + '"'))
        << TempFolder::read(tmp.file(QStringLiteral("Velmora.cfg"))).toStdString();
}

TEST_F(RoutingPickupTest, APdfAndAJpegAreConvertedAndTheirOriginalsGo)
{
    useRoute("");
    PdfTestFiles::Page page;
    page.fax = PdfTestFiles::faxPage(400, 500);
    source.write(QStringLiteral("letter.pdf"), PdfTestFiles::document({page, page}));
    QImage photo = plainPage(1, false);
    ASSERT_TRUE(photo.save(source.file(QStringLiteral("photo.jpg")), "JPG"));

    QStringList names;
    for (int i = 0; i < 2; ++i) {
        const QString name = Routing_Code::GetRouteWork();
        names << name;
        EXPECT_EQ(TiffFile::pageCount(QDir(work()).filePath(name)), name == "letter.tif" ? 2 : 1);
        EXPECT_EQ(filesIn(work()), QStringList{name}) << "the original is gone once the TIFF is whole";
        QFile::remove(QDir(work()).filePath(name));
    }
    names.sort();
    EXPECT_EQ(names, (QStringList{"letter.tif", "photo.tif"}));
    EXPECT_TRUE(filesIn(source.path()).isEmpty());
}

TEST_F(RoutingPickupTest, MailAttachmentsWithHostileNamesLandInsideTheSourceFolder)
{
    Pop3TestServer pop3;
    ASSERT_TRUE(pop3.start()) << pop3.failure().toStdString();
    const QString scan = plainFile(scratch.file(QStringLiteral("mailed.tif")), 2);
    QByteArray encoded = TempFolder::read(scan).toBase64();
    QByteArray lines;
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        lines += encoded.mid(i, 76) + "\r\n";
    QByteArray parts;
    for (const char* name : {"../../x.tif", "a/b.tif"})
        parts +=
            QByteArray("--b1\r\nContent-Type: image/tiff\r\nContent-Disposition: attachment; filename=\"") +
            name + "\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + lines;
    pop3.addMessage("From: scanner@example.org\r\nTo: queue@example.org\r\nSubject: scan\r\n"
                    "Date: Mon, 14 Dec 2026 02:00:00 +0000\r\nMessage-ID: <1@example.org>\r\n"
                    "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n" +
                    parts + "--b1--\r\n");
    useRoute("DownloadEmails1=True\r\nPOP3Server1=\"" + pop3.host().toUtf8() + "\"\r\nPOP3Username1=\"" +
                 pop3.user().toUtf8() + "\"",
             {}, "MailAllowPlainText=True");
    SettingsIfLoaded()->CurrentRoute()->setPOP3Password(pop3.password(), 1);
    // An empty source folder: the pickup fetches the mailbox and walks again.
    QStringList names;
    for (int i = 0; i < 2; ++i) {
        const QString name = Routing_Code::GetRouteWork();
        ASSERT_FALSE(name.isEmpty()) << i;
        names << name;
        EXPECT_EQ(pagesOf(QDir(work()).filePath(name)), (QList<int>{1, 2}));
        QFile::remove(QDir(work()).filePath(name));
    }
    EXPECT_EQ(pop3.messageCount(), 0);
    // Base names only, each under a name of its own ("<date> - b(1).tif" when both
    // attachments share the date part).
    names.sort();
    ASSERT_EQ(names.size(), 2);
    EXPECT_TRUE(names[0].contains(QStringLiteral(" - b")) && names[1].endsWith(QStringLiteral(" - x.tif")))
        << names.join(u'|').toStdString();
    EXPECT_FALSE(QFile::exists(QDir(source.path()).filePath(QStringLiteral("../../x.tif"))));
    EXPECT_FALSE(QFile::exists(QDir(source.path()).filePath(QStringLiteral("../x.tif"))));
    EXPECT_FALSE(QFileInfo::exists(source.file(QStringLiteral("a"))));
}

TEST_F(RoutingPickupTest, FtpFilesAreFetchedWithoutReplacingALocalFile)
{
    FtpTestServer ftp;
    ASSERT_TRUE(ftp.start()) << ftp.failure().toStdString();
    QDir().mkpath(QDir(ftp.root()).filePath(QStringLiteral("in")));
    plainFile(QDir(ftp.root()).filePath(QStringLiteral("in/scan.tif")), 3);
    useRoute("ImportFTPFiles=True\r\nFTPImportEnabled2=True\r\nFTPImportServer2=\"127.0.0."
             "1\"\r\nFTPImportPort2=\"" +
             QByteArray::number(ftp.port()) + "\"\r\nFTPImportUser2=\"" + ftp.user().toUtf8() +
             "\"\r\nFTPImportFolder2=\"in\"\r\nFTPImportAllowPlain2=True\r\nFilesToImport=\"*.tif\"");
    SettingsIfLoaded()->CurrentRoute()->setFTPImportPassword(ftp.password(), 2);
    // A local file of the same name is there already: it is not replaced.
    const QByteArray local = "a local file";
    const QString localScan = source.write(QStringLiteral("scan.tif"), local);
    EXPECT_FALSE(Routing_Code::DownloadFromOtherSources()) << "true only when the mailbox was fetched";
    EXPECT_EQ(TempFolder::read(localScan), local);
    EXPECT_EQ(filesIn(source.path()), (QStringList{"scan (2).tif", "scan.tif"}));
    QFile::remove(localScan);
    const QString name = Routing_Code::GetRouteWork();
    EXPECT_EQ(name, QStringLiteral("scan (2).tif"));
    EXPECT_EQ(pagesOf(QDir(work()).filePath(name)), (QList<int>{1, 2, 3}));
    EXPECT_TRUE(filesIn(QDir(ftp.root()).filePath(QStringLiteral("in"))).isEmpty());
}

// A missing source folder (a share that is down) gives no document and no box: it is said
// once (the log, the error log, the waiting status) however many passes find it missing,
// and is looked for again at each; once it is back its documents are taken up.
TEST_F(RoutingPickupTest, AMissingSourceFolderIsSaidOnceAndLookedForAgain)
{
    useRoute("");
    const QString missing = source.file(QStringLiteral("gone"));
    SettingsIfLoaded()->CurrentRoute()->setSourcePath(missing);
    for (int pass = 0; pass < 3; ++pass)
        EXPECT_EQ(Routing_Code::GetRouteWork(), QString());
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    const QString text = QStringLiteral("Import Directory ") + missing + QStringLiteral(" does not exist!");
    const QStringList lines =
        QString::fromUtf8(TempFolder::read(errors.file(today() + QStringLiteral("/error.log"))))
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith(text + QStringLiteral(" at "))) << lines[0].toStdString();
    EXPECT_EQ(Routing_Code::WaitingStatus(5), QStringLiteral("Waiting..5 Secs - ") + text);
    EXPECT_TRUE(monitor.errorButtonShown);

    ASSERT_TRUE(QDir().mkpath(missing));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(QDir(missing).filePath(QStringLiteral("back.tif")), {1}));
    EXPECT_EQ(Routing_Code::GetRouteWork(), QStringLiteral("back.tif"));
    EXPECT_EQ(Routing_Code::WaitingStatus(5), QStringLiteral("Waiting..5 Secs"));
}

TEST_F(RoutingPickupTest, FilesThatCannotBeConvertedGoToTheErrorFolderAndTheWalkGoesOn)
{
    useRoute("");
    source.write(QStringLiteral("a-bad.pdf"), "%PDF-1.4\nnot a document at all");
    source.write(QStringLiteral("b-bad.jpg"), "not a picture");
    plainFile(source.file(QStringLiteral("c-good.tif")), 2);

    QStringList names;
    for (int i = 0; i < 5; ++i) {
        const QString name = Routing_Code::GetRouteWork();
        if (name.isEmpty()) continue;
        names << name;
        QFile::remove(QDir(work()).filePath(name));
    }
    EXPECT_EQ(names, QStringList{"c-good.tif"});
    const QString dated = QDir(errors.path()).filePath(today());
    EXPECT_EQ(filesIn(dated), (QStringList{"a-bad.pdf", "b-bad.jpg", "error.log"})) << "kept, not lost";
    EXPECT_EQ(TempFolder::read(QDir(dated).filePath(QStringLiteral("b-bad.jpg"))),
              QByteArray("not a picture"));
    EXPECT_TRUE(filesIn(work()).isEmpty());
    EXPECT_TRUE(filesIn(source.path()).isEmpty());
}

// ---- Names a file system allows -----------------------------------------------------------

// Every name Linux allows is taken from the source folder once: a line break, CR LF, a byte
// that is not UTF-8 (renamed where it lies to the name its bytes spell in Windows-1252), the
// longest name (one byte and two-byte characters), quotes, a leading dash, a leading point
// (worked on under its name without the point: the work folder's hidden files are the
// pickup's own temporaries).
struct RoutedName
{
    const char* label;
    QByteArray stem;  // the name's bytes before the extension
    QString workStem; // the work TIFF's name before ".tif"
    const char* kind; // tif, jpg or pdf
};

// The files of folder as the file system names them (bytes), hidden ones too.
QList<QByteArray> routedRawNames(const QString& folder)
{
    QList<QByteArray> names;
    if (DIR* dir = ::opendir(QFile::encodeName(folder).constData())) {
        while (const dirent* entry = ::readdir(dir))
            if (entry->d_type == DT_REG) names << QByteArray(entry->d_name);
        ::closedir(dir);
    }
    return names;
}

class RoutedNamesTest : public RoutingPickupTest, public testing::WithParamInterface<RoutedName>
{
protected:
    // The file of the kind under the raw name in folder; the pages it holds.
    int dropNamed(const QString& folder, const QByteArray& stem, const QString& kind)
    {
        const QString plain = QDir(folder).filePath(QStringLiteral("plain.") + kind);
        int pages = 2;
        if (kind == QLatin1String("tif")) {
            plainFile(plain, 2);
        } else if (kind == QLatin1String("jpg")) {
            EXPECT_TRUE(plainPage(1, false).save(plain, "JPG"));
            pages = 1;
        } else {
            PdfTestFiles::Page page;
            page.fax = PdfTestFiles::faxPage(400, 500);
            writeBytes(plain, PdfTestFiles::document({page, page}));
        }
        const QByteArray raw = QFile::encodeName(folder) + '/' + stem + '.' + kind.toLatin1();
        EXPECT_EQ(::rename(QFile::encodeName(plain).constData(), raw.constData()), 0) << std::strerror(errno);
        return pages;
    }
    QStringList errorLogLines() const
    {
        return QString::fromUtf8(TempFolder::read(errors.file(today() + QStringLiteral("/error.log"))))
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
};

TEST_P(RoutedNamesTest, TheFileIsTakenOnceAndLeavesTheSourceFolder)
{
    const RoutedName& c = GetParam();
    useRoute("");
    const int pages = dropNamed(source.path(), c.stem, QLatin1String(c.kind));
    ASSERT_EQ(routedRawNames(source.path()).size(), 1);

    const QString name = Routing_Code::GetRouteWork();
    ASSERT_EQ(name, c.workStem + QStringLiteral(".tif")) << boxes.prompts().join(u'|').toStdString();
    EXPECT_EQ(TiffFile::pageCount(QDir(work()).filePath(name)), pages);
    EXPECT_EQ(filesIn(work()), QStringList{name}) << "the original is gone once the TIFF is whole";
    EXPECT_TRUE(routedRawNames(source.path()).isEmpty()) << "the source is consumed";
    QFile::remove(QDir(work()).filePath(name));
    EXPECT_EQ(Routing_Code::GetRouteWork(), QString()) << "taken once";
    EXPECT_TRUE(errorLogLines().isEmpty()) << errorLogLines().join(u'\n').toStdString();
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'|').toStdString();
}

std::vector<RoutedName> routedNames()
{
    const QByteArray longStem(251, 'n');
    const QString longWide = QStringLiteral("w") + QString(125, QChar(0xE9));
    const QList<std::tuple<const char*, QByteArray, QString>> stems = {
        {"LineBreak", "first\nsecond", QStringLiteral("first\nsecond")},
        {"CrLf", "first\r\nsecond", QStringLiteral("first\r\nsecond")},
        {"NotUtf8", "caf\xE9 note", QStringLiteral("caf\u00E9 note")},
        {"Longest", longStem, QString::fromLatin1(longStem)},
        {"LongestWide", longWide.toUtf8(), longWide},
        {"Quotes", "say \"yes\" 'now'", QStringLiteral("say \"yes\" 'now'")},
        {"LeadingDash", "-n scan", QStringLiteral("-n scan")},
        {"LeadingPoint", ".scan", QStringLiteral("scan")},
    };
    std::vector<RoutedName> cases;
    for (const auto& [label, stem, workStem] : stems)
        for (const char* kind : {"tif", "jpg", "pdf"})
            cases.push_back({label, stem, workStem, kind});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Names, RoutedNamesTest, testing::ValuesIn(routedNames()),
                         [](const testing::TestParamInfo<RoutedName>& info) {
                             return std::string(info.param.label) + "_" + info.param.kind;
                         });

// A name that is not UTF-8 on a read-only share can be neither renamed nor taken: the file
// stays, named once in the route's error log however many passes look at it.
TEST_F(RoutedNamesTest, AFileThatCannotBeTakenIsNamedOnceInTheErrorLog)
{
    const QString share = source.file(QStringLiteral("share"));
    SmallFileSystem mounted(share, 4096);
    if (!mounted.mounted()) GTEST_SKIP() << mounted.failure().toStdString();
    useRoute("");
    SettingsIfLoaded()->CurrentRoute()->setSourcePath(share);
    dropNamed(share, "caf\xE9", QStringLiteral("tif"));
    ASSERT_EQ(::mount("tmpfs", QFile::encodeName(share).constData(), "tmpfs",
                      MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, "size=4096k"),
              0)
        << std::strerror(errno);
    for (int pass = 0; pass < 4; ++pass) {
        EXPECT_EQ(Routing_Code::GetRouteWork(), QString());
        Routing_Code::ResetFolderScan();
    }
    EXPECT_EQ(routedRawNames(share), QList<QByteArray>{"caf\xE9.tif"}) << "it stays where it is";
    const QStringList lines = errorLogLines();
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("caf<E9>.tif: its name")) &&
                lines[0].contains(QStringLiteral("its name is not UTF-8 and it cannot be renamed")))
        << lines[0].toStdString();
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'|').toStdString();
}

TEST_F(RoutingPickupTest, TheIndexFileTravelsWithTheDocument)
{
    useRoute("RouteZDXIndexFile=True");
    plainFile(source.file(QStringLiteral("doc.tif")), 1);
    source.write(QStringLiteral("doc.txt"), "doc.tif,K1,K2");
    EXPECT_EQ(Routing_Code::GetRouteWork(), QStringLiteral("doc.tif"));
    EXPECT_EQ(TempFolder::read(QDir(work()).filePath(QStringLiteral("doc.txt"))),
              QByteArray("doc.tif,K1,K2"));
    EXPECT_TRUE(filesIn(source.path()).isEmpty());
}

TEST_F(RoutingPickupTest, AnEmptiedSubFolderIsRemovedButNotOneThatStillHoldsSomething)
{
    useRoute("ProcessSubDirs=True\r\nRemoveSubDirs=True");
    QDir().mkpath(source.file(QStringLiteral("A")));
    QDir().mkpath(source.file(QStringLiteral("B/C")));
    plainFile(source.file(QStringLiteral("A/one.tif")), 1);
    source.write(QStringLiteral("B/C/deeper.tif"), "below the walk's depth");
    EXPECT_EQ(Routing_Code::GetRouteWork(), QStringLiteral("one.tif"));
    QFile::remove(QDir(work()).filePath(QStringLiteral("one.tif")));
    EXPECT_EQ(Routing_Code::GetRouteWork(), QString());
    EXPECT_FALSE(QFileInfo::exists(source.file(QStringLiteral("A"))));
    EXPECT_TRUE(QFile::exists(source.file(QStringLiteral("B/C/deeper.tif"))));
}

TEST_F(RoutingPickupTest, ASplitCutShortIsFinishedOrDoneAgainWithoutDoublingPages)
{
    struct Case
    {
        const char* name;
        bool listWritten; // the split was cut short after its list of parts
    };
    for (const Case& c : {Case{"after the list", true}, Case{"before the list", false}}) {
        SCOPED_TRACE(c.name);
        useRoute("SeparatorType=0\r\nFixedPageCount=2");
        QDir().mkpath(QDir(work()).filePath(QStringLiteral("Lock")));
        // The whole work TIFF and its parts, written but not yet named.
        const QString tiff = plainFile(QDir(work()).filePath(QStringLiteral("doc.tif")), 4);
        std::vector<PixImage> first{barcodeScannedPage(plainPage(1, false), scratch.path()),
                                    barcodeScannedPage(plainPage(2, false), scratch.path())};
        std::vector<PixImage> second{barcodeScannedPage(plainPage(3, false), scratch.path()),
                                     barcodeScannedPage(plainPage(4, false), scratch.path())};
        ASSERT_TRUE(barcodeAppendPages(QDir(work()).filePath(QStringLiteral(".split-doc.tif")), first));
        ASSERT_TRUE(barcodeAppendPages(QDir(work()).filePath(QStringLiteral(".split-doc_1.tif")), second));
        if (c.listWritten)
            writeBytes(QDir(work()).filePath(QStringLiteral("Lock/split.txt")),
                       ".split-doc.tif\tdoc.tif\n.split-doc_1.tif\tdoc_1.tif\n");
        ASSERT_TRUE(QFile::exists(tiff));
        EXPECT_EQ(pickAll(), (QList<QList<int>>{{1, 2}, {3, 4}}));
        EXPECT_TRUE(QDir(work()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        EXPECT_FALSE(QFile::exists(QDir(work()).filePath(QStringLiteral("Lock/split.txt"))));
    }
}

// A second routing copy: its own data folder (so its own work and claims folders), the
// same source folder.
class TwoRoutingCopiesTest : public RoutingPickupTest
{
protected:
    void useCopy(int copy)
    {
        if (copy == 0) {
            InstallSettings(root.get());
        } else {
            if (!second) {
                secondData.write(QStringLiteral("Velmora.cfg"),
                                 TempFolder::read(tmp.file(QStringLiteral("Velmora.cfg")))
                                     .replace(data.path().toUtf8(), secondData.path().toUtf8()));
                second = std::make_unique<VelmoraSettings_Class>();
                second->MainStore().setFileName(secondData.file(QStringLiteral("Velmora.cfg")));
                ASSERT_TRUE(second->Load());
            }
            InstallSettings(second.get());
        }
    }
    void TearDown() override
    {
        InstallSettings(root.get());
        second.reset();
        RoutingPickupTest::TearDown();
    }
    TempFolder secondData;
    std::unique_ptr<VelmoraSettings_Class> second;
};

TEST_F(TwoRoutingCopiesTest, AlternatingCopiesTakeEveryFileExactlyOnce)
{
    useRoute("");
    for (int i = 1; i <= 20; ++i)
        plainFile(source.file(QStringLiteral("doc%1.tif").arg(i, 2, 10, QLatin1Char('0'))), 1);
    QStringList taken;
    QList<int> perCopy{0, 0};
    for (int round = 0; round < 40 && taken.size() < 20; ++round) {
        const int copy = round % 2;
        useCopy(copy);
        const QString name = Routing_Code::GetRouteWork();
        if (name.isEmpty()) continue;
        taken << name;
        ++perCopy[copy];
        QFile::remove(QDir(work()).filePath(name));
    }
    taken.sort();
    QStringList expected;
    for (int i = 1; i <= 20; ++i)
        expected << QStringLiteral("doc%1.tif").arg(i, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(taken, expected);
    EXPECT_GT(perCopy[0], 0);
    EXPECT_GT(perCopy[1], 0);
    EXPECT_TRUE(filesIn(source.path()).isEmpty());
}

TEST_F(TwoRoutingCopiesTest, AFileTheOtherCopyClaimedIsPassedOverAndAKilledCopysClaimIsTakenUp)
{
    useRoute("");
    plainFile(source.file(QStringLiteral("one.tif")), 1);
    plainFile(source.file(QStringLiteral("two.tif")), 2);
    plainFile(source.file(QStringLiteral("three.tif")), 3);
    // Copy 1 was killed after claiming three.tif: the claim is in its claims folder.
    useCopy(1);
    const QString claims1 = Routing_Code::RouteClaimFolder();
    ASSERT_TRUE(QDir().mkpath(claims1));
    ASSERT_TRUE(QFile::rename(source.file(QStringLiteral("three.tif")), QDir(claims1).filePath("three.tif")));

    useCopy(0);
    EXPECT_NE(Routing_Code::RouteClaimFolder(), claims1);
    EXPECT_EQ(Routing_Code::GetRouteWork(), QStringLiteral("one.tif"));
    QFile::remove(QDir(work()).filePath(QStringLiteral("one.tif")));
    // Copy 1, started again, claims two.tif from under copy 0's walk after taking up its
    // own claim.
    useCopy(1);
    EXPECT_EQ(Routing_Code::GetRouteWork(), QStringLiteral("three.tif")) << "the claim left behind";
    EXPECT_EQ(pagesOf(QDir(work()).filePath(QStringLiteral("three.tif"))), (QList<int>{1, 2, 3}));
    QFile::remove(QDir(work()).filePath(QStringLiteral("three.tif")));
    EXPECT_EQ(Routing_Code::GetRouteWork(), QStringLiteral("two.tif"));
    QFile::remove(QDir(work()).filePath(QStringLiteral("two.tif")));
    useCopy(0);
    EXPECT_EQ(Routing_Code::GetRouteWork(), QString());
    EXPECT_TRUE(filesIn(source.path()).isEmpty());
    EXPECT_TRUE(filesIn(claims1).isEmpty());
}

TEST_F(RoutingPickupTest, AClaimTakenUpBesideAWaitingDocumentOfTheSameNameKeepsBoth)
{
    useRoute("");
    // A document of the last run waits in the work folder; the claim left beside it, older,
    // is a PDF of the same base name.
    const QString claims = Routing_Code::RouteClaimFolder();
    ASSERT_TRUE(QDir().mkpath(claims));
    PdfTestFiles::Page page;
    page.fax = PdfTestFiles::faxPage(400, 500);
    writeBytes(QDir(claims).filePath(QStringLiteral("doc.pdf")), PdfTestFiles::document({page, page, page}));
    QFile(QDir(claims).filePath(QStringLiteral("doc.pdf")))
        .setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
    QDir().mkpath(work());
    plainFile(QDir(work()).filePath(QStringLiteral("doc.tif")), 1);

    QList<int> pageCounts;
    for (int i = 0; i < 3; ++i) {
        const QString name = Routing_Code::GetRouteWork();
        if (name.isEmpty()) break;
        pageCounts << TiffFile::pageCount(QDir(work()).filePath(name));
        QFile::remove(QDir(work()).filePath(name));
    }
    std::sort(pageCounts.begin(), pageCounts.end());
    EXPECT_EQ(pageCounts, (QList<int>{1, 3}));
}

// Two routing copies as two processes (this test program started again for the child
// test) on one source folder, one of them ended at a step of its pickup and started again:
// every document is taken exactly once.
class RoutingPickupChild : public LoggedTest
{
};

// The child: takes documents with the settings file it is given until the source folder
// has run dry, writing each name to its list and removing the document as routing would;
// it ends the process at the step it is given.
TEST_F(RoutingPickupChild, TakeUntilDry)
{
    const QString cfg = qEnvironmentVariable("VELMORA_PICKUP_CFG");
    if (cfg.isEmpty()) GTEST_SKIP() << "started by TwoRoutingProcessesTest";
    const QByteArray killStep = qgetenv("VELMORA_PICKUP_KILL_STEP");
    const int killAt = qEnvironmentVariableIntValue("VELMORA_PICKUP_KILL_AT");
    // The parent wrote the documents just now: they are taken up at once.
    DateTime_Code::setStillWindowForTests(std::chrono::milliseconds(0));
    int reached = 0;
    Routing_Code::SetPickupStepHook([&](const char* step) {
        if (step == killStep && ++reached == killAt) std::_Exit(77);
    });
    VelmoraSettings_Class settings;
    settings.MainStore().setFileName(cfg);
    ASSERT_TRUE(settings.Load());
    InstallSettings(&settings);
    QFile list(qEnvironmentVariable("VELMORA_PICKUP_LIST"));
    ASSERT_TRUE(list.open(QIODevice::Append));
    for (int dry = 0; dry < 3;) {
        const QString name = Routing_Code::GetRouteWork();
        if (name.isEmpty()) {
            ++dry;
            continue;
        }
        dry = 0;
        list.write(name.toUtf8() + '\n');
        list.flush();
        QFile::remove(QDir(Routing_Code::RouteWorkFolder()).filePath(name));
    }
    Routing_Code::SetPickupStepHook({});
    InstallSettings(nullptr);
}

class TwoRoutingProcessesTest : public RoutingPickupTest
{
protected:
    // The settings file of copy i: the fixture's route with a data folder of its own.
    QString copySettings(int i)
    {
        const QString folder = copies.file(QStringLiteral("copy%1").arg(i));
        QDir().mkpath(folder);
        const QString cfg = QDir(folder).filePath(QStringLiteral("Velmora.cfg"));
        writeBytes(cfg, TempFolder::read(tmp.file(QStringLiteral("Velmora.cfg")))
                            .replace(data.path().toUtf8(), QDir(folder).filePath("data").toUtf8())
                            .replace(source.path().toUtf8(), shared().toUtf8()));
        return cfg;
    }
    void startChild(QProcess& child, int i, const QByteArray& killStep, int killAt)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELMORA_PICKUP_CFG"), copySettings(i));
        env.insert(QStringLiteral("VELMORA_PICKUP_LIST"), copies.file(QStringLiteral("taken%1.txt").arg(i)));
        env.insert(QStringLiteral("VELMORA_PICKUP_KILL_STEP"), QString::fromLatin1(killStep));
        env.insert(QStringLiteral("VELMORA_PICKUP_KILL_AT"), QString::number(killAt));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=RoutingPickupChild.TakeUntilDry")});
        ASSERT_TRUE(child.waitForStarted());
    }
    int finish(QProcess& child)
    {
        if (!child.waitForFinished(300000)) {
            child.kill();
            child.waitForFinished();
            ADD_FAILURE() << "the child did not end";
        }
        return child.exitCode();
    }
    QStringList taken()
    {
        QStringList names;
        for (int i = 0; i < 2; ++i)
            for (const QByteArray& line :
                 TempFolder::read(copies.file(QStringLiteral("taken%1.txt").arg(i))).split('\n'))
                if (!line.isEmpty()) names << QString::fromUtf8(line);
        names.sort();
        return names;
    }
    // The shared source folder: on a file system of its own when the machine has a second
    // one (as a shared folder usually is), so that the copies move documents across file
    // systems into their work folders.
    QString shared()
    {
        if (!sharedDir) {
            sharedDir = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/velmora-shared-XXXXXX"));
            if (!sharedDir->isValid()) sharedDir = std::make_unique<QTemporaryDir>();
        }
        return sharedDir->path();
    }
    TempFolder copies;
    std::unique_ptr<QTemporaryDir> sharedDir;
};

TEST_F(TwoRoutingProcessesTest, EveryDocumentIsTakenOnceThoughOneCopyIsEndedAndStartedAgain)
{
    struct Case
    {
        const char* step;
        int at;
    };
    const QList<Case> cases = {
        {"claimed", 2}, {"moved", 3}, {"converted", 1}, {"parts written", 2}, {"parts listed", 1}};
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        QDir(copies.path()).removeRecursively();
        QDir().mkpath(copies.path());
        // Two pages each, split one page a document: doc_NN.tif and doc_NN_1.tif.
        useRoute("SeparatorType=0\r\nFixedPageCount=1");
        QStringList expected;
        for (int i = 1; i <= 12; ++i) {
            const QString name = QStringLiteral("doc%1_%2").arg(run).arg(i, 2, 10, QLatin1Char('0'));
            plainFile(QDir(shared()).filePath(name + QStringLiteral(".tif")), 2);
            expected << name + QStringLiteral(".tif") << name + QStringLiteral("_1.tif");
        }
        ++run;
        expected.sort();
        QProcess ended, other;
        startChild(ended, 0, c.step, c.at);
        startChild(other, 1, QByteArray(), 0);
        EXPECT_EQ(finish(ended), 77) << "the copy was ended at its step";
        EXPECT_EQ(finish(other), 0) << other.readAll().toStdString();
        QProcess again;
        startChild(again, 0, QByteArray(), 0);
        EXPECT_EQ(finish(again), 0) << again.readAll().toStdString();

        EXPECT_EQ(taken(), expected);
        EXPECT_TRUE(filesIn(shared()).isEmpty()) << filesIn(shared()).join(u' ').toStdString();
        const QString claimsRoot = QDir(shared()).filePath(QStringLiteral(".velmora-claims"));
        for (const QString& claims : QDir(claimsRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            EXPECT_TRUE(filesIn(source.file(QStringLiteral(".velmora-claims/") + claims)).isEmpty())
                << claims.toStdString();
    }
}
